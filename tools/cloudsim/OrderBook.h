#pragma once

#include "CloudDb.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>

// One dish line of an order.
struct TOrderLine {
    qint64 foodNo = 0;
    QString foodName;
    QString unit;
    qint64 price = 0;     // cents
    qint64 costPrice = 0; // list price, cents
    double qty = 1;
    int discount = 100;
    QString hobby; // cooking wish
    QString image;
    QString print; // kitchen printer
    QString cooker;
};

struct TNewOrder {
    QString shop;
    QString table;
    QString userNo;
    QString userName;
    QString serving; // serving time: "叫上", a time, or empty
    QString print;   // bill printer
    QString remark;
    QList<TOrderLine> lines;
};

struct TPlacedOrder {
    QString billNo;  // the bill the dishes went to
    QString orderNo; // the number of this order; equals billNo unless dishes were added to a running bill
    bool added = false;
    QList<qint64> dishIds;
};

// Kinds of rows that the station confirms with setsyntag.
enum class TSyncKind { Heads, Dishes, Payments };

// The orders of all shops: heads (bills), dish rows and payments, with what the station still has to fetch.
// A head or dish row is owed to the station from its last change until the station confirms the change it
// was sent; a payment until it is confirmed.
class TOrderBook {
public:
    TOrderBook(TCloudDb &db, TCloudClock clock);

    // A table with a running order today (not paid, not released) gets the lines as an added-dishes order on
    // that bill; any other table gets a new bill.
    TPlacedOrder place(const TNewOrder &order);
    // Adds cents to the paid amount and records the payment; a fully paid bill gets status 2 and its pay date.
    qint64 pay(const QString &shop, const QString &billNo, qint64 cents, const QString &memberNo,
               const QString &payType, const QString &userNo);
    // Cancels one dish row (status -1); the totals of its bill follow.
    void deleteDish(const QString &shop, qint64 dishId, const QString &billNo);
    // A booking head (status 3) with the phone number in remark and the seating time in ordertime.
    QString book(const QString &shop, const QString &table, const QString &phone, const QString &seating,
                 const QString &userNo, const QString &userName, const QString &print);
    void cancel(const QString &shop, const QString &billNo);
    // Releases one bill, or with "0000000" every paid bill of the shop; returns how many were released.
    int finish(const QString &shop, const QString &billNo);
    // A head (by bill number or id) or a dish row (by id) has been printed.
    void markPrinted(const QString &shop, const QString &sid, const QString &type);

    // One row per room or table with the state of its current order today.
    QJsonArray roomStatus(const QString &shop);

    // The rows owed to the station; they count as sent.
    QJsonArray takeHeads(const QString &shop);
    QJsonArray takeDishes(const QString &shop, qint64 maxId);
    // Payments above maxId, and any not yet confirmed.
    QJsonArray takePayments(const QString &shop, qint64 maxId);
    // Confirms the sent state of the rows with these ids; returns how many rows of the shop were found.
    int confirm(const QString &shop, TSyncKind kind, const QList<qint64> &ids);

    // Everything about the orders of one shop (all shops when empty), for checking from outside.
    QJsonObject dump(const QString &shop);

private:
    QString nextBillNo(const QDateTime &now);
    QString startOfToday() const;

    TCloudDb &db_;
    TCloudClock clock_;
};
