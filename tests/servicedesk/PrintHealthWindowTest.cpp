// The service desk's print health beside a printer that takes the connection and never reads: the window and the
// tray tip count what waits, and the tray warns once when a bill has waited longer than printing/alert_after_s,
// again only after it was printed and another one stalled. The clock stands still unless the test moves it.
#include "FakeCloud.h"
#include "PrintDispatch.h"
#include "PrinterBank.h"
#include "StationAssets.h"
#include "TestSupport.h"
#include "dmPub.h"
#include "uSvrMain.h"
#include "utSystemConst.h"

#include <QLabel>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {
constexpr int AlertAfterSecs = 30;
}

class PrintHealthWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(printers.started()) << printers.output().toStdString();
        station.setIni("printing/alert_after_s", AlertAfterSecs);
        ASSERT_EQ(dm.Start(), TDmStartResult::Ready);
        SysInfo.Url = cloud.syncUrl();
        SysInfo.admin = "8001";
        SysInfo.LoginModel = lmCloudService;
        SysInfo.AUTOPRTBILL = true;
        SysInfo.AUTOPRTCOOKBILL = false;
        SysInfo.autoClean = false;
        dm.Exec("insert into t_Printer(userno,PrintName,Printer,Model,pageSize) "
                "values('8001','订单打印机',:address,'网络模式','80MM')",
                {{"address", printers.address(0)}});
        InstallStationAssets();
        window = std::make_unique<TfrmMain>(dispatch, TfrmMain::TServices{[] { return false; }, [] {}, [] {}, {}});
        shown = std::make_unique<QSignalSpy>(window.get(), &TfrmMain::healthShown);
        // The test runs the ticks itself.
        window->TimerRefresh.stop();
        window->Timer1.stop();
        window->healthTimer.stop();
        ASSERT_TRUE(WaitUntil([this] { return !window->healthReading() && shown->count() == 1; }));
    }
    void TearDown() override {
        window.reset();
        SysInfo.admin = "";
    }

    // An order as the sync stores it, arriving now.
    void AddOrder(int sid) {
        dm.Exec("insert into t_orderHead(SID,billno,billdate,tablenum,amount,qty,status,printed,print,syndate) "
                "values(:sid,:billno,now(),'A01',24.5,1,0,0,'',now())",
                {{"sid", sid}, {"billno", QString("W%1").arg(sid)}});
        dm.Exec("insert into t_orderBody(SID,billno,orderno,tablenum,billdate,foodname,unit,price,qty,print,printed,"
                "status) values(:sid,:billno,'','A01',now(),'宫保鸡丁','份',24.5,1,'厨房打印机01',0,0)",
                {{"sid", sid * 10}, {"billno", QString("W%1").arg(sid)}});
    }
    QVariant Value(const QString &sql) {
        QSqlQuery q = dm.Exec(sql);
        return q.next() ? q.value(0) : QVariant();
    }
    // A print tick, waited for to its end and to the health read after it.
    void Tick() {
        const qsizetype before = shown->count();
        window->TimerRefreshTimer();
        ASSERT_TRUE(
            WaitUntil([&] { return !window->printing() && shown->count() > before; }, std::chrono::seconds(60)));
    }
    void Refresh() {
        const qsizetype before = shown->count();
        window->RefreshHealth();
        ASSERT_TRUE(WaitUntil([&] { return shown->count() > before; }));
    }
    QStringList Alerts() { return prompts->texts("notify"); }

    TTempStation station;
    TScopedPrompts prompts;
    TScopedClock clock{QDateTime(QDate(2018, 3, 2), QTime(12, 0, 0))};
    TDmConn dm;
    TFakeCloud cloud;
    TPrinterBank printers{{"80"}};
    TPrintDispatch dispatch;
    std::unique_ptr<TfrmMain> window;
    std::unique_ptr<QSignalSpy> shown;
};

