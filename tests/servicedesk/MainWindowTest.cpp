#include "FakeCloud.h"
#include "PrintDispatch.h"
#include "StationAssets.h"
#include "TestSupport.h"
#include "dmPub.h"
#include "uSvrMain.h"
#include "utSystemConst.h"

#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>

namespace {
// Counts the passes that the print runs make; a run may show a notice, and may name when the next head is due.
class TCountingPasses : public IPrintPasses {
public:
    void doPrintBill() override {
        const int inside = ++inPass;
        deepest = std::max(deepest.load(), inside);
        ++bills;
        if (notice)
            notice();
        --inPass;
    }
    void doPrintCookBill() override { ++tickets; }
    // Names the next head's due time once (a run, then the woken run finds nothing waiting).
    std::optional<QDateTime> nextBillDue() override {
        const qint64 due = dueInMs.exchange(-1);
        return due < 0 ? std::nullopt : std::optional<QDateTime>(Now().addMSecs(due));
    }
    std::atomic<int> bills = 0;
    std::atomic<int> tickets = 0;
    std::atomic<int> inPass = 0;
    std::atomic<int> deepest = 0;
    std::function<void()> notice;
    std::atomic<qint64> dueInMs = -1;
};

// A modal notice as the screens show it: its own event loop runs on the window's thread until it closes, and
// meanwhile whatever else the loop delivers (timers, clicks) runs too.
class TModalNoticePrompts : public TScriptedPrompts {
public:
    explicit TModalNoticePrompts(std::function<void()> whileShown) : whileShown_(std::move(whileShown)) {}
    int warning(const QString &text) override {
        TScriptedPrompts::warning(text);
        QObject *window = QCoreApplication::instance();
        QMetaObject::invokeMethod(
            window,
            [this] {
                QEventLoop notice;
                QTimer::singleShot(0, [this] { whileShown_(); });
                QTimer::singleShot(800, &notice, &QEventLoop::quit);
                notice.exec();
            },
            QThread::currentThread() == window->thread() ? Qt::DirectConnection : Qt::BlockingQueuedConnection);
        return MsgBox::IdOK;
    }

private:
    std::function<void()> whileShown_;
};
} // namespace

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(dm.Start(), TDmStartResult::Ready);
        SysInfo.Url = cloud.syncUrl();
        SysInfo.admin = "8001";
        SysInfo.LoginModel = 0;
        SysInfo.AUTOPRTBILL = true;
        SysInfo.AUTOPRTCOOKBILL = true;
        SysInfo.autoClean = false;
        SysInfo.CleanMins = 30;
    }
    void TearDown() override {
        window.reset();
        SysInfo.admin = "";
        SysInfo.LoginModel = 0;
    }
    TfrmMain &Open() {
        InstallStationAssets();
        window = std::make_unique<TfrmMain>(
            passes, TfrmMain::TServices{[this] { return cashierDeskRuns; }, [this] { ++reloads; }, [] {}, {}});
        return *window;
    }

    TTempStation station;
    TScopedPrompts prompts;
    TDmConn dm;
    TFakeCloud cloud;
    TCountingPasses passes;
    bool cashierDeskRuns = false;
    int reloads = 0;
    std::unique_ptr<TfrmMain> window;
};

TEST(PrintTimeText, MillisecondsUpToOneSecondThenRoundedSecondsHalfToEven) {
    const std::pair<qint64, QString> cases[] = {
        {0, "打印加载完成[用时0毫秒]"},  {1000, "打印加载完成[用时1000毫秒]"}, {1001, "打印加载完成[用时1秒]"},
        {1500, "打印加载完成[用时2秒]"}, {2500, "打印加载完成[用时2秒]"},      {3500, "打印加载完成[用时4秒]"},
        {2499, "打印加载完成[用时2秒]"},
    };
    for (const auto &[ms, text] : cases)
        EXPECT_EQ(TfrmMain::PrintTimeText(ms), text) << ms;
}

