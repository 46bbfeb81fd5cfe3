// The customer bill on a receipt printer: 56 mm, 80 mm, the added-dishes bill and the two test pages.
#include "Clock.h"
#include "LayoutSteps.h"
#include "ReceiptColumns.h"
#include "Unt_PrintBase.h"
#include "utFunctions.h"
#include "utSystemConst.h"

namespace {

const QString Separator56(24, QLatin1Char('-'));
const QString Separator80(36, QLatin1Char('-'));
const QString Header56 = QStringLiteral("名称       数量  单价    金额");
const QString Header80 = QStringLiteral("名称              数量     单价    金额  ");
const QString HeaderPlugin80 = QStringLiteral("名称               数量    单价    金额 ");
const QString HeaderTest56 = QStringLiteral("名称       数量  单价  金额");
const QString HeaderTest80 = QStringLiteral("名称                   数量  单价  金额");
const QString TotalLabel56 = QStringLiteral("合计：             \u00A5");
const QString TotalLabel80 = QStringLiteral("合计：                         \u00A5");
const QString Closing56 = QStringLiteral("----------- 欢迎光临 ----------");
const QString Closing80 = QStringLiteral("---------------- 欢迎光临 ---------------");

// How a layout prints its dish lines.
struct TDishColumns {
    enum class Cancelled { NameOnly, ZeroAmount, AsAnyLine };
    int numberX;
    int qtyWidth;
    bool markers;
    int nameStyle;
    bool unitAfterHobby;
    Cancelled cancelled;
};

const TDishColumns Dishes56{150, 6, true, Plain, false, TDishColumns::Cancelled::NameOnly};
const TDishColumns Dishes80{295, 7, true, Bold, true, TDishColumns::Cancelled::ZeroAmount};
const TDishColumns DishesPlugin80{295, 7, false, Bold, false, TDishColumns::Cancelled::AsAnyLine};

QString DishName(const TDetailLine &line, const TDishColumns &columns) {
    QString name = line.foodname + QLatin1Char('/') + line.unit;
    if (!line.hobby.isEmpty())
        name += QLatin1Char('(') + line.hobby + QLatin1Char(')') +
                (columns.unitAfterHobby ? QLatin1Char('/') + line.unit : QString());
    return columns.markers ? WithMarkers(name, line) : name;
}

QString DishNumbers(const TDetailLine &line, const TDishColumns &columns) {
    const bool zeroAmount = line.status == -1 && columns.cancelled == TDishColumns::Cancelled::ZeroAmount;
    const TCurrency amount = zeroAmount ? TCurrency() : line.price * line.qty;
    return NumberColumn(QString::number(line.qty), columns.qtyWidth) + NumberColumn(line.price.toGrouped2(), 8) +
           NumberColumn(amount.toGrouped2(), 8);
}

void PrintDishes(const QList<TDetailLine> &lines, const TDishColumns &columns) {
    POS_SetRightSpacing(2);
    for (const TDetailLine &line : lines) {
        POS_SetRightSpacing(2);
        PrintText(DishName(line, columns), 0, 1, 1, 3, columns.nameStyle);
        POS_SetRightSpacing(0);
        Feed(1);
        if (line.status == -1 && columns.cancelled == TDishColumns::Cancelled::NameOnly)
            continue;
        PrintText(DishNumbers(line, columns), columns.numberX, 1, 1, 0, Plain);
        Feed(2);
    }
}

// Sum of qty x price; cancelled lines count only when asked to.
TCurrency Total(const QList<TDetailLine> &lines, bool withCancelled) {
    TCurrency total;
    for (const TDetailLine &line : lines)
        if (withCancelled || line.status != -1)
            total += line.price * line.qty;
    return total;
}

QString TelephoneLine() {
    return QStringLiteral("电话：") + SysInfo.Tel.get() + QStringLiteral("  ") + SysInfo.Fax.get();
}

// Bill number, operator and time, then the column header between two separators.
// The 80 mm bills open with the shop's title and the table, both centred at double size.
void PrintTitle80(const QString &title, const QString &tableNum) {
    PrintText(title, TPrintBase::CenterX80(title), 2, 2, 0, Bold);
    POS_SetLineSpacing(20);
    Feed(2);
    POS_SetLineSpacing(35);
    POS_SetRightSpacing(2);
    const QString table = QStringLiteral("台号：") + tableNum;
    PrintText(table, TPrintBase::CenterX80(table), 2, 2, 3, Bold);
    POS_SetRightSpacing(2);
    Feed(2);
}

void PrintBillHead(const QString &billNo, const QString &userName, const QString &dateTime, const QString &separator,
                   const QString &header) {
    PrintText(QStringLiteral("单号：") + billNo + QStringLiteral("      点菜：") + userName, 0, 1, 1, 3, Bold);
    Feed(1);
    PrintText(QStringLiteral("时间：") + dateTime, 0, 1, 1, 3, Bold);
    Feed(1);
    POS_SetLineSpacing(25);
    POS_SetRightSpacing(4);
    PrintText(separator, 0, 1, 1, 0, Plain);
    Feed(1);
    POS_SetRightSpacing(2);
    PrintText(header, 0, 1, 1, 3, Bold);
    Feed(1);
    POS_SetRightSpacing(4);
    PrintText(separator, 0, 1, 1, 0, Plain);
    Feed(1);
}

void PrintTotal(const QString &separator, const QString &label, const TCurrency &total) {
    POS_SetRightSpacing(4);
    PrintText(separator, 0, 1, 1, 0, Plain);
    Feed(1);
    POS_SetRightSpacing(2);
    PrintText(label + total.toFixed2(), 0, 1, 1, 3, Bold);
    Feed(2);
}

} // namespace

