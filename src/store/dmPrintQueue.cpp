/*
 * Reads the order heads and dish rows that are due for printing out of t_orderHead and
 * t_orderBody, and writes the marks a print pass stores afterwards. DueHeadCondition and
 * DueDishCondition hold the where-clauses; DueHeads and DueDishes append them to their selects,
 * and the health counts can reuse them. Each reader runs one select, copies its rows into TDueHead
 * or TDueDish lists and returns. NextHeadDue uses the same SecondsAfterSync wait, so a pass can
 * sleep until the next head turns due. Every write goes through RunInTransaction: alone through
 * WriteAlone, or, in StoreBillPrinted, the head plus its dish lines in one transaction.
 */
#include "dmPrintQueue.h"

#include "dmSql.h"
#include "dmSqlFunctions.h"
#include "utStampNo.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// A head is due this long after the sync last wrote it, so that its dishes of the same cycle are stored too.
constexpr int SecondsAfterSync = 6;

// Text and Int read a column by name; for a NULL or absent column, QVariant's conversion gives an
// empty string or 0.
QString Text(const QSqlQuery &row, const char *column) {
    return row.value(QLatin1String(column)).toString();
}
int Int(const QSqlQuery &row, const char *column) {
    return row.value(QLatin1String(column)).toInt();
}

// One statement in a write transaction of its own.
void WriteAlone(const QSqlDatabase &db, const QString &sql, const QVariantMap &params) {
    // Even a single update gets its own transaction, held only as long as that one statement.
    RunInTransaction(db, [&] { RunSql(db, sql, params); });
}

// Takes the query by value, so callers can pass RunSql's result directly. The brace list follows
// TDueHead's member order: the whole record first (kept for the bill text), then sid, billno,
// print, printed and status.
QList<TDueHead> Heads(QSqlQuery rows) {
    QList<TDueHead> heads;
    while (rows.next())
        heads.append({rows.record(), Text(rows, "SID"), Text(rows, "billno"), Text(rows, "print"), Int(rows, "printed"),
                      Int(rows, "status")});
    return heads;
}

} // namespace

// The marks are tested before the dates: most rows of a day are printed, and reading a date costs far more.
TSqlCondition DueHeadCondition() {
    // The :after placeholder is bound to SecondsAfterSync. Example: a head whose syndate is
    // 11:59:58 is not due at 12:00:00, and is due from 12:00:04. A head with ltag 1 comes back
    // only when its printed column is set to 2.
    return {QStringLiteral("(printed<>1) and (ltag=0 or printed=2) and (datediff('h',billdate,now())<=3) and "
                           "(datediff('s',syndate,now())>=:after)"),
            {{QStringLiteral("after"), SecondsAfterSync}}};
}

// There is no sync wait here and no bound values. The alias "a" lets DueDishes and the kitchen
// pass add HeadOfDishCondition to the same statement. Rows marked by StoreTicketPrinted (ltag 1)
// and rows whose print column holds the no-print word are left out.
TSqlCondition DueDishCondition() {
    return {QStringLiteral("(a.printed<>1) and (a.ltag<>1) and (a.print<>'不打印') and (a.status<>-1) and "
                           "(datediff('h',a.billdate,now())<=3)"),
            {}};
}

// Distinct drops identical rows. Ordering by billdate ascending puts the oldest bill first.
QList<TDueHead> DueHeads(const QSqlDatabase &db) {
    const TSqlCondition due = DueHeadCondition();
    QSqlQuery rows = RunSql(
        db,
        QStringLiteral("select distinct SID,billno,userno,username,BillDate,tablenum,ordertime,amount,qty,discount,"
                       "payway,cardno,paid,printed,print,status,numberno,mbillno,ltag,remark from t_orderHead where ") +
            due.sql + QStringLiteral(" order by billdate asc"),
        due.params);
    return Heads(std::move(rows));
}

// Only printed<>1 is tested: no age, no sync wait and no ltag. The select also lacks ltag, so the
// record given to the bill has no ltag field.
QList<TDueHead> UnprintedHeadsOfBill(const QSqlDatabase &db, const QString &billno) {
    return Heads(RunSql(
        db,
        QStringLiteral("select distinct SID,billno,userno,username,BillDate,tablenum,ordertime,amount,qty,discount,"
                       "payway,cardno,paid,printed,print,status,numberno,mbillno,remark from t_orderHead "
                       "where billno=:billno and printed<>1 order by billdate asc"),
        {{QStringLiteral("billno"), billno}}));
}

// The left join matches a head by the dish's billno or its orderno. A dish with no such head still
// comes back, with an empty orderTime. With no order by, the rows come in no stated order.
QList<TDueDish> DueDishes(const QSqlDatabase &db) {
    const TSqlCondition due = DueDishCondition();
    QSqlQuery rows = RunSql(
        db,
        QStringLiteral("select distinct a.SID,a.billno,a.orderno,a.billdate,a.tablenum,a.pid,a.foodname,a.unit,"
                       "a.price,a.qty,a.discount,a.hobby,a.userno,a.username,a.cooker,a.print,a.printed,a.status,"
                       "a.remark,a.printerror,b.ordertime from t_orderBody as a left join t_orderHead as b on "
                       "(a.billno=b.billno or a.orderno=b.billno) where ") +
            due.sql,
        due.params);
    QList<TDueDish> dishes;
    while (rows.next())
        dishes.append({Text(rows, "SID"), Text(rows, "billno"), Text(rows, "orderno"), Text(rows, "billdate"),
                       Text(rows, "tablenum"), Text(rows, "foodname"), Text(rows, "unit"), Text(rows, "qty"),
                       Text(rows, "hobby"), Text(rows, "cooker"), Text(rows, "username"), Text(rows, "print"),
                       Text(rows, "ordertime"), Int(rows, "printerror")});
    return dishes;
}

