// The printer status check and the status pane: in id order, stopping at the first printer that does not open.
#include "PrinterStatusPane.h"
#include "StationAssets.h"
#include "TestSupport.h"
#include "UnitPrinterStatusThread.h"
#include "VirtualPrinterProcess.h"
#include "dmPrintQueue.h"
#include "dmPrinterSetup.h"
#include "dmPub.h"
#include "utSystemConst.h"

#include <QImage>
#include <QLabel>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Two virtual printers for the whole suite; each test gets its own station, prompts and
// connection, and works as shop 8001.
class PrinterStatusTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        printers = new TVirtualPrinterProcess({QStringLiteral("80"), QStringLiteral("56")});
    }
    static void TearDownTestSuite() {
        delete printers;
        printers = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(printers->started()) << printers->output().toStdString();
        ASSERT_EQ(dm.Start(), TDmStartResult::Ready);
        InstallStationAssets();
        SysInfo.admin = QStringLiteral("8001");
    }
    void TearDown() override { SysInfo.admin = QString(); }

    // Stored as network printers with no brand, an 80MM page and no remark.
    static void Add(const QString &shop, const QString &name, const QString &address) {
        AddPrinter(shop,
                   TPrinterSetting{0, {name, address, QStringLiteral("网络模式"), {}, QStringLiteral("80MM")}, {}});
    }
    // A live listener's address, where the check can open the printer.
    static QString Ready(int listener) { return printers->address(listener); }
    // Localhost on a free port, where nothing listens, so opening the printer is refused.
    static QString Dead() { return QStringLiteral("127.0.0.1:%1").arg(FreeTcpPort()); }

    static inline TVirtualPrinterProcess *printers = nullptr;
    TTempStation station;
    TScopedPrompts prompts;
    TDmConn dm;
};

