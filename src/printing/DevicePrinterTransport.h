#pragma once

#include "PrinterTransport.h"

// A parallel or USB receipt printer reached through its device file (/dev/lp0, /dev/usb/lp0).
// The printer's status comes from the line-printer status request of the driver where the device has one.
class TDevicePrinterTransport final : public IPrinterTransport {
public:
    // Nothing when no device is given, or the device is missing or has nobody behind it.
    static std::unique_ptr<IPrinterTransport> Open(const QString &device, const TPortTimeouts &timeouts);
    ~TDevicePrinterTransport() override;

    bool write(const QByteArray &bytes) override;
    TPrinterState state() override;
    bool finish() override { return !broken_; }

private:
    TDevicePrinterTransport(int fd, const QString &device, const TPortTimeouts &timeouts)
        : fd_(fd), device_(device), timeouts_(timeouts) {}

    int fd_;
    QString device_;
    TPortTimeouts timeouts_;
    bool broken_ = false;
};
