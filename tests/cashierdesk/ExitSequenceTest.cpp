/*
 * Exercises the exit path: ConfirmAndRunExit asks one question with No as the default, and only on
 * Yes runs the stop-timers callback and then the exit services. It expects those services in a
 * fixed order while the window is disabled, a working notice, both database connections closed,
 * and a backup plus a dated copy on disk. The fixture starts a data module holding one order head,
 * a temporary station, scripted prompts and a fixed clock. Recording() wraps every service in a
 * lambda that appends its name to done. A second test checks that RunDeleteOldHistory empties
 * t_saveHead only after a Yes.
 */
#include "ExitSequence.h"
#include "TestSupport.h"
#include "dmPub.h"
#include "utSystemConst.h"

#include <QApplication>
#include <QSqlQuery>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>
#include <memory>

namespace {

// The exit as the main window runs it, with a window standing in for the main window.
class ExitSequenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        dm = std::make_unique<TDmConn>();
        // ASSERT stops the test here if the data module is not ready, since every check below
        // queries it.
        ASSERT_EQ(dm->Start(), TDmStartResult::Ready);
        dm->Exec("insert into t_orderHead(SID,billno,billdate) values(1,'OLD','2026-12-09 12:00:00')");
        window.show();
    }
    // Services that record what they were asked, with the window's state at that moment.
    TExitServices Recording() {
        TExitServices services;
        services.postStopMessage = [this] { done << "stop"; };
        services.logout = [this] {
            done << "logout";
            // Takes the window's enabled state while the upkeep is running; the Yes test expects
            // it to be false, then true again once the exit returns.
            windowEnabledDuringUpkeep = window.isEnabled();
        };
        services.killServiceDesk = [this] { done << "kill"; };
        // The pause length is ignored, so the recorded sequence does not really wait.
        services.pause = [this](int) { done << "pause"; };
        return services;
    }

    TTempStation station;
    TScopedPrompts prompts;
    // The fixed clock supplies both the day that names the DataBack copy and the evening hour that
    // adds compaction to the Yes test.
    TScopedClock clock{QDateTime(QDate(2026, 12, 10), QTime(21, 0))};
    std::unique_ptr<TDmConn> dm;
    QWidget window;
    QStringList done;
    // Starts true so that a run in which logout is never called cannot pass the check that expects
    // false.
    bool windowEnabledDuringUpkeep = true;
};

TEST_F(ExitSequenceTest, AnsweringNoKeepsEverythingRunning) {
    prompts->setNextAnswer(MsgBox::IdNo);
    bool timersStopped = false;
    // On No the call returns false and neither the callback nor any service runs.
    EXPECT_FALSE(ConfirmAndRunExit(
        &window, [&] { timersStopped = true; }, Recording()));
    ASSERT_EQ(prompts->calls().size(), 1);
    EXPECT_EQ(prompts->calls().first().text, "是否退出系统？");
    // Masking with DefButton2 checks that the second button, No, is the default, so pressing Enter
    // does not exit.
    EXPECT_EQ(prompts->calls().first().flags & MsgBox::DefButton2, MsgBox::DefButton2);
    EXPECT_FALSE(timersStopped);
    EXPECT_TRUE(done.isEmpty());
    EXPECT_TRUE(dm->Conn.isOpen());
}

TEST_F(ExitSequenceTest, YesRunsTheUpkeepOffTheScreenWithTheWorkingWindowShown) {
    prompts->setNextAnswer(MsgBox::IdYes);
    bool timersStopped = false;
    int turns = 0; // the screen's loop keeps turning while the upkeep runs
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++turns; });
    // A zero-interval timer fires on every turn of the event loop, so a positive count shows the
    // upkeep let the loop run.
    ticker.start(0);

    EXPECT_TRUE(ConfirmAndRunExit(
        &window, [&] { timersStopped = true; }, Recording()));

    EXPECT_TRUE(timersStopped);
    EXPECT_EQ(done, QStringList({"stop", "logout", "pause", "kill", "kill"})); // 21:00: compaction too
    EXPECT_FALSE(windowEnabledDuringUpkeep);
    EXPECT_TRUE(window.isEnabled());
    EXPECT_GT(turns, 0);
    EXPECT_EQ(prompts->texts("showDoing"), QStringList{"软件退出中，请稍候..."});
    EXPECT_TRUE(prompts->texts("setDoingText").contains("正在压缩数据库..."));
    // The working notice shown at the start must be closed again by the end.
    EXPECT_FALSE(prompts->doingShown());
    EXPECT_FALSE(dm->Conn.isOpen());
    EXPECT_FALSE(dm->conn2.isOpen());
    EXPECT_TRUE(QFile::exists(station.file("Data/kdb.back")));
    EXPECT_TRUE(QFile::exists(station.file("DataBack/2026-12-10.db")));
}

TEST_F(ExitSequenceTest, OldHistoryIsDeletedOnlyAfterAYes) {
    // This row is dated before last month by the fixed clock, so a confirmed delete removes it.
    dm->Exec("insert into t_saveHead(SID,billno,billdate) values(1,'NOV','2026-11-20 12:00:00')");
    prompts->setNextAnswer(MsgBox::IdNo);
    RunDeleteOldHistory(&window);
    EXPECT_EQ(prompts->texts("messageBox"), QStringList{"将删除上个月以前的所有交易记录，确定吗？"});
    QSqlQuery kept = dm->Exec("select count(*) from t_saveHead");
    ASSERT_TRUE(kept.next());
    EXPECT_EQ(kept.value(0).toInt(), 1);
    // finish() releases the open select before the delete runs on the same connection.
    kept.finish();

    // Clearing the recorded prompts makes the next texts() calls see only the second run.
    prompts->clear();
    prompts->setNextAnswer(MsgBox::IdYes);
    RunDeleteOldHistory(&window);
    EXPECT_EQ(prompts->texts("showDoing"), QStringList{"正在删除历史数据..."});
    EXPECT_EQ(prompts->texts("warnMessage"), QStringList{"删除历史数据处理完成！"});
    QSqlQuery gone = dm->Exec("select count(*) from t_saveHead");
    ASSERT_TRUE(gone.next());
    EXPECT_EQ(gone.value(0).toInt(), 0);
}

} // namespace
