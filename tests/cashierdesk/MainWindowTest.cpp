/*
 * Tests the main desk window TfrmMain: its toolbar, pages and panes; the room board and its
 * counters, built from recorded cloud answers or from local order heads; filters and scrolling;
 * order list pages; actions and their choosers; full screen; and exit, re-login, upgrade and
 * about. The fixture starts the data module, installs station assets and sets SysInfo to a
 * cloud-service account. It gives the window TDeskServices lambdas and a fetch function that
 * TRecordedCloud answers. Tests call TimerRefreshTimer directly. Room status arrives through a
 * worker, so TickUntilServed ticks, waits for the answer and an idle worker, and ticks again.
 * LocalDeskTest switches to local data mode, seeds three rooms and inserts order heads with Head.
 */
#include "BoardFixtures.h"
#include "DeskTestSupport.h"
#include "OrderListModel.h"
#include "RoomBoardView.h"
#include "StationAssets.h"
#include "UnitRefreshRoomThread.h"
#include "dmPub.h"
#include "frm_About.h"
#include "frm_DlgSelectBook.h"
#include "frm_TableSelect.h"
#include "uMain.h"
#include "utSystemConst.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

class DeskWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // ASSERT stops the test here if the data module is not ready.
        ASSERT_EQ(dm.Start(), TDmStartResult::Ready);
        InstallStationAssets();
        SysInfo.UserCode = "8001";
        SysInfo.admin = "8001";
        SysInfo.UserName = "王店长";
        SysInfo.gil = "";
        SysInfo.LoginModel = lmCloudService;
        SysInfo.autoClean = false;
        SysInfo.CleanMins = 30;
        // Every look for the service desk is counted and reports it as running, so
        // startServiceDesk, a no-op here, is never needed.
        services.serviceDeskRunning = [this] {
            ++watchdogLooks;
            return true;
        };
        services.startServiceDesk = [] {};
    }
    void TearDown() override {
        window.reset();
        SysInfo.UserCode = "";
        SysInfo.admin = "";
        SysInfo.gil = "";
        SysInfo.LoginModel = 0;
    }
    TfrmMain &Open() {
        // The services and every URL fetch are handed to the window here, so a test must set its
        // service lambdas before calling Open.
        window = std::make_unique<TfrmMain>(services, [this](const QString &url) { return cloud.fetch(url); });
        window->resize(1366, 768);
        return *window;
    }
    // Ticks, waits until an answer fetched after this call (the cloud's answer set last) has arrived and the worker
    // is idle, and ticks again; that answer is then on the board, taken by one of the two ticks. Returns the status
    // pane after each tick.
    QStringList TickUntilServed(TfrmMain &w) {
        // The served count is taken before the tick, so only answers fetched after this call
        // satisfy the wait.
        const int started = cloud.served();
        QStringList status;
        w.TimerRefreshTimer();
        status.append(w.statuspan->text());
        EXPECT_TRUE(
            WaitUntil([&] { return cloud.served() > started && w.roomStatusSlot()->delivered() >= cloud.served(); }));
        // The second tick takes the answer if the first one did not.
        w.TimerRefreshTimer();
        status.append(w.statuspan->text());
        return status;
    }
    QStringList Names(TfrmMain &w) {
        QStringList names;
        for (const TRoomTile &tile : w.board().tiles())
            names.append(tile.tableNum);
        return names;
    }
    void Exec(const QString &sql, const QVariantMap &params = {}) { dm.Exec(sql, params); }

    TTempStation station;
    TScopedPrompts prompts;
    TDmConn dm;
    TRecordedCloud cloud;
    TDeskServices services;
    int watchdogLooks = 0;
    std::unique_ptr<TfrmMain> window;
};

