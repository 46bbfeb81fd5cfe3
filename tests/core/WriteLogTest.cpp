/*
 * Tests WriteLog, which appends entries to a text file under the station's Logs folder named by
 * the day, but only while SysInfo.wlog is on. A TScopedClock fixes the time, so the file name and
 * stamps are known, and tests advance it. TearDown switches logging off again.
 */
#include "TestSupport.h"
#include "utFunctions.h"
#include "utSystemConst.h"

#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <thread>

class WriteLogTest : public ::testing::Test {
protected:
    TTempStation station;
    TScopedClock clock{QDateTime(QDate(2018, 1, 26), QTime(14, 30, 5))};
    void TearDown() override { SysInfo.wlog = 0; }
};

TEST_F(WriteLogTest, NothingAtAllWhileTheSwitchIsOff) {
    SysInfo.wlog = 0;
    WriteLog("连接失败", true);
    // With the switch off, not even the Logs folder is made.
    EXPECT_FALSE(QDir(station.file("Logs")).exists());
}

TEST_F(WriteLogTest, EntriesOfTheDayWithTheirBlankLine) {
    SysInfo.wlog = 1;
    WriteLog("登录参数赋值错：bad", true);
    clock.clock().advance(2);
    WriteLog("同步完成", false);
    // Each entry is its stamp, the text, CRLF and a blank CRLF line; passing true adds a second
    // blank and the error label before the text.
    EXPECT_EQ(QString::fromUtf8(station.readFile("Logs/2018-01-26.txt")),
              "2018-01-26 14:30:05  错误信息:登录参数赋值错：bad\r\n\r\n"
              "2018-01-26 14:30:07 同步完成\r\n\r\n");
    // Advancing a full day moves writing to the next day's file.
    clock.clock().advance(24 * 3600);
    WriteLog("next day", false);
    EXPECT_TRUE(QFile::exists(station.file("Logs/2018-01-27.txt")));
}

TEST_F(WriteLogTest, ConcurrentWritersLoseNothing) {
    SysInfo.wlog = 1;
    constexpr int perThread = 400;
    auto writer = [](char tag) {
        for (int i = 0; i < perThread; ++i)
            WriteLog(QStringLiteral("%1-%2 %3").arg(tag).arg(i).arg(QString(200, tag)), false);
    };
    std::thread a(writer, 'a'), b(writer, 'b'), c(writer, 'c');
    a.join();
    b.join();
    c.join();
    const QStringList entries =
        QString::fromUtf8(station.readFile("Logs/2018-01-26.txt")).split("\r\n\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(entries.size(), 3 * perThread);
    // Every entry whole: no two writers' bytes interleaved.
    const QRegularExpression whole(R"(^2018-01-26 14:30:05 ([abc])-\d+ \1{200}$)");
    for (const QString &entry : entries)
        EXPECT_TRUE(whole.match(entry).hasMatch()) << entry.toStdString();
}
