/*
 * Runs a one-thread HTTP stub on loopback for tests: the constructor binds a listening socket to a
 * port the kernel picks, records that port and starts serve() on its own thread. serve() accepts
 * one client at a time and hands it to answer(), which reads one request, stores it in requests_
 * under mutex_ so that the test thread can copy it through requests(), asks handler_ for a Reply
 * and either writes it and closes the socket or parks the socket in heldOpen_. The destructor
 * stops the loop, joins the thread and then closes the parked sockets and the listener.
 */
#include "LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// The fixed reply is captured by value, so every request gets the same copy.
TLoopbackHttpServer::TLoopbackHttpServer(Reply reply)
    : TLoopbackHttpServer(Handler([reply](const Request &) { return reply; })) {}

TLoopbackHttpServer::TLoopbackHttpServer(Handler handler) : handler_(std::move(handler)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    ::listen(listener_, 16);
    // sin_port was left at zero, so bind took any free port; getsockname reports which one.
    socklen_t len = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr *>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // The thread starts last, once listener_ and port_ are set, because serve() reads both at
    // once.
    thread_ = std::thread([this] { serve(); });
}

TLoopbackHttpServer::~TLoopbackHttpServer() {
    // serve() checks the flag only between polls, so join waits for the answer in progress plus at
    // most one 50 ms poll.
    stopping_ = true;
    thread_.join();
    // heldOpen_ is only written on the serving thread, which has ended by now.
    for (int fd : heldOpen_)
        ::close(fd);
    ::close(listener_);
}

QByteArray TLoopbackHttpServer::url(const QByteArray &path) const {
    return "http://127.0.0.1:" + QByteArray::number(port_) + path;
}

QList<TLoopbackHttpServer::Request> TLoopbackHttpServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void TLoopbackHttpServer::serve() {
    while (!stopping_) {
        pollfd p{listener_, POLLIN, 0};
        // A timeout or poll error just loops, so stopping_ is checked at least every 50 ms.
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client >= 0)
            answer(client);
    }
}

void TLoopbackHttpServer::answer(int client) {
    Request request;
    QByteArray data;
    char buffer[4096];
    qsizetype expected = -1;
    // expected stays -1 until the blank line after the headers arrives; then it is the head size
    // plus four plus Content-Length, e.g. head ending at index 100 with Content-Length 5 gives
    // 109. Reading also stops on 2 s of quiet, end of stream or a read error.
    while (expected < 0 || data.size() < expected) {
        pollfd p{client, POLLIN, 0};
        if (::poll(&p, 1, 2000) <= 0)
            break;
        const ssize_t n = ::read(client, buffer, sizeof buffer);
        if (n <= 0)
            break;
        data.append(buffer, n);
        const qsizetype headEnd = data.indexOf("\r\n\r\n");
        if (expected < 0 && headEnd >= 0) {
            qsizetype length = 0;
            // Header names are matched case-insensitively, mid(15) skips the 15 characters of
            // "content-length:" and trimmed() drops the '\r' left by splitting on '\n'; without
            // the header the body length is 0.
            for (const QByteArray &line : data.left(headEnd).split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            expected = headEnd + 4 + length;
        }
    }
    const qsizetype headEnd = data.indexOf("\r\n\r\n");
    request.head = data.left(headEnd);
    request.body = data.mid(headEnd + 4);
    {
        // The lock is taken because requests() copies the list from the test thread.
        std::lock_guard lock(mutex_);
        requests_.append(request);
    }
    // The handler runs on the serving thread, outside the lock.
    const Reply reply = handler_(request);
    // A silent reply leaves the client connected with its request read and no answer until the
    // server is destroyed.
    if (reply.silent) {
        heldOpen_.append(client);
        return;
    }
    // The body length is sent and the connection closed, so a client reads exactly the body;
    // status 404 with body "{}" gives "HTTP/1.1 404 Canned" and "Content-Length: 2".
    const QByteArray response =
        "HTTP/1.1 " + QByteArray::number(reply.status) + " Canned\r\nContent-Type: " + reply.contentType +
        "\r\nContent-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body;
    ::write(client, response.constData(), size_t(response.size()));
    ::close(client);
}
