#pragma once

#include "PrinterTransport.h"

#include <QSerialPort>

// A serial receipt printer at 9600 baud, 8 data bits, no parity, 1 stop bit, no flow control.
class TSerialPrinterTransport final : public IPrinterTransport {
public:
    // Nothing when the device is not given or cannot be opened.
    static std::unique_ptr<IPrinterTransport> Open(const QString &device, const TPortTimeouts &timeouts);

    bool write(const QByteArray &bytes) override;
    TPrinterState state() override;
    bool finish() override;

private:
    explicit TSerialPrinterTransport(const TPortTimeouts &timeouts) : timeouts_(timeouts) {}
    // Waits until the line has taken every byte; the time-out counts from the last progress, since a long job
    // at 9600 baud takes seconds.
    bool drain();

    QSerialPort port_;
    TPortTimeouts timeouts_;
};
