/*
 * Makes one checked GET; a failed request returns at once, otherwise the optionally decoded answer
 * is read as an envelope, keeping success or the JSON error.
 */
#include "DialogWork.h"

#include "uCloudActions.h"
#include "uHTTPS.h"
#include "uRestJsonBean.h"

TCloudReply AskCloud(const QString &url, bool percentEncoded) {
    TCloudReply reply;
    const QString text = HttpGetChecked(url, reply.requestFailed);
    if (reply.requestFailed)
        return reply;
    try {
        TRestJsonBean answer(percentEncoded ? DecodeAnswer(text) : text);
        reply.success = answer.success();
    } catch (const EJsonError &error) {
        reply.error = QString::fromUtf8(error.what());
    }
    return reply;
}
