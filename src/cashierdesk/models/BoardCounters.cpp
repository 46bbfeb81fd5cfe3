/*
 * Tallies one tile at a time into the board counters and formats them as the right panel's texts.
 * count never touches total; the reader sets it.
 */
#include "BoardCounters.h"

void TBoardCounters::count(const TRoomTile &tile) {
    // A settled table counts as free, the same as one without an order.
    const bool free = tile.status == bsFree || tile.status == bsSettled;
    if (tile.isRoom()) {
        ++rooms;
        if (free)
            ++freeRooms;
    } else if (free) {
        ++freeTables;
    }
    if (tile.status == bsBooked || tile.status == bsBookedAlt)
        ++bookings;
}

QString TBoardCounters::sumText() const {
    return QStringLiteral("房台总数：%1").arg(total);
}

QString TBoardCounters::tableSumText() const {
    // Tables are total minus rooms, so this is only right when total matches the tiles that were
    // counted.
    return QStringLiteral("台桌总数：%1 张").arg(total - rooms);
}

QString TBoardCounters::roomText() const {
    return QStringLiteral("房间总数：%1 间").arg(rooms);
}

// An empty word gives "空", as in "空房总数：3 间".
QString TBoardCounters::freeRoomText(const QString &gil) const {
    return (gil.isEmpty() ? QStringLiteral("空") : gil) + QStringLiteral("房总数：%1 间").arg(freeRooms);
}

QString TBoardCounters::freeTableText(const QString &gil) const {
    return (gil.isEmpty() ? QStringLiteral("空") : gil) + QStringLiteral("桌总数：%1 张").arg(freeTables);
}

QString TBoardCounters::bookText() const {
    return QStringLiteral("预订数量：%1 张").arg(bookings);
}
