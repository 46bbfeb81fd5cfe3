#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

// The five business reports of the cashier desk, in the order of their tabs.
enum class TReportKind {
    Orders,   // one row per bill
    Dishes,   // quantity and amount per dish and price
    Waiters,  // quantity and amount of the bills per waiter
    Days,     // quantity and amount of the dishes per day
    Payments, // one row per payment
};

// What a report covers: today's bills in the live order tables, or a range of days in the history tables.
// Both ends are whole days: a range ending 30 April takes every bill of 30 April.
struct TReportRange {
    bool history = false;
    QDate from;
    QDate to;

    static TReportRange Today(const QDate &today) { return {false, today, today}; }
    static TReportRange History(const QDate &from, const QDate &to) { return {true, from, to}; }
};

// The rows of one report: the field names of the statement and one value per field in each row.
struct TReportRows {
    QStringList fields;
    QList<QVariantList> rows;
};

// The statement of a report over the live order tables or the history tables; the range is bound as :from (the
// first day) and :until (the day after the last one), both "yyyy-MM-dd".
QString ReportStatement(TReportKind kind, bool history);

// Runs one report over the range on the given connection (any thread's own). The dates are bound as
// values; cancelled dishes (status -1) count in neither the dish nor the day report. Payments have no
// history table: both ranges read t_PayLog. Throws TDbError.
TReportRows QueryReport(const QSqlDatabase &db, TReportKind kind, const TReportRange &range);
