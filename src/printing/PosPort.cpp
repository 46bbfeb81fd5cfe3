/*
 * Carries out the port calls of one print job around an optional open connection. POS_Open gets a
 * transport from the installed opener and queues the writer's start-up bytes. Each command marks
 * the port used and adds ESC/POS bytes to the writer. SendPending hands what was built to the
 * transport at the status check, the cut, raw writes and the close, and adds it to the job record;
 * the first failure reason is kept until the next POS_Open or ForgetJob.
 */
#include "PosPort.h"

#include "EscPosWriter.h"
#include "PrinterTransport.h"

#include <atomic>
#include <optional>

namespace {

// Shared by every TPosPort in the process, so handles keep rising across jobs and threads.
std::atomic<int> lastHandle{0};

// Only the five listed kind numbers are accepted; any other, 0 included, makes POS_Open fail.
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

// Handles count 1..0x7FFF and start again, whichever port asks.
int NextHandle() {
    int handle = lastHandle.load();
    // Retries until the counter moves from the value last read to its successor; after 0x7FFF the
    // successor is 0x7FFF % 0x7FFF + 1 = 1. On exit handle holds the replaced value, so the return
    // equals what was stored.
    while (!lastHandle.compare_exchange_weak(handle, handle % 0x7FFF + 1)) {
    }
    return handle % 0x7FFF + 1;
}

} // namespace

struct TPosPort::TOpenPort {
    std::unique_ptr<IPrinterTransport> transport;
    TEscPosWriter writer;
    // A port that was opened and closed without a command (a check, a spooler layout) sends nothing at all.
    bool used = false;
    bool failed = false;
};

TPosPort::TPosPort() = default;

TPosPort::~TPosPort() {
    POS_Close();
}

TPosPort::TOpenPort *TPosPort::Used() {
    if (open_)
        open_->used = true;
    return open_.get();
}

void TPosPort::Fail(const QString &reason) {
    if (failureReason_.isEmpty())
        failureReason_ = reason;
}

// Hands the bytes built so far to the printer; once a send failed the job stays failed.
bool TPosPort::SendPending() {
    // The pending bytes are always taken; on a port no command used they are dropped unsent and
    // unrecorded, which is how the queued start-up bytes of an unused port vanish.
    const QByteArray bytes = open_->writer.takePending();
    if (bytes.isEmpty() || !open_->used)
        return !open_->failed;
    // Recorded before the failure check, so JobBytes also holds bytes built after the job failed.
    jobBytes_ += bytes;
    if (open_->failed)
        return false;
    open_->failed = !open_->transport->write(bytes);
    if (open_->failed)
        Fail(QStringLiteral("打印机没有收下数据"));
    return !open_->failed;
}

// Baud and line settings are ignored here. Closing first lets a previous job end before its record
// and reason are cleared.
int TPosPort::POS_Open(const QString &portName, int, int, int, int, int portKind) {
    POS_Close();
    jobBytes_.clear();
    failureReason_.clear();
    const auto kind = PortKindOf(portKind);
    if (!kind) {
        Fail(QStringLiteral("打印机连接方式无效"));
        return POS_INVALID_HANDLE;
    }
    auto transport = TransportOpener()(TPortRequest{*kind, portName});
    if (!transport) {
        // A spooler printer opens only when it is installed.
        Fail(*kind == TPortKind::Spooler ? QStringLiteral("没有安装这台打印机") : QStringLiteral("打印机连接失败"));
        return POS_INVALID_HANDLE;
    }
    open_ = std::make_unique<TOpenPort>();
    open_->transport = std::move(transport);
    // Only queued: these bytes go out with the first send of a used port.
    open_->writer.initialize();
    return NextHandle();
}

int TPosPort::POS_Close() {
    if (!open_)
        return POS_ERROR_INVALID_HANDLE;
    // A failed send skips finish() and adds no second reason, since an earlier step already noted
    // one.
    const bool sent = SendPending();
    const bool delivered = sent && open_->transport->finish();
    if (sent && !delivered)
        Fail(QStringLiteral("打印机没有确认收完"));
    open_.reset();
    return delivered ? POS_SUCCESS : POS_FAIL;
}

int TPosPort::POS_SetMotionUnit(int horizontal, int vertical) {
    if (!Used())
        return POS_ERROR_INVALID_HANDLE;
    open_->writer.setMotionUnit(horizontal, vertical);
    if (!SendPending())
        return POS_FAIL;
    switch (open_->transport->state()) {
    case TPrinterState::Ready:
    // A printer that does not answer is taken as ready.
    case TPrinterState::NoAnswer:
        return POS_SUCCESS;
    case TPrinterState::Offline:
        Fail(QStringLiteral("打印机脱机"));
        return POS_ERROR_OFFLINE;
    case TPrinterState::PaperOut:
        Fail(QStringLiteral("打印机缺纸"));
        return POS_ERROR_PAPER_OUT;
    case TPrinterState::Lost:
        Fail(QStringLiteral("打印机连接中断"));
        // Marks the job failed so every later send, and the close, return POS_FAIL without
        // writing.
        open_->failed = true;
        return POS_FAIL;
    }
    // Reached only for a state outside the enumeration.
    return POS_FAIL;
}

int TPosPort::POS_SetMode(int mode) {
    if (!Used())
        return POS_ERROR_INVALID_HANDLE;
    // Any other mode is accepted without bytes, though it still marks the port used.
    if (mode == 0)
        open_->writer.setStandardMode();
    return POS_SUCCESS;
}

int TPosPort::POS_SetLineSpacing(int spacing) {
    if (!Used())
        return POS_ERROR_INVALID_HANDLE;
    open_->writer.setLineSpacing(spacing);
    return POS_SUCCESS;
}

int TPosPort::POS_SetRightSpacing(int spacing) {
    if (!Used())
        return POS_ERROR_INVALID_HANDLE;
    open_->writer.setRightSpacing(spacing);
    return POS_SUCCESS;
}

int TPosPort::POS_S_TextOut(const QByteArray &gbkText, int x, int widthScale, int heightScale, int, int style) {
    if (!Used())
        return POS_ERROR_INVALID_HANDLE;
    // Only the style bit of value 8 (bold) is read; the font number is ignored.
    open_->writer.textOut(gbkText, x, widthScale, heightScale, (style & 8) != 0);
    return POS_SUCCESS;
}

int TPosPort::POS_FeedLine() {
    if (!Used())
        return POS_ERROR_INVALID_HANDLE;
    open_->writer.feedLine();
    return POS_SUCCESS;
}

int TPosPort::POS_CutPaper(int, int) {
    if (!Used())
        return POS_ERROR_INVALID_HANDLE;
    open_->writer.cutPaper();
    return SendPending() ? POS_SUCCESS : POS_FAIL;
}

int TPosPort::POS_WriteBytes(const QByteArray &bytes) {
    if (!Used())
        return POS_ERROR_INVALID_HANDLE;
    open_->writer.rawBytes(bytes);
    return SendPending() ? POS_SUCCESS : POS_FAIL;
}

// Leaves any open connection and its pending bytes as they are.
void TPosPort::ForgetJob() {
    jobBytes_.clear();
    failureReason_.clear();
}
