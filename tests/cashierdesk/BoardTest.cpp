/*
 * Tests for the room board: tile captions, pictures and colours, the counters, reading
 * getroomstatus answers into tiles, the item model's change signals and the filter proxy.
 * MixedBoard is the shared fixture, eight tiles covering statuses -1 to 4 on tables (roomtype 0)
 * and rooms (roomtype 1), some with an area. The counter and filter tests use it to show that a
 * paid tile counts as free while only status -1 appears under a free filter.
 */
#include "BoardFixtures.h"
#include "BoardRead.h"
#include "RoomBoardModel.h"
#include "TestSupport.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Only name, status, kind and area are set; every other field keeps TRoomTile's default.
TRoomTile Tile(const QString &name, int status, int roomtype = 0, const QString &area = {}) {
    TRoomTile tile;
    tile.tableNum = name;
    tile.status = status;
    tile.roomtype = roomtype;
    tile.area = area;
    return tile;
}

// A board of every kind of entry: tables and rooms, free, seated, dining, paid, booked both ways.
QList<TRoomTile> MixedBoard() {
    // Positions matter: the model test changes entries 2 (A03) and 5 (V02) and expects those rows
    // in dataChanged.
    return {Tile("A01", -1),
            Tile("A02", 0),
            Tile("A03", 1, 0, "大厅"),
            Tile("A04", 2, 0, "大厅"),
            Tile("V01", -1, 1, "二楼"),
            Tile("V02", 2, 1, "二楼"),
            Tile("V03", 3, 1),
            Tile("A05", 4)};
}

} // namespace

TEST(BoardCaptions, EachStatusWithAndWithoutGil) {
    TRoomTile tile = Tile("A01", -1);
    tile.remark = "4人";
    // The amount appears only in the captions for dining (1) and paid (2).
    tile.amount = *TCurrency::Parse("128.5");
    const struct {
        int status;
        QString gil;
        QString caption;
    } cases[] = {
        {-1, "", "4人空桌"},        {-1, "闲", "4人闲桌"}, {0, "", "已入座"}, {1, "", "就餐：128.5元"},
        {2, "闲", "结帐：128.5元"}, {3, "", "已预约"},     {4, "", ""},
    };
    // Status -1 puts the remark before 空桌, or before gil and 桌 when gil is set; statuses 1 and 2
    // show the amount whatever gil is; status 4 shows no caption.
    for (const auto &c : cases) {
        tile.status = c.status;
        EXPECT_EQ(TileCaption(tile, c.gil), c.caption) << c.status << " " << c.gil.toStdString();
    }
}

TEST(BoardCaptions, PicturesAndColoursFollowStatusAndKind) {
    EXPECT_EQ(TilePictureName(Tile("A", -1, 0)), "board_free_table.png");
    EXPECT_EQ(TilePictureName(Tile("V", -1, 1)), "board_free_room.png");
    EXPECT_EQ(TilePictureName(Tile("V", -1, 7)), "board_free_room.png"); // any kind but 0 is a room picture
    EXPECT_EQ(TilePictureName(Tile("A", 2, 0)), "board_settled_table.png");
    EXPECT_EQ(TilePictureName(Tile("V", 2, 1)), "board_settled_room.png");
    EXPECT_EQ(TilePictureName(Tile("A", 4)), "");
    EXPECT_EQ(TileColour(1), QColor(255, 0, 0));
    EXPECT_EQ(TileColour(-1), QColor(21, 234, 69));
    // Status 4 has no colour, so TileColour returns an invalid QColor.
    EXPECT_FALSE(TileColour(4).isValid());
    EXPECT_EQ(TileFrameColour(3), QColor(21, 234, 69));
    EXPECT_EQ(TileFrameColour(1), QColor(97, 165, 146));
}

