/*
 * Serves HTTP/1.1 over POSIX sockets, one request per connection. start binds and listens, then
 * acceptLoop polls the listener on its own thread and hands each accepted socket to a detached
 * thread running serve. serve parses the request in answer, passes it to the handler and writes
 * the response with Connection: close. The set of open sockets, guarded by mutex_, lets stop shut
 * them down and wait on idle_ until each serve thread has removed its own.
 */
#include "HttpServer.h"

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <cstring>
#include <stdexcept>

namespace {

const char *Reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 413:
        return "Payload Too Large";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    default:
        return "Status";
    }
}

std::string Lower(std::string text) {
    for (char &c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Trimmed(const std::string &text) {
    const auto first = text.find_first_not_of(" \t");
    const auto last = text.find_last_not_of(" \t\r");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

bool WriteAll(int fd, const std::string &bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        // MSG_NOSIGNAL stops a peer that has gone away from raising SIGPIPE. The loop covers
        // partial sends, and 0 or an error, including the send time-out, ends it with false.
        const ssize_t n = ::send(fd, bytes.data() + written, bytes.size() - written, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        written += size_t(n);
    }
    return true;
}

// Reads more bytes into buffer; false at the end of the stream, on an error or after the time-out.
bool ReadMore(int fd, std::string &buffer) {
    char chunk[16384];
    // With SO_RCVTIMEO set by serve, a silent client makes recv fail after the time-out instead of
    // blocking.
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0)
        return false;
    buffer.append(chunk, size_t(n));
    return true;
}

std::string AddressText(const sockaddr_storage &address) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in &>(address).sin_addr, text, sizeof text);
    else if (address.ss_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6 &>(address).sin6_addr, text, sizeof text);
    return text;
}

THttpResponse Failure(int status) {
    return {status, "text/plain", Reason(status), false};
}

} // namespace

std::string THttpRequest::header(const std::string &lowerCaseName) const {
    const auto found = headers.find(lowerCaseName);
    return found == headers.end() ? std::string() : found->second;
}

THttpServer::THttpServer(THttpHandler handler) : handler_(std::move(handler)) {}

THttpServer::~THttpServer() {
    stop();
}

int THttpServer::start(const std::string &host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // The port is passed as digits, so no service lookup happens; only the first address found is
    // used.
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo *found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found)
        throw std::runtime_error("cannot resolve " + host);
    listener_ = ::socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const bool bound =
        listener_ >= 0 && ::bind(listener_, found->ai_addr, found->ai_addrlen) == 0 && ::listen(listener_, 128) == 0;
    freeaddrinfo(found);
    if (!bound) {
        const std::string reason = std::strerror(errno);
        if (listener_ >= 0)
            ::close(listener_);
        listener_ = -1;
        throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port) + ": " + reason);
    }
    sockaddr_storage own{};
    socklen_t size = sizeof own;
    getsockname(listener_, reinterpret_cast<sockaddr *>(&own), &size);
    // With port 0 the system picks the port, so it is read back from the bound socket to return
    // the real one.
    const int actualPort = own.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6 &>(own).sin6_port)
                                                     : ntohs(reinterpret_cast<sockaddr_in &>(own).sin_port);
    acceptor_ = std::thread([this] { acceptLoop(); });
    return actualPort;
}

void THttpServer::stop() {
    // Without a running acceptor there is nothing to stop, so a second call, or the destructor
    // after stop, returns at once.
    if (!acceptor_.joinable())
        return;
    // The acceptor is joined before the sweep, so no new socket enters connections_ afterwards.
    // Shutting a socket down wakes its blocked recv, and the wait stands in for joining the
    // detached serve threads.
    stopping_ = true;
    acceptor_.join();
    ::close(listener_);
    std::unique_lock lock(mutex_);
    for (const int fd : connections_)
        ::shutdown(fd, SHUT_RDWR);
    idle_.wait(lock, [this] { return connections_.empty(); });
}