TEST_F(MainWindowTest, TheWindowAndItsTimers) {
    TfrmMain &w = Open();
    EXPECT_EQ(w.windowTitle(), "青禾收银打印服务台");
    EXPECT_FALSE(w.isVisible()); // the desk starts in the notification area only
    EXPECT_EQ(w.statusText(), "服务正在运行..");
    EXPECT_EQ(w.TimerRefresh.interval(), 6000);
    EXPECT_EQ(w.Timer1.interval(), 60000);
    EXPECT_TRUE(w.TimerRefresh.isActive() && w.Timer1.isActive());
    EXPECT_FALSE(w.TimerClean.isActive()); // autoClean off
    EXPECT_EQ(w.TimerClean.interval(), 30 * 60000);
    EXPECT_FALSE(w.hasSyncThread()); // the cashier desk does not run
    EXPECT_EQ(reloads, 0);

    // Closing only hides the window.
    QSignalSpy ended(&w, &TfrmMain::terminateRequested);
    w.N11Click();
    EXPECT_TRUE(w.isVisible());
    const QString shot = QDir(qEnvironmentVariable("DUKAPO_BIN")).filePath("servicedesk_window.png");
    w.grab().save(shot);
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(ended.count(), 0);
}

TEST_F(MainWindowTest, PrintTicksRunThePassesOfTheRunMode) {
    const struct {
        int mode;
        bool bills, tickets;
        int expectBills, expectTickets;
    } cases[] = {{0, true, true, 1, 1}, {2, true, true, 1, 1},  {1, true, true, 0, 0},
                 {3, true, true, 0, 0}, {0, false, true, 0, 1}, {2, true, false, 1, 0}};
    TfrmMain &w = Open();
    for (const auto &c : cases) {
        SysInfo.LoginModel = c.mode;
        SysInfo.AUTOPRTBILL = c.bills;
        SysInfo.AUTOPRTCOOKBILL = c.tickets;
        passes.bills = 0;
        passes.tickets = 0;
        w.TimerRefreshTimer();
        EXPECT_TRUE(WaitUntil([&] { return !w.printing(); }));
        EXPECT_EQ(passes.bills, c.expectBills) << "mode " << c.mode;
        EXPECT_EQ(passes.tickets, c.expectTickets) << "mode " << c.mode;
        EXPECT_TRUE(w.statusText().startsWith("打印加载完成[用时"));
        EXPECT_TRUE(w.TimerRefresh.isActive());
    }
}

TEST_F(MainWindowTest, TheWatchdogStartsASyncThreadAfterTwentyQuietTicks) {
    TfrmMain &w = Open();
    for (int tick = 1; tick < 20; ++tick)
        w.TimerRefreshTimer();
    EXPECT_FALSE(w.hasSyncThread());
    EXPECT_TRUE(prompts->texts("warning").isEmpty());
    w.TimerRefreshTimer();
    EXPECT_TRUE(w.hasSyncThread());
    EXPECT_EQ(prompts->texts("warning"), QStringList{"网络延时较长，请检查网络！"});
    // The new thread begins its cycles: the count goes back to 0 and the cloud is asked.
    EXPECT_TRUE(WaitUntil([&] { return !cloud.requests("getorderbody").isEmpty(); }));

    // The refresh command leaves no thread running, and switches the clean timer on.
    w.btn1Click();
    EXPECT_FALSE(w.hasSyncThread());
    EXPECT_TRUE(w.TimerClean.isActive());
    EXPECT_EQ(w.statusText(), "刷新成功..");
}

TEST_F(MainWindowTest, TheSettingsTickFollowsTheCashierDesk) {
    cashierDeskRuns = true;
    TfrmMain &w = Open(); // creation runs the settings tick once
    EXPECT_EQ(reloads, 1);
    EXPECT_TRUE(w.hasSyncThread());
    w.Timer1Timer();
    EXPECT_EQ(reloads, 2);
    cashierDeskRuns = false;
    w.Timer1Timer();
    EXPECT_EQ(reloads, 2);
    EXPECT_TRUE(w.hasSyncThread()); // a running thread goes on
}

TEST_F(MainWindowTest, TheExitCommandAsksTheStopMessageDoesNot) {
    TfrmMain &w = Open();
    QSignalSpy ended(&w, &TfrmMain::terminateRequested);
    prompts->setNextAnswer(7);
    w.N6Click();
    EXPECT_EQ(ended.count(), 0);
    ASSERT_EQ(prompts->calls().size(), 1);
    EXPECT_EQ(prompts->calls()[0].text, "是否退出系统？");
    EXPECT_EQ(prompts->calls()[0].caption, "青禾收银打印控制台");
    EXPECT_EQ(prompts->calls()[0].flags, 0x104);
    prompts->setNextAnswer(6);
    w.N6Click();
    EXPECT_EQ(ended.count(), 1);

    prompts->clear();
    w.StopSequence();
    EXPECT_EQ(ended.count(), 2);
    EXPECT_TRUE(prompts->calls().isEmpty());
}

