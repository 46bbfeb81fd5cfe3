/*
 * Starts DUKAPOSVR as a child process in a temporary station folder and checks how it starts and
 * how it ends. StartDesk returns once a ping posted to the desk's caption gets through or the
 * process has stopped. Each test therefore first asserts that the desk is still running, and
 * prints its output if it is not. The exit status and exit code are then compared for each way of
 * ending it.
 */
#include "StopChannel.h"
#include "TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

// DUKAPOSVR as a process: one copy per station, ended by the stop message, by SIGTERM or by its caption.
class ProgramTest : public ::testing::Test {
protected:
    std::unique_ptr<TChildProgram> StartDesk() {
        auto desk = std::make_unique<TChildProgram>(BinPath("DUKAPOSVR"), QStringList{}, station.path());
        // Listening on its caption means the desk is up: its database is open and its window made.
        WaitUntil([&] {
            return PostMessageByCaption(ServiceDeskCaption(), "ping") ||
                   desk->process().state() == QProcess::NotRunning;
        });
        return desk;
    }

    TTempStation station;
};

TEST_F(ProgramTest, OneCopyPerStationAndTheStopMessageEndsIt) {
    auto desk = StartDesk();
    ASSERT_EQ(desk->process().state(), QProcess::Running) << desk->output().toStdString();
    EXPECT_TRUE(QFile::exists(station.file("Data/kdb.db")));
    EXPECT_TRUE(QFile::exists(station.file("img/start.png")));

    // A second copy on the same folder must leave by itself within 20 s with code 0, while the
    // first copy keeps running.
    TChildProgram second(BinPath("DUKAPOSVR"), {}, station.path());
    ASSERT_TRUE(second.process().waitForFinished(20000));
    EXPECT_EQ(second.process().exitCode(), 0);
    EXPECT_EQ(desk->process().state(), QProcess::Running);

    EXPECT_TRUE(PostMessageByCaption(ServiceDeskCaption(), StopMessage()));
    ASSERT_TRUE(desk->process().waitForFinished(20000));
    EXPECT_EQ(desk->process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(desk->process().exitCode(), 0);
}

TEST_F(ProgramTest, TerminationAndTheCaptionKill) {
    auto desk = StartDesk();
    ASSERT_EQ(desk->process().state(), QProcess::Running) << desk->output().toStdString();
    EXPECT_TRUE(desk->terminate(std::chrono::seconds(20)));
    EXPECT_EQ(desk->process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(desk->process().exitCode(), 0);

    desk = StartDesk();
    ASSERT_EQ(desk->process().state(), QProcess::Running) << desk->output().toStdString();
    EXPECT_TRUE(KillProcessByCaption(ServiceDeskCaption()));
    ASSERT_TRUE(desk->process().waitForFinished(20000));
    // The caption kill gives exit code 4, unlike the code 0 of the stop message and of terminate.
    EXPECT_EQ(desk->process().exitCode(), 4);
}
