/*
 * Opens the transport for a port kind through an opener that can be replaced, holds the fixed
 * time-outs, and reads a byte-stream printer's two status answers into a printer state.
 */
#include "PrinterTransport.h"

#include "DevicePrinterTransport.h"
#include "SerialPrinterTransport.h"
#include "SpoolerPrinterTransport.h"
#include "StationSettings.h"
#include "TcpPrinterTransport.h"

namespace {

TTransportOpener &InstalledOpener() {
    static TTransportOpener opener = OpenPrinterTransport;
    return opener;
}

// A status byte of the printer carries fixed bits (bit 1 and bit 4 set, bits 0 and 7 clear).
bool IsStatusByte(char byte) {
    // Mask 0x93 keeps bits 0, 1, 4 and 7; 0x12 requires bits 1 and 4 set and the other two clear,
    // so 0x1A passes and 0x13 does not.
    return (static_cast<unsigned char>(byte) & 0x93) == 0x12;
}

} // namespace

std::unique_ptr<IPrinterTransport> OpenPrinterTransport(const TPortRequest &request) {
    const TPortTimeouts &timeouts = PortTimeouts();
    switch (request.kind) {
    case TPortKind::Network:
        return TTcpPrinterTransport::Open(request.name, Settings().networkPort, timeouts);
    case TPortKind::Serial:
        return TSerialPrinterTransport::Open(Settings().portDevice(request.name), timeouts);
    case TPortKind::Parallel:
    case TPortKind::Usb:
        return TDevicePrinterTransport::Open(Settings().portDevice(request.name), timeouts);
    case TPortKind::Spooler:
        return TSpoolerPrinterTransport::Open(request.name, timeouts);
    }
    // Reached only for a kind value outside the enumeration.
    return nullptr;
}

const TTransportOpener &TransportOpener() {
    return InstalledOpener();
}

void SetTransportOpener(TTransportOpener opener) {
    InstalledOpener() = opener ? std::move(opener) : TTransportOpener(OpenPrinterTransport);
}

const TPortTimeouts &PortTimeouts() {
    static const TPortTimeouts timeouts;
    return timeouts;
}

QByteArray StatusRequestBytes() {
    return QByteArray("\x10\x04\x01\x10\x04\x04", 6);
}

TPrinterState StateFromStatusBytes(const QByteArray &answer) {
    // Fewer than two bytes, or either byte not shaped like a status byte, counts as no answer.
    if (answer.size() < 2 || !IsStatusByte(answer.at(0)) || !IsStatusByte(answer.at(1)))
        return TPrinterState::NoAnswer;
    const auto printer = static_cast<unsigned char>(answer.at(0));
    const auto paper = static_cast<unsigned char>(answer.at(1));
    // Bits 5 and 6 of the paper byte both set mean paper out, checked before off line so it wins:
    // the answer 0x1A, 0x72 gives PaperOut although 0x1A also has bit 3 set.
    if ((paper & 0x60) == 0x60)
        return TPrinterState::PaperOut;
    if (printer & 0x08)
        return TPrinterState::Offline;
    return TPrinterState::Ready;
}
