#pragma once

#include "RoomTile.h"

#include <QString>

// The counters of the board's right panel.
struct TBoardCounters {
    int total = 0;
    int rooms = 0;
    int freeRooms = 0;
    int freeTables = 0;
    int bookings = 0;

    // Counts one entry: roomtype 1 is a room, anything else a table; free means status -1 or 2 (a paid table is
    // free for new guests); status 3 and 4 are bookings.
    void count(const TRoomTile &tile);

    QString sumText() const;
    QString tableSumText() const;
    QString roomText() const;
    QString freeRoomText(const QString &gil) const;
    QString freeTableText(const QString &gil) const;
    QString bookText() const;

    bool operator==(const TBoardCounters &) const = default;
};
