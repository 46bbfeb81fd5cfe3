/*
 * Sends receipt bytes to a printer device file opened non-blocking and reads the printer's status
 * through the line-printer status ioctl. A write that cannot proceed waits in poll for at most the
 * io timeout. Any failure logs the device, the step and the errno text, then marks the transport
 * broken. From then on write and finish report failure and state reports Lost without touching the
 * device.
 */
#include "DevicePrinterTransport.h"

#include "utFunctions.h"

#include <QDeadlineTimer>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Reads errno, so it must follow the failing call with nothing in between that could change it.
void LogFailure(const QString &device, const QString &what) {
    WriteLog(QStringLiteral("打印端口错误：") + device + QLatin1Char(' ') + what + QStringLiteral("：") +
                 QString::fromLocal8Bit(strerror(errno)),
             true);
}

} // namespace

std::unique_ptr<IPrinterTransport> TDevicePrinterTransport::Open(const QString &device, const TPortTimeouts &timeouts) {
    if (device.isEmpty())
        return nullptr;
    // Non-blocking, so that neither the open nor a write can wait for a printer that is not there.
    const int fd = open(QFile::encodeName(device).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        LogFailure(device, QStringLiteral("打开"));
        return nullptr;
    }
    return std::unique_ptr<IPrinterTransport>(new TDevicePrinterTransport(fd, device, timeouts));
}

TDevicePrinterTransport::~TDevicePrinterTransport() {
    close(fd_);
}

bool TDevicePrinterTransport::write(const QByteArray &bytes) {
    if (broken_)
        return false;
    qsizetype written = 0;
    while (written < bytes.size()) {
        // Partial writes loop until every byte is out; EINTR retries at once.
        const ssize_t n = ::write(fd_, bytes.constData() + written, size_t(bytes.size() - written));
        if (n > 0) {
            written += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd_, POLLOUT, 0};
            if (poll(&p, 1, int(timeouts_.io.count())) > 0 && !(p.revents & (POLLERR | POLLHUP)))
                continue;
            // errno is set here so the log names the cause: EPIPE when the device reported an
            // error or hang-up, ETIMEDOUT otherwise.
            errno = (p.revents & (POLLERR | POLLHUP)) ? EPIPE : ETIMEDOUT;
        }
        LogFailure(device_, QStringLiteral("发送"));
        broken_ = true;
        return false;
    }
    return true;
}

TPrinterState TDevicePrinterTransport::state() {
    if (broken_)
        return TPrinterState::Lost;
    int status = 0;
    if (ioctl(fd_, LPGETSTATUS, &status) < 0)
        return TPrinterState::NoAnswer;
    // Paper-out is tested before the selected bit, so a printer that is both out of paper and
    // deselected reports PaperOut.
    if (status & LP_POUTPA)
        return TPrinterState::PaperOut;
    if (!(status & LP_PSELECD))
        return TPrinterState::Offline;
    return TPrinterState::Ready;
}