TEST_F(DeskWindowTest, WindowToolbarPagesAndPanes) {
    TfrmMain &w = Open();
    w.FormShow();
    EXPECT_EQ(w.windowTitle(), "青禾收银打印管理软件 1.3");
    QStringList tools;
    for (QAction *action : w.toolBar()->actions())
        tools.append(action->text());
    // Twelve actions in this order; each must have an icon, and the first button is named for
    // accessibility by its text.
    EXPECT_EQ(tools, QStringList({"退出", "重新登录", "刷新数据", "收银", "打印", "修改订单", "会员管理", "业务报告",
                                  "系统设置", "全屏", "计算器", "帮助"}));
    EXPECT_EQ(w.toolBar()->widgetForAction(w.toolBar()->actions().first())->accessibleName(), "退出");
    for (QAction *action : w.toolBar()->actions())
        EXPECT_FALSE(action->icon().isNull()) << action->text().toStdString();
    QStringList pages;
    for (int i = 0; i < w.pages()->count(); ++i)
        pages.append(w.pages()->tabText(i));
    EXPECT_EQ(pages, QStringList({"台桌信息", "新订单列表", "已打印订单列表", "已收款订单列表"}));
    EXPECT_EQ(w.spnModel->text(), "云服务模式");
    EXPECT_EQ(w.statususername->text(), "操作员：王店长");
    // Refresh ticks every 5000 ms. The clean timer stays off because autoClean is false, though
    // its interval is already CleanMins 30 × 60000 ms.
    EXPECT_EQ(w.TimerRefresh.interval(), 5000);
    EXPECT_TRUE(w.TimerRefresh.isActive());
    EXPECT_FALSE(w.TimerClean.isActive());
    EXPECT_EQ(w.TimerClean.interval(), 30 * 60000);
    // The counters read zero until an answer arrives.
    EXPECT_EQ(w.labSum->text(), "房台总数：0");
}

TEST_F(DeskWindowTest, BoardAndCountersFromRecordedAnswers) {
    TfrmMain &w = Open();
    // Per the counters below, the third argument marks a table ("0") or a room ("1"). That gives
    // tables A01, A02, A02 = 3 and rooms V01, V02 = 2. Free rooms are the paid V01 plus V02 = 2,
    // the only free table is A01, the A02 booking is the 1 booking, and the sum is 5 entries.
    cloud.setAnswer(RoomAnswer({
        RoomRow("A01", "-1", "0", "", "0", "大厅", "4人"),
        RoomRow("A02", "1", "0", "B1", "88.5", "大厅"),
        RoomRow("A02", "3", "0", "B2", "0", "大厅"),   // a table with an order and a booking: listed once per status
        RoomRow("V01", "2", "1", "B3", "300", "二楼"), // paid: counted free
        RoomRow("V02", "-1", "1", "", "0", "二楼"),
    }));
    TickUntilServed(w);
    // A table is listed once per status, so A02 appears twice.
    ASSERT_EQ(Names(w), QStringList({"A01", "A02", "A02", "V01", "V02"}));
    EXPECT_EQ(w.labSum->text(), "房台总数：5");
    EXPECT_EQ(w.labTabSum->text(), "台桌总数：3 张");
    EXPECT_EQ(w.labRoom->text(), "房间总数：2 间");
    EXPECT_EQ(w.labFreeRoom->text(), "空房总数：2 间");
    EXPECT_EQ(w.labFreeTable->text(), "空桌总数：1 张");
    EXPECT_EQ(w.labBook->text(), "预订数量：1 张");
    EXPECT_EQ(w.netspan->text(), "  当前网络畅通");
    EXPECT_GE(watchdogLooks, 1); // every tick that reached the counters looked for the service desk
    // A dining tile's caption shows its amount.
    EXPECT_EQ(w.board().index(1).data(TRoomBoardModel::TileCaptionRole).toString(), "就餐：88.5元");
    EXPECT_TRUE(cloud.lastUrl().contains("getroomstatus&uid=8001"));

    // The shop's word for free.
    SysInfo.gil = "闲";
    // The shop's word replaces 空 in the free counters, and the tile caption becomes the row's
    // caption + 闲 + 桌, as in 4人闲桌.
    w.board().setGil("闲");
    TickUntilServed(w);
    EXPECT_EQ(w.labFreeRoom->text(), "闲房总数：2 间");
    EXPECT_EQ(w.labFreeTable->text(), "闲桌总数：1 张");
    EXPECT_EQ(w.board().index(0).data(TRoomBoardModel::TileCaptionRole).toString(), "4人闲桌");
}