bool TPrintBase::StartBill() {
    if (POS_SetMotionUnit(180, 180) != POS_SUCCESS) {
        ShowWarning(QStringLiteral("初始化打印机错误"));
        return false;
    }
    POS_SetMode(0);
    POS_SetRightSpacing(0);
    POS_SetLineSpacing(50);
    return true;
}

// Cut, then close: the printer has the whole receipt only when both went through.
bool TPrintBase::FinishReceipt(const QString &failureNotice) {
    const bool cut = POS_CutPaper(0, 0) == POS_SUCCESS;
    const bool delivered = POS_Close() == POS_SUCCESS && cut;
    if (!delivered)
        ShowWarning(failureNotice);
    return delivered;
}

bool TPrintBase::NetPrint56() {
    if (!StartBill())
        return false;
    PrintText(SysInfo.CompanyName, 5, 2, 2, 0, Bold);
    Feed(1);
    POS_SetLineSpacing(35);
    POS_SetRightSpacing(2);
    PrintText(QStringLiteral("台号：") + TableNum, 50, 2, 2, 3, Bold);
    POS_SetLineSpacing(35);
    POS_SetRightSpacing(2);
    Feed(2);
    PrintBillHead(BillNo, UserName, BillDateTime, Separator56, Header56);
    PrintDishes(FDataSet, Dishes56);
    PrintTotal(Separator56, TotalLabel56, Total(FDataSet, false));
    POS_SetRightSpacing(0);
    PrintText(SysInfo.Address, 0, 1, 1, 3, Plain);
    Feed(1);
    PrintText(TelephoneLine(), 0, 1, 1, 3, Plain);
    Feed(2);
    PrintText(Closing56, 0, 1, 1, 3, Plain);
    Feed(9);
    return FinishReceipt(BillPortFailureNotice());
}

bool TPrintBase::NetPrint80() {
    // The amount received is read before anything is printed, so that a wrong one cannot leave half a bill.
    // Nothing received (an empty text, a null column) is zero.
    const std::optional<TCurrency> paid = Paid.trimmed().isEmpty() ? TCurrency() : TCurrency::Parse(Paid);
    if (!paid)
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(Paid).toStdString());
    if (!StartBill())
        return false;
    const QString title = BillType.isEmpty()
                              ? SysInfo.CompanyName.get()
                              : SysInfo.CompanyName.get() + QStringLiteral("【") + BillType + QStringLiteral("】");
    PrintTitle80(title, TableNum);
    PrintBillHead(BillNo, UserName, BillDateTime, Separator80, Header80);
    PrintDishes(FDataSet, Dishes80);
    PrintTotal(Separator80, TotalLabel80, Total(FDataSet, false));
    if (paid->units() > 1 || paid->units() < -1) {
        POS_SetRightSpacing(5);
        PrintText(QStringLiteral("收款：") + paid->toFixed2(), 0, 1, 2, 3, Bold);
        Feed(2);
    }
    POS_SetRightSpacing(2);
    POS_SetLineSpacing(45);
    PrintText(QStringLiteral("地址：") + SysInfo.Address.get(), 0, 1, 1, 3, Plain);
    Feed(1);
    PrintText(TelephoneLine(), 0, 1, 1, 3, Plain);
    Feed(1);
    PrintText(QStringLiteral("打印：") + Now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), 0, 1, 1, 3, Plain);
    Feed(1);
    PrintText(Closing80, 0, 1, 1, 3, Plain);
    Feed(5);
    return FinishReceipt(BillPortFailureNotice());
}

