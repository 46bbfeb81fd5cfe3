// The bill and the kitchen ticket on a printer of the system's spooler: plain text lines, one below the other.
#include "Layouts.h"
#include "ReceiptColumns.h"
#include "Spooler.h"
#include "utFunctions.h"

namespace {

// The font family handed to the spooler for every line of both pages.
const QString SpoolerFont = QStringLiteral("宋体");
constexpr int TitlePoints = 11;
constexpr int BodyPoints = 8;

// The preference goes in brackets before the markers: "鱼" with "少辣", cancelled, gives "鱼(少辣)【取消】".
QString DishName(const TDetailLine &line) {
    QString name = line.foodname;
    if (!line.hobby.isEmpty())
        name += QLatin1Char('(') + line.hobby + QLatin1Char(')');
    return WithMarkers(name, line);
}

// The spooler layouts need the printer installed; one that is not gets nothing and the job fails.
TLayoutEnd Spool(ISpooler &spooler, const QString &printer, const QString &title, const QList<TSpoolerLine> &lines) {
    // hasPrinter is asked first, so printText never runs for a name that is not installed with
    // exactly this case.
    return spooler.hasPrinter(printer) && spooler.printText(printer, title, SpoolerFont, lines)
               ? TLayoutEnd::Printed
               : TLayoutEnd::NotDelivered;
}

} // namespace

TLayoutEnd SpoolBill(const TBill &bill, const TReceiptShop &shop, const QString &printer, ISpooler &spooler) {
    const QString hyphens(32, QLatin1Char('-'));
    const QString hashes(32, QLatin1Char('#'));
    QList<TSpoolerLine> lines{
        {shop.CompanyName + QStringLiteral("订单"), TitlePoints},
        {QStringLiteral("台号：") + bill.TableNum, BodyPoints},
        {QStringLiteral("点 菜 员：") + bill.UserName, BodyPoints},
        {QStringLiteral("订单时间：") + bill.BillDateTime, BodyPoints},
        {hyphens, BodyPoints},
        {QStringLiteral("名称       数量    单价     金额"), BodyPoints},
        {hyphens, BodyPoints},
    };
    // Columns of 14, 6, 6 and 6; a number wider than its column is kept whole and shifts the rest
    // of the line. The line amount is price times quantity.
    for (const TDetailLine &line : bill.Lines)
        lines.append({PadToWidth(DishName(line), 14) + NumberColumn(QString::number(line.qty), 6) +
                          NumberColumn(line.price.toShortest(), 6) +
                          NumberColumn((line.price * line.qty).toGrouped2(), 6),
                      BodyPoints});
    // The total is the head's amount as it is stored, not a sum of the lines.
    const QString amount = bill.Amount ? bill.Amount->toShortest() : QString();
    lines += {
        {hyphens, BodyPoints},
        {QStringLiteral("合计：         ￥") + amount, BodyPoints},
        {QStringLiteral("地址：") + shop.Address, BodyPoints},
        {QStringLiteral("电话：") + shop.Tel, BodyPoints},
        {QStringLiteral(" "), BodyPoints},
        {hashes, BodyPoints},
        {QStringLiteral("----------- 欢迎光临 ----------"), BodyPoints},
        {hashes, BodyPoints},
        {QStringLiteral(" "), BodyPoints},
        {QStringLiteral(" "), BodyPoints},
    };
    // The job title joins a fixed prefix, the bill number and the table number, with no separator
    // between the last two.
    return Spool(spooler, printer, QStringLiteral("DUKAPO ") + bill.BillNo + bill.TableNum, lines);
}

TLayoutEnd SpoolKitchenTicket(const TTicket &ticket, const QString &printer, ISpooler &spooler) {
    // Every ticket line uses the title size; quantity and unit share one 12-wide column, and the
    // cook gets an 8-wide one after it.
    const QList<TSpoolerLine> lines{
        {QStringLiteral("菜名") + ticket.FoodName, TitlePoints},
        {QStringLiteral("台号：") + PadToWidth(ticket.TableNum, 8), TitlePoints},
        {PadToWidth(QStringLiteral("数量：") + ticket.Qty + QLatin1Char(' ') + ticket.Unit, 12) +
             PadToWidth(ticket.Cooker, 8),
         TitlePoints},
        {QStringLiteral("日期：") + ticket.DateTime, TitlePoints},
        {QStringLiteral(" "), TitlePoints},
        {QStringLiteral("---------x------x-------"), TitlePoints},
    };
    // The ticket's job title carries only the table number.
    return Spool(spooler, printer, QStringLiteral("DUKAPO ") + ticket.TableNum, lines);
}