TEST_F(DeskWindowTest, ATickWithoutAnAnswerChangesNothing) {
    TfrmMain &w = Open();
    cloud.setAnswer(RoomAnswer({RoomRow("A01", "1", "0", "B1", "10"), RoomRow("A02", "-1", "0")}));
    TickUntilServed(w);
    ASSERT_EQ(w.board().rowCount(), 2);
    // An empty answer stands for the cloud not answering.
    cloud.setAnswer(QString()); // the cloud stops answering
    TickUntilServed(w);         // an answer fetched before may still arrive
    // Baselines are taken only after stale answers have been drained.
    const int looks = watchdogLooks;
    const QString sum = w.labSum->text();

    const QStringList status = TickUntilServed(w);
    EXPECT_EQ(w.board().rowCount(), 2);
    EXPECT_EQ(w.board().tile(0).status, 1);
    EXPECT_EQ(w.labSum->text(), sum);
    EXPECT_EQ(watchdogLooks, looks); // no watchdog either
    // One of the two ticks shows the error text in the status pane.
    EXPECT_TRUE(status.contains("获取台桌状态出错..")) << status.join("|").toStdString();
}

TEST_F(DeskWindowTest, ARefusedAnswerKeepsTheBoardAndZeroesTheCounters) {
    TfrmMain &w = Open();
    cloud.setAnswer(RoomAnswer({RoomRow("A01", "1", "0", "B1", "10")}));
    TickUntilServed(w);
    // The answer is a refusal with a message: the board keeps its last tiles, every counter drops
    // to zero and the message appears in the status pane.
    cloud.setAnswer(RoomAnswer({}, "0", "签名错误"));
    const QStringList status = TickUntilServed(w);
    EXPECT_EQ(w.board().rowCount(), 1);
    EXPECT_TRUE(status.contains("签名错误")) << status.join("|").toStdString();
    for (QPushButton *counter : {w.labSum, w.labTabSum, w.labRoom, w.labFreeRoom, w.labFreeTable, w.labBook})
        EXPECT_TRUE(counter->text().contains("：0")) << counter->text().toStdString();
}

TEST_F(DeskWindowTest, NetworkPaneTurnsFaultyAfterSixFailuresAndBackAfterOneAnswer) {
    TfrmMain &w = Open();
    cloud.setAnswer(QString());
    // Each of the six ticks waits until its failure is delivered, so six failures are counted. The
    // seventh tick then shows the network error.
    for (int i = 0; i < 6; ++i) {
        const qint64 before = w.roomStatusSlot()->delivered();
        w.TimerRefreshTimer();
        ASSERT_TRUE(WaitUntil([&] { return w.roomStatusSlot()->delivered() > before; }));
    }
    w.TimerRefreshTimer();
    EXPECT_EQ(w.netspan->text(), "  网络错误，请检查");
    cloud.setAnswer(RoomAnswer({RoomRow("A01", "-1", "0")}));
    TickUntilServed(w);
    // A single answer turns the pane back to normal.
    EXPECT_EQ(w.netspan->text(), "  当前网络畅通");
}

TEST_F(DeskWindowTest, SelectionSurvivesATick) {
    TfrmMain &w = Open();
    QJsonArray rows;
    // Names run A01 to A12, zero-padded to two digits.
    for (int i = 1; i <= 12; ++i)
        rows.append(RoomRow(QStringLiteral("A%1").arg(i, 2, 10, QLatin1Char('0')), "-1", "0"));
    cloud.setAnswer(RoomAnswer(rows));
    TickUntilServed(w);
    // Row 7 is A08.
    w.boardView()->setCurrentIndex(w.boardFilterModel().index(7, 0));
    rows[2] = RoomRow("A03", "1", "0", "B9", "20");      // another entry changes
    // Inserting an entry before it moves A08 to row 8; the selection must follow the table name,
    // not the row.
    rows.insert(1, RoomRow("A01", "3", "0", "B8", "0")); // and one more entry comes before the selected one
    cloud.setAnswer(RoomAnswer(rows));
    TickUntilServed(w);
    EXPECT_EQ(w.boardFilterModel().tile(w.boardView()->currentIndex()).tableNum, "A08");
}

