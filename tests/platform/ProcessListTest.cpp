/*
 * Starts real processes and asks IsProcessRunning about them: a probe binary looked up by bare
 * name, full path, any letter case and an optional ".exe" suffix; a shell script looked up by its
 * own file name; and a forked child checked while alive, once it has ended but is unreaped, and
 * after it is reaped. Each test waits for a sign from the process, either its output or a pipe
 * byte, before the first lookup, so no lookup races the start.
 */
#include "ProcessList.h"
#include "Probe.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(ProcessList, FindsARunningProgramByNameOrPathWithoutRegardToCase) {
    TTempStation station;
    TProbe probe(station.path(), QStringLiteral("DUKAPOSVR"), QStringLiteral("probe window"));
    ASSERT_TRUE(probe.ready()) << probe.output().toStdString();
    const QString path = BinPath(QStringLiteral("platform_probe"));

    struct Case {
        QString name;
        bool found;
    };
    // Near misses must fail: a longer name, a name missing its first letter, a cut-off suffix, the
    // right name in another folder, and the empty name.
    const Case cases[] = {
        {QStringLiteral("platform_probe"), true},
        {QStringLiteral("PLATFORM_PROBE"), true},
        {QStringLiteral("platform_probe.exe"), true},
        {QStringLiteral("Platform_Probe.EXE"), true},
        {path, true},
        {path.toUpper() + QStringLiteral(".exe"), true},
        {QStringLiteral("platform_probe_made_up"), false},
        {QStringLiteral("latform_probe"), false},
        {QStringLiteral("platform_probe.ex"), false},
        {QStringLiteral("/made/up/folder/platform_probe"), false},
        {QString(), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsProcessRunning(c.name), c.found) << c.name.toStdString();
}

TEST(ProcessList, FindsAScriptByItsOwnName) {
    QTemporaryDir dir;
    const QString name = QStringLiteral("till%1").arg(::getpid()); // unique while tests of several builds run
    const QString script = dir.filePath(name);
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\necho started\nread line\n"); // waits on its input, no child process
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }
    // Before the script runs the same name must not match, so the later match can only come from
    // this script.
    EXPECT_FALSE(IsProcessRunning(name));
    TChildProgram running(script, {});
    ASSERT_TRUE(running.waitForOutput(QStringLiteral("started")));
    EXPECT_TRUE(IsProcessRunning(name.toUpper() + QStringLiteral(".exe")));
}

// A process that has ended but was not yet reaped by its parent is no running program.
TEST(ProcessList, EndedProcessDoesNotCount) {
    // PR_SET_NAME keeps at most 15 characters; "zmb" plus a process id stays within that.
    const QByteArray name = "zmb" + QByteArray::number(::getpid());
    int go[2];
    int started[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(started), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child renames itself, reports through started, then blocks reading go until the parent
    // closes its end, and only then exits.
    if (child == 0) {
        ::close(go[1]);
        ::close(started[0]);
        ::prctl(PR_SET_NAME, name.constData());
        char byte = 1;
        (void)!::write(started[1], &byte, 1);
        (void)!::read(go[0], &byte, 1);
        ::_exit(0);
    }
    ::close(started[1]);
    ::close(go[0]);
    char byte = 0;
    ASSERT_EQ(::read(started[0], &byte, 1), 1);
    EXPECT_TRUE(IsProcessRunning(QString::fromLatin1(name)));

    ::close(go[1]);
    // Once go's write end is closed, the child's read returns and the child exits; it stays in
    // state Z, read after the closing parenthesis in /proc/<pid>/stat, until waitpid reaps it.
    const auto isZombie = [child] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(child));
        return stat.open(QIODevice::ReadOnly) && stat.readAll().contains(") Z ");
    };
    ASSERT_TRUE(WaitUntil(isZombie));
    EXPECT_FALSE(IsProcessRunning(QString::fromLatin1(name)));

    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(started[0]);
    EXPECT_FALSE(IsProcessRunning(QString::fromLatin1(name)));
}