void THttpServer::acceptLoop() {
    while (!stopping_) {
        pollfd waiting{listener_, POLLIN, 0};
        if (::poll(&waiting, 1, 100) <= 0)
            continue;
        sockaddr_storage peer{};
        socklen_t size = sizeof peer;
        const int fd = ::accept4(listener_, reinterpret_cast<sockaddr *>(&peer), &size, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        {
            // The socket is registered before its thread starts, so stop cannot miss a connection
            // whose thread is still starting.
            std::lock_guard lock(mutex_);
            connections_.insert(fd);
        }
        std::thread([this, fd, address = AddressText(peer)] { serve(fd, address); }).detach();
    }
}

void THttpServer::serve(int fd, std::string remoteAddress) {
    // A client that stops sending or reading must not hold its thread for ever.
    const timeval timeout{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    THttpRequest request;
    request.remoteAddress = std::move(remoteAddress);
    const THttpResponse response = answer(fd, request);
    // Status 0 is what answer returns when the client closed or timed out, so nothing is written.
    if (response.dropConnection) {
        ::shutdown(fd, SHUT_RDWR);
    } else if (response.status > 0) {
        WriteAll(fd, "HTTP/1.1 " + std::to_string(response.status) + " " + Reason(response.status) +
                         "\r\nContent-Type: " + response.contentType + "\r\nContent-Length: " +
                         std::to_string(response.body.size()) + "\r\nConnection: close\r\n\r\n" + response.body);
    }
    ::close(fd);
    // The socket is erased only after it is closed, and notify fires only on an empty set, the
    // predicate stop waits on.
    std::lock_guard lock(mutex_);
    connections_.erase(fd);
    if (connections_.empty())
        idle_.notify_all();
}

THttpResponse THttpServer::answer(int fd, THttpRequest &request) {
    std::string buffer;
    size_t headEnd = std::string::npos;
    while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
        // The size check comes before each read, so the head may pass kMostHeadBytes by up to one
        // 16384-byte chunk before the 431.
        if (buffer.size() > kMostHeadBytes)
            return Failure(431);
        if (!ReadMore(fd, buffer))
            return {0, {}, {}, false};
    }
    // Request line: method, target, version; the target is whatever lies between the first and the last blank.
    const size_t lineEnd = buffer.find("\r\n");
    const std::string line = buffer.substr(0, lineEnd);
    const size_t firstBlank = line.find(' ');
    const size_t lastBlank = line.rfind(' ');
    // For example, "GET /a b HTTP/1.1" gives the target "/a b". A line without two blanks, or
    // whose last word does not start with "HTTP/", is a 400.
    if (firstBlank == std::string::npos || lastBlank <= firstBlank || line.compare(lastBlank + 1, 5, "HTTP/") != 0)
        return Failure(400);
    request.method = line.substr(0, firstBlank);
    request.target = line.substr(firstBlank + 1, lastBlank - firstBlank - 1);
    request.path = request.target.substr(0, request.target.find('?'));
    for (size_t at = lineEnd + 2; at < headEnd;) {
        const size_t end = buffer.find("\r\n", at);
        const std::string field = buffer.substr(at, end - at);
        const size_t colon = field.find(':');
        // Lines without a colon are skipped. Names are trimmed and lower-cased, and a repeated
        // name keeps its last value.
        if (colon != std::string::npos)
            request.headers[Lower(Trimmed(field.substr(0, colon)))] = Trimmed(field.substr(colon + 1));
        at = end + 2;
    }
    // Any Transfer-Encoding gets a 501, since bodies are read only by Content-Length.
    if (!request.header("transfer-encoding").empty())
        return Failure(501);
    const std::string lengthText = request.header("content-length");
    // A Content-Length that is not a number reads as 0 from strtoull, so the body is taken as
    // empty.
    const size_t length = lengthText.empty() ? 0 : std::strtoull(lengthText.c_str(), nullptr, 10);
    if (length > kMostBodyBytes)
        return Failure(413);
    if (length > 0 && Lower(request.header("expect")) == "100-continue")
        WriteAll(fd, "HTTP/1.1 100 Continue\r\n\r\n");
    // Bytes already read past the head start the body, and the resize below drops anything beyond
    // Content-Length.
    request.body = buffer.substr(headEnd + 4);
    while (request.body.size() < length) {
        if (!ReadMore(fd, request.body))
            return {0, {}, {}, false};
    }
    request.body.resize(length);
    // An exception from the handler becomes a 500 instead of ending the connection thread.
    try {
        return handler_(request);
    } catch (const std::exception &) {
        return Failure(500);
    }
}
