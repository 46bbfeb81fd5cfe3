#pragma once

#include <QByteArray>
#include <QList>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

// A tiny HTTP server on 127.0.0.1 for the client tests: answers every request with one canned reply (or the reply
// a handler picks for the request), or keeps the connection open without a word. Requests are recorded as received.
class TLoopbackHttpServer {
public:
    struct Reply {
        int status = 200;
        QByteArray contentType = "application/json";
        QByteArray body;
        bool silent = false; // accept, read, never answer
    };
    struct Request {
        QByteArray head; // request line and headers
        QByteArray body;
    };

    using Handler = std::function<Reply(const Request &)>;

    explicit TLoopbackHttpServer(Reply reply);
    explicit TLoopbackHttpServer(Handler handler);
    ~TLoopbackHttpServer();
    int port() const { return port_; }
    QByteArray url(const QByteArray &path) const;
    QList<Request> requests() const;

private:
    void serve();
    void answer(int client);

    Handler handler_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    QList<Request> requests_;
    QList<int> heldOpen_;
    std::thread thread_;
};
