/*
 * Drives a network receipt printer over one non-blocking TCP connection per job. Open parses the
 * address, connects within the connect time-out and hands the socket to the object. Each write is
 * sent completely, waiting with poll when the send buffer is full. state sends a status request
 * and decodes a two-byte answer. finish half-closes the socket, drains whatever the printer still
 * sends until it closes, and then polls the kernel's send queue until it is empty. Once a send,
 * status read or closed-peer check fails, broken_ is set and write, state and finish refuse
 * further work.
 */
#include "TcpPrinterTransport.h"

#include "utFunctions.h"

#include <QDeadlineTimer>
#include <QThread>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Reads errno at the moment of the call, so callers set errno (ETIMEDOUT, ECONNRESET or the
// socket's own error) just before calling it.
void LogFailure(const QString &what) {
    WriteLog(QStringLiteral("网络打印机错误：") + what + QStringLiteral("：") + QString::fromLocal8Bit(strerror(errno)),
             true);
}

// Waits for the events on the socket; false when the time ran out.
bool WaitFor(int fd, short events, QDeadlineTimer deadline, short *revents = nullptr) {
    for (;;) {
        pollfd p{fd, events, 0};
        // The remaining time is recomputed on every pass, so a poll interrupted by a signal
        // (EINTR) retries with only what is left of the same deadline, not a fresh one. A negative
        // remaining time polls without waiting.
        const int n = poll(&p, 1, int(std::max<qint64>(0, deadline.remainingTime())));
        if (n < 0 && errno == EINTR)
            continue;
        if (revents)
            *revents = p.revents;
        // A poll error other than EINTR also returns false, the same as a time-out.
        return n > 0;
    }
}

bool ParseAddress(const QString &address, int defaultPort, sockaddr_in *target) {
    const QStringList parts = address.trimmed().split(QLatin1Char(':'));
    if (parts.size() > 2)
        return false;
    int port = defaultPort;
    if (parts.size() == 2) {
        bool ok = false;
        port = parts.at(1).toInt(&ok);
        if (!ok)
            return false;
    }
    if (port <= 0 || port > 65535)
        return false;
    *target = {};
    target->sin_family = AF_INET;
    target->sin_port = htons(quint16(port));
    return inet_pton(AF_INET, parts.at(0).toLatin1().constData(), &target->sin_addr) == 1;
}

} // namespace

std::unique_ptr<IPrinterTransport> TTcpPrinterTransport::Open(const QString &address, int defaultPort,
                                                              const TPortTimeouts &timeouts) {
    sockaddr_in target;
    if (!ParseAddress(address, defaultPort, &target)) {
        WriteLog(QStringLiteral("网络打印机错误：地址无效 ") + address, true);
        return nullptr;
    }
    // The socket is non-blocking so that connect can be bounded by the connect time-out; write
    // relies on the same mode and waits with poll when send would block.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        LogFailure(address);
        return nullptr;
    }
    int connected = connect(fd, reinterpret_cast<const sockaddr *>(&target), sizeof target);
    // EINPROGRESS means the handshake is under way: the socket becoming writable ends it, and
    // SO_ERROR tells whether it succeeded. Any other connect failure keeps its own errno for the
    // log.
    if (connected < 0 && errno == EINPROGRESS) {
        if (WaitFor(fd, POLLOUT, QDeadlineTimer(timeouts.connect))) {
            int error = 0;
            socklen_t length = sizeof error;
            getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
            errno = error;
            connected = error == 0 ? 0 : -1;
        } else {
            errno = ETIMEDOUT;
        }
    }
    if (connected < 0) {
        LogFailure(address);
        close(fd);
        return nullptr;
    }
    // The object now owns the descriptor, and the destructor closes it.
    return std::unique_ptr<IPrinterTransport>(new TTcpPrinterTransport(fd, timeouts));
}

TTcpPrinterTransport::~TTcpPrinterTransport() {
    close(fd_);
}