TEST_F(MainWindowTest, TheCleanTickFinishesPaidOrders) {
    TScopedClock clock(QDateTime(QDate(2018, 3, 2), QTime(12, 0, 0)));
    dm.Exec("insert into t_orderHead(SID,billno,tablenum,status,paydate) values(1,'B1','A01',2,'2018-03-02 11:20:00')");
    dm.Exec("insert into t_orderHead(SID,billno,tablenum,status,paydate) values(2,'B2','A02',2,'2018-03-02 11:40:00')");
    TfrmMain &w = Open();
    SysInfo.LoginModel = 2;
    w.TimerCleanTimer();
    ASSERT_TRUE(w.waitForCleanWork(20000));
    QSqlQuery rows = dm.Exec("select isok from t_orderHead order by SID");
    QList<int> isok;
    while (rows.next())
        isok << rows.value(0).toInt();
    EXPECT_EQ(isok, (QList<int>{1, 0})); // paid 40 and 20 minutes ago, released after 30
    EXPECT_TRUE(cloud.requests("setfinish").isEmpty());

    SysInfo.LoginModel = 0;
    w.TimerCleanTimer();
    ASSERT_TRUE(w.waitForCleanWork(20000));
    EXPECT_EQ(cloud.requests("setfinish"), QStringList{"setfinish&billno=0000000&uid=8001"});
}

TEST_F(MainWindowTest, ACleanIntervalOfZeroNeverRuns) {
    SysInfo.autoClean = true;
    SysInfo.CleanMins = 0;
    TfrmMain &w = Open();
    EXPECT_FALSE(w.TimerClean.isActive());
    w.btn1Click();
    EXPECT_FALSE(w.TimerClean.isActive());
    SysInfo.CleanMins = 30;
}

TEST_F(MainWindowTest, ANoticeShownDuringAPrintRunStartsNoSecondRun) {
    TfrmMain &w = Open();
    int runsBeforeTheNoticeClosed = -1;
    // While the notice is up: the refresh command restarts the print timer, which is made to fire at once, and a
    // stored head becomes due.
    TModalNoticePrompts notice([&] {
        w.TimerRefresh.setInterval(10);
        w.btn1Click();
        w.wakeTimer.start(0);
        QTimer::singleShot(700, [&] { runsBeforeTheNoticeClosed = passes.bills; });
    });
    SetPrompts(&notice);
    passes.notice = [&] {
        passes.notice = nullptr;
        Prompts().warning("台号：A01,\"订单打印机\"，初始化错误，请检查或重设打印机！");
    };
    w.TimerRefreshTimer();
    EXPECT_TRUE(WaitUntil([&] { return runsBeforeTheNoticeClosed >= 0 && passes.bills >= 2; }));
    SetPrompts(&*prompts);
    EXPECT_EQ(runsBeforeTheNoticeClosed, 1); // nothing started inside or beside the run that showed the notice
    EXPECT_EQ(passes.deepest, 1);
    EXPECT_EQ(notice.texts("warning").size(), 1);
    w.TimerRefresh.setInterval(6000);
    EXPECT_TRUE(WaitUntil([&] { return !w.printing(); }));
}

TEST_F(MainWindowTest, AStoredHeadWakesThePassesWhenItBecomesDue) {
    TfrmMain &w = Open();
    passes.dueInMs = 300;
    w.TimerRefreshTimer();
    // The run names a head due in 300 ms: a second run comes then, long before the next print tick.
    EXPECT_TRUE(WaitUntil([&] { return passes.bills >= 2; }, std::chrono::milliseconds(2500)));
    WaitUntil([] { return false; }, std::chrono::milliseconds(1000));
    EXPECT_EQ(passes.bills, 2); // the woken run found nothing waiting: no further wake
    EXPECT_TRUE(w.TimerRefresh.isActive());
}
