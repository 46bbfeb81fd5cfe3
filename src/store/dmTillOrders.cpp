/*
 * Writes orders taken at the till straight into the order tables, and records payments against
 * them. SaveTillOrder first asks RunningBillNo whether the table already has an open order today.
 * The lines then join that head or a new one numbered by MakeStampNo, all in one transaction.
 * StoreTillPayment and IsMember each run a single statement on the calling thread's connection.
 */
#include "dmTillOrders.h"

#include "dmPub.h"
#include "utStampNo.h"

namespace {

// Totals grow from their current values, with coalesce treating NULL as 0; the amount is rounded
// to four decimals after each addition.
const QString kAddToHead = QStringLiteral(
    "update t_orderhead set amount=round(coalesce(amount,0)+:amount,4), qty=coalesce(qty,0)+:qty where billno=:billno");

// A new head starts with discount 100 and the order's amount and quantity.
const QString kInsertHead =
    QStringLiteral("insert into t_orderhead (billno,userno,username,admin,tablenum,amount,qty,discount,print) "
                   "values(:billno,:userno,:username,:admin,:tablenum,round(:amount,4),:qty,100,:print)");

const QString kInsertLine = QStringLiteral(
    "insert into t_orderBody(billno,tablenum,foodno,foodname,admin,price,qty,discount,userno,username,hobby,cooker,"
    "print) values (:billno,:tablenum,:foodno,:foodname,:admin,round(:price,4),:qty,:discount,:userno,:username,"
    ":hobby,:cooker,:print)");

} // namespace

// Relies on the registered datediff and now functions. datediff('d', billdate, now()) = 0 selects
// heads dated on today's calendar day by the station clock. "billno=:preferred desc" sorts the
// matching bill first, since a true comparison sorts as 1, and the rest fall back to the highest
// id. An empty or unknown preferred number matches nothing and changes nothing.
QString RunningBillNo(const QString &tableNum, const QString &preferred) {
    QSqlQuery query =
        DmConn().Exec(QStringLiteral("select billno from t_orderHead where tablenum=:tablenum and coalesce(isok,0)<>1 "
                                     "and status in (0,1) and datediff('d',billdate,now())=0 "
                                     "order by billno=:preferred desc, id desc limit 1"),
                      {{QStringLiteral("tablenum"), tableNum}, {QStringLiteral("preferred"), preferred}});
    return query.next() ? query.value(0).toString() : QString();
}

QString SaveTillOrder(const TTillOrder &order, const QList<TTillOrderLine> &lines) {
    QString billNo;
    DmConn().Transaction([&] {
        // Runs inside the transaction, so the lookup and the write that follows see the same
        // state.
        billNo = RunningBillNo(order.tableNum, order.billNo);
        if (!billNo.isEmpty()) {
            DmConn().Exec(kAddToHead, {{QStringLiteral("amount"), order.amount},
                                       {QStringLiteral("qty"), order.qty},
                                       {QStringLiteral("billno"), billNo}});
        } else {
            // A new head always gets a fresh number; the number passed in is never used for it.
            billNo = MakeStampNo(QStringLiteral("C"));
            DmConn().Exec(kInsertHead, {{QStringLiteral("billno"), billNo},
                                        {QStringLiteral("userno"), order.userCode},
                                        {QStringLiteral("username"), order.userName},
                                        {QStringLiteral("admin"), order.shop},
                                        {QStringLiteral("tablenum"), order.tableNum},
                                        {QStringLiteral("amount"), order.amount},
                                        {QStringLiteral("qty"), order.qty},
                                        {QStringLiteral("print"), order.billPrinter}});
        }
        // When any line insert throws, the transaction also rolls back the head insert or update.
        // With an empty line list, the head is still created or its totals still grow.
        for (const TTillOrderLine &line : lines)
            DmConn().Exec(kInsertLine, {{QStringLiteral("billno"), billNo},
                                        {QStringLiteral("tablenum"), order.tableNum},
                                        {QStringLiteral("foodno"), line.foodno},
                                        {QStringLiteral("foodname"), line.foodname},
                                        {QStringLiteral("admin"), order.shop},
                                        {QStringLiteral("price"), line.price},
                                        {QStringLiteral("qty"), line.qty},
                                        {QStringLiteral("discount"), line.discount},
                                        {QStringLiteral("userno"), order.userCode},
                                        {QStringLiteral("username"), order.userName},
                                        {QStringLiteral("hobby"), line.hobby},
                                        {QStringLiteral("cooker"), line.cooker},
                                        {QStringLiteral("print"), line.print}});
    });
    return billNo;
}

bool StoreTillPayment(const QString &billNo, const QString &memberNo, double paid, bool markPaid) {
    // The two statements differ only in setting status=2. Payments add up in paid, while numberno
    // and paydate are overwritten on each call; ReleasePaidOrders counts minutes from paydate.
    const QString sql = markPaid ? QStringLiteral("update t_orderhead set status=2, numberno=:numberno, paydate=now(), "
                                                  "paid=round(coalesce(paid,0)+:paid,4) where billno=:billno")
                                 : QStringLiteral("update t_orderhead set numberno=:numberno, paydate=now(), "
                                                  "paid=round(coalesce(paid,0)+:paid,4) where billno=:billno");
    QSqlQuery query = DmConn().Exec(
        sql,
        {{QStringLiteral("numberno"), memberNo}, {QStringLiteral("paid"), paid}, {QStringLiteral("billno"), billNo}});
    // Zero affected rows means no head has that bill number.
    return query.numRowsAffected() > 0;
}

bool IsMember(const QString &custNo) {
    return DmConn()
        .Exec(QStringLiteral("select 1 from t_customer where custno=:custno"), {{QStringLiteral("custno"), custNo}})
        .next();
}