bool TTcpPrinterTransport::write(const QByteArray &bytes) {
    // A printer that has already closed its side will not read what follows.
    if (broken_ || peerClosed())
        return false;
    // send may take only part of the buffer, so the loop resumes from the first unsent byte.
    // MSG_NOSIGNAL makes a write to a closed connection an EPIPE error instead of a SIGPIPE
    // signal.
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(fd_, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // A full send buffer waits for room, and each wait gets a fresh io time-out, so a slow but
        // moving printer is not cut off. Only a wait that runs out is logged as ETIMEDOUT.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(fd_, POLLOUT, QDeadlineTimer(timeouts_.io)))
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            errno = ETIMEDOUT;
        LogFailure(QStringLiteral("发送"));
        // From here on, write, state and finish all fail at once without touching the socket.
        broken_ = true;
        return false;
    }
    return true;
}

TPrinterState TTcpPrinterTransport::state() {
    // Because state goes through write, a broken or closed connection reports Lost before any
    // request is sent.
    if (!write(StatusRequestBytes()))
        return TPrinterState::Lost;
    QByteArray answer;
    QDeadlineTimer deadline(timeouts_.status);
    // The answer may arrive in pieces. Reading stops once at least two bytes are in, and only the
    // first two are decoded. A recv of 0 means the printer closed the connection.
    while (answer.size() < 2) {
        short revents = 0;
        if (!WaitFor(fd_, POLLIN, deadline, &revents))
            return TPrinterState::NoAnswer;
        char buffer[16];
        const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            broken_ = true;
            return TPrinterState::Lost;
        }
        answer.append(buffer, n);
    }
    return StateFromStatusBytes(answer.left(2));
}

bool TTcpPrinterTransport::finish() {
    // shutdown(SHUT_WR) tells the printer the data has ended; nothing more can be written after
    // it.
    if (broken_ || shutdown(fd_, SHUT_WR) < 0)
        return false;
    // Whatever the printer still says (late status answers) is read and dropped until it closes.
    QDeadlineTimer deadline(timeouts_.io);
    for (;;) {
        if (!WaitFor(fd_, POLLIN, deadline)) {
            errno = ETIMEDOUT;
            LogFailure(QStringLiteral("打印机没有读完数据"));
            return false;
        }
        char buffer[256];
        const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
        // Data that arrives is dropped and the loop waits again, all against the one deadline set
        // before the loop.
        if (n > 0 || (n < 0 && errno == EINTR))
            continue;
        if (n < 0) {
            LogFailure(QStringLiteral("结束"));
            return false;
        }
        // A recv of 0 means the printer has closed after reading everything, but the kernel may
        // still hold sent bytes it has not seen acknowledged.
        return waitUntilAcknowledged();
    }
}

bool TTcpPrinterTransport::peerClosed() {
    // The zero time-out makes this a check, not a wait. Only POLLRDHUP, POLLHUP or POLLERR count
    // as a close; readable data alone (POLLIN) does not.
    pollfd p{fd_, POLLIN | POLLRDHUP, 0};
    if (poll(&p, 1, 0) <= 0)
        return false;
    if (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) {
        errno = ECONNRESET;
        LogFailure(QStringLiteral("打印机已断开"));
        broken_ = true;
        return true;
    }
    return false;
}

// The printer closed after the station's end of data; its own stack has then acknowledged every byte, unless it
// closed early and the bytes that were still on their way are answered with a reset.
bool TTcpPrinterTransport::waitUntilAcknowledged() {
    QDeadlineTimer deadline(timeouts_.io);
    for (;;) {
        int error = 0;
        socklen_t length = sizeof error;
        getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length);
        int unacknowledged = 0;
        // SIOCOUTQ gives the bytes still in the send queue. A pending socket error, such as the
        // reset the comment above describes, fails the job at once.
        if (error != 0 || ioctl(fd_, SIOCOUTQ, &unacknowledged) < 0) {
            errno = error;
            LogFailure(QStringLiteral("结束"));
            return false;
        }
        if (unacknowledged == 0)
            return true;
        if (deadline.hasExpired()) {
            errno = ETIMEDOUT;
            LogFailure(QStringLiteral("结束"));
            return false;
        }
        // The queue is checked every 5 ms until it is empty or the io time-out ends.
        QThread::msleep(5);
    }
}