TEST(BoardCounters, PaidCountsFreeBookingsBothWays) {
    TBoardCounters counters;
    // total is set by hand, and sumText shows these 8 rather than a figure built by count;
    // tableSumText gives 5, the eight entries less three rooms.
    counters.total = 8;
    for (const TRoomTile &tile : MixedBoard())
        counters.count(tile);
    EXPECT_EQ(counters.rooms, 3);
    EXPECT_EQ(counters.freeRooms, 2);  // V01 free, V02 paid
    EXPECT_EQ(counters.freeTables, 2); // A01 free, A04 paid
    EXPECT_EQ(counters.bookings, 2);   // V03 (3) and A05 (4)
    EXPECT_EQ(counters.sumText(), "房台总数：8");
    EXPECT_EQ(counters.tableSumText(), "台桌总数：5 张");
    EXPECT_EQ(counters.roomText(), "房间总数：3 间");
    EXPECT_EQ(counters.freeRoomText(""), "空房总数：2 间");
    EXPECT_EQ(counters.freeTableText(""), "空桌总数：2 张");
    EXPECT_EQ(counters.freeRoomText("闲"), "闲房总数：2 间");
    EXPECT_EQ(counters.freeTableText("闲"), "闲桌总数：2 张");
    EXPECT_EQ(counters.bookText(), "预订数量：2 张");
}

TEST(RoomStatusAnswer, AnswersWithoutSuccessChangeNothing) {
    // An empty text, an HTML error page and JSON without success are all treated as no answer at
    // all.
    for (const QString &answer : {QString(), QStringLiteral("<html>502</html>"), QStringLiteral("{\"msg\":\"x\"}")}) {
        const TBoardRead read = ReadRoomStatusAnswer(answer);
        EXPECT_EQ(read.outcome, TBoardRead::NoAnswer) << answer.toStdString();
        EXPECT_TRUE(read.tiles.isEmpty());
    }
}

TEST(RoomStatusAnswer, RefusedAnswerShowsItsMessageAndCountsNothing) {
    const TBoardRead read = ReadRoomStatusAnswer(RoomAnswer({RoomRow("A01", "-1", "0")}, "0", "签名错误"));
    EXPECT_EQ(read.outcome, TBoardRead::Refused);
    EXPECT_EQ(read.statusText, "签名错误");
    EXPECT_TRUE(read.tiles.isEmpty());
    // The counters are compared whole with default-constructed ones, so a refused answer counts
    // nothing.
    EXPECT_EQ(read.counters, TBoardCounters());
}

TEST(RoomStatusAnswer, EveryRowInOrderARoomOncePerStatus) {
    // A01 appears twice with different statuses and both rows become tiles in answer order; the
    // amount "88.50" keeps its two decimals through toFixed2.
    const TBoardRead read = ReadRoomStatusAnswer(RoomAnswer({
        RoomRow("A01", "1", "0", "C2612130001", "88.50", "大厅"),
        RoomRow("A01", "3", "0", "C2612130002", "0", "大厅"),
        RoomRow("V01", "2", "1", "C2612130003", "300", "二楼", "包间"),
    }));
    ASSERT_EQ(read.outcome, TBoardRead::Board);
    ASSERT_EQ(read.tiles.size(), 3);
    EXPECT_EQ(read.statusText, "");
    EXPECT_EQ(read.tiles[0].tableNum, "A01");
    EXPECT_EQ(read.tiles[0].status, 1);
    EXPECT_EQ(read.tiles[0].amount.toFixed2(), "88.50");
    EXPECT_EQ(read.tiles[0].billno, "C2612130001");
    EXPECT_EQ(read.tiles[0].username, "小王");
    EXPECT_EQ(read.tiles[0].print, "订单打印机");
    EXPECT_EQ(read.tiles[1].status, 3);
    EXPECT_EQ(read.tiles[2].roomtype, 1);
    EXPECT_EQ(read.tiles[2].remark, "包间");
    EXPECT_EQ(read.counters.total, 3);
    EXPECT_EQ(read.counters.rooms, 1);
    EXPECT_EQ(read.counters.freeRooms, 1); // paid counts free
    EXPECT_EQ(read.counters.bookings, 1);
}

TEST(RoomStatusAnswer, AFieldThatIsNoNumberIsReportedAndTheRowKept) {
    // A01's status "x" is no number: the row is kept with its other fields and statusText reports
    // the conversion error, while A02 is read as usual.
    const TBoardRead read =
        ReadRoomStatusAnswer(RoomAnswer({RoomRow("A01", "x", "0", "B1", "10"), RoomRow("A02", "-1", "0")}));
    ASSERT_EQ(read.tiles.size(), 2);
    EXPECT_EQ(read.statusText, "数据转换出错");
    EXPECT_EQ(read.tiles[0].tableNum, "A01");
    EXPECT_EQ(read.tiles[0].billno, "B1");
    EXPECT_EQ(read.tiles[1].status, -1);
}

