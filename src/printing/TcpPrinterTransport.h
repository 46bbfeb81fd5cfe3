#pragma once

#include "PrinterTransport.h"

// A network receipt printer: one TCP connection per job to IP[:port].
// The end of a job is confirmed the way raw-port printers allow it: the station closes its sending side and the
// printer, having read everything, closes the connection. A printer that stops reading, or closes before it has
// read everything, makes the job fail within the time-out.
class TTcpPrinterTransport final : public IPrinterTransport {
public:
    // Address "a.b.c.d" or "a.b.c.d:port"; nothing when the address is not one or the connection fails.
    static std::unique_ptr<IPrinterTransport> Open(const QString &address, int defaultPort,
                                                   const TPortTimeouts &timeouts);
    ~TTcpPrinterTransport() override;

    bool write(const QByteArray &bytes) override;
    TPrinterState state() override;
    bool finish() override;

private:
    TTcpPrinterTransport(int fd, const TPortTimeouts &timeouts) : fd_(fd), timeouts_(timeouts) {}
    // True when the printer has closed its side (or the connection broke).
    bool peerClosed();
    bool waitUntilAcknowledged();

    int fd_;
    TPortTimeouts timeouts_;
    bool broken_ = false;
};
