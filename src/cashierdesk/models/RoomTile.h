#pragma once

#include "TCurrency.h"

#include <QColor>
#include <QString>

// Board status of a room or table: the status of its current order today.
enum TBoardStatus {
    bsFree = -1,    // no order
    bsSeated = 0,   // order taken, not yet printed
    bsDining = 1,   // order printed, guests eating
    bsSettled = 2,  // order paid
    bsBooked = 3,   // booking
    bsBookedAlt = 4 // booking as the cloud sends it
};

// One entry of the board: a room or table with its current order.
struct TRoomTile {
    QString tableNum;
    int status = bsFree;
    TCurrency amount;
    QString billno;
    int roomtype = 0; // 0 table, 1 room
    QString print;    // bill printer of the room
    QString remark;   // for a free entry it prefixes the caption
    QString area;
    QString username; // who took the order (cloud modes)

    bool isRoom() const { return roomtype == 1; }
    bool operator==(const TRoomTile &) const = default;
};

// The text under the picture; gil replaces "空" of the free caption when the shop set one.
QString TileCaption(const TRoomTile &tile, const QString &gil);
// Fill colour of the panel; invalid for a status without a colour of its own.
QColor TileColour(int status);
// Frame colour of the panel (bookings are framed green).
QColor TileFrameColour(int status);
// File name of the status picture in the station's img folder; empty for a status without a picture.
QString TilePictureName(const TRoomTile &tile);
