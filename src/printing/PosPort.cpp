#include "PosPort.h"

#include "EscPosWriter.h"
#include "PrinterTransport.h"

#include <memory>

namespace {

struct TCurrentPort {
    std::unique_ptr<IPrinterTransport> transport;
    TEscPosWriter writer;
    // A port that was opened and closed without a command (a check, a spooler layout) sends nothing at all.
    bool used = false;
    bool failed = false;
};

std::unique_ptr<TCurrentPort> current;
int lastHandle = 0;
qint64 bytesSent = 0;

// The current port, marked as used by a command; nothing when no port is open.
TCurrentPort *Used() {
    if (current)
        current->used = true;
    return current.get();
}

// Hands the bytes built so far to the printer; once a send failed the job stays failed.
bool SendPending() {
    const QByteArray bytes = current->writer.takePending();
    if (current->failed)
        return false;
    if (bytes.isEmpty() || !current->used)
        return true;
    current->failed = !current->transport->write(bytes);
    if (!current->failed)
        bytesSent += bytes.size();
    return !current->failed;
}

std::optional<TPortKind> PortKindOf(int number) {
    switch (number) {
    case int(TPortKind::Serial):
    case int(TPortKind::Parallel):
    case int(TPortKind::Usb):
    case int(TPortKind::Spooler):
    case int(TPortKind::Network):
        return TPortKind(number);
    default:
        return std::nullopt;
    }
}

} // namespace

int POS_Open(const QString &portName, int, int, int, int, int portKind) {
    POS_Close();
    const auto kind = PortKindOf(portKind);
    if (!kind)
        return POS_INVALID_HANDLE;
    auto transport = TransportOpener()(TPortRequest{*kind, portName});
    if (!transport)
        return POS_INVALID_HANDLE;
    current = std::make_unique<TCurrentPort>();
    current->transport = std::move(transport);
    current->writer.initialize();
    lastHandle = lastHandle % 0x7FFF + 1;
    return lastHandle;
}

int POS_Close() {
    if (!current)
        return POS_ERROR_INVALID_HANDLE;
    const bool delivered = SendPending() && current->transport->finish();
    current.reset();
    return delivered ? POS_SUCCESS : POS_FAIL;
}

int POS_SetMotionUnit(int horizontal, int vertical) {
    if (!Used())
        return POS_ERROR_INVALID_HANDLE;
    current->writer.setMotionUnit(horizontal, vertical);
    if (!SendPending())
        return POS_FAIL;
    switch (current->transport->state()) {
    case TPrinterState::Ready:
    case TPrinterState::NoAnswer:
        return POS_SUCCESS;
    case TPrinterState::Offline:
        return POS_ERROR_OFFLINE;
    case TPrinterState::PaperOut:
        return POS_ERROR_PAPER_OUT;
    case TPrinterState::Lost:
        current->failed = true;
        return POS_FAIL;
    }
    return POS_FAIL;
}

int POS_SetMode(int mode) {
    if (!Used())
        return POS_ERROR_INVALID_HANDLE;
    if (mode == 0)
        current->writer.setStandardMode();
    return POS_SUCCESS;
}

int POS_SetLineSpacing(int spacing) {
    if (!Used())
        return POS_ERROR_INVALID_HANDLE;
    current->writer.setLineSpacing(spacing);
    return POS_SUCCESS;
}

int POS_SetRightSpacing(int spacing) {
    if (!Used())
        return POS_ERROR_INVALID_HANDLE;
    current->writer.setRightSpacing(spacing);
    return POS_SUCCESS;
}

int POS_S_TextOut(const QByteArray &gbkText, int x, int widthScale, int heightScale, int, int style) {
    if (!Used())
        return POS_ERROR_INVALID_HANDLE;
    current->writer.textOut(gbkText, x, widthScale, heightScale, (style & 8) != 0);
    return POS_SUCCESS;
}

int POS_FeedLine() {
    if (!Used())
        return POS_ERROR_INVALID_HANDLE;
    current->writer.feedLine();
    return POS_SUCCESS;
}

int POS_CutPaper(int, int) {
    if (!Used())
        return POS_ERROR_INVALID_HANDLE;
    current->writer.cutPaper();
    return SendPending() ? POS_SUCCESS : POS_FAIL;
}

qint64 POS_BytesSent() {
    return bytesSent;
}
