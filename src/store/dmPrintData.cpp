/*
 * Reads what printing needs from the station database through the calling thread's DmConn, marks
 * dish lines printed, and turns stored money columns into TCurrency. FindPrinter and
 * PrintersOffered map the same five t_Printer columns into TPrinterRow. LoadBillLines and
 * BillOfHeadRow both go through CurrencyColumn. In CurrencyColumn a null or blank money value
 * reads as zero, and a value that is no number or out of range yields nothing. The caller decides
 * what nothing means: LoadBillLines takes zero, while BillOfHeadRow gives up on the bill and says
 * why.
 */
#include "dmPrintData.h"

#include "dmPub.h"

#include <cmath>

namespace {

// The largest amount the station takes: fourteen whole digits, as a decimal text may carry.
constexpr double LargestAmount = 1e14;

// Null and whitespace-only text count as empty. A stored 0 is not empty, so CurrencyColumn still
// reads it as a number.
bool IsEmpty(const QVariant &value) {
    return value.isNull() || (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty());
}

// Reads by column name, so a column missing from the record gives an invalid QVariant, whose text
// is empty.
QString Text(const QSqlRecord &row, const char *column) {
    return row.value(QLatin1String(column)).toString();
}

} // namespace

std::optional<TPrinterRow> FindPrinter(const QString &admin, const QString &printName) {
    QSqlQuery printer = DmConn().Exec(
        QStringLiteral("select PrintName, Printer, Model, brand, pageSize from t_Printer where userno=:userno and "
                       "PrintName=:PrintName"),
        {{QStringLiteral("userno"), admin}, {QStringLiteral("PrintName"), printName}});
    // Only the first matching row is used. No row means the shop has no printer of that name.
    if (!printer.next())
        return std::nullopt;
    return TPrinterRow{printer.value(0).toString(), printer.value(1).toString(), printer.value(2).toString(),
                       printer.value(3).toString(), printer.value(4).toString()};
}

QList<TPrinterRow> PrintersOffered(const QString &admin, const QString &printType) {
    // An empty printType makes instr return 1 for every name, so all the shop's printers match. A
    // null one would make instr null and match none, so null is bound as empty text.
    QSqlQuery rows = DmConn().Exec(
        QStringLiteral("select PrintName, Printer, Model, brand, pageSize from t_Printer where userno=:userno and "
                       "instr(PrintName, :printType) > 0 order by id asc"),
        {{QStringLiteral("userno"), admin},
         {QStringLiteral("printType"), printType.isNull() ? QStringLiteral("") : printType}}); // not NULL
    QList<TPrinterRow> printers;
    while (rows.next())
        printers.append({rows.value(0).toString(), rows.value(1).toString(), rows.value(2).toString(),
                         rows.value(3).toString(), rows.value(4).toString()});
    return printers;
}

QList<TDetailLine> LoadBillLines(const QString &billNo, bool onlyNew) {
    // One text is bound to both placeholders, because a dish belongs to the bill when either its
    // orderno or its billno equals billNo.
    QSqlQuery dishes = DmConn().Exec(
        QStringLiteral("select distinct SID, foodname, qty, unit, price, costprice, status, billdate from t_orderBody "
                       "where (orderno=:orderno or billno=:billno)") +
            (onlyNew ? QStringLiteral(" and (status=0)") : QString()) + QStringLiteral(" order by SID asc"),
        {{QStringLiteral("orderno"), billNo}, {QStringLiteral("billno"), billNo}});
    QList<TDetailLine> lines;
    while (dishes.next()) {
        TDetailLine line;
        line.SID = dishes.value(0).toString();
        line.foodname = dishes.value(1).toString();
        line.qty = dishes.value(2).toInt();
        line.unit = dishes.value(3).toString();
        // A price or cost that is no number or out of range becomes zero here rather than failing
        // the whole bill.
        line.price = CurrencyColumn(dishes.value(4)).value_or(TCurrency());
        line.costprice = CurrencyColumn(dishes.value(5)).value_or(TCurrency());
        line.status = dishes.value(6).toInt();
        lines.append(line);
    }
    return lines;
}

// One update per line, keyed by SID. A SID no longer in t_orderBody updates nothing.
void MarkBillLinesPrinted(const QList<TDetailLine> &lines) {
    // A cancelled dish stays cancelled: marked printed it would lose its 【取消】 and get a kitchen ticket.
    for (const TDetailLine &line : lines)
        DmConn().Exec(QStringLiteral("update t_orderBody set status=1 where SID=:SID and status<>-1"),
                      {{QStringLiteral("SID"), line.SID}});
}

std::optional<TCurrency> CurrencyColumn(const QVariant &value) {
    if (IsEmpty(value))
        return TCurrency();
    switch (value.typeId()) {
    case QMetaType::Double: {
        const double number = value.toDouble();
        // NaN, infinity and anything of 1e14 or more in size are refused. 123.45 goes on to
        // FromDouble.
        if (!std::isfinite(number) || std::fabs(number) >= LargestAmount)
            return std::nullopt;
        return TCurrency::FromDouble(number);
    }
    case QMetaType::LongLong:
    case QMetaType::Int: {
        // Integers are bounded on both sides: 99999999999999 passes, while 100000000000000 and
        // -100000000000000 give nothing.
        const qint64 whole = value.toLongLong();
        if (whole >= qint64(LargestAmount) || whole <= -qint64(LargestAmount))
            return std::nullopt;
        return TCurrency::FromInt(whole);
    }
    default:
        // Text and any other type go to TCurrency::Parse, whose answer is returned as it stands.
        return TCurrency::Parse(value.toString());
    }
}

std::optional<TBill> BillOfHeadRow(const QSqlRecord &head, QString *problem) {
    TBill bill;
    bill.BillNo = Text(head, "billno");
    bill.BillDateTime = Text(head, "BillDate");
    bill.TableNum = Text(head, "tablenum");
    bill.UserName = Text(head, "username");
    bill.PlugIn = head.value(QStringLiteral("printed")).toInt();
    const QVariant amount = head.value(QStringLiteral("amount"));
    const QVariant paid = head.value(QStringLiteral("paid"));
    const std::optional<TCurrency> amountValue = CurrencyColumn(amount);
    const std::optional<TCurrency> paidValue = CurrencyColumn(paid);
    // Only one column is named: when both fail, amount is reported.
    if (!amountValue || !paidValue) {
        const bool amountWrong = !amountValue;
        *problem = QStringLiteral("账单%1的%2不是金额：%3")
                       .arg(bill.BillNo, amountWrong ? QStringLiteral("amount") : QStringLiteral("paid"),
                            (amountWrong ? amount : paid).toString());
        return std::nullopt;
    }
    // Amount is set only when the column holds a value, whereas Paid takes zero for null or blank.
    // So a bill can tell a missing amount from an amount of zero.
    if (!IsEmpty(amount))
        bill.Amount = amountValue;
    bill.Paid = *paidValue;
    return bill;
}
