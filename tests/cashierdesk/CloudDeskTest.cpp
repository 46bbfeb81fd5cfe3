/*
 * Tests the cashier desk against a cloud simulator or a bare TCP server. It covers the room-status
 * refresh worker facing a cloud that never answers, the board releasing a paid table, bill
 * printing reported to the cloud, and finding and starting the service desk program.
 * CloudDeskTest's SetUp writes the simulator's URLs into the station ini before the data module
 * starts and MakeCloudUrls runs. It also stubs the service-desk hooks so TfrmMain starts no
 * process. Open builds the window on demand, so tests can set services such as printBill first.
 */
#include "CloudPrefix.h"
#include "CloudsimRun.h"
#include "DeskTestSupport.h"
#include "ServiceDeskWatch.h"
#include "StationAssets.h"
#include "StopChannel.h"
#include "UnitRefreshRoomThread.h"
#include "dmPub.h"
#include "frm_TableSelect.h"
#include "uCloudActions.h"
#include "uHTTPS.h"
#include "uMain.h"
#include "utSystemConst.h"

#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

// The refresh worker against a cloud that takes connections and never answers.
TEST(RefreshRoomThread, ADeadCloudCostsOneRequestAtATimeAndCountsFailures) {
    TTempStation station;
    // A 700 ms timeout makes each hanging request fail quickly.
    station.setIni("cloud/timeout_ms", 700);
    QTcpServer blackHole;
    ASSERT_TRUE(blackHole.listen(QHostAddress::LocalHost));
    int connections = 0;
    QObject::connect(&blackHole, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *socket = blackHole.nextPendingConnection()) {
            ++connections;
            // The parent keeps the socket alive until the server is destroyed at the end of the
            // test.
            socket->setParent(&blackHole); // kept open, never answered
        }
    });
    const QString url = QStringLiteral("http://127.0.0.1:%1/syn.php?a=getroomstatus").arg(blackHole.serverPort());
    auto slot = std::make_shared<TRoomStatusSlot>();
    auto *worker = new TRefreshRoomThread(slot, HttpGet);
    worker->start();
    worker->request(url);
    // The test waits for the first connection so the following ticks arrive while it hangs.
    ASSERT_TRUE(WaitUntil([&] { return connections == 1; }));
    for (int tick = 0; tick < 4; ++tick)
        worker->request(url); // ticks while the first request hangs only replace the next one
    // After the first timeout the slot holds one delivery and one failure. The queued request then
    // becomes the second connection, so four extra ticks cost only one more request.
    ASSERT_TRUE(WaitUntil([&] { return slot->delivered() >= 1; }, std::chrono::seconds(10)));
    EXPECT_EQ(slot->failureCount(), 1);
    ASSERT_TRUE(WaitUntil([&] { return slot->delivered() >= 2; }, std::chrono::seconds(10)));
    EXPECT_EQ(connections, 2);
    EXPECT_EQ(slot->failureCount(), 2);
    const TRoomStatusSlot::TTaken taken = slot->take();
    EXPECT_EQ(taken.answer, "");
    EXPECT_EQ(taken.statusText, "获取台桌状态出错..");
    // take() empties the slot, so a second take returns blank text.
    EXPECT_EQ(slot->take().statusText, ""); // taken once
    worker->stopAndRelease();
}

class CloudDeskTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cloud.start());
        station.setIni("cloud/login_url", cloud.loginUrl());
        station.setIni("cloud/sync_url", cloud.syncUrl());
        ASSERT_EQ(dm.Start(), TDmStartResult::Ready);
        InstallStationAssets();
        SysInfo.UserCode = "8001";
        SysInfo.admin = "8001";
        SysInfo.LoginModel = lmCloudService;
        SysInfo.CleanMins = 30;
        MakeCloudUrls();
        // The stubs report the service desk as running and make starting it do nothing.
        services.serviceDeskRunning = [] { return true; };
        services.startServiceDesk = [] {};
    }
    void TearDown() override {
        // Destroys the window while SysInfo still holds the user codes.
        window.reset();
        SysInfo.UserCode = "";
        SysInfo.admin = "";
    }
    TfrmMain &Open() {
        window = std::make_unique<TfrmMain>(services, HttpGet);
        return *window;
    }
    // Ticks until the board shows the table with the status.
    bool WaitForBoard(TfrmMain &w, const QString &table, int status) {
        return WaitUntil([&] {
            // Calls the timer handler directly on each poll instead of waiting for the window's
            // timer.
            w.TimerRefreshTimer();
            for (const TRoomTile &tile : w.board().tiles())
                if (tile.tableNum == table && tile.status == status)
                    return true;
            return false;
        });
    }
    // Returns -1 when no filtered row shows the table.
    int BoardRow(TfrmMain &w, const QString &table) {
        for (int row = 0; row < w.boardFilterModel().rowCount(); ++row)
            if (w.boardFilterModel().index(row, 0).data().toString() == table)
                return row;
        return -1;
    }

    TCloudsimRun cloud;
    TTempStation station;
    TScopedPrompts prompts;
    TDmConn dm;
    TDeskServices services;
    std::unique_ptr<TfrmMain> window;
};

