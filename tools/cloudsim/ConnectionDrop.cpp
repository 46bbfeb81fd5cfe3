/*
 * Finds an open socket of this process by scanning /proc/self/fd and comparing each descriptor's
 * peer address, peer port and local port with the ones asked for, then shuts down the first match
 * in both directions. Endpoint turns an IPv4 or IPv6 address into text and a host-order port;
 * IsConnection rejects descriptors that are not connected sockets of those families. It needs
 * /proc, as on Linux.
 */
#include "ConnectionDrop.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <filesystem>

namespace {

bool Endpoint(const sockaddr_storage &address, std::string &host, int &port) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto &in = reinterpret_cast<const sockaddr_in &>(address);
        inet_ntop(AF_INET, &in.sin_addr, text, sizeof text);
        port = ntohs(in.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto &in6 = reinterpret_cast<const sockaddr_in6 &>(address);
        inet_ntop(AF_INET6, &in6.sin6_addr, text, sizeof text);
        port = ntohs(in6.sin6_port);
    } else {
        return false;
    }
    host = text;
    return true;
}

bool IsConnection(int fd, const std::string &remoteAddr, int remotePort, int localPort) {
    sockaddr_storage peer{};
    sockaddr_storage own{};
    socklen_t peerSize = sizeof peer;
    socklen_t ownSize = sizeof own;
    // getpeername fails on listening sockets and on non-sockets such as files and pipes, which are
    // skipped.
    if (getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &peerSize) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr *>(&own), &ownSize) != 0)
        return false;
    std::string peerHost, ownHost;
    int peerPort = 0, ownPort = 0;
    // Only the local port is compared, not the local address; the remote host must equal
    // inet_ntop's text form exactly.
    return Endpoint(peer, peerHost, peerPort) && Endpoint(own, ownHost, ownPort) && peerHost == remoteAddr &&
           peerPort == remotePort && ownPort == localPort;
}

} // namespace

bool DropConnection(const std::string &remoteAddr, int remotePort, int localPort) {
    std::error_code error;
    // The error_code overload makes an unreadable directory an empty loop instead of an exception.
    for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        int fd = -1;
        try {
            fd = std::stoi(entry.path().filename().string());
        } catch (const std::exception &) {
            continue;
        }
        if (IsConnection(fd, remoteAddr, remotePort, localPort)) {
            // shutdown rather than close leaves the descriptor with the server, which still closes
            // it itself, so no descriptor number is freed under it.
            shutdown(fd, SHUT_RDWR);
            return true;
        }
    }
    return false;
}
