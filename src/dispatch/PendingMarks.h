#pragma once

#include "dmPrintQueue.h"

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QString>

// Bills and kitchen tickets that reached paper but whose marks are not stored yet (the database was locked past
// its time-out, read-only or full). For the life of the process they are never printed again, and their marks
// are tried again on every pass until stored. Used by one pass at a time.
class TPendingMarks {
public:
    // Stores the marks now; when that fails, logs why and keeps them for later.
    void storeBill(const QSqlDatabase &db, const TBillMark &mark);
    void storeTicket(const QSqlDatabase &db, const QString &sid);
    // Tries every kept mark again; the stored ones are forgotten.
    void retry(const QSqlDatabase &db);

    bool holdsBill(const QString &sid) const { return bills_.contains(sid); }
    bool holdsTicket(const QString &sid) const { return tickets_.contains(sid); }
    // A kept bill with this number reached paper: its dishes may have their tickets.
    bool billOnPaper(const QString &billno) const { return billNos_.contains(billno); }
    bool isEmpty() const { return bills_.isEmpty() && tickets_.isEmpty(); }

private:
    QHash<QString, TBillMark> bills_; // by head SID
    QSet<QString> billNos_;
    QSet<QString> tickets_; // dish SIDs
};
