#pragma once

#include "PrinterTransport.h"

// A printer installed in the system's spooler, used as a receipt printer: the job's bytes are collected and handed
// to the spooler unchanged when the job ends.
class TSpoolerPrinterTransport final : public IPrinterTransport {
public:
    // Nothing when no printer of that name is installed.
    static std::unique_ptr<IPrinterTransport> Open(const QString &printer, const TPortTimeouts &timeouts);

    bool write(const QByteArray &bytes) override;
    TPrinterState state() override { return TPrinterState::NoAnswer; }
    bool finish() override;

private:
    explicit TSpoolerPrinterTransport(const QString &printer) : printer_(printer) {}

    QString printer_;
    QByteArray job_;
};
