#include "Unt_PrintBase.h"

#include "Spooler.h"
#include "dmPrintData.h"
#include "utFunctions.h"
#include "utSystemConst.h"

namespace {

const QString Page56 = QStringLiteral("56MM");
const QString Page80 = QStringLiteral("80MM");

TReceiptShop ShopOfLogin() {
    return TReceiptShop{SysInfo.CompanyName, SysInfo.Address,   SysInfo.Tel,
                        SysInfo.Fax,         SysInfo.FONTWIDTH, SysInfo.FONTHIGH};
}

// Tells the staff what the outcome says; a bill that cannot be printed is raised to the caller.
bool Announce(const TPrintOutcome &outcome) {
    for (const QString &notice : outcome.notices)
        ShowWarning(notice);
    if (!outcome.badData.isEmpty())
        throw EConvertError(outcome.badData.toStdString());
    return outcome.printed;
}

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

} // namespace

const QString TPrintBase::ModelSerial = QStringLiteral("串口模式");
const QString TPrintBase::ModelParallel = QStringLiteral("并口模式");
const QString TPrintBase::ModelUsb = QStringLiteral("USB模式");
const QString TPrintBase::ModelDriver = QStringLiteral("驱动模式");
const QString TPrintBase::ModelNetwork = QStringLiteral("网络模式");
const QString TPrintBase::OrderPrinterName = QStringLiteral("订单打印机");

TPrintBase::TPrintBase() : TPrintBase(ShopOfLogin(), SysInfo.admin) {}

TPrintBase::TPrintBase(const TReceiptShop &shop, const QString &admin) : FShop(shop), FAdmin(admin) {}

TPrintBase::~TPrintBase() = default;

void TPrintBase::initValues() {
    FBill = TBill();
    FTicket = TTicket();
    FPrinter = TPrinterRow();
    FBadPaid.clear();
}

bool TPrintBase::SetPrinter(const QString &sPrintName) {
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
    const bool prepared = SetBillPrepared(head);
    if (!paid)
        FBadPaid = sPaid;
    return prepared;
}

bool TPrintBase::SetBillPrepared(const TBill &head) {
    FBill = head;
    FBill.Lines = LoadBillLines(head.BillNo, head.PlugIn != 0);
    FBadPaid.clear();
    FCanPrint = !FBill.Lines.isEmpty();
    return FCanPrint;
}

bool TPrintBase::SetCookerBillPrepared(const QString &sTableName, const QString &sFoodName, const QString &sUnit,
                                       const QString &sDateTime, const QString &sOrderTime, const QString &sCooker,
                                       const QString &sOperator, const QString &sQty, const QString &sRemark) {
    FTicket = TTicket{sTableName, sFoodName, sUnit, sDateTime, sOrderTime, sCooker, sOperator, sQty, sRemark};
    return true;
}

// Opens the port the way the connection mode asks for; FHandle keeps the handle (-1 when it did not open).
// A mode text that is none of the five opens nothing and leaves FHandle as it was.
int TPrintBase::OpenPortOfModel() {
    const QString &model = FPrinter.Model;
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
    if (!FCanPrint)
        return PortNotReady;
    if (FPrinter.Model.isEmpty()) {
        notices << QStringLiteral("还没有准备好数据！");
        return PortNotReady;
    }
    return OpenPortOfModel();
}

int TPrintBase::checkPrintter() {
    const int opened = OpenPortOfModel();
    FPort.POS_Close();
    return opened;
}

QString TPrintBase::PortFailureNotice(const QString &tableNum) const {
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
            false, false, {}, QStringLiteral("'%1' is not a valid floating point value").arg(FBadPaid)};
    return BillEnded(LayoutBill80(FBill, FShop, FPort));
}

TPrintOutcome TPrintBase::BillOnOpenPort() {
    if (FPrinter.Model == ModelNetwork) {
        if (FPrinter.PageSize == Page56)
            return BillEnded(LayoutBill56(FBill, FShop, FPort));
        if (FPrinter.PageSize == Page80)
            return FBill.PlugIn >= 2 ? BillEnded(LayoutAddedDishes80(FBill, FShop, FPort)) : Bill80OnOpenPort();
        // A paper width the layouts do not know: nothing is printed.
        return TPrintOutcome{false, true, {}, {}};
    }
    if (FPrinter.Model == ModelDriver)
        return BillEnded(SpoolBill(FBill, FShop, FPrinter.Printer, Spooler()));
    return BillEnded(LayoutBill56(FBill, FShop, FPort));
}

TPrintOutcome TPrintBase::TicketOnOpenPort() {
    if (FPrinter.Model == ModelNetwork)
        return TicketEnded(
            LayoutKitchenTicket(FTicket, FPrinter.PageSize == Page56 ? Ticket56 : Ticket80, FShop, FPort));
    if (FPrinter.Model == ModelDriver)
        return TicketEnded(SpoolKitchenTicket(FTicket, FPrinter.Printer, Spooler()));
    return TicketEnded(LayoutKitchenTicket(FTicket, Ticket56, FShop, FPort));
}

TPrintOutcome TPrintBase::PrintBill() {
    TPrintOutcome failed;
    if (OpenPort(failed.notices) > 0)
        return BillOnOpenPort();
    failed.notices << BillPortFailureNotice();
    failed.printerFailed = FCanPrint; // a bill without lines says nothing about its printer
    return failed;
}

TPrintOutcome TPrintBase::PrintCookerBill() {
    TPrintOutcome failed;
    if (OpenPort(failed.notices) > 0)
        return TicketOnOpenPort();
    failed.notices << CookerPortFailureNotice();
    failed.printerFailed = true;
    return failed;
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
    return Announce(BillEnded(LayoutBill56(FBill, FShop, FPort)));
}

bool TPrintBase::NetPrint80() {
    return Announce(Bill80OnOpenPort());
}

bool TPrintBase::NetPrintPlugin80() {
    return Announce(BillEnded(LayoutAddedDishes80(FBill, FShop, FPort)));
}

bool TPrintBase::NetPrintCookBill56() {
    return Announce(TicketEnded(LayoutKitchenTicket(FTicket, Ticket56, FShop, FPort)));
}

bool TPrintBase::NetPrintCookBill80() {
    return Announce(TicketEnded(LayoutKitchenTicket(FTicket, Ticket80, FShop, FPort)));
}

bool TPrintBase::DreivePrint56() {
    return Announce(BillEnded(SpoolBill(FBill, FShop, FPrinter.Printer, Spooler())));
}

bool TPrintBase::DriverPrintCookBill56() {
    return Announce(TicketEnded(SpoolKitchenTicket(FTicket, FPrinter.Printer, Spooler())));
}

int TPrintBase::NetPrintTest56() {
    return Announce(PrintTestPage(false)) ? 1 : 0;
}

int TPrintBase::NetPrintTest80() {
    return Announce(PrintTestPage(true)) ? 1 : 0;
}

TPrintOutcome TPrintBase::PrintTestPage(bool wide) {
    TPrintOutcome failed{false, true, {}, {}};
    const int opened = OpenPort(failed.notices);
    if (opened == -1)
        failed.notices << FPrinter.PrintName + QStringLiteral(" 初始化错误，不能继续打印！");
    else if (opened == PortNotReady)
        failed.notices << QStringLiteral("没有清单数据可打！");
    if (opened <= 0)
        return failed;
    return Ended(LayoutTestPage(wide, FShop, FPort), FPrinter.PrintName + QStringLiteral(" 准备错误，不能继续打印！"),
                 FPrinter.PrintName + QStringLiteral(" 初始化错误，不能继续打印！"));
}
