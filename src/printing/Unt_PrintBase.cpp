#include "Unt_PrintBase.h"

#include "PosPort.h"
#include "PrinterText.h"
#include "dmPub.h"
#include "utFunctions.h"
#include "utSystemConst.h"

namespace {

// A money column as SQLite hands it over: REAL, INTEGER, text or null.
TCurrency CurrencyOf(const QVariant &value) {
    if (value.typeId() == QMetaType::Double)
        return TCurrency::FromDouble(value.toDouble());
    return TCurrency::Parse(value.toString()).value_or(TCurrency());
}

int HalfByteLength(const QString &text) {
    return int(ToPrinterBytes(text).size() / 2);
}

} // namespace

const QString TPrintBase::ModelSerial = QStringLiteral("串口模式");
const QString TPrintBase::ModelParallel = QStringLiteral("并口模式");
const QString TPrintBase::ModelUsb = QStringLiteral("USB模式");
const QString TPrintBase::ModelDriver = QStringLiteral("驱动模式");
const QString TPrintBase::ModelNetwork = QStringLiteral("网络模式");
const QString TPrintBase::OrderPrinterName = QStringLiteral("订单打印机");

TPrintBase::TPrintBase() = default;

TPrintBase::~TPrintBase() {
    POS_Close();
}

void TPrintBase::initValues() {
    FDataSet.clear();
    for (QString *text :
         {&PrintModel, &PrinterName, &PrintName, &PageSize, &BillType, &CompanyTitle, &BillNo, &TableNum, &BillDateTime,
          &Amount, &Paid, &Cooker, &UserName, &FPrinter2, &FOrderTime, &FfoodName, &FUnit, &FQty, &FRemark})
        text->clear();
    Paid = QStringLiteral("0");
}

bool TPrintBase::SetPrinter(const QString &sPrintName) {
    PrintName = sPrintName.isEmpty() ? OrderPrinterName : sPrintName;
    QSqlQuery printer = DmConn().Exec(
        QStringLiteral("select Printer, Printer2, Model, pageSize from t_Printer where userno=:userno and "
                       "PrintName=:PrintName"),
        {{QStringLiteral("userno"), SysInfo.admin.get()}, {QStringLiteral("PrintName"), PrintName}});
    if (!printer.next())
        return false;
    PrinterName = printer.value(0).toString();
    FPrinter2 = printer.value(1).toString();
    PrintModel = printer.value(2).toString();
    PageSize = printer.value(3).toString();
    return true;
}

bool TPrintBase::SetBillPrepared(const QString &sBillNo, const QString &sBillDate, const QString &sBillTableNum,
                                 const QString &sBillAmount, const QString &sPaid, const QString &sUserName,
                                 int plugIn) {
    FPlugIn = plugIn;
    TableNum = sBillTableNum;
    BillNo = sBillNo;
    BillDateTime = sBillDate;
    Amount = sBillAmount;
    Paid = sPaid;
    UserName = sUserName;

    // Bills printed before (plugIn not 0) show only the dishes added since.
    const QString onlyNew = plugIn != 0 ? QStringLiteral(" and (status=0)") : QString();
    QSqlQuery dishes = DmConn().Exec(
        QStringLiteral("select distinct SID, foodname, qty, unit, price, costprice, status, billdate from t_orderBody "
                       "where (orderno=:orderno or billno=:billno)") +
            onlyNew + QStringLiteral(" order by SID asc"),
        {{QStringLiteral("orderno"), sBillNo}, {QStringLiteral("billno"), sBillNo}});
    FDataSet.clear();
    while (dishes.next()) {
        TDetailLine line;
        line.SID = dishes.value(0).toString();
        line.foodname = dishes.value(1).toString();
        line.qty = dishes.value(2).toInt();
        line.unit = dishes.value(3).toString();
        line.price = CurrencyOf(dishes.value(4));
        line.costprice = CurrencyOf(dishes.value(5));
        line.status = dishes.value(6).toInt();
        FDataSet.append(line);
    }
    FCanPrint = !FDataSet.isEmpty();
    return FCanPrint;
}