TEST_F(DeskWindowTest, WheelAndPageButtonsMoveOverTheBoard) {
    TfrmMain &w = Open();
    QJsonArray rows;
    for (int i = 1; i <= 75; ++i)
        rows.append(RoomRow(QStringLiteral("T%1").arg(i), "-1", "0"));
    cloud.setAnswer(RoomAnswer(rows));
    TickUntilServed(w);
    w.show();
    // SpeedButton2 jumps to the last row (74) and SpeedButton1 to the first.
    w.SpeedButton2->click();
    EXPECT_EQ(w.boardView()->currentIndex().row(), 74);
    w.SpeedButton1->click();
    EXPECT_EQ(w.boardView()->currentIndex().row(), 0);
    // One wheel notch down (angle delta -120) moves the current row by 10, and one notch up moves
    // back to 0.
    QWheelEvent down(QPointF(50, 50), w.boardView()->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                     QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w.boardView()->viewport(), &down);
    EXPECT_EQ(w.boardView()->currentIndex().row(), 10);
    QWheelEvent up(QPointF(50, 50), w.boardView()->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w.boardView()->viewport(), &up);
    EXPECT_EQ(w.boardView()->currentIndex().row(), 0);
}

TEST_F(DeskWindowTest, CounterAndAreaButtonsFilterTheBoard) {
    // X01 has no area, which adds a 未分区 button after the named areas.
    Exec("INSERT INTO t_room(userno, roomname, roomtype, area, sortno) VALUES "
         "('8001','A01',0,'大厅',1), ('8001','V01',1,'二楼',2), ('8001','X01',0,'',3)");
    TfrmMain &w = Open();
    cloud.setAnswer(RoomAnswer({RoomRow("A01", "-1", "0", "", "0", "大厅"), RoomRow("V01", "-1", "1", "", "0", "二楼"),
                                RoomRow("X01", "2", "0", "B1", "5", "")}));
    w.FormShow();
    TickUntilServed(w);
    QStringList areas;
    for (QPushButton *button : w.areaButtons()->findChildren<QPushButton *>())
        areas.append(button->text());
    EXPECT_EQ(areas, QStringList({"全部", "大厅", "二楼", "未分区"}));
    EXPECT_FALSE(w.areaButtons()->isHidden());

    auto shown = [&] {
        QStringList names;
        for (int row = 0; row < w.boardFilterModel().rowCount(); ++row)
            names.append(w.boardFilterModel().index(row, 0).data().toString());
        return names;
    };
    // The room counter filters the board to rooms, which leaves only V01.
    w.labRoom->click();
    EXPECT_EQ(shown(), QStringList({"V01"}));
    w.labFreeTable->click(); // X01 is paid: counted free, but not shown as free
    EXPECT_EQ(shown(), QStringList({"A01"}));
    // Button 3 is 未分区 and shows X01, and button 1 is 大厅; the total counter then shows all 3 again.
    w.areaButtons()->findChildren<QPushButton *>().at(3)->click();
    EXPECT_EQ(shown(), QStringList({"X01"}));
    w.areaButtons()->findChildren<QPushButton *>().at(1)->click();
    EXPECT_EQ(shown(), QStringList({"A01"}));
    w.labSum->click();
    EXPECT_EQ(shown().size(), 3);
}

TEST_F(DeskWindowTest, OneAreaOrNoneShowsNoAreaButtons) {
    // Two rooms in one area give no reason to filter, so the area buttons stay hidden.
    Exec("INSERT INTO t_room(userno, roomname, area) VALUES ('8001','A01','大厅'), ('8001','A02','大厅')");
    TfrmMain &w = Open();
    w.FormShow();
    EXPECT_TRUE(w.areaButtons()->isHidden());
}

class LocalDeskTest : public DeskWindowTest {
protected:
    void SetUp() override {
        DeskWindowTest::SetUp();
        // In local data mode the board is built from t_orderHead rather than from the cloud.
        SysInfo.LoginModel = lmLocalData;
        // sortno puts V01 first, then A01, then A02.
        Exec("INSERT INTO t_room(userno, roomname, roomtype, print, area, sortno) VALUES "
             "('8001','A01',0,'订单打印机','大厅',2), ('8001','V01',1,'订单打印机','二楼',1), "
             "('8001','A02',0,'订单打印机','大厅',3)");
    }
    void Head(const QString &billno, const QString &table, int status, double amount, double qty, double paid = 0,
              const QString &when = QStringLiteral("now"), const QString &user = QStringLiteral("8001")) {
        // "now" uses the SQL now(); any other value is bound as :d. The user is bound to both
        // userno and admin.
        Exec("INSERT INTO t_orderHead(billno, tablenum, status, amount, qty, paid, billdate, userno, admin, username) "
             "VALUES (:b, :t, :s, :a, :q, :p, " +
                 (when == "now" ? QStringLiteral("now()") : QStringLiteral(":d")) + ", :u, :u, '小王')",
             {{"b", billno},
              {"t", table},
              {"s", status},
              {"a", amount},
              {"q", qty},
              {"p", paid},
              {"d", when},
              {"u", user}});
    }
};

