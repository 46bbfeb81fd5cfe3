/*
 * Turns a board entry's status into what its panel shows: caption text, fill and frame colours,
 * and picture file name. Each function switches on the TBoardStatus values. A status outside the
 * five named ones, bsBookedAlt included, gets an empty caption, an invalid fill colour and no
 * picture; it takes the plain frame colour, since that function has only two cases.
 */
#include "RoomTile.h"

QString TileCaption(const TRoomTile &tile, const QString &gil) {
    switch (tile.status) {
    case bsFree:
        // Free caption: the remark, then the default free word, or the shop's gil followed by "桌".
        // A remark "A" with gil "X" gives "AX桌".
        return tile.remark + (gil.isEmpty() ? QStringLiteral("空桌") : gil + QStringLiteral("桌"));
    case bsSeated:
        return QStringLiteral("已入座");
    case bsDining:
        // toShortest drops trailing zeros, so 58.50 shows as "58.5元".
        return QStringLiteral("就餐：%1元").arg(tile.amount.toShortest());
    case bsSettled:
        return QStringLiteral("结帐：%1元").arg(tile.amount.toShortest());
    case bsBooked:
        return QStringLiteral("已预约");
    default:
        return {};
    }
}

QColor TileColour(int status) {
    switch (status) {
    case bsFree:
        return QColor(21, 234, 69);
    case bsSeated:
        return QColor(247, 237, 121);
    case bsDining:
        return QColor(255, 0, 0);
    case bsSettled:
        return QColor(134, 157, 225);
    case bsBooked:
        return QColor(249, 149, 236);
    default:
        return {};
    }
}

QColor TileFrameColour(int status) {
    // Only bookings differ; every other status, bsBookedAlt included, gets the second colour.
    return status == bsBooked ? QColor(21, 234, 69) : QColor(97, 165, 146);
}

QString TilePictureName(const TRoomTile &tile) {
    switch (tile.status) {
    case bsFree:
        // A free entry uses the room picture for any nonzero roomtype.
        return tile.roomtype != 0 ? QStringLiteral("board_free_room.png") : QStringLiteral("board_free_table.png");
    case bsSeated:
        return QStringLiteral("board_seated.png");
    case bsDining:
        return QStringLiteral("board_dining.png");
    case bsSettled:
        // A settled entry uses the room picture only when roomtype is exactly 1.
        return tile.roomtype == 1 ? QStringLiteral("board_settled_room.png")
                                  : QStringLiteral("board_settled_table.png");
    case bsBooked:
        return QStringLiteral("board_booked.png");
    default:
        return {};
    }
}
