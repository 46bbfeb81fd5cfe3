/*
 * Turns either the cloud's getroomstatus answer or the local tables into a TBoardRead: tiles in
 * order, with counters tallied tile by tile through Append, plus an outcome and a status text. The
 * cloud reader takes total from the answer's row count before reading rows; the local reader
 * counts total one row at a time. In both, an error keeps the tiles read so far and puts its
 * message in statusText.
 */
#include "BoardRead.h"

#include "dmPub.h"
#include "uRestJsonBean.h"
#include "utFunctions.h"

#include <exception>

namespace {

// A whole number as the board's integer fields take it; nothing when the text is none.
std::optional<int> WholeNumber(const QString &text) {
    // Trimmed first, so " 2 " reads as 2; empty or non-numeric text gives nothing.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

TCurrency Money(const QString &text) {
    // An amount that does not parse becomes 0 and is not reported as a conversion error.
    return TCurrency::Parse(text).value_or(TCurrency());
}

TRoomTile CloudTile(const TRestJsonBean &bean, int row, bool &conversionError) {
    TRoomTile tile;
    const std::optional<int> status = WholeNumber(bean.dataValue(row, QStringLiteral("statu")));
    const std::optional<int> roomtype = WholeNumber(bean.dataValue(row, QStringLiteral("roomtype")));
    // Only statu and roomtype raise the conversion flag.
    if (!status || !roomtype)
        conversionError = true;
    tile.status = status.value_or(0);
    tile.roomtype = roomtype.value_or(0);
    tile.tableNum = bean.dataValue(row, QStringLiteral("roomname"));
    tile.billno = bean.dataValue(row, QStringLiteral("billno"));
    tile.amount = Money(bean.dataValue(row, QStringLiteral("amount")));
    tile.print = bean.dataValue(row, QStringLiteral("print"));
    tile.area = bean.dataValue(row, QStringLiteral("area"));
    tile.remark = bean.dataValue(row, QStringLiteral("remark"));
    tile.username = bean.dataValue(row, QStringLiteral("username"));
    return tile;
}

void Append(TBoardRead &read, const TRoomTile &tile) {
    // Tiles and counters are always updated together, so counters cover exactly the listed tiles.
    read.tiles.append(tile);
    read.counters.count(tile);
}

} // namespace

TBoardRead ReadRoomStatusAnswer(const QString &answer) {
    TBoardRead read;
    // Checked before parsing; without it the read stays NoAnswer with no tiles.
    if (!answer.contains(QStringLiteral("success")))
        return read;
    try {
        TRestJsonBean bean(answer);
        // Refused carries no tiles and zero counters, only the cloud's message.
        if (bean.success() != QStringLiteral("1")) {
            read.outcome = TBoardRead::Refused;
            read.statusText = bean.msg();
            return read;
        }
        read.outcome = TBoardRead::Board;
        // Total is the answer's row count, even if reading stops early.
        read.counters.total = bean.count();
        bool conversionError = false;
        // One flag for all rows, so any number of bad rows gives a single message.
        for (int row = 0; row < bean.count(); ++row)
            Append(read, CloudTile(bean, row, conversionError));
        if (conversionError)
            read.statusText = QStringLiteral("数据转换出错");
    } catch (const std::exception &error) {
        // Still Board, so the tiles read before the error are shown along with its text.
        read.outcome = TBoardRead::Board;
        read.statusText = QString::fromUtf8(error.what());
    }
    return read;
}

TBoardRead ReadLocalRoomStatus() {
    // Today's orders of each table, one group per status; the board shows the newest bill number of the group.
    static const QString sql =
        QStringLiteral("SELECT a.roomname, a.roomtype, a.print, a.sortno, a.area, IFNULL(b.status, -1) AS statu, "
                       "IFNULL(b.asum, 0) AS amount, IFNULL(b.bno, '0') AS billno "
                       "FROM t_room AS a LEFT JOIN "
                       "(SELECT MAX(billno) AS bno, tablenum, status, SUM(amount) AS asum FROM t_orderHead "
                       " WHERE datediff('d', billdate, now()) = 0 GROUP BY tablenum, status) AS b "
                       "ON a.roomname = b.tablenum ORDER BY a.sortno ASC, a.id ASC");
    TBoardRead read;
    read.outcome = TBoardRead::Board;
    try {
        // Columns are read by position in the select list; sortno (3) is only used for ordering.
        QSqlQuery query = DmConn().Exec(sql);
        while (query.next()) {
            TRoomTile tile;
            tile.tableNum = query.value(0).toString();
            tile.roomtype = query.value(1).toInt();
            tile.print = query.value(2).toString();
            tile.area = query.value(4).toString();
            // A room with no orders today comes back as -1, which count treats as free.
            tile.status = query.value(5).toInt();
            tile.amount = TCurrency::FromDouble(query.value(6).toDouble());
            tile.billno = query.value(7).toString();
            // Counted once per row, so a room listed under two statuses adds 2.
            ++read.counters.total;
            Append(read, tile);
        }
    } catch (const std::exception &error) {
        // Outcome is already Board, so the rows read before the error are kept.
        WriteLog(QStringLiteral("观看模式刷新数据错：") + QString::fromUtf8(error.what()), true);
        read.statusText = QString::fromUtf8(error.what());
    }
    return read;
}