TEST_F(LocalDeskTest, LocalQueryListsEveryRoomOncePerStatusOfToday) {
    Head("C1", "A01", 1, 50, 2);
    Head("C2", "A01", 1, 25.5, 1); // same table, same status: one entry, amounts summed, newest bill number
    Head("C3", "A01", 3, 0, 0);    // a booking as well: a second entry
    Head("C4", "A02", 2, 80, 3);
    Head("C0", "V01", 1, 99, 1, 0, "2020-01-01 12:00:00"); // an order of another day does not count
    TfrmMain &w = Open();
    w.TimerRefreshTimer();
    const QList<TRoomTile> &tiles = w.board().tiles();
    // Four tiles: V01 free (its order is from another day), A01 dining, A01 booking and A02 paid.
    ASSERT_EQ(tiles.size(), 4);
    EXPECT_EQ(tiles[0].tableNum, "V01"); // sort order
    EXPECT_EQ(tiles[0].status, -1);
    // A free tile carries bill number "0".
    EXPECT_EQ(tiles[0].billno, "0");
    EXPECT_EQ(tiles[1].tableNum, "A01");
    EXPECT_EQ(tiles[1].status, 1);
    // 50 + 25.5 = 75.50.
    EXPECT_EQ(tiles[1].amount.toFixed2(), "75.50");
    EXPECT_EQ(tiles[1].billno, "C2");
    EXPECT_EQ(tiles[2].tableNum, "A01");
    EXPECT_EQ(tiles[2].status, 3);
    EXPECT_EQ(tiles[3].status, 2);
    EXPECT_EQ(tiles[3].print, "订单打印机");
    EXPECT_EQ(w.labSum->text(), "房台总数：4");
    // V01 is the only free room. A02 is paid and counted as the free table, and A01 has entries.
    EXPECT_EQ(w.labFreeRoom->text(), "空房总数：1 间");
    EXPECT_EQ(w.labFreeTable->text(), "空桌总数：1 张"); // the paid A02
    EXPECT_EQ(w.labBook->text(), "预订数量：1 张");
    // One local tick makes one watchdog look.
    EXPECT_EQ(watchdogLooks, 1);
    EXPECT_EQ(cloud.served(), 0); // no cloud in the local modes
}

TEST_F(LocalDeskTest, OrderListsSumsFormatsAndSorting) {
    // The new list holds status 0 heads of the account: C1 and C2. C5 belongs to another account
    // and is excluded.
    Head("C1", "A01", 0, 1234.5, 2);
    Head("C2", "A02", 0, 20, 3);
    Head("C3", "A02", 1, 30, 1, 30);
    Head("C4", "A02", 2, 40, 1, 45);
    Head("C5", "A02", 0, 99, 9, 0, "now", "8009"); // another account's order
    TfrmMain &w = Open();
    w.pages()->setCurrentIndex(TfrmMain::pgNew);
    // Switching page reloads its list under the working notice, which is closed again.
    EXPECT_EQ(prompts->texts("showDoing"), QStringList({"正在刷新数据..."}));
    EXPECT_FALSE(prompts->doingShown());
    EXPECT_EQ(w.statuspan->text(), "新订单列表");
    TOrderListModel &list = w.orderList(TfrmMain::pgNew);
    ASSERT_EQ(list.rowCount(), 2);
    EXPECT_EQ(list.index(0, TOrderListModel::BillNo).data().toString(), "C2"); // newest first
    // Amounts are shown with a thousands separator and two decimals.
    EXPECT_EQ(list.index(1, TOrderListModel::Amount).data().toString(), "1,234.50");
    EXPECT_EQ(list.columnCount(), 7);
    // qty 2 + 3 = 5, and amount 1234.5 + 20 = 1254.50.
    EXPECT_EQ(list.qtySum(), 5);
    EXPECT_EQ(list.amountSum().toFixed2(), "1254.50");
    EXPECT_FALSE(list.flags(list.index(0, 0)) & Qt::ItemIsEditable);

    // First click on a title sorts descending, the next ascending.
    QHeaderView *header = w.orderGrid(TfrmMain::pgNew)->horizontalHeader();
    // The header signal is emitted directly, so the test needs no mouse position.
    emit header->sectionClicked(TOrderListModel::Amount);
    EXPECT_EQ(list.index(0, TOrderListModel::BillNo).data().toString(), "C1");
    emit header->sectionClicked(TOrderListModel::Amount);
    EXPECT_EQ(list.index(0, TOrderListModel::BillNo).data().toString(), "C2");

    // Only C4 has status 2, with 45 received.
    w.pages()->setCurrentIndex(TfrmMain::pgPaid);
    TOrderListModel &paid = w.orderList(TfrmMain::pgPaid);
    ASSERT_EQ(paid.rowCount(), 1);
    EXPECT_EQ(paid.headerData(5, Qt::Horizontal, Qt::DisplayRole).toString(), "已收款");
    EXPECT_EQ(paid.paidSum().toFixed2(), "45.00");
}

