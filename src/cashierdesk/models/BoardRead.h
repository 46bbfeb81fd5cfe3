#pragma once

#include "BoardCounters.h"
#include "RoomTile.h"

#include <QList>
#include <QString>

// What one refresh tick read for the board, from the cloud's answer or from the local tables.
struct TBoardRead {
    enum TOutcome {
        NoAnswer, // nothing usable waiting: board, counters and watchdog stay as they are
        Refused,  // the cloud answered without success: board kept, counters 0
        Board,    // tiles read (possibly fewer than sent, when an error stopped the reading)
    };
    TOutcome outcome = NoAnswer;
    QList<TRoomTile> tiles;
    TBoardCounters counters;
    // For the status pane: the cloud's message, a conversion or reading error; empty when all went well.
    QString statusText;
};

// Reads a getroomstatus answer. An answer without "success" is NoAnswer; success other than "1" is Refused with
// the answer's msg; otherwise every row becomes a tile, in order. A statu or roomtype that is not a whole number
// leaves that field at 0 and says "数据转换出错"; an error while reading stops at the rows read so far and says why.
TBoardRead ReadRoomStatusAnswer(const QString &answer);

// Reads the board from the local tables (the local run modes): every room in sort order,
// joined with today's orders grouped by table and status, so a room with orders of several statuses today is
// listed once per status. An error is logged as "观看模式刷新数据错：" and the rows read so far are kept.
TBoardRead ReadLocalRoomStatus();
