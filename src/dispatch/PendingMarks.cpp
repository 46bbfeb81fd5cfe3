/*
 * Stores bill and ticket print marks; on a database error it logs and keeps the mark in memory, a
 * bill under its head SID and its bill number and a ticket under its dish SID, where the holds and
 * billOnPaper checks find it until retry stores it.
 */
#include "PendingMarks.h"

#include "dmSql.h"
#include "utFunctions.h"

void TPendingMarks::storeBill(const QSqlDatabase &db, const TBillMark &mark) {
    try {
        StoreBillPrinted(db, mark);
    } catch (const TDbError &e) {
        WriteLog(QStringLiteral("处理表头打印状态出错：") + e.message(), true);
        bills_.insert(mark.sid, mark);
        billNos_.insert(mark.billno);
    }
}

void TPendingMarks::storeTicket(const QSqlDatabase &db, const QString &sid) {
    try {
        StoreTicketPrinted(db, sid);
    } catch (const TDbError &e) {
        WriteLog(QStringLiteral("doPrintCookBill()：") + e.message(), true);
        tickets_.insert(sid);
    }
}

void TPendingMarks::retry(const QSqlDatabase &db) {
    // A failure here is the one already logged when the mark was kept: it is tried again quietly on the next pass.
    for (auto it = bills_.begin(); it != bills_.end();) {
        try {
            StoreBillPrinted(db, *it);
            billNos_.remove(it->billno);
            it = bills_.erase(it);
        } catch (const TDbError &) {
            // The first failure ends the whole retry: the bill marks after it and every ticket
            // mark wait for the next pass.
            return;
        }
    }
    for (auto it = tickets_.begin(); it != tickets_.end();) {
        try {
            StoreTicketPrinted(db, *it);
            it = tickets_.erase(it);
        } catch (const TDbError &) {
            return;
        }
    }
}
