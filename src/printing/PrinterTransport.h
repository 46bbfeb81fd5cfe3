#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

// How a printer answers when asked how it is.
enum class TPrinterState {
    Ready,    // it answered and can print
    NoAnswer, // it did not answer in time (many network printers never do): taken as ready
    Offline,  // it answered: off line (cover open, error)
    PaperOut, // it answered: out of paper
    Lost,     // the connection is gone
};

// The limits every port operation keeps, so that a printer that is off, unplugged or stuck never hangs a program.
struct TPortTimeouts {
    std::chrono::milliseconds connect{3000};
    // Longest time without progress while bytes go out or the end of a job is confirmed.
    std::chrono::milliseconds io{3000};
    // How long a printer may take to answer a status request before it is taken as ready.
    std::chrono::milliseconds status{500};
};

// One open connection to one printer. Every call returns within the time-outs it was opened with.
class IPrinterTransport {
public:
    virtual ~IPrinterTransport() = default;
    // Hands all bytes to the printer; false when it did not take them.
    virtual bool write(const QByteArray &bytes) = 0;
    virtual TPrinterState state() = 0;
    // Ends the job: true when everything written has reached the printer.
    virtual bool finish() = 0;
};

// Port kinds, as the fifth number of POS_Open gives them.
enum class TPortKind { Serial = 1, Parallel = 18, Usb = 19, Spooler = 20, Network = 21 };

struct TPortRequest {
    TPortKind kind;
    // COMn / LPTn / BYUSB-1, a spooler printer's name, or IP[:port].
    QString name;
};

using TTransportOpener = std::function<std::unique_ptr<IPrinterTransport>(const TPortRequest &)>;

// Opens the real transport of the request's kind; nothing when the port cannot be opened (logged).
std::unique_ptr<IPrinterTransport> OpenPrinterTransport(const TPortRequest &request);
// The opener in force: OpenPrinterTransport unless another one was installed.
const TTransportOpener &TransportOpener();
// Installs an opener; an empty one puts OpenPrinterTransport back.
void SetTransportOpener(TTransportOpener opener);

// The time-outs in force for newly opened transports.
const TPortTimeouts &PortTimeouts();

// The status requests of a byte-stream printer (DLE EOT 1: printer, DLE EOT 4: paper roll) and the reading of
// its two answer bytes.
QByteArray StatusRequestBytes();
TPrinterState StateFromStatusBytes(const QByteArray &answer);
