/*
 * Drives a serial printer through QSerialPort: Open configures 9600 8N1 and discards stale data,
 * write queues bytes and then waits in drain until they have left the machine, and state sends the
 * status request through write before reading up to two answer bytes. Failures are logged with the
 * port name and Qt's error text.
 */
#include "SerialPrinterTransport.h"

#include "utFunctions.h"

#include <QDeadlineTimer>
#include <QThread>

#include <sys/ioctl.h>
#include <termios.h>

namespace {

void LogFailure(const QSerialPort &port, const QString &what) {
    WriteLog(QStringLiteral("串口打印机错误：") + port.portName() + QLatin1Char(' ') + what + QStringLiteral("：") +
                 port.errorString(),
             true);
}

} // namespace

std::unique_ptr<IPrinterTransport> TSerialPrinterTransport::Open(const QString &device, const TPortTimeouts &timeouts) {
    // An empty device name fails without a log entry.
    if (device.isEmpty())
        return nullptr;
    std::unique_ptr<TSerialPrinterTransport> transport(new TSerialPrinterTransport(timeouts));
    QSerialPort &port = transport->port_;
    port.setPortName(device);
    // Each step runs only if the one before succeeded, so errorString reports the first failure.
    const bool configured = port.open(QIODevice::ReadWrite) && port.setBaudRate(QSerialPort::Baud9600) &&
                            port.setDataBits(QSerialPort::Data8) && port.setParity(QSerialPort::NoParity) &&
                            port.setStopBits(QSerialPort::OneStop) && port.setFlowControl(QSerialPort::NoFlowControl);
    if (!configured) {
        LogFailure(port, QStringLiteral("打开"));
        return nullptr;
    }
    port.clear();
    return transport;
}

bool TSerialPrinterTransport::write(const QByteArray &bytes) {
    if (port_.write(bytes) != bytes.size()) {
        LogFailure(port_, QStringLiteral("发送"));
        return false;
    }
    return drain();
}

TPrinterState TSerialPrinterTransport::state() {
    // Drops unread input so an earlier answer is not taken for this one.
    port_.clear(QSerialPort::Input);
    if (!write(StatusRequestBytes()))
        return TPrinterState::Lost;
    QByteArray answer;
    QDeadlineTimer deadline(timeouts_.status);
    // Each wait lasts at least 1 ms; the loop ends once two bytes have arrived or a wait times
    // out.
    while (answer.size() < 2 && port_.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
        answer += port_.readAll();
    answer += port_.readAll();
    return StateFromStatusBytes(answer.left(2));
}

bool TSerialPrinterTransport::finish() {
    return drain();
}

bool TSerialPrinterTransport::drain() {
    QDeadlineTimer stalled(timeouts_.io);
    // First phase: Qt's buffer to the driver, the limit restarting after each successful wait.
    while (port_.bytesToWrite() > 0) {
        if (!port_.waitForBytesWritten(int(std::max<qint64>(1, stalled.remainingTime())))) {
            LogFailure(port_, QStringLiteral("发送超时"));
            return false;
        }
        stalled.setRemainingTime(timeouts_.io);
    }
    int queued = 0;
    int lastQueued = -1;
    // Second phase: the kernel's output queue; the limit restarts whenever its count changes, e.g.
    // 500 then 420 bytes, so only an unchanged queue fails. An ioctl error ends the wait as an
    // empty queue would.
    while (ioctl(port_.handle(), TIOCOUTQ, &queued) == 0 && queued > 0) {
        if (queued != lastQueued) {
            stalled.setRemainingTime(timeouts_.io);
            lastQueued = queued;
        }
        if (stalled.hasExpired()) {
            WriteLog(QStringLiteral("串口打印机错误：") + port_.portName() + QStringLiteral(" 打印机不接收数据"), true);
            return false;
        }
        QThread::msleep(10);
    }
    return true;
}
