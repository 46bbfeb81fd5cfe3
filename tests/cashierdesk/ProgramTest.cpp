/*
 * Starts the cashier program twice on one temporary station. The second copy must exit at once
 * with code 0 while the first keeps running. The first start counts as done once it holds the
 * DUKAPOSOFTWARE instance and has laid down its database and images.
 */
#include "SingleInstance.h"
#include "TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

// DUKAPO as a process: one copy per station; a second start ends at once, silently.
TEST(CashierDeskProgram, ASecondStartOnTheSameStationEndsAtOnce) {
    TTempStation station;
    TChildProgram first(BinPath("DUKAPO"), {}, station.path());
    // True once the instance can no longer be acquired from here, that is, once the first process
    // holds it.
    ASSERT_TRUE(WaitUntil([&] { return !TSingleInstance(QStringLiteral("DUKAPOSOFTWARE")).acquired(); }))
        << first.output().toStdString();
    EXPECT_TRUE(WaitUntil([&] { return QFile::exists(station.file("Data/kdb.db")); }));
    EXPECT_TRUE(QFile::exists(station.file("img/board_dining.png")));

    TChildProgram second(BinPath("DUKAPO"), {}, station.path());
    // Gives the second copy up to 20 seconds to end.
    ASSERT_TRUE(second.process().waitForFinished(20000));
    EXPECT_EQ(second.process().exitCode(), 0);
    EXPECT_EQ(first.process().state(), QProcess::Running);
}
