#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

struct THttpRequest {
    std::string method;
    std::string target;                         // as sent: path and query
    std::string path;                           // target up to "?"
    std::map<std::string, std::string> headers; // names in lower case
    std::string body;
    std::string remoteAddress;

    std::string header(const std::string &lowerCaseName) const;
};

struct THttpResponse {
    int status = 200;
    std::string contentType = "text/plain";
    std::string body;
    bool dropConnection = false; // close the connection without any answer
};

using THttpHandler = std::function<THttpResponse(const THttpRequest &)>;

// A small HTTP/1.1 server: one request per connection, each connection on a thread of its own. Request
// lines and bodies may be long (a confirmation of thousands of ids is one GET); a client that announces
// "Expect: 100-continue" gets its go-ahead.
class THttpServer {
public:
    explicit THttpServer(THttpHandler handler);
    ~THttpServer();
    THttpServer(const THttpServer &) = delete;
    THttpServer &operator=(const THttpServer &) = delete;

    // Binds host:port (0: any free port) and serves on a thread of its own; returns the port. Throws
    // std::runtime_error when the address cannot be bound.
    int start(const std::string &host, int port);
    // Stops accepting, ends the open connections and waits for their threads.
    void stop();

    static constexpr size_t kMostHeadBytes = 1 << 20;
    static constexpr size_t kMostBodyBytes = 8 << 20;

private:
    void acceptLoop();
    void serve(int fd, std::string remoteAddress);
    THttpResponse answer(int fd, THttpRequest &request);

    THttpHandler handler_;
    int listener_ = -1;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    std::mutex mutex_;
    std::condition_variable idle_;
    std::set<int> connections_;
};