// With billPrinted false the result is "exists (select 1 from t_orderHead as h where
// (h.billno=a.billno or h.billno=a.orderno))"; with true, " and h.printed=1" goes in before the
// last parenthesis.
QString HeadOfDishCondition(bool billPrinted) {
    return QStringLiteral("exists (select 1 from t_orderHead as h where (h.billno=a.billno or h.billno=a.orderno)") +
           (billPrinted ? QStringLiteral(" and h.printed=1)") : QStringLiteral(")"));
}

// Wraps the two bound values in a one-row derived table named "a", so the same condition text the
// kitchen pass uses can be tested for one dish. True when that row survives the exists test.
bool HeadOfDishStored(const QSqlDatabase &db, const QString &billno, const QString &orderno, bool billPrinted) {
    return RunSql(db,
                  QStringLiteral("select 1 from (select :billno as billno, :orderno as orderno) as a where ") +
                      HeadOfDishCondition(billPrinted),
                  {{QStringLiteral("billno"), billno}, {QStringLiteral("orderno"), orderno}})
        .next();
}

// Takes the earliest syndate among unprinted heads of the last 3 hours that are still inside the
// wait, and adds the wait. Example: a minimum syndate of 12:00:01 gives 12:00:07.
std::optional<QDateTime> NextHeadDue(const QSqlDatabase &db) {
    QSqlQuery first =
        RunSql(db,
               QStringLiteral("select min(syndate) from t_orderHead where (printed<>1) and "
                              "(datediff('h',billdate,now())<=3) and (datediff('s',syndate,now())<:after)"),
               {{QStringLiteral("after"), SecondsAfterSync}});
    // An aggregate always returns one row; when no head waits, min is NULL. A syndate that does
    // not parse also gives nothing, rather than an invalid time.
    if (!first.next() || first.value(0).isNull())
        return std::nullopt;
    const QDateTime synced = ParseDbDate(first.value(0).toString());
    if (!synced.isValid())
        return std::nullopt;
    return synced.addSecs(SecondsAfterSync);
}

// Example: with keepStatus false and byServiceDesk true, the statement becomes "update t_orderHead
// set printed=1,printdate=now(),status=1,ltag=1 where SID=:SID". The head and its dish lines are
// written in one transaction.
void StoreBillPrinted(const QSqlDatabase &db, const TBillMark &mark) {
    RunInTransaction(db, [&] {
        RunSql(db,
               QStringLiteral("update t_orderHead set printed=1,printdate=now()") +
                   (mark.keepStatus ? QString() : QStringLiteral(",status=1")) +
                   (mark.byServiceDesk ? QStringLiteral(",ltag=1") : QString()) + QStringLiteral(" where SID=:SID"),
               {{QStringLiteral("SID"), mark.sid}});
        // With an empty dishSids list, only the head is updated.
        for (const QString &dish : mark.dishSids)
            RunSql(db, QStringLiteral("update t_orderBody set status=1 where SID=:SID and status<>-1"),
                   {{QStringLiteral("SID"), dish}});
    });
}

void StoreTicketPrinted(const QSqlDatabase &db, const QString &sid) {
    WriteAlone(db, QStringLiteral("update t_orderBody set printed=1,ltag=1,printdate=now() where SID=:SID"),
               {{QStringLiteral("SID"), sid}});
}

// Both counters are raised inside the database, without reading them first, so failures counted by
// either program add up.
void CountBillFailure(const QSqlDatabase &db, const QString &sid) {
    WriteAlone(db, QStringLiteral("update t_orderHead set errortag=errortag+1 where SID=:SID"),
               {{QStringLiteral("SID"), sid}});
}

void CountTicketFailure(const QSqlDatabase &db, const QString &sid) {
    WriteAlone(db, QStringLiteral("update t_orderBody set printerror=printerror+1 where SID=:SID"),
               {{QStringLiteral("SID"), sid}});
}

// Unlike AddPrinter in the setup, no Remark is written. Each call inserts a new row, even if the
// name already has one.
void AddPickedPrinter(const QSqlDatabase &db, const QString &admin, const QString &printName,
                      const TPrinterRow &picked) {
    WriteAlone(db,
               QStringLiteral("insert into t_Printer(userno,billno,PrintName,Printer,Model,pageSize,brand) "
                              "values(:userno,:billno,:PrintName,:Printer,:Model,:pageSize,:brand)"),
               {{QStringLiteral("userno"), admin},
                {QStringLiteral("billno"), MakeStampNo(QStringLiteral("P"))},
                {QStringLiteral("PrintName"), printName},
                {QStringLiteral("Printer"), picked.Printer},
                {QStringLiteral("Model"), picked.Model},
                {QStringLiteral("pageSize"), picked.PageSize},
                {QStringLiteral("brand"), picked.Brand}});
}

// Example: with cleanMins 30, a head paid 31 minutes ago gets isok=1; one paid 30 minutes ago does
// not. Heads that already have isok 1 are written again.
void FinishPaidOrders(const QSqlDatabase &db, int cleanMins) {
    WriteAlone(db, QStringLiteral("update t_orderHead set isok=1 where datediff('n',paydate,now())>:CleanMins"),
               {{QStringLiteral("CleanMins"), cleanMins}});
}