TEST(RoomStatusAnswer, AMissingFieldStopsTheReadingWithTheRowsSoFar) {
    QJsonObject broken = RoomRow("A02", "-1", "0");
    // Without username the second row is incomplete; reading stops there, keeps A01, still reports
    // a board and leaves a status text.
    broken.remove("username");
    const TBoardRead read = ReadRoomStatusAnswer(RoomAnswer({RoomRow("A01", "-1", "0"), broken}));
    EXPECT_EQ(read.outcome, TBoardRead::Board);
    EXPECT_EQ(read.tiles.size(), 1);
    EXPECT_FALSE(read.statusText.isEmpty());
}

TEST(RoomBoardModel, ATickReportsOnlyTheEntriesThatChanged) {
    TRoomBoardModel model;
    // The first apply fills the model before the spies exist, so only later applies are counted.
    model.apply(MixedBoard());
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

    model.apply(MixedBoard());
    // Applying an identical board emits nothing.
    EXPECT_EQ(changed.count(), 0);

    QList<TRoomTile> fresh = MixedBoard();
    // Entries 2 and 5 change status, and each is reported in its own dataChanged whose top-left
    // and bottom-right are both that row.
    fresh[2].status = 2;
    fresh[5].status = -1;
    model.apply(fresh);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 2);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 2);
    EXPECT_EQ(changed[1][0].toModelIndex().row(), 5);

    // Appending A06 inserts one row. Removing A06 and A05 then takes 9 rows to 7 in a single
    // rowsRemoved, and no apply ever resets the model.
    fresh.append(Tile("A06", -1));
    model.apply(fresh);
    EXPECT_EQ(inserted.count(), 1);
    fresh.removeLast();
    fresh.removeLast();
    model.apply(fresh);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(model.rowCount(), 7);
    EXPECT_EQ(reset.count(), 0);
}

TEST(RoomBoardModel, NameIsTheAccessibleTextAndCaptionTheDescription) {
    TRoomBoardModel model;
    // With gil set to 闲 the free caption becomes 闲桌, while the display text and the accessible
    // text stay the name.
    model.apply({Tile("A01", -1)});
    model.setGil("闲");
    const QModelIndex entry = model.index(0);
    EXPECT_EQ(entry.data(Qt::AccessibleTextRole).toString(), "A01");
    EXPECT_EQ(entry.data(Qt::DisplayRole).toString(), "A01");
    EXPECT_EQ(entry.data(Qt::AccessibleDescriptionRole).toString(), "闲桌");
}

TEST(RoomBoardFilter, CountersAndAreasSelectTheirEntries) {
    TRoomBoardModel model;
    model.apply(MixedBoard());
    // The proxy wraps the model; each case replaces its filter and reads the display text of every
    // visible row.
    TRoomBoardFilter filter(&model);
    const struct {
        TBoardFilter filter;
        QStringList names;
    } cases[] = {
        {{TBoardFilter::All, {}}, {"A01", "A02", "A03", "A04", "V01", "V02", "V03", "A05"}},
        {{TBoardFilter::Tables, {}}, {"A01", "A02", "A03", "A04", "A05"}},
        {{TBoardFilter::Rooms, {}}, {"V01", "V02", "V03"}},
        {{TBoardFilter::FreeRooms, {}}, {"V01"}},     // the paid V02 is counted free but not shown as free
        {{TBoardFilter::FreeTables, {}}, {"A01"}},    // likewise A04
        {{TBoardFilter::Bookings, {}}, {"V03"}},      // status 3 only
        {{TBoardFilter::Area, "二"}, {"V01", "V02"}}, // the area contains the tag
        {{TBoardFilter::NoArea, {}}, {"A01", "A02", "V03", "A05"}},
    };
    // Area matches by containment, so "二" selects the 二楼 rooms. NoArea keeps only entries without
    // an area. Rows stay in the model's order.
    for (const auto &c : cases) {
        filter.setBoardFilter(c.filter);
        QStringList shown;
        for (int row = 0; row < filter.rowCount(); ++row)
            shown.append(filter.index(row, 0).data().toString());
        EXPECT_EQ(shown, c.names) << int(c.filter.kind);
    }
}
