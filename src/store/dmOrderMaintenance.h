#pragma once

#include "TCurrency.h"

#include <QList>
#include <QString>

#include <optional>

// dmOrderMaintenance: what the order view, the order edit and the print dialog of the cashier desk read and write
// of one existing order. Each call uses the calling thread's connection; database errors are raised as TDbError.

// The head of an order as the dialogs show it.
struct TOrderHeadView {
    QString billno;
    QString tablenum;
    QString billdate;
    QString ordertime;               // serving time, for a kitchen ticket printed again
    std::optional<TCurrency> amount; // nothing when the column holds no number
    std::optional<TCurrency> paid;
    int status = 0;
};

// One dish line of an order.
struct TOrderLine {
    QString SID;
    QString billno;
    QString orderno;
    QString billdate;
    QString tablenum;
    QString foodname;
    QString unit;
    TCurrency price;
    TCurrency costprice;
    int qty = 0;
    QString hobby;
    QString userno;
    QString username;
    QString cooker;
    QString print;
    int printed = 0;
    int status = 0; // 0 new, 1 printed on a bill, -1 deleted
    QString remark;

    TCurrency amount() const { return price * qty; }
    bool deleted() const { return status == -1; }
    // The line came from the cloud (a line taken at the till in a local run mode has no cloud id).
    bool hasCloudId() const { return SID.toLongLong() > 0; }
};

// The head of the order with that bill number; nothing when there is none (yet).
std::optional<TOrderHeadView> OrderHeadOf(const QString &billNo);
// The lines that belong to the order (their order number or their bill number is billNo), once each, by SID.
QList<TOrderLine> OrderLinesOf(const QString &billNo);
// The order has lines not printed on a bill yet (status 0): the added dishes.
bool HasNewLines(const QString &billNo);

// Stores the name, price, quantity, wish and remark of a line as edited.
void StoreEditedLine(const QString &billNo, const TOrderLine &line);
// The line is deleted (status -1); it stays in the order.
void MarkLineDeleted(const QString &billNo, const QString &sid);
