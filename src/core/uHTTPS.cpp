/*
 * Wraps the HTTP client for the cloud calls. Each request builds a fresh client from the station's
 * time-out and answer limit, and performs one GET or form POST. The outcome becomes text, an empty
 * value or a failure word, and failures are logged.
 */
#include "uHTTPS.h"

#include "HttpClient.h"
#include "StationSettings.h"
#include "utFunctions.h"
#include "utSystemConst.h"

#include <QRegularExpression>

namespace {
// A client with the station's time-out and answer limit.
THttpClient CloudClient() {
    const TStationSettings &settings = Settings();
    // The limit is configured in megabytes and passed in bytes: 8 becomes 8388608.
    return THttpClient(settings.timeoutMs, qint64(settings.maxAnswerMb) * 1024 * 1024);
}
} // namespace

QString RedactSecrets(const QString &url) {
    static const QRegularExpression secret(QStringLiteral("([?&](?:upass|pass|newpass)=)[^&]*"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString redacted = url;
    // Group 1 keeps the separator and key, and the value runs to the next &, so "?u=a&PASS=x1&t=2"
    // becomes "?u=a&PASS=***&t=2".
    return redacted.replace(secret, QStringLiteral("\\1***"));
}

QString HttpGet(const QString &url) {
    bool requestFailed = false;
    return HttpGetChecked(url, requestFailed);
}

QString HttpGetChecked(const QString &url, bool &requestFailed, QString *failure) {
    const THttpResult result = CloudClient().get(url);
    requestFailed = !result.ok;
    if (!result.ok) {
        if (failure)
            *failure = result.error;
        WriteLog(QStringLiteral("IndyHttpGet Get出错：") + RedactSecrets(url) + result.error, true);
        return {};
    }
    return result.text();
}

void HttpGetStream(const QString &url, QByteArray &stream) {
    if (url.isEmpty())
        return;
    const THttpResult result = CloudClient().get(url);
    if (!result.ok) {
        WriteLog(QStringLiteral("IndyHttpGet Get出错：") + result.error, true);
        return;
    }
    stream.append(result.body);
}

QString CloudPostForm(const QString &url, const QString &body) {
    const QString encoded = UrlEncodeWide(body);
    QByteArray bytes;
    bytes.reserve(encoded.size());
    // After UrlEncodeWide every unit is at most U+00FF, so keeping the low byte sends the body as
    // Latin-1 without loss.
    for (QChar c : encoded)
        bytes.append(char(c.unicode() & 0xFF));
    const THttpResult result = CloudClient().post(url, bytes, QByteArrayLiteral("application/x-www-form-urlencoded"));
    // Only status 0, an exchange that never completed, counts as failure; an HTTP error status
    // still returns the server's body.
    if (result.status == 0) {
        WriteLog(QStringLiteral("提交失败：") + RedactSecrets(url) + result.error, true);
        return QStringLiteral("提交失败");
    }
    return result.text();
}