bool TPrintBase::SetCookerBillPrepared(const QString &sTableName, const QString &sFoodName, const QString &sUnit,
                                       const QString &sDateTime, const QString &sOrderTime, const QString &sCooker,
                                       const QString &sOperator, const QString &sQty, const QString &sRemark) {
    TableNum = sTableName;
    FfoodName = sFoodName;
    FUnit = sUnit;
    BillDateTime = sDateTime;
    FOrderTime = sOrderTime;
    Cooker = sCooker;
    UserName = sOperator;
    FQty = sQty;
    FRemark = sRemark;
    return true;
}

// Opens the port the way the connection mode asks for; FHandle keeps the handle (-1 when it did not open).
// A mode text that is none of the five opens nothing and leaves FHandle as it was.
int TPrintBase::OpenPortOfModel() {
    if (PrintModel == ModelSerial)
        FHandle = POS_Open(PrinterName, 9600, 8, 0, 0, 1);
    else if (PrintModel == ModelParallel)
        FHandle = POS_Open(PrinterName, 0, 0, 0, 0, 18);
    else if (PrintModel == ModelUsb)
        FHandle = POS_Open(QStringLiteral("BYUSB-1"), 0, 0, 0, 0, 19);
    else if (PrintModel == ModelDriver)
        FHandle = POS_Open(PrinterName, 0, 0, 0, 0, 20);
    else if (PrintModel == ModelNetwork)
        FHandle = POS_Open(PrinterName, 0, 0, 0, 0, 21);
    return FHandle == POS_INVALID_HANDLE ? -1 : 1;
}

int TPrintBase::OpenPort() {
    if (!FCanPrint)
        return PortNotReady;
    if (PrintModel.isEmpty()) {
        ShowWarning(QStringLiteral("还没有准备好数据！"));
        return PortNotReady;
    }
    return OpenPortOfModel();
}

int TPrintBase::checkPrintter() {
    const int opened = OpenPortOfModel();
    POS_Close();
    return opened;
}

QString TPrintBase::BillPortFailureNotice() const {
    return QStringLiteral("台号：") + TableNum + QStringLiteral(",\"") + PrintName +
           QStringLiteral("\"，初始化错误，请检查或重设打印机！");
}

QString TPrintBase::CookerPortFailureNotice() const {
    return BillPortFailureNotice() + QStringLiteral("提示3次将自动从【订单打印机】输出！");
}

bool TPrintBase::PrintBillText() {
    if (OpenPort() <= 0) {
        ShowWarning(BillPortFailureNotice());
        return false;
    }
    if (PrintModel == ModelNetwork) {
        if (PageSize == QLatin1String("56MM"))
            return NetPrint56();
        if (PageSize == QLatin1String("80MM"))
            return FPlugIn >= 2 ? NetPrintPlugin80() : NetPrint80();
        return false;
    }
    if (PrintModel == ModelDriver)
        return DreivePrint56();
    return NetPrint56();
}

bool TPrintBase::PrintCookerBillText() {
    if (OpenPort() <= 0) {
        ShowWarning(CookerPortFailureNotice());
        return false;
    }
    if (PrintModel == ModelNetwork)
        return PageSize == QLatin1String("56MM") ? NetPrintCookBill56() : NetPrintCookBill80();
    if (PrintModel == ModelDriver)
        return DriverPrintCookBill56();
    return NetPrintCookBill56();
}

void TPrintBase::updateDetailStatus(int) {
    // A cancelled dish stays cancelled: marked printed it would lose its 【取消】 and get a kitchen ticket.
    for (const TDetailLine &line : std::as_const(FDataSet))
        DmConn().Exec(QStringLiteral("update t_orderBody set status=1 where SID=:SID and status<>-1"),
                      {{QStringLiteral("SID"), line.SID}});
}

int TPrintBase::CenterX56(const QString &text) {
    const int h = HalfByteLength(text);
    return h >= 8 ? 0 : (385 - 48 * h) / 2;
}

int TPrintBase::CenterX80(const QString &text) {
    const int h = HalfByteLength(text);
    return h >= 12 ? 0 : (576 - 48 * h) / 2;
}
