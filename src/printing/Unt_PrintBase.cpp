/*
 * Implements the print job. SetPrinter and the Set...Prepared methods fill the printer row, bill
 * or ticket. The Print methods then run a layout inside Journaled, which records each job's time,
 * printer, bytes and first failure reason in the print journal. The layout is chosen from the
 * printer's connection mode and paper width: receipt-printer layouts write through FPort after
 * OpenPort, and driver-mode layouts write lines to the spooler handed in. A layout's TLayoutEnd
 * becomes a TPrintOutcome through BillEnded or TicketEnded. The ...Text entry points pass the
 * outcome to Announce, which shows its notices and throws on bad data.
 */
#include "Unt_PrintBase.h"

#include "Clock.h"
#include "Spooler.h"
#include "dmPrintData.h"
#include "utFunctions.h"
#include "utSystemConst.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

const QString Page56 = QStringLiteral("56MM");
const QString Page80 = QStringLiteral("80MM");

// Read once at construction, so later changes to SysInfo do not reach a job that already exists.
TReceiptShop ShopOfLogin() {
    return TReceiptShop{SysInfo.CompanyName, SysInfo.Address,   SysInfo.Tel,
                        SysInfo.Fax,         SysInfo.FONTWIDTH, SysInfo.FONTHIGH};
}

// Tells the staff what the outcome says; a bill that cannot be printed is raised to the caller.
bool Announce(const TPrintOutcome &outcome) {
    // Notices are shown before the bad-data check. A job with bad data therefore throws instead of
    // returning false.
    for (const QString &notice : outcome.notices)
        ShowWarning(notice);
    if (!outcome.badData.isEmpty())
        throw EConvertError(outcome.badData.toStdString());
    return outcome.printed;
}

// Only Printed counts as printed. NotReady and NotDelivered both mark the printer as failed and
// differ only in the notice given; any other value falls through to the NotDelivered notice.
TPrintOutcome Ended(TLayoutEnd end, const QString &notReady, const QString &notDelivered) {
    switch (end) {
    case TLayoutEnd::Printed:
        return TPrintOutcome{true, false, {}, {}};
    case TLayoutEnd::NotReady:
        return TPrintOutcome{false, true, {notReady}, {}};
    case TLayoutEnd::NotDelivered:
        break;
    }
    return TPrintOutcome{false, true, {notDelivered}, {}};
}

// The spooler in force, keeping the page a job writes and why the spooler did not take it, for the journal.
class TJournalSpooler final : public ISpooler {
public:
    QStringList printerNames() override { return Spooler().printerNames(); }
    QString defaultPrinterName() override { return Spooler().defaultPrinterName(); }
    bool hasPrinter(const QString &name) override {
        const bool installed = Spooler().hasPrinter(name);
        if (!installed)
            reason = QStringLiteral("没有安装这台打印机");
        return installed;
    }
    bool printText(const QString &printer, const QString &title, const QString &fontFamily,
                   const QList<TSpoolerLine> &lines) override {
        // The page is kept before the spooler is asked, so even a page the spooler refuses is
        // journaled with its bytes.
        page = SpoolerPageBytes(lines);
        wrotePage = true;
        const bool taken = Spooler().printText(printer, title, fontFamily, lines);
        if (!taken)
            reason = QStringLiteral("打印队列没有接收");
        return taken;
    }
    bool printRaw(const QString &printer, const QString &title, const QByteArray &bytes) override {
        // Raw jobs pass straight through and record neither a page nor a reason.
        return Spooler().printRaw(printer, title, bytes);
    }

    // wrotePage tells Journaled that the job's content is a spooler page rather than port bytes.
    // reason holds only the last failure that was set.
    bool wrotePage = false;
    QByteArray page;
    QString reason;
};