TEST_F(LocalDeskTest, ActionsOnNothingSelectedOrNotEligibleSayWhy) {
    Head("C4", "A02", 2, 40, 1, 40);
    TfrmMain &w = Open();
    // Each call adds one warning, in order. On the board before any tick: the sync notice, no
    // data, nothing printable. On the free V01: nothing to cash, nothing to edit, nothing to
    // print. Then the paid order refuses editing, and the empty new page reports no data.
    w.btncasherClick(); // board, nothing selected
    w.btneditClick();
    w.btnprintClick();
    w.TimerRefreshTimer();
    w.boardView()->setCurrentIndex(w.boardFilterModel().index(0, 0)); // V01, free
    w.btncasherClick();
    w.btneditClick();
    w.btnprintClick();
    w.pages()->setCurrentIndex(TfrmMain::pgPaid);
    w.orderGrid(TfrmMain::pgPaid)->setCurrentIndex(w.orderList(TfrmMain::pgPaid).index(0, 0));
    w.btneditClick();
    w.pages()->setCurrentIndex(TfrmMain::pgNew);
    w.N1Click();
    EXPECT_EQ(prompts->texts("warnMessage"),
              QStringList({"数据正在云同步中，请稍候再试..", "没有选择数据", "没有选定可打印的项目！",
                           "选择了没有可收款的项目", "选择了不可再修改的项目", "选择了没有可打印的项目",
                           "已收款订单不允许再修改！", "没有选择数据"}));
}

// No checkout or customer service is set in this test, so both actions report that the function is
// not available.
TEST_F(LocalDeskTest, ActionsWhoseDialogsAreMissingSaySo) {
    Head("C1", "A01", 1, 40, 1);
    TfrmMain &w = Open();
    w.pages()->setCurrentIndex(TfrmMain::pgPrinted);
    w.orderGrid(TfrmMain::pgPrinted)->setCurrentIndex(w.orderList(TfrmMain::pgPrinted).index(0, 0));
    w.btncasherClick();
    w.BtnCustomerClick();
    EXPECT_EQ(prompts->texts("warnMessage"),
              QStringList({"“收银”功能暂未提供，请等待后续版本。", "“会员管理”功能暂未提供，请等待后续版本。"}));
}

TEST_F(LocalDeskTest, ListActionsHandTheSelectedOrderToTheirDialog) {
    Head("C1", "A01", 1, 40, 1, 0);
    QList<TOrderRef> checkedOut;
    // Checkout receives the selected row's bill, table and amount.
    services.checkout = [&](QWidget *, const TOrderRef &order) { checkedOut.append(order); };
    TfrmMain &w = Open();
    w.pages()->setCurrentIndex(TfrmMain::pgPrinted);
    w.orderGrid(TfrmMain::pgPrinted)->setCurrentIndex(w.orderList(TfrmMain::pgPrinted).index(0, 0));
    prompts->clear();
    w.btncasherClick();
    ASSERT_EQ(checkedOut.size(), 1);
    EXPECT_EQ(checkedOut[0].billNo, "C1");
    EXPECT_EQ(checkedOut[0].tableNum, "A01");
    EXPECT_EQ(checkedOut[0].amount.toFixed2(), "40.00");
    // The page is reloaded after the checkout dialog returns.
    EXPECT_EQ(prompts->texts("showDoing"), QStringList({"正在刷新数据..."})); // the page is refreshed afterwards
}

