#pragma once

#include <QList>
#include <QString>

// Orders taken and paid at the till in the local run modes, written straight into t_orderHead / t_orderBody.
// Money is passed in yuan; the sums are kept to four decimals in the database.

// Who takes the order and for which table.
struct TTillOrder {
    QString tableNum;
    QString billNo; // the bill number of the table's board entry; may be empty or "0"
    QString userCode;
    QString userName;
    QString shop;        // the shop account (admin)
    QString billPrinter; // the room's bill printer name
    double amount = 0;
    int qty = 0;
};

struct TTillOrderLine {
    qint64 foodno = 0;
    QString foodname;
    double price = 0;
    int qty = 1;
    int discount = 0;
    QString hobby;
    QString cooker;
    QString print;
};

// Stores the lines as one step. When the table has a running order today (not released, new or printed; the one
// with the handed-over bill number first), the lines join it and its totals grow; otherwise a new bill numbered
// "C" + stamp is opened, whatever number was handed over. Returns the bill number the
// lines went to. Throws TDbError; nothing is stored then.
QString SaveTillOrder(const TTillOrder &order, const QList<TTillOrderLine> &lines);

// Today's running order of the table (not released, status new or printed), the one numbered preferred when it is
// among them, else the newest; empty when the table has none.
QString RunningBillNo(const QString &tableNum, const QString &preferred = {});

// A payment taken at the till: paid grows by the amount, the member number and the payment time are noted, and in
// the local run modes (markPaid) the order becomes paid. False when no order has that bill number. Throws TDbError.
bool StoreTillPayment(const QString &billNo, const QString &memberNo, double paid, bool markPaid);

// The member number is in t_customer.
bool IsMember(const QString &custNo);
