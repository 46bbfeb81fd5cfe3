/*
 * Runs platform_probe copies and TSingleInstance objects to check a lock per program and per
 * station. A second copy of the same program on the same station exits with ProbeAlreadyRunning
 * before it listens, while a copy on another station or of another program runs beside it. Neither
 * a copy killed outright nor one whose spawned child still lives keeps the next copy out. The lock
 * is a file named after the program in the station folder, and a second holder fails to take it,
 * even in the same process, until the first holder is destroyed.
 */
#include "SingleInstance.h"
#include "Probe.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

const QString kService = QStringLiteral("DUKAPOSVR");
const QString kCashier = QStringLiteral("DUKAPOSOFTWARE");

// Each program gets its own caption, so a second probe that may run never shares a caption with
// the first one.
QString CaptionOf(const QString &program) {
    return QStringLiteral("probe window ") + program;
}

} // namespace

TEST(SingleInstance, SecondCopyOnTheSameStationEndsAtOnce) {
    TTempStation station;
    QTemporaryDir otherStation;
    struct Case {
        const char *what;
        QString station;
        QString program;
        bool runs;
    };
    const Case cases[] = {
        {"same program, same station", station.path(), kService, false},
        {"same program, other station", otherStation.path(), kService, true},
        {"other program, same station", station.path(), kCashier, true},
    };
    TProbe first(station.path(), kService, CaptionOf(kService));
    ASSERT_TRUE(first.ready()) << first.output().toStdString();

    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TProbe second(c.station, c.program, CaptionOf(c.program));
        if (c.runs) {
            EXPECT_TRUE(second.ready()) << second.output().toStdString();
        } else {
            EXPECT_EQ(second.exitCode(), ProbeAlreadyRunning) << second.output().toStdString();
            // The refused copy must end before it starts listening, not after.
            EXPECT_FALSE(second.output().contains(QStringLiteral("listening"))) << second.output().toStdString();
        }
    }
    EXPECT_EQ(first.process().state(), QProcess::Running);
}

TEST(SingleInstance, KilledCopyDoesNotBlockTheNextStart) {
    TTempStation station;
    TProbe first(station.path(), kService, CaptionOf(kService));
    ASSERT_TRUE(first.ready()) << first.output().toStdString();
    first.process().kill();
    ASSERT_TRUE(first.ended());

    TProbe next(station.path(), kService, CaptionOf(kService));
    EXPECT_TRUE(next.ready()) << next.output().toStdString();
}

// The cashier desk starts the service desk: a program started by a copy must not keep that copy's lock alive.
TEST(SingleInstance, ProgramsStartedByACopyDoNotHoldItsLock) {
    TTempStation station;
    TProbe first(station.path(), kCashier, CaptionOf(kCashier), {QStringLiteral("--spawn-child")});
    ASSERT_TRUE(first.ready()) << first.output().toStdString();
    const QString output = first.output();
    const qsizetype at = output.indexOf(QStringLiteral("child "));
    // Reads the number after "child " up to the line end; with no such text the pid is 0, and the
    // next assertion fails with the output shown.
    const pid_t child = at < 0 ? 0 : output.mid(at + 6).section(QLatin1Char('\n'), 0, 0).toInt();
    ASSERT_GT(child, 0) << output.toStdString();
    // Kills the spawned child on every way out of the test, including an early return from a
    // failed assertion.
    struct TKillChild {
        pid_t pid;
        ~TKillChild() { ::kill(pid, SIGKILL); }
    } killChild{child};

    first.process().kill();
    ASSERT_TRUE(first.ended());
    // Signal 0 only checks that the pid still exists, so the next start below must succeed while
    // the child lives on.
    ASSERT_EQ(::kill(child, 0), 0) << "the started program should outlive the copy";

    TProbe next(station.path(), kCashier, CaptionOf(kCashier));
    EXPECT_TRUE(next.ready()) << next.output().toStdString();
}

TEST(SingleInstance, LockFilePerProgramInTheStationFolder) {
    TTempStation station;
    for (const QString &program : {kService, kCashier}) {
        SCOPED_TRACE(program.toStdString());
        {
            TSingleInstance holder(program);
            EXPECT_TRUE(holder.acquired());
            EXPECT_EQ(holder.lockFile(), station.file(program + QStringLiteral(".lock")));
            EXPECT_TRUE(QFile::exists(holder.lockFile()));

            TSingleInstance again(program);
            EXPECT_FALSE(again.acquired());
        }
        TSingleInstance afterRelease(program);
        EXPECT_TRUE(afterRelease.acquired());
    }
}
