/*
 * Loads one order's head and dish lines from t_orderHead and t_orderBody into view structs, and
 * writes back line edits and deletions. Every body query uses OfTheOrder, so a line counts as part
 * of the order when either its orderno or its billno equals the bill number. Text and Money read
 * columns by name.
 */
#include "dmOrderMaintenance.h"

#include "dmPrintData.h"
#include "dmPub.h"

#include <QSqlQuery>

namespace {

QString Text(const QSqlQuery &row, const char *column) {
    return row.value(QLatin1String(column)).toString();
}

TCurrency Money(const QSqlQuery &row, const char *column) {
    // A value that CurrencyColumn cannot read as money becomes a default TCurrency, unlike the
    // head's optional amount and paid.
    return CurrencyColumn(row.value(QLatin1String(column))).value_or(TCurrency());
}

// A line belongs to the order by its own bill number or by the number of the order it was added with.
const QString OfTheOrder = QStringLiteral("(orderno=:billno or billno=:billno)");

} // namespace

std::optional<TOrderHeadView> OrderHeadOf(const QString &billNo) {
    QSqlQuery head = DmConn().Exec(QStringLiteral("select * from t_orderHead where billno=:billno"),
                                   {{QStringLiteral("billno"), billNo}});
    if (!head.next())
        return std::nullopt;
    TOrderHeadView view;
    view.billno = Text(head, "billno");
    view.tablenum = Text(head, "tablenum");
    view.billdate = Text(head, "billdate");
    view.ordertime = Text(head, "ordertime");
    // amount and paid stay optional, so a column that holds no number stays distinguishable from a
    // real value.
    view.amount = CurrencyColumn(head.value(QStringLiteral("amount")));
    view.paid = CurrencyColumn(head.value(QStringLiteral("paid")));
    view.status = head.value(QStringLiteral("status")).toInt();
    return view;
}

QList<TOrderLine> OrderLinesOf(const QString &billNo) {
    QSqlQuery rows = DmConn().Exec(
        QStringLiteral("select distinct SID,billno,orderno,billdate,tablenum,foodname,unit,price,costprice,qty,hobby,"
                       "userno,username,cooker,print,printed,status,remark from t_orderBody where ") +
            OfTheOrder + QStringLiteral(" order by SID asc"),
        {{QStringLiteral("billno"), billNo}});
    QList<TOrderLine> lines;
    while (rows.next()) {
        TOrderLine line;
        line.SID = Text(rows, "SID");
        line.billno = Text(rows, "billno");
        line.orderno = Text(rows, "orderno");
        line.billdate = Text(rows, "billdate");
        line.tablenum = Text(rows, "tablenum");
        line.foodname = Text(rows, "foodname");
        line.unit = Text(rows, "unit");
        line.price = Money(rows, "price");
        line.costprice = Money(rows, "costprice");
        line.qty = rows.value(QStringLiteral("qty")).toInt();
        line.hobby = Text(rows, "hobby");
        line.userno = Text(rows, "userno");
        line.username = Text(rows, "username");
        line.cooker = Text(rows, "cooker");
        line.print = Text(rows, "print");
        line.printed = rows.value(QStringLiteral("printed")).toInt();
        line.status = rows.value(QStringLiteral("status")).toInt();
        line.remark = Text(rows, "remark");
        lines.append(line);
    }
    return lines;
}

bool HasNewLines(const QString &billNo) {
    // limit 1 stops at the first status-0 line, and next() is true only when such a line exists.
    return DmConn()
        .Exec(QStringLiteral("select SID from t_orderBody where ") + OfTheOrder +
                  QStringLiteral(" and (status=0) limit 1"),
              {{QStringLiteral("billno"), billNo}})
        .next();
}

void StoreEditedLine(const QString &billNo, const TOrderLine &line) {
    // Both the SID and the order test must match, so a SID from another order changes nothing. The
    // price is stored as the double of its shortest text.
    DmConn().Exec(QStringLiteral("update t_orderBody set foodname=:foodname,price=:price,qty=:qty,hobby=:hobby,"
                                 "remark=:remark where SID=:SID and ") +
                      OfTheOrder,
                  {{QStringLiteral("foodname"), line.foodname},
                   {QStringLiteral("price"), line.price.toShortest().toDouble()},
                   {QStringLiteral("qty"), line.qty},
                   {QStringLiteral("hobby"), line.hobby},
                   {QStringLiteral("remark"), line.remark},
                   {QStringLiteral("SID"), line.SID},
                   {QStringLiteral("billno"), billNo}});
}

void MarkLineDeleted(const QString &billNo, const QString &sid) {
    // Only the status changes and the row stays, so OrderLinesOf still returns it with deleted()
    // true.
    DmConn().Exec(QStringLiteral("update t_orderBody set status=-1 where SID=:SID and ") + OfTheOrder,
                  {{QStringLiteral("SID"), sid}, {QStringLiteral("billno"), billNo}});
}