TEST_F(LocalDeskTest, ChoosersOfferWhatTheStatusAllows) {
    Head("C1", "A01", 1, 40, 1);
    Head("C4", "A02", 2, 40, 1, 40);
    // A status 4 head at V01 makes row 0 a booking.
    Head("C5", "V01", 4, 0, 0);
    QStringList cancelled;
    services.cancelBooking = [&](QWidget *, const TOrderRef &order) { cancelled.append(order.billNo); };
    TfrmMain &w = Open();
    w.TimerRefreshTimer();
    bool addEnabled = true, clearEnabled = true;
    QString caption;
    auto probe = [&](int row) {
        // The handler is installed before the click opens the chooser. It reads the button states
        // and title, then closes the chooser.
        WhenDialogOpens<TfrmTableSelect>([&](TfrmTableSelect *chooser) {
            addEnabled = chooser->btnAdd->isEnabled();
            clearEnabled = chooser->btnClear->isEnabled();
            caption = chooser->windowTitle();
            chooser->btnClose->click();
        });
        w.DBCtrlGrid1Click(w.boardFilterModel().index(row, 0));
    };
    // Rows follow sortno: 0 is V01, 1 is A01 and 2 is A02.
    probe(1); // A01 dining
    EXPECT_EQ(caption, "A01--选择操作功能");
    EXPECT_TRUE(addEnabled);
    EXPECT_FALSE(clearEnabled);
    probe(2); // A02 paid
    EXPECT_FALSE(addEnabled);
    EXPECT_TRUE(clearEnabled);

    // A booking (status 4) offers 点菜 and 预约; 预约 cancels the booking.
    WhenDialogOpens<TfrmDlgSelectBook>([](TfrmDlgSelectBook *chooser) {
        EXPECT_EQ(chooser->windowTitle(), "选择操作功能");
        chooser->btnBook->click();
    });
    w.DBCtrlGrid1Click(w.boardFilterModel().index(0, 0));
    EXPECT_EQ(cancelled, QStringList({"C5"}));
    // The refresh timer is active again once the chooser has closed.
    EXPECT_TRUE(w.TimerRefresh.isActive());
}

TEST_F(LocalDeskTest, ClearingAPaidTableReleasesItLocally) {
    Head("C4", "A02", 2, 40, 1, 40);
    TfrmMain &w = Open();
    w.TimerRefreshTimer();
    // The first clear is cancelled, leaving isok 0 and paydate null. The second is not, and sets
    // isok 1 with a paydate.
    prompts->setNextAnswer(MsgBox::IdCancel); // first time: not confirmed
    for (int attempt = 0; attempt < 2; ++attempt) {
        WhenDialogOpens<TfrmTableSelect>([](TfrmTableSelect *chooser) { chooser->btnClear->click(); });
        // Row 2 is the paid A02.
        w.DBCtrlGrid1Click(w.boardFilterModel().index(2, 0));
        EXPECT_EQ(dm.Exec("SELECT isok FROM t_orderHead WHERE billno = 'C4'").next(), true);
        QSqlQuery row = dm.Exec("SELECT isok, paydate FROM t_orderHead WHERE billno = 'C4'");
        ASSERT_TRUE(row.next());
        EXPECT_EQ(row.value(0).toInt(), attempt);
        EXPECT_EQ(row.value(1).isNull(), attempt == 0);
    }
    EXPECT_EQ(prompts->texts("warnMessage").first(),
              "将置：A02 为空桌状态，请确认款项是否收完。已收款订单，每隔30分钟将自动置为空桌状态！");
}

TEST_F(DeskWindowTest, FullScreenAndLeavingIt) {
    TfrmMain &w = Open();
    w.show();
    w.btnFullClick();
    // Full screen hides the toolbar and the right panel. Escape, or a double click on the tab bar,
    // leaves it again, with the window sizes checked below.
    EXPECT_TRUE(w.isFullScreenView());
    EXPECT_TRUE(w.toolBar()->isHidden());
    EXPECT_TRUE(w.rightPanel()->isHidden());
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.toolBar()->isHidden());
    EXPECT_FALSE(w.rightPanel()->isHidden());
    EXPECT_EQ(w.size(), QSize(800, 800));
    w.btnFullClick();
    QTest::mouseDClick(w.pages()->tabBar(), Qt::LeftButton, {}, w.pages()->tabBar()->tabRect(0).center());
    EXPECT_EQ(w.size(), QSize(800, 600));
}