bool TPrintBase::NetPrintPlugin80() {
    if (!StartBill())
        return false;
    const QString title = SysInfo.CompanyName.get() + QStringLiteral("【加菜】");
    PrintTitle80(title, TableNum);
    PrintBillHead(BillNo, UserName, BillDateTime, Separator80, HeaderPlugin80);
    PrintDishes(FDataSet, DishesPlugin80);
    PrintTotal(Separator80, TotalLabel80, Total(FDataSet, true));
    POS_SetRightSpacing(2);
    POS_SetLineSpacing(45);
    PrintText(TelephoneLine(), 0, 1, 1, 3, Plain);
    Feed(1);
    PrintText(QStringLiteral("打印：") + Now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), 0, 1, 1, 3, Plain);
    Feed(4);
    return FinishReceipt(BillPortFailureNotice());
}

int TPrintBase::NetPrintTest56() {
    return PrintTestPage(false) ? 1 : 0;
}

int TPrintBase::NetPrintTest80() {
    return PrintTestPage(true) ? 1 : 0;
}

bool TPrintBase::PrintTestPage(bool wide) {
    const int opened = OpenPort();
    if (opened == -1) {
        ShowWarning(PrintName + QStringLiteral(" 初始化错误，不能继续打印！"));
        return false;
    }
    if (opened == PortNotReady) {
        ShowWarning(QStringLiteral("没有清单数据可打！"));
        return false;
    }
    const int unit = wide ? 150 : 180;
    if (POS_SetMotionUnit(unit, unit) != POS_SUCCESS) {
        ShowWarning(PrintName + QStringLiteral(" 准备错误，不能继续打印！"));
        return false;
    }
    const QString separator = wide ? Separator80 : Separator56;
    POS_SetMode(0);
    POS_SetRightSpacing(0);
    POS_SetLineSpacing(50);
    PrintText(wide ? QStringLiteral("打印机测试-80MM") : QStringLiteral("打印机测试-56MM"), wide ? 10 : 5, 2, 2, 0,
              Bold);
    if (wide)
        POS_SetLineSpacing(20);
    Feed(wide ? 2 : 1);
    POS_SetLineSpacing(35);
    POS_SetRightSpacing(2);
    PrintText(QStringLiteral("台号：001"), wide ? 150 : 80, 2, 2, 3, Bold);
    POS_SetLineSpacing(25);
    POS_SetRightSpacing(2);
    Feed(2);
    PrintText(QStringLiteral("单号：2016012232323"), 0, 1, 1, 3, Bold);
    Feed(1);
    PrintText(wide ? QStringLiteral("时间：2016-04-22 15：30") : QStringLiteral("时间：15：30"), 0, 1, 1, 3, Bold);
    Feed(1);
    POS_SetRightSpacing(4);
    PrintText(separator, 0, 1, 1, 0, Plain);
    Feed(1);
    POS_SetRightSpacing(2);
    PrintText(wide ? HeaderTest80 : HeaderTest56, 0, 1, 1, 3, Bold);
    Feed(1);
    POS_SetRightSpacing(4);
    PrintText(separator, 0, 1, 1, 0, Plain);
    Feed(1);
    POS_SetRightSpacing(2);
    const QString gap = wide ? QString(17, QLatin1Char(' ')) : QString(5, QLatin1Char(' '));
    PrintText(QStringLiteral("测试菜名1") + gap + QStringLiteral("2  300  600.00"), 0, 1, 1, 3, Plain);
    Feed(wide ? 2 : 1);
    PrintText(QStringLiteral("测试菜名2") + gap + QStringLiteral("1  200  400.00"), 0, 1, 1, 3, Plain);
    Feed(1);
    POS_SetRightSpacing(4);
    PrintText(separator, 0, 1, 1, 3, Bold);
    Feed(1);
    POS_SetRightSpacing(2);
    PrintText((wide ? TotalLabel80 : TotalLabel56) + QStringLiteral("1000.00"), 0, 1, 1, 3, Bold);
    Feed(2);
    POS_SetRightSpacing(0);
    PrintText(SysInfo.Address, 0, 1, 1, 3, Plain);
    Feed(1);
    PrintText(TelephoneLine(), 0, 1, 1, 3, Plain);
    Feed(6);
    return FinishReceipt(PrintName + QStringLiteral(" 初始化错误，不能继续打印！"));
}