TEST_F(PrintHealthWindowTest, AStalledPrinterShowsItsWaitingBillAndTheTrayWarnsOncePerStall) {
    EXPECT_EQ(window->waitingPane()->text(), "账单 0 张，厨房单 0 张");
    EXPECT_EQ(window->oldestPane()->text(), "无");
    EXPECT_EQ(window->medianPane()->text(), "暂无");

    ASSERT_TRUE(printers.setMode(0, "stall"));
    AddOrder(1);
    clock.clock().advance(7);
    Tick();
    EXPECT_EQ(Value("select errortag from t_orderHead where SID=1").toInt(), 1);
    EXPECT_EQ(window->waitingPane()->text(), "账单 1 张，厨房单 0 张");
    EXPECT_EQ(window->oldestPane()->text(), "7 秒（订单打印机）");
    ASSERT_EQ(window->printerTable()->rowCount(), 1);
    EXPECT_EQ(window->printerTable()->item(0, 0)->text(), "订单打印机");
    EXPECT_EQ(window->printerTable()->item(0, 1)->text(), "1");
    EXPECT_EQ(window->printerTable()->item(0, 2)->text(), "—");
    EXPECT_EQ(window->printerTable()->item(0, 3)->text(), "12:00:07"); // from the print journal
    EXPECT_FALSE(window->printerTable()->item(0, 3)->toolTip().isEmpty()) << "the reason";
    EXPECT_TRUE(window->healthTip().startsWith(
        "青禾收银打印服务台\n待打印：账单 1 张，厨房单 0 张\n最久等待：7 秒（订单打印机）"))
        << window->healthTip().toStdString();
    EXPECT_TRUE(Alerts().isEmpty());

    // At the limit nothing is said; past it, one warning however often the health is read.
    clock.clock().advance(AlertAfterSecs - 7);
    Refresh();
    EXPECT_TRUE(Alerts().isEmpty());
    clock.clock().advance(1);
    Refresh();
    Tick();
    Refresh();
    ASSERT_EQ(Alerts().size(), 1);
    EXPECT_EQ(Alerts().at(0), "订单打印机：有单据等待打印已超过 30 秒（账单 1 张，厨房单 0 张），请检查打印机！");
    EXPECT_EQ(window->oldestPane()->text(), "31 秒（订单打印机）");

    // The printer reads again: the bill comes out 31 seconds after it arrived, nothing waits, nothing more is said.
    ASSERT_TRUE(printers.setMode(0, "ok"));
    Tick();
    EXPECT_EQ(Value("select printed from t_orderHead where SID=1").toInt(), 1);
    EXPECT_EQ(window->waitingPane()->text(), "账单 0 张，厨房单 0 张");
    EXPECT_EQ(window->oldestPane()->text(), "无");
    EXPECT_EQ(window->medianPane()->text(), "31 秒");
    EXPECT_EQ(window->printerTable()->item(0, 2)->text(), "12:00:31");
    EXPECT_TRUE(window->healthTip().endsWith("\n订单打印机：成功 12:00:31，失败 12:00:31"))
        << window->healthTip().toStdString();
    EXPECT_EQ(Alerts().size(), 1);

    // It stalls again: a new warning once the next bill is overdue.
    ASSERT_TRUE(printers.setMode(0, "stall"));
    AddOrder(2);
    clock.clock().advance(7);
    Tick();
    EXPECT_EQ(Alerts().size(), 1);
    clock.clock().advance(AlertAfterSecs);
    Refresh();
    EXPECT_EQ(Alerts().size(), 2);
    window->N11Click(); // reads the health again
    Refresh();
    KeepScreen(*window, "servicedesk_print_health");
    ASSERT_TRUE(printers.setMode(0, "ok"));
}

TEST_F(PrintHealthWindowTest, NothingWaitsInTheViewModes) {
    AddOrder(1);
    clock.clock().advance(120);
    Refresh();
    EXPECT_EQ(window->waitingPane()->text(), "账单 1 张，厨房单 0 张");
    SysInfo.LoginModel = lmCloudView;
    Refresh();
    EXPECT_EQ(window->waitingPane()->text(), "账单 0 张，厨房单 0 张");
    EXPECT_EQ(Alerts().size(), 1); // the one of the cloud service mode
}
