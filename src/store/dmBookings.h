#pragma once

#include <QString>

#include <optional>

// Bookings of a room or table in the local run modes: an order head with status 3 and no dishes, the booker's
// phone number in remark.

struct TLocalBooking {
    QString tableNum;
    QString phone;
    QString userCode; // who took the booking
    QString userName;
    QString shop; // the shop account (admin)
};

// Stores the booking under a new bill number "C" + stamp (quantity and amount 0; the seating time is not kept) and
// returns that number. Throws TDbError.
QString StoreLocalBooking(const TLocalBooking &booking);

// A booking as the cancellation shows it.
struct TBookingHead {
    QString tableNum;
    QString phone; // remark
    QString userName;
    QString billDate;
    QString orderTime; // the seating time (kept by the cloud's bookings only)
};

// The order head with that bill number; nothing while there is none (a cloud booking the order sync has not
// brought yet). An indexed read of one row. Throws TDbError.
std::optional<TBookingHead> ReadBookingHead(const QString &billNo);

// Removes the order head with that bill number. Throws TDbError.
void DeleteBookingHead(const QString &billNo);