TEST_F(PrinterStatusTest, ChecksInIdOrderAndStopsAtTheFirstFailure) {
    struct TCase {
        const char *what;
        QList<QPair<QString, QString>> printers; // name, address
        TPrinterStatus expected;
    };
    // Empty and all-ready both give the ready status; a dead second printer is reported and the
    // dead third one never is; a dead first printer is reported though its name sorts after the
    // one that follows, so order follows ids, not names.
    const QList<TCase> cases = {
        {"no printers", {}, TPrinterStatus{}},
        {"all ready", {{"订单打印机", Ready(0)}, {"厨房打印机01", Ready(1)}}, TPrinterStatus{}},
        {"a dead second printer",
         {{"订单打印机", Ready(0)}, {"厨房打印机01", Dead()}, {"厨房打印机02", Dead()}},
         TPrinterStatus{false, "厨房打印机01"}},
        {"a dead first printer",
         {{"厨房打印机05", Dead()}, {"订单打印机", Ready(0)}},
         TPrinterStatus{false, "厨房打印机05"}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied per case so rows from an earlier case do not take part.
        dm.Exec("delete from t_Printer");
        for (const auto &[name, address] : c.printers)
            Add("8001", name, address);
        // A dead printer of shop 8002 is added in every case and never turns an 8001 result into a
        // failure.
        Add("8002", "订单打印机", Dead()); // another shop's printer is not checked
        EXPECT_EQ(CheckPrinters("8001", std::chrono::milliseconds(0)), c.expected);
    }
    // The ready text and an error text both begin with three spaces; the error text is the printer
    // name followed by its error word.
    EXPECT_EQ(TPrinterStatus{}.text(), "   全部打印机准备就绪");
    EXPECT_EQ((TPrinterStatus{false, "厨房打印机01"}).text(), "   厨房打印机01错误");
}

TEST_F(PrinterStatusTest, ThePaneShowsTheResultWithItsPicture) {
    QLabel pane(QStringLiteral("打印机状态"));
    pane.show();
    // of() attaches one monitor to a pane; asking again for the same pane returns the same
    // monitor.
    TPrinterStatusPane *monitor = TPrinterStatusPane::of(&pane, station.path() + "img/");
    EXPECT_EQ(TPrinterStatusPane::of(&pane, station.path() + "img/"), monitor); // one per pane
    QSignalSpy shown(monitor, &TPrinterStatusPane::shown);

    // The check runs in the background and shown is emitted once its result is painted.
    monitor->check();
    ASSERT_TRUE(shown.wait(20000));
    EXPECT_EQ(pane.text(), "   全部打印机准备就绪");
    EXPECT_TRUE(monitor->picture()->isVisible());
    // The file image is converted to the pixmap's format so a format difference alone cannot fail
    // the comparison.
    EXPECT_EQ(monitor->picture()->pixmap().toImage(),
              QImage(station.path() + "img/printer_ready.png")
                  .convertToFormat(monitor->picture()->pixmap().toImage().format()));

    // The first check must be over before the rows go in, so the next check is sure to see them.
    ASSERT_TRUE(WaitUntil([&] { return !monitor->checking(); }));
    Add("8001", "订单打印机", Ready(0));
    Add("8001", "厨房打印机02", Dead());
    monitor->check();
    EXPECT_TRUE(monitor->checking());
    monitor->check(); // one check at a time: the second follows the first
    monitor->check();
    // Three shows in all: the earlier one, the check started here, and one follow-up; the two
    // calls made while it ran fold into that single follow-up.
    ASSERT_TRUE(WaitUntil([&] { return shown.size() == 3; }));
    EXPECT_EQ(pane.text(), "   厨房打印机02错误");
    EXPECT_EQ(monitor->picture()->pixmap().toImage(),
              QImage(station.path() + "img/printer_error.png")
                  .convertToFormat(monitor->picture()->pixmap().toImage().format()));
    // No fourth show arrives in half a second, so the extra calls did not queue more checks.
    EXPECT_FALSE(shown.wait(500));
    EXPECT_EQ(shown.size(), 3);
    // The picture sits beside the text, which stays the pane's accessible text.
    EXPECT_LE(monitor->picture()->geometry().right(), pane.contentsRect().left());
}

TEST_F(PrinterStatusTest, ThePaneChecksAgainOnItsOwnAndAFailedCheckLeavesItAsItWas) {
    QLabel pane(QStringLiteral("打印机状态"));
    // A pane built with a 200 ms interval checks again on its own timer.
    TPrinterStatusPane monitor(&pane, station.path() + "img/", std::chrono::milliseconds(200));
    QSignalSpy shown(&monitor, &TPrinterStatusPane::shown);
    // The first result comes without any call to check.
    ASSERT_TRUE(shown.wait(20000)); // no check was asked for
    EXPECT_EQ(pane.text(), "   全部打印机准备就绪");
    Add("8001", "厨房打印机03", Dead());
    // A later periodic check finds the dead printer added afterwards.
    ASSERT_TRUE(WaitUntil([&] { return pane.text() == "   厨房打印机03错误"; }));

    // A table that cannot be read: logged, the pane keeps its last state.
    SysInfo.wlog = 1;
    // With the table renamed, the check's query fails.
    dm.Exec("alter table t_Printer rename to t_PrinterGone");
    const int before = int(shown.size());
    ASSERT_TRUE(WaitUntil([&] {
        return station.readFile("Logs/" + Now().toString("yyyy-MM-dd") + ".txt").contains("检查打印机线程出错：");
    }));
    SysInfo.wlog = 0;
    // The failed check emits no shown and leaves the text of the last good result.
    EXPECT_EQ(shown.size(), before);
    EXPECT_EQ(pane.text(), "   厨房打印机03错误");
    // The table gets its name back so the database is as it was.
    dm.Exec("alter table t_PrinterGone rename to t_Printer");
}

TEST_F(PrinterStatusTest, ThePaneIsInItsErrorStateWhileARowWaitsTooLongAndBackToTheLastCheckOncePrinted) {
    // A fixed clock that the test moves by hand, so waiting times are exact.
    TScopedClock clock(QDateTime(QDate(2018, 3, 2), QTime(12, 0, 0)));
    // Rows waiting longer than 60 seconds count as overdue.
    station.setIni("printing/alert_after_s", 60);
    SysInfo.LoginModel = lmCloudService;
    SysInfo.AUTOPRTBILL = true;
    SysInfo.AUTOPRTCOOKBILL = true;
    QLabel pane(QStringLiteral("打印机状态"));
    pane.show();
    // The test looks by hand: no timers.
    TPrinterStatusPane monitor(&pane, station.path() + "img/", std::chrono::hours(1), std::chrono::hours(1));
    QSignalSpy looked(&monitor, &TPrinterStatusPane::waitingLooked);
    ASSERT_TRUE(looked.wait(20000)); // the look at creation
    // A look is done once a new waitingLooked emission has arrived.
    auto look = [&] {
        const qsizetype before = looked.size();
        monitor.lookForWaiting();
        return WaitUntil([&] { return looked.size() > before; });
    };
    // The print column names the printer that the alert then reports.
    auto addTicket = [&](int sid) {
        dm.Exec("insert into t_orderBody(SID,billno,orderno,billdate,foodname,print) "
                "values(:sid,'W1','',now(),'宫保鸡丁','厨房打印机02')",
                {{"sid", sid}});
    };
    const QImage error = QImage(station.path() + "img/printer_error.png");

    const struct {
        const char *what;
        // With no check before the row came, the pane falls back to its own label text once
        // nothing waits.
        std::optional<TPrinterStatus> checked; // what a check found before the row came
        QString normalText;
    } cases[] = {
        {"no check yet", std::nullopt, "打印机状态"},
        {"all printers were ready", TPrinterStatus{}, "   全部打印机准备就绪"},
    };
    int sid = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.checked)
            monitor.show(*c.checked);
        addTicket(sid);
        // 60 seconds is exactly the limit, so no alert yet.
        clock.clock().advance(60);
        ASSERT_TRUE(look());
        EXPECT_EQ(pane.text(), c.normalText); // at the limit, not past it
        EXPECT_EQ(monitor.overduePrinter(), "");

        // At 61 seconds the row is past the limit and the tooltip gives the waited seconds and the
        // printer name.
        clock.clock().advance(1);
        ASSERT_TRUE(look());
        EXPECT_EQ(pane.text(), "   厨房打印机02错误");
        EXPECT_EQ(pane.toolTip(), "有单据等待打印已 61 秒，请检查厨房打印机02");
        EXPECT_TRUE(monitor.picture()->isVisible());
        EXPECT_EQ(monitor.picture()->pixmap().toImage(),
                  error.convertToFormat(monitor.picture()->pixmap().toImage().format()));
        KeepScreen(pane, "printer_pane_waiting");
        // A check that finds the printers ready does not hide the waiting ticket.
        monitor.show(TPrinterStatus{});
        EXPECT_EQ(pane.text(), "   厨房打印机02错误");

        // Once the row is marked printed nothing waits; sid moves on so the next case inserts a
        // new row.
        StoreTicketPrinted(dm.connection(), QString::number(sid++));
        ASSERT_TRUE(look());
        // In the no-check case too, because the ready status shown above became the last check.
        EXPECT_EQ(pane.text(), "   全部打印机准备就绪"); // the last check
        EXPECT_EQ(pane.toolTip(), "");
    }

    // In a view mode nothing is printed here, so nothing waits.
    addTicket(sid);
    clock.clock().advance(120);
    SysInfo.LoginModel = lmCloudView;
    ASSERT_TRUE(look());
    EXPECT_EQ(pane.text(), "   全部打印机准备就绪");
    SysInfo.LoginModel = lmCloudService;
    ASSERT_TRUE(look());
    EXPECT_EQ(pane.text(), "   厨房打印机02错误");
}

} // namespace