TEST_F(CloudDeskTest, ThePaidTableIsReleasedInTheCloud) {
    // The tile for A03 is awaited at status 0, then 2 once paid, then -1 once released.
    const QString billNo = cloud.placeOrder("A03", {Dish(1001, 2)}).value("billno").toString();
    ASSERT_FALSE(billNo.isEmpty());
    TfrmMain &w = Open();
    ASSERT_TRUE(WaitForBoard(w, "A03", 0));
    EXPECT_EQ(w.labSum->text(), "房台总数：30");
    // Marks the bill paid in the cloud directly, bypassing the desk, so the board learns of it
    // only through refresh.
    ASSERT_TRUE(HttpGet(SetPaidRequest(CurrentLogin(), billNo, "500", "", "casher")).contains("success"));
    ASSERT_TRUE(WaitForBoard(w, "A03", 2));

    // The chooser opens modally inside the click handler, so its answer is registered first. The
    // poll timer then fires inside that modal loop.
    WhenDialogOpens<TfrmTableSelect>([](TfrmTableSelect *chooser) { chooser->btnClear->click(); });
    w.DBCtrlGrid1Click(w.boardFilterModel().index(BoardRow(w, "A03"), 0));
    EXPECT_TRUE(WaitUntil([&] { return CloudHead(cloud.state(), billNo).value("isok").toInt() == 1; }));
    EXPECT_TRUE(WaitForBoard(w, "A03", -1));
}

TEST_F(CloudDeskTest, APrintedBillIsReportedAndItsListRowMarkedPrinted) {
    const QString billNo = cloud.placeOrder("A05", {Dish(1001, 1)}).value("billno").toString();
    // The local head starts at status 0. A successful print is expected to raise it to 1.
    dm.Exec("INSERT INTO t_orderHead(billno, tablenum, status, amount, qty, billdate, userno, admin) "
            "VALUES (:b, 'A05', 0, 38, 1, now(), '8001', '8001')",
            {{"b", billNo}});
    QStringList printed;
    // The stub records bill numbers instead of printing and reports success.
    services.printBill = [&](QWidget *, const TOrderRef &order) {
        printed.append(order.billNo);
        return true;
    };
    TfrmMain &w = Open();
    w.pages()->setCurrentIndex(TfrmMain::pgNew);
    QTableView *grid = w.orderGrid(TfrmMain::pgNew);
    grid->setCurrentIndex(grid->model()->index(0, 0));
    w.btnprintClick();
    ASSERT_TRUE(WaitUntil([&] { return prompts->texts("warnMessage").contains("打印成功！"); }));
    EXPECT_EQ(printed, QStringList({billNo}));
    EXPECT_EQ(CloudHead(cloud.state(), billNo).value("printed").toInt(), 1);
    QSqlQuery row = dm.Exec("SELECT status FROM t_orderHead WHERE billno = :b", {{"b", billNo}});
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(0).toInt(), 1);
    EXPECT_TRUE(w.isEnabled());

    // A cloud that refuses: "处理失败！", nothing changed here.
    ASSERT_TRUE(cloud.setFault({{"kind", "http500"}, {"next", 1}}));
    w.btnprintClick();
    EXPECT_TRUE(WaitUntil([&] { return prompts->texts("warnMessage").contains("处理失败！"); }));
}

TEST(ServiceDeskWatch, FindsAndStartsTheServiceDeskOfThisStation) {
    TTempStation station;
    {
        // The block closes this connection before the service desk starts.
        TDmConn dm; // the service desk finds a database at its start
        ASSERT_EQ(dm.Start(), TDmStartResult::Ready);
    }
    EXPECT_TRUE(ServiceDeskProgram().endsWith("/DUKAPOSVR"));
    EXPECT_FALSE(ServiceDeskRunning()); // whatever desks other stations on this machine run
    ASSERT_TRUE(StartServiceDesk());
    EXPECT_TRUE(WaitUntil([] { return ServiceDeskRunning(); }));
    // Ends the started desk through its window caption, so the watch reports it gone.
    EXPECT_TRUE(KillProcessByCaption(ServiceDeskCaption()));
    EXPECT_FALSE(ServiceDeskRunning());
}