TEST_F(DeskWindowTest, RightPanelCollapsesAndComesBack) {
    TfrmMain &w = Open();
    w.show();
    w.btnRight->click();
    // Collapsed, the panel is 15 wide and shows "<". Expanded, it is 185 wide and shows ">".
    EXPECT_EQ(w.rightPanel()->width(), 15);
    EXPECT_EQ(w.btnRight->text(), "<");
    w.btnRight->click();
    EXPECT_EQ(w.rightPanel()->width(), 185);
    EXPECT_EQ(w.btnRight->text(), ">");
}

TEST_F(DeskWindowTest, ExitAsksAndRunsTheExitSequenceOnlyOnYes) {
    int exits = 0;
    services.exitSequence = [&] { ++exits; };
    TfrmMain &w = Open();
    w.show();
    w.FormShow();
    // Only the first answer is scripted No. The second click exits, hides the window and stops the
    // refresh timer.
    prompts->setNextAnswer(MsgBox::IdNo);
    w.btnExitClick();
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.TimerRefresh.isActive());
    EXPECT_EQ(exits, 0);
    w.btnExitClick();
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.TimerRefresh.isActive());
    EXPECT_EQ(exits, 1);
    const auto calls = prompts->calls();
    EXPECT_EQ(calls[0].text, "是否退出系统？");
    EXPECT_EQ(calls[0].caption, "青禾收银打印台");
    // The exit question has No as its default button.
    EXPECT_TRUE(calls[0].flags & MsgBox::DefButton2);
}

TEST_F(DeskWindowTest, ReLoginSwitchesAutomaticLoginOffAndShowsTheNewLogin) {
    Exec("UPDATE t_system SET autologin = 1");
    int logins = 0;
    // The login service switches the mode to local view. Re-login writes autologin 0, and the mode
    // pane then shows the new mode.
    services.login = [&](QWidget *) {
        ++logins;
        SysInfo.LoginModel = lmLocalView;
        return true;
    };
    TfrmMain &w = Open();
    w.FormShow();
    w.btnatnloginClick();
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(dm.DasSystemInfomation().value("autologin").toInt(), 0);
    EXPECT_EQ(w.spnModel->text(), "本地查看模式");
}

TEST_F(DeskWindowTest, UpgradeMessageAndAboutBox) {
    QList<bool> checks;
    QString offered;
    // Each upgrade check records whether a manual check was flagged when it started.
    services.startUpgradeCheck = [&](QObject *, std::function<void(int)>) {
        checks.append(TfrmMain::ManualCheckRequested());
    };
    services.offerUpgrade = [&](QWidget *, const QString &version, const QString &) { offered = version; };
    TfrmMain &w = Open();
    // Code 0 without a manual request shows nothing.
    w.upgradeMessage(0); // not asked for by hand: nothing shown
    EXPECT_TRUE(prompts->calls().isEmpty());
    QString build;
    WhenDialogOpens<TfrmAbout>([&](TfrmAbout *about) {
        for (QLabel *label : about->findChildren<QLabel *>())
            if (label->text().startsWith("Build"))
                build = label->text();
        // The check button flags a manual request and starts the check. The flag stays set until
        // upgradeMessage consumes it.
        about->btnCheck->click();
        about->btnOK->click();
    });
    w.BtnhelpClick();
    EXPECT_EQ(build, "Build：1.3.1.87");
    EXPECT_EQ(checks, QList<bool>({true}));
    EXPECT_TRUE(TfrmMain::ManualCheckRequested());
    w.upgradeMessage(0);
    // Code 0 after a manual request reports that the version is current and clears the flag.
    EXPECT_EQ(prompts->calls().last().text, "当前是最新版本，无需更新");
    EXPECT_FALSE(TfrmMain::ManualCheckRequested());
    SysInfo.NewVer = "1.3.1.90";
    // Code 1 offers the version held in SysInfo.NewVer.
    w.upgradeMessage(1);
    EXPECT_EQ(offered, "1.3.1.90");
}
