#pragma once

#include "PrintData.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// The print queue of the station database: which order heads and dish rows are due for paper, and the marks the
// print passes store once a bill or ticket reached paper (or failed to).
//
// The due rows are read whole before anything is written, so no read stays open while a mark waits for the
// write lock. Every mark is one short write transaction of its own that waits for the lock (the connection's
// busy time-out) instead of failing at once while the other program or the sync writes. Errors are TDbError.

// An order head due for its bill.
struct TDueHead {
    QSqlRecord row; // the head's columns as stored, for the bill (BillOfHeadRow)
    QString sid;
    QString billno;
    QString print; // the shop's name of its bill printer; empty means the order printer
    int printed = 0;
    int status = 0;
};

// A dish row due for its kitchen ticket.
struct TDueDish {
    QString sid;
    QString billno;
    QString orderno;
    QString billDate;
    QString tableNum;
    QString foodName;
    QString unit;
    QString qty;
    QString hobby;
    QString cooker;
    QString userName;
    QString print;     // the shop's name of its kitchen printer
    QString orderTime; // serving time, from the head that carries the dish's bill or order number
    int printerror = 0;
};

// A where-clause and the values it binds.
struct TSqlCondition {
    QString sql;
    QVariantMap params;
};
// Which rows the passes take, for every statement that looks at the same rows (the print health counts them):
// over t_orderHead, heads of the last 3 hours, written by the sync at least 6 seconds ago, not marked printed and
// not printed by this desk before unless a new print was asked for (printed 2); over t_orderBody named "a", dishes
// of the last 3 hours, not printed, not cancelled, with a kitchen printer.
TSqlCondition DueHeadCondition();
TSqlCondition DueDishCondition();

// The due heads, oldest bill first.
QList<TDueHead> DueHeads(const QSqlDatabase &db);
// The heads of one bill not marked printed, whatever their age or who printed them before (the cashier desk's print
// of the added dishes), oldest first.
QList<TDueHead> UnprintedHeadsOfBill(const QSqlDatabase &db, const QString &billno);
// The due dishes, with the serving time of their head.
QList<TDueDish> DueDishes(const QSqlDatabase &db);
// Over t_orderBody named "a": a head carries the dish's bill or order number (with billPrinted: one whose bill is
// marked printed). The kitchen pass holds a dish back until it is true.
QString HeadOfDishCondition(bool billPrinted);
// Is there a head with the dish's bill or order number (with billPrinted: one whose bill is marked printed)?
bool HeadOfDishStored(const QSqlDatabase &db, const QString &billno, const QString &orderno, bool billPrinted);
// When the next head that the sync stored but that is not due yet becomes due (its syndate 6 seconds old);
// nothing when no such head waits.
std::optional<QDateTime> NextHeadDue(const QSqlDatabase &db);

// The marks of a bill that reached paper: the head printed (and, printed by the service desk, ltag) at this time
// (printdate), its state 1 unless it is already further on, and the dish lines on it printed on a bill (a cancelled
// line stays cancelled).
struct TBillMark {
    QString sid;
    QString billno;
    bool keepStatus = false;   // the head's status is above 1 (paid, booking): left as it is
    QStringList dishSids;      // the lines that were on the bill
    bool byServiceDesk = true; // ltag: the service desk printed it
};
void StoreBillPrinted(const QSqlDatabase &db, const TBillMark &mark);
// A kitchen ticket that reached paper, on its own printer or on the order printer instead: printed and ltag, so
// that a row the cloud sends again (with its own printed value) is not printed a second time, and when (printdate).
void StoreTicketPrinted(const QSqlDatabase &db, const QString &sid);
// One more failed bill print of a head (errortag) and one more failed ticket of a dish (printerror).
void CountBillFailure(const QSqlDatabase &db, const QString &sid);
void CountTicketFailure(const QSqlDatabase &db, const QString &sid);

// The printer the operator picked for a printer name that is not set up, stored under that name for the shop
// (its row number billno is a "P" time-stamp number).
void AddPickedPrinter(const QSqlDatabase &db, const QString &admin, const QString &printName, const TPrinterRow &picked);

// The clean update of the local run modes: heads paid more than cleanMins minutes ago are finished (isok = 1).
void FinishPaidOrders(const QSqlDatabase &db, int cleanMins);
