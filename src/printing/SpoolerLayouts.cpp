// The bill and the kitchen ticket on a printer of the system's spooler: plain text lines, one below the other.
#include "ReceiptColumns.h"
#include "Spooler.h"
#include "Unt_PrintBase.h"
#include "utFunctions.h"
#include "utSystemConst.h"

namespace {

const QString SpoolerFont = QStringLiteral("宋体");
constexpr int TitlePoints = 11;
constexpr int BodyPoints = 8;

QString DishName(const TDetailLine &line) {
    QString name = line.foodname;
    if (!line.hobby.isEmpty())
        name += QLatin1Char('(') + line.hobby + QLatin1Char(')');
    return WithMarkers(name, line);
}

} // namespace

// The spooler layouts need the printer installed; one that is not gets nothing and the job fails.
bool TPrintBase::PrintSpooler(const QList<TSpoolerLine> &lines, const QString &failureNotice) {
    if (!Spooler().hasPrinter(PrinterName) ||
        !Spooler().printText(PrinterName, QStringLiteral("DUKAPO ") + BillNo + TableNum, SpoolerFont, lines)) {
        ShowWarning(failureNotice);
        return false;
    }
    return true;
}

bool TPrintBase::DreivePrint56() {
    const QString hyphens(32, QLatin1Char('-'));
    const QString hashes(32, QLatin1Char('#'));
    QList<TSpoolerLine> lines{
        {SysInfo.CompanyName.get() + QStringLiteral("订单"), TitlePoints},
        {QStringLiteral("台号：") + TableNum, BodyPoints},
        {QStringLiteral("点 菜 员：") + UserName, BodyPoints},
        {QStringLiteral("订单时间：") + BillDateTime, BodyPoints},
        {hyphens, BodyPoints},
        {QStringLiteral("名称       数量    单价     金额"), BodyPoints},
        {hyphens, BodyPoints},
    };
    for (const TDetailLine &line : std::as_const(FDataSet))
        lines.append({PadToWidth(DishName(line), 14) + NumberColumn(QString::number(line.qty), 6) +
                          NumberColumn(line.price.toShortest(), 6) +
                          NumberColumn((line.price * line.qty).toGrouped2(), 6),
                      BodyPoints});
    lines += {
        {hyphens, BodyPoints},
        {QStringLiteral("合计：         ￥") + Amount, BodyPoints},
        {QStringLiteral("地址：") + SysInfo.Address.get(), BodyPoints},
        {QStringLiteral("电话：") + SysInfo.Tel.get(), BodyPoints},
        {QStringLiteral(" "), BodyPoints},
        {hashes, BodyPoints},
        {QStringLiteral("----------- 欢迎光临 ----------"), BodyPoints},
        {hashes, BodyPoints},
        {QStringLiteral(" "), BodyPoints},
        {QStringLiteral(" "), BodyPoints},
    };
    return PrintSpooler(lines, BillPortFailureNotice());
}

bool TPrintBase::DriverPrintCookBill56() {
    const QList<TSpoolerLine> lines{
        {QStringLiteral("菜名") + FfoodName, TitlePoints},
        {QStringLiteral("台号：") + PadToWidth(TableNum, 8), TitlePoints},
        {PadToWidth(QStringLiteral("数量：") + FQty + QLatin1Char(' ') + FUnit, 12) + PadToWidth(Cooker, 8),
         TitlePoints},
        {QStringLiteral("日期：") + BillDateTime, TitlePoints},
        {QStringLiteral(" "), TitlePoints},
        {QStringLiteral("---------x------x-------"), TitlePoints},
    };
    return PrintSpooler(lines, CookerPortFailureNotice());
}
