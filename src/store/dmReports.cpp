#include "dmReports.h"

#include "dmSql.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Statement of each report over {head} / {body}, the head and dish table of the range. Dates are stored as
// "yyyy-MM-dd HH:mm:ss", so a bill lies in the range when its date text is at or after the first day and before
// the day after the last one: half-open, so a bill at midnight belongs to one day only, and the history indexes
// on billdate serve the range. The day of a date is its first ten characters.
QString Statement(TReportKind kind) {
    switch (kind) {
    case TReportKind::Orders:
        return QStringLiteral("select billno, billdate, tablenum, qty, amount, paid, username, remark from {head} "
                              "where billdate >= :from and billdate < :until order by id asc");
    case TReportKind::Dishes:
        return QStringLiteral("select foodname, price, sum(qty) as totalqty, sum(qty*price) as amount from {body} "
                              "where billdate >= :from and billdate < :until and status <> -1 "
                              "group by foodname, price");
    case TReportKind::Waiters:
        return QStringLiteral("select username, sum(qty) as totalqty, sum(amount) as total from {head} "
                              "where billdate >= :from and billdate < :until group by username");
    case TReportKind::Days:
        return QStringLiteral("select substr(billdate, 1, 10) as bd, sum(qty) as totalqty, "
                              "sum(price*qty) as sAmount from {body} "
                              "where billdate >= :from and billdate < :until and status <> -1 "
                              "group by substr(billdate, 1, 10) order by bd");
    case TReportKind::Payments:
        return QStringLiteral(
            "select billno, userno, substr(billdate, 1, 10) as bd, paytype, payway, payval, appid, "
            "resultcode from t_PayLog where billdate >= :from and billdate < :until order by billdate");
    }
    return {};
}

} // namespace

QString ReportStatement(TReportKind kind, bool history) {
    // The table names are the program's own constants; only the dates come from the screen, and they are bound.
    return Statement(kind)
        .replace(QStringLiteral("{head}"), history ? QStringLiteral("t_saveHead") : QStringLiteral("t_orderHead"))
        .replace(QStringLiteral("{body}"), history ? QStringLiteral("t_saveBody") : QStringLiteral("t_orderBody"));
}

TReportRows QueryReport(const QSqlDatabase &db, TReportKind kind, const TReportRange &range) {
    QSqlQuery query = RunSql(db, ReportStatement(kind, range.history),
                             {{QStringLiteral("from"), range.from.toString(Qt::ISODate)},
                              {QStringLiteral("until"), range.to.addDays(1).toString(Qt::ISODate)}});
    TReportRows result;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        result.fields << record.fieldName(i);
    while (query.next()) {
        QVariantList row;
        row.reserve(record.count());
        for (int i = 0; i < record.count(); ++i)
            row << query.value(i);
        result.rows << row;
    }
    return result;
}
