/*
 * Runs one blocking libcurl exchange per call. get and post both go to perform, which sets
 * time-outs, redirects and a size-capped write callback on a fresh easy handle. It then folds
 * libcurl's code, the HTTP status and the cap into one THttpResult. libcurl's global setup runs
 * once per process before the first handle, and THttpResult::text decodes the body by the charset
 * in the Content-Type.
 */
#include "HttpClient.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <curl/curl.h>
#include <mutex>

namespace {
void GlobalInitOnce() {
    static std::once_flag once;
    // call_once makes the global init run a single time, even when clients are built on several
    // threads at once.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct TBodySink {
    QByteArray *body;
    qint64 maxBytes;
    bool tooLarge = false;
};

size_t AppendBody(char *data, size_t size, size_t count, void *target) {
    auto *sink = static_cast<TBodySink *>(target);
    // The chunk that would pass the cap is refused whole. For example, with a cap of 1000 and 900
    // bytes already held, a 200-byte chunk sets tooLarge and adds nothing.
    if (sink->body->size() + qint64(size * count) > sink->maxBytes) {
        sink->tooLarge = true;
        return 0; // libcurl ends the transfer with a write error
    }
    sink->body->append(data, qsizetype(size * count));
    return size * count;
}
} // namespace

QString THttpResult::text() const {
    // The charset name is captured with or without a leading quote; for example,
    // charset="ISO-8859-1" gives ISO-8859-1. A name the decoder does not know falls back to UTF-8
    // below.
    static const QRegularExpression charsetPattern(QStringLiteral("charset\\s*=\\s*\"?([A-Za-z0-9_.:-]+)"),
                                                   QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = charsetPattern.match(contentType);
    if (match.hasMatch()) {
        QStringDecoder decoder(match.captured(1).toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromUtf8(body);
}

THttpClient::THttpClient(int timeoutMs, qint64 maxAnswerBytes)
    : timeoutMs_(timeoutMs > 0 ? timeoutMs : 10000), maxAnswerBytes_(maxAnswerBytes) {
    GlobalInitOnce();
}

THttpResult THttpClient::get(const QString &url) const {
    return perform(url, nullptr, {});
}

THttpResult THttpClient::post(const QString &url, const QByteArray &body, const QByteArray &contentType) const {
    return perform(url, &body, contentType);
}

THttpResult THttpClient::perform(const QString &url, const QByteArray *postBody, const QByteArray &contentType) const {
    THttpResult result;
    CURL *curl = curl_easy_init();
    if (!curl) {
        result.error = QStringLiteral("cannot create an HTTP client");
        return result;
    }
    // Query values reach us raw (Chinese names included); libcurl sends the URL bytes as given.
    const QByteArray urlBytes = url.toUtf8();
    // The buffer stays on the stack until after the perform, so libcurl can write its message into
    // it.
    char errorText[CURL_ERROR_SIZE] = {};
    curl_slist *headers = nullptr;
    curl_easy_setopt(curl, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    // This stops libcurl using signals for its time-outs, which matters when requests run on
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(timeoutMs_));
    // One value bounds both connecting and the whole transfer.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(timeoutMs_));
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendBody);
    TBodySink sink{&result.body, maxAnswerBytes_};
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    if (postBody) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // libcurl reads POSTFIELDS without copying it, so the body passed by reference must stay
        // valid through curl_easy_perform.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, postBody->constData());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(postBody->size()));
        headers = curl_slist_append(headers, ("Content-Type: " + contentType).constData());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    }
    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    char *type = nullptr;
    // The content type string belongs to the handle, so it is copied into result before the
    // cleanup below.
    curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type);
    result.status = int(status);
    result.contentType = type ? QString::fromLatin1(type) : QString();
    // This is checked first because the cap also makes libcurl report a write error, which would
    // otherwise become the message.
    if (sink.tooLarge) {
        result.error = QStringLiteral("the answer is larger than %1 bytes").arg(maxAnswerBytes_);
        result.body.clear();
        result.status = 0; // no usable answer came
    } else if (code != CURLE_OK)
        result.error = QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(code));
    else if (status < 200 || status >= 300)
        result.error = QStringLiteral("HTTP/1.1 %1").arg(status);
    // A refused chunk makes libcurl return a write error, so ok is false when the cap is hit as
    // well.
    result.ok = code == CURLE_OK && status >= 200 && status < 300;
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return result;
}
