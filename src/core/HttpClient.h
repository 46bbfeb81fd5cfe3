#pragma once

#include <QByteArray>
#include <QString>

// The outcome of one HTTP exchange.
struct THttpResult {
    bool ok = false; // the exchange completed and the server answered 2xx
    int status = 0;  // HTTP status, 0 when no answer came
    QByteArray body;
    QString contentType;
    QString error; // why it failed, for the log

    // The body as text, by the character set the server declared; UTF-8 when it declared none.
    QString text() const;
};

// One blocking HTTP client (libcurl) for one request, safe to use from any thread. Connecting and the whole
// transfer are bounded by the time-out, so a dead or hung server costs at most that long; the answer is bounded by
// maxAnswerBytes, so a server that sends without end cannot fill the memory: a larger answer fails the request.
class THttpClient {
public:
    THttpClient(int timeoutMs, qint64 maxAnswerBytes);
    THttpResult get(const QString &url) const;
    THttpResult post(const QString &url, const QByteArray &body, const QByteArray &contentType) const;

private:
    THttpResult perform(const QString &url, const QByteArray *postBody, const QByteArray &contentType) const;
    int timeoutMs_;
    qint64 maxAnswerBytes_;
};