QString TimeText(const QDateTime &time) {
    // Second-precision text, used as the reprint time in PrintCopy's header.
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

const QString TPrintBase::ModelSerial = QStringLiteral("串口模式");
const QString TPrintBase::ModelParallel = QStringLiteral("并口模式");
const QString TPrintBase::ModelUsb = QStringLiteral("USB模式");
const QString TPrintBase::ModelDriver = QStringLiteral("驱动模式");
const QString TPrintBase::ModelNetwork = QStringLiteral("网络模式");
const QString TPrintBase::OrderPrinterName = QStringLiteral("订单打印机");

// Reads SysInfo now, through ShopOfLogin, for the shop texts and the admin account.
TPrintBase::TPrintBase() : TPrintBase(ShopOfLogin(), SysInfo.admin) {}

TPrintBase::TPrintBase(const TReceiptShop &shop, const QString &admin) : FShop(shop), FAdmin(admin) {}

TPrintBase::~TPrintBase() = default;

void TPrintBase::initValues() {
    FBill = TBill();
    FTicket = TTicket();
    FPrinter = TPrinterRow();
    // The bad amount text is cleared too, so a later bill is not stopped by an earlier one's text.
    FBadPaid.clear();
}

bool TPrintBase::SetPrinter(const QString &sPrintName) {
    // PrintName is set before the lookup, so the failure notices can still name the printer when
    // the lookup fails.
    FPrinter.PrintName = sPrintName.isEmpty() ? OrderPrinterName : sPrintName;
    const std::optional<TPrinterRow> printer = FindPrinter(FAdmin, FPrinter.PrintName);
    if (!printer)
        return false;
    FPrinter = *printer;
    return true;
}

bool TPrintBase::SetBillPrepared(const QString &sBillNo, const QString &sBillDate, const QString &sBillTableNum,
                                 const QString &sBillAmount, const QString &sPaid, const QString &sUserName,
                                 int plugIn) {
    TBill head;
    head.BillNo = sBillNo;
    head.BillDateTime = sBillDate;
    head.TableNum = sBillTableNum;
    head.UserName = sUserName;
    head.PlugIn = plugIn;
    head.Amount = TCurrency::Parse(sBillAmount);
    // Nothing received (an empty text) is zero.
    const std::optional<TCurrency> paid = sPaid.trimmed().isEmpty() ? TCurrency() : TCurrency::Parse(sPaid);
    head.Paid = paid.value_or(TCurrency());
    // The one-argument overload clears FBadPaid, so a bad text can only be stored after it
    // returns. For example, sPaid "abc" fails to parse, Paid becomes zero and FBadPaid keeps
    // "abc".
    const bool prepared = SetBillPrepared(head);
    if (!paid)
        FBadPaid = sPaid;
    return prepared;
}

bool TPrintBase::SetBillPrepared(const TBill &head) {
    FBill = head;
    // With PlugIn not 0, only the new dish lines are loaded. A bill with no lines sets FCanPrint
    // false, which makes OpenPort and PrintBill refuse it.
    FBill.Lines = LoadBillLines(head.BillNo, head.PlugIn != 0);
    FBadPaid.clear();
    FCanPrint = !FBill.Lines.isEmpty();
    return FCanPrint;
}

bool TPrintBase::SetCookerBillPrepared(const QString &sTableName, const QString &sFoodName, const QString &sUnit,
                                       const QString &sDateTime, const QString &sOrderTime, const QString &sCooker,
                                       const QString &sOperator, const QString &sQty, const QString &sRemark) {
    FTicket = TTicket{sTableName, sFoodName, sUnit, sDateTime, sOrderTime, sCooker, sOperator, sQty, sRemark, {}};
    return true;
}

// Opens the port the way the connection mode asks for; FHandle keeps the handle (-1 when it did not open).
// A mode text that is none of the five opens nothing and leaves FHandle as it was.
int TPrintBase::OpenPortOfModel() {
    const QString &model = FPrinter.Model;
    // USB mode ignores the row's address and always opens the same fixed device name.
    if (model == ModelSerial)
        FHandle = FPort.POS_Open(FPrinter.Printer, 9600, 8, 0, 0, 1);
    else if (model == ModelParallel)
        FHandle = FPort.POS_Open(FPrinter.Printer, 0, 0, 0, 0, 18);
    else if (model == ModelUsb)
        FHandle = FPort.POS_Open(QStringLiteral("BYUSB-1"), 0, 0, 0, 0, 19);
    else if (model == ModelDriver)
        FHandle = FPort.POS_Open(FPrinter.Printer, 0, 0, 0, 0, 20);
    else if (model == ModelNetwork)
        FHandle = FPort.POS_Open(FPrinter.Printer, 0, 0, 0, 0, 21);
    return FHandle == POS_INVALID_HANDLE ? -1 : 1;
}

int TPrintBase::OpenPort(QStringList &notices) {
    // PortNotReady (-404) lets PrintTestPage tell "nothing to print" apart from a port that did
    // not open (-1). An empty Model means the printer row was never filled.
    if (!FCanPrint)
        return PortNotReady;
    if (FPrinter.Model.isEmpty()) {
        notices << QStringLiteral("还没有准备好数据！");
        return PortNotReady;
    }
    return OpenPortOfModel();
}

int TPrintBase::checkPrintter() {
    // The port is closed straight away, so a check leaves nothing open.
    const int opened = OpenPortOfModel();
    FPort.POS_Close();
    return opened;
}

QString TPrintBase::PortFailureNotice(const QString &tableNum) const {
    // For table "A3" the notice reads "台号：A3,\"<PrintName>\"，初始化错误，请检查或重设打印机！".
    return QStringLiteral("台号：") + tableNum + QStringLiteral(",\"") + FPrinter.PrintName +
           QStringLiteral("\"，初始化错误，请检查或重设打印机！");
}

QString TPrintBase::BillPortFailureNotice() const {
    return PortFailureNotice(FBill.TableNum);
}

QString TPrintBase::CookerPortFailureNotice() const {
    return PortFailureNotice(FTicket.TableNum) + QStringLiteral("提示3次将自动从【订单打印机】输出！");
}

TPrintOutcome TPrintBase::BillEnded(TLayoutEnd end) const {
    return Ended(end, QStringLiteral("初始化打印机错误"), BillPortFailureNotice());
}

TPrintOutcome TPrintBase::TicketEnded(TLayoutEnd end) const {
    return Ended(end, QStringLiteral("打印机错误!"), CookerPortFailureNotice());
}

TPrintOutcome TPrintBase::Bill80OnOpenPort() {
    // The amount received is read before anything is printed, so that a wrong one cannot leave half a bill.
    if (!FBadPaid.isEmpty())
        return TPrintOutcome{
            // Announce turns this text into the message of EConvertError.
            false, false, {}, QStringLiteral("'%1' is not a valid floating point value").arg(FBadPaid)};
    return BillEnded(LayoutBill80(FBill, FShop, FPort));
}

TPrintOutcome TPrintBase::BillOnOpenPort(ISpooler &spooler) {
    // Network printers choose by paper width. At 80 mm, PlugIn 2 or more prints only the added
    // dishes, and below that the full bill with its amount check. Driver mode goes to the spooler.
    // Serial, parallel and USB always get the 56 mm layout, whatever the paper width.
    if (FPrinter.Model == ModelNetwork) {
        if (FPrinter.PageSize == Page56)
            return BillEnded(LayoutBill56(FBill, FShop, FPort));
        if (FPrinter.PageSize == Page80)
            return FBill.PlugIn >= 2 ? BillEnded(LayoutAddedDishes80(FBill, FShop, FPort)) : Bill80OnOpenPort();
        // A paper width the layouts do not know: nothing is printed.
        return TPrintOutcome{false, true, {}, {}};
    }
    if (FPrinter.Model == ModelDriver)
        return BillEnded(SpoolBill(FBill, FShop, FPrinter.Printer, spooler));
    return BillEnded(LayoutBill56(FBill, FShop, FPort));
}

TPrintOutcome TPrintBase::TicketOnOpenPort(ISpooler &spooler) {
    // For network tickets, any width other than 56MM, including an empty one, prints the 80 mm
    // ticket. Every other non-driver mode prints at 56 mm.
    if (FPrinter.Model == ModelNetwork)
        return TicketEnded(
            LayoutKitchenTicket(FTicket, FPrinter.PageSize == Page56 ? Ticket56 : Ticket80, FShop, FPort));
    if (FPrinter.Model == ModelDriver)
        return TicketEnded(SpoolKitchenTicket(FTicket, FPrinter.Printer, spooler));
    return TicketEnded(LayoutKitchenTicket(FTicket, Ticket56, FShop, FPort));
}

TPrintJobKind TPrintBase::BillKind() const {
    // Driver-mode bills are journaled as spooler jobs whatever their PlugIn. Otherwise PlugIn 2 or
    // more is an added-dishes job.
    if (FPrinter.Model == ModelDriver)
        return TPrintJobKind::SpoolerJob;
    return FBill.PlugIn >= 2 ? TPrintJobKind::AddedDishes : TPrintJobKind::Bill;
}

TPrintJobKind TPrintBase::TicketKind() const {
    return FPrinter.Model == ModelDriver ? TPrintJobKind::SpoolerJob : TPrintJobKind::KitchenTicket;
}

TPrintOutcome TPrintBase::Journaled(TPrintJobKind kind, const QString &billNo, const QString &tableNum,
                                    const QString &dish, const std::function<TPrintOutcome(ISpooler &)> &print) {
    TPrintJobRecord record;
    record.time = Now();
    QElapsedTimer elapsed;
    elapsed.start();
    FPort.ForgetJob();
    // A fresh recording spooler for each job. print writes to it instead of the global spooler, so
    // the page and the refusal reason can be journaled.
    TJournalSpooler spooler;
    const TPrintOutcome outcome = print(spooler);
    // The duration covers only the print itself, not the building of the record.
    record.durationMs = int(elapsed.elapsed());
    record.program = QCoreApplication::applicationName();
    record.printName = FPrinter.PrintName;
    record.model = FPrinter.Model;
    // USB rows record the fixed device name, because the port is opened by that name and not by
    // the row's address.
    record.address = FPrinter.Model == ModelUsb ? QStringLiteral("BYUSB-1") : FPrinter.Printer;
    record.pageSize = FPrinter.PageSize;
    record.billNo = billNo;
    record.tableNum = tableNum;
    record.kind = kind;
    record.dish = dish;
    // A job that wrote a spooler page is journaled as that page's text, otherwise as the bytes
    // FPort collected.
    record.content = spooler.wrotePage ? TPrintJobContent::SpoolerText : TPrintJobContent::EscPos;
    record.bytes = spooler.wrotePage ? spooler.page : FPort.JobBytes();
    record.printed = outcome.printed;
    // The reason is the first non-empty one of: bad bill data, the port's failure reason, the
    // spooler's reason, the first notice, and a generic text, so a failed job always has one. With
    // no bad data and no port or spooler reason, the first notice is used.
    if (!outcome.printed) {
        const QStringList reasons{
            outcome.badData.isEmpty() ? QString() : QStringLiteral("账单数据错误：") + outcome.badData,
            FPort.FailureReason(), spooler.reason, outcome.notices.value(0), QStringLiteral("打印失败")};
        for (const QString &reason : reasons)
            if (!reason.isEmpty()) {
                record.reason = reason;
                break;
            }
    }
    // Every job is recorded whether or not it printed, and the outcome is returned unchanged.
    RecordPrintJob(record);
    return outcome;
}

TPrintOutcome TPrintBase::JournaledBill(const std::function<TPrintOutcome(ISpooler &)> &print) {
    return Journaled(BillKind(), FBill.BillNo, FBill.TableNum, QString(), print);
}

TPrintOutcome TPrintBase::JournaledTicket(const std::function<TPrintOutcome(ISpooler &)> &print) {
    return Journaled(TicketKind(), FTicket.BillNo, FTicket.TableNum, FTicket.FoodName, print);
}

TPrintOutcome TPrintBase::PrintBill() {
    // A bill without lines is no job: nothing goes to the printer.
    if (!FCanPrint)
        return TPrintOutcome{false, false, {BillPortFailureNotice()}, {}};
    return JournaledBill([this](ISpooler &spooler) {
        TPrintOutcome failed;
        // OpenPort may already have added the "data not ready" notice for an empty Model; the
        // port-failure notice then follows it. Any positive result means the port opened.
        if (OpenPort(failed.notices) > 0)
            return BillOnOpenPort(spooler);
        failed.notices << BillPortFailureNotice();
        failed.printerFailed = true;
        return failed;
    });
}

TPrintOutcome TPrintBase::PrintCookerBill() {
    return JournaledTicket([this](ISpooler &spooler) {
        TPrintOutcome failed;
        if (OpenPort(failed.notices) > 0)
            return TicketOnOpenPort(spooler);
        failed.notices << CookerPortFailureNotice();
        failed.printerFailed = true;
        return failed;
    });
}

TPrintOutcome TPrintBase::PrintCopy(const TPrintJobRecord &job) {
    return Journaled(TPrintJobKind::Reprint, job.billNo, job.tableNum, job.dish, [&](ISpooler &spooler) {
        const QString printedAt = TimeText(Now());
        // Copies of spooler text need the printer to still be in driver mode. Copies of port bytes
        // open the port in whatever mode the printer has now.
        if (job.content == TPrintJobContent::SpoolerText) {
            // A spooler page is written again as lines, under the same header.
            if (FPrinter.Model != ModelDriver)
                return TPrintOutcome{false, true, {QStringLiteral("打印机已不是驱动模式，不能重印这张单据")}, {}};
            // Two header lines, the word "重印" and the reprint time, are put in front of the
            // recorded page's lines.
            const QList<TSpoolerLine> lines =
                QList<TSpoolerLine>{{QStringLiteral("重印"), 11}, {QStringLiteral("重印时间：") + printedAt, 8}} +
                SpoolerPageLines(job.bytes);
            const bool printed =
                spooler.hasPrinter(FPrinter.Printer) &&
                spooler.printText(FPrinter.Printer, QStringLiteral("DUKAPO 重印"), QStringLiteral("宋体"), lines);
            // Reprint failures reuse the bill notices, which name the recorded job's table.
            return BillEnded(printed ? TLayoutEnd::Printed : TLayoutEnd::NotDelivered);
        }
        TPrintOutcome failed{false, true, {}, {}};
        if (OpenPort(failed.notices) <= 0) {
            failed.notices << BillPortFailureNotice();
            return failed;
        }
        // The recorded bytes go out again through the freshly opened port, after LayoutCopy's
        // header with the reprint time.
        return BillEnded(LayoutCopy(job.bytes, printedAt, FPort));
    });
}

bool TPrintBase::PrintBillText() {
    return Announce(PrintBill());
}

bool TPrintBase::PrintCookerBillText() {
    return Announce(PrintCookerBill());
}

void TPrintBase::updateDetailStatus(int) {
    MarkBillLinesPrinted(FBill.Lines);
}

bool TPrintBase::NetPrint56() {
    // These entry points skip OpenPort and the FCanPrint check, so the port must already be open.
    // They are still journaled, with the kind taken from BillKind.
    return Announce(JournaledBill([this](ISpooler &) { return BillEnded(LayoutBill56(FBill, FShop, FPort)); }));
}

bool TPrintBase::NetPrint80() {
    return Announce(JournaledBill([this](ISpooler &) { return Bill80OnOpenPort(); }));
}

bool TPrintBase::NetPrintPlugin80() {
    return Announce(JournaledBill([this](ISpooler &) { return BillEnded(LayoutAddedDishes80(FBill, FShop, FPort)); }));
}

bool TPrintBase::NetPrintCookBill56() {
    return Announce(JournaledTicket(
        [this](ISpooler &) { return TicketEnded(LayoutKitchenTicket(FTicket, Ticket56, FShop, FPort)); }));
}

bool TPrintBase::NetPrintCookBill80() {
    return Announce(JournaledTicket(
        [this](ISpooler &) { return TicketEnded(LayoutKitchenTicket(FTicket, Ticket80, FShop, FPort)); }));
}

bool TPrintBase::DreivePrint56() {
    // Journaled as spooler jobs whatever the printer's mode, unlike JournaledBill, which asks
    // BillKind.
    return Announce(
        Journaled(TPrintJobKind::SpoolerJob, FBill.BillNo, FBill.TableNum, QString(),
                  [this](ISpooler &spooler) { return BillEnded(SpoolBill(FBill, FShop, FPrinter.Printer, spooler)); }));
}

bool TPrintBase::DriverPrintCookBill56() {
    return Announce(Journaled(
        TPrintJobKind::SpoolerJob, FTicket.BillNo, FTicket.TableNum, FTicket.FoodName,
        [this](ISpooler &spooler) { return TicketEnded(SpoolKitchenTicket(FTicket, FPrinter.Printer, spooler)); }));
}

int TPrintBase::NetPrintTest56() {
    return Announce(PrintTestPage(false)) ? 1 : 0;
}

int TPrintBase::NetPrintTest80() {
    return Announce(PrintTestPage(true)) ? 1 : 0;
}

TPrintOutcome TPrintBase::PrintTestPage(bool wide) {
    // Test pages are journaled with no bill, table or dish.
    return Journaled(TPrintJobKind::TestPage, QString(), QString(), QString(), [this, wide](ISpooler &) {
        TPrintOutcome failed{false, true, {}, {}};
        const int opened = OpenPort(failed.notices);
        // -1 and PortNotReady each add their own notice. When Model is empty, OpenPort's own
        // notice comes before the PortNotReady one.
        if (opened == -1)
            failed.notices << FPrinter.PrintName + QStringLiteral(" 初始化错误，不能继续打印！");
        else if (opened == PortNotReady)
            failed.notices << QStringLiteral("没有清单数据可打！");
        if (opened <= 0)
            return failed;
        // Ended is called directly, so both notices name the printer rather than a table.
        return Ended(LayoutTestPage(wide, FShop, FPort),
                     FPrinter.PrintName + QStringLiteral(" 准备错误，不能继续打印！"),
                     FPrinter.PrintName + QStringLiteral(" 初始化错误，不能继续打印！"));
    });
}
