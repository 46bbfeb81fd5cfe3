#include "StopChannel.h"
#include "Probe.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <iostream>

namespace {

const QString kProgram = QStringLiteral("DUKAPOSVR");

// SIGSTOP reaches the threads of a process one by one; true once every one of them is stopped.
bool AllThreadsStopped(pid_t pid) {
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    const QStringList threads = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return !threads.isEmpty() && std::all_of(threads.begin(), threads.end(), [&](const QString &thread) {
        QFile stat(tasks + QLatin1Char('/') + thread + QStringLiteral("/stat"));
        return stat.open(QIODevice::ReadOnly) && stat.readAll().contains(") T ");
    });
}

} // namespace

TEST(StopChannel, PostingTheStopMessageEndsTheOwner) {
    TTempStation station;
    TProbe owner(station.path(), kProgram, ServiceDeskCaption());
    ASSERT_TRUE(owner.ready()) << owner.output().toStdString();

    EXPECT_TRUE(PostMessageByCaption(ServiceDeskCaption(), StopMessage()));
    EXPECT_EQ(owner.exitCode(), ProbeStopped) << owner.output().toStdString();
    EXPECT_TRUE(owner.output().contains(QStringLiteral("message MyMessage"))) << owner.output().toStdString();
}

TEST(StopChannel, KillProcessByCaptionEndsTheOwnerWithExitCode4) {
    TTempStation station;
    struct Case {
        const char *what;
        QStringList options;
    };
    const Case cases[] = {
        {"main thread idle", {}},
        {"main thread hung", {QStringLiteral("--block-main")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TProbe owner(station.path(), kProgram, ServiceDeskCaption(), c.options);
        ASSERT_TRUE(owner.ready()) << owner.output().toStdString();

        EXPECT_TRUE(KillProcessByCaption(ServiceDeskCaption()));
        EXPECT_EQ(owner.exitCode(), 4) << owner.output().toStdString();
    }
}

// A process that takes no request at all (here: stopped) is killed outright.
TEST(StopChannel, KillProcessByCaptionKillsAnOwnerThatDoesNotAnswer) {
    TTempStation station;
    TProbe owner(station.path(), kProgram, ServiceDeskCaption());
    ASSERT_TRUE(owner.ready()) << owner.output().toStdString();
    const pid_t pid = pid_t(owner.process().processId());
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    ASSERT_TRUE(WaitUntil([pid] { return AllThreadsStopped(pid); }));

    EXPECT_TRUE(KillProcessByCaption(ServiceDeskCaption()));
    ASSERT_TRUE(owner.ended());
    EXPECT_EQ(owner.process().exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(owner.process().exitCode(), SIGKILL);
}

TEST(StopChannel, NothingHappensWithoutSuchAWindow) {
    TTempStation station;
    QTemporaryDir otherStation;
    TProbe bystander(otherStation.path(), kProgram, ServiceDeskCaption());
    ASSERT_TRUE(bystander.ready()) << bystander.output().toStdString();
    TProbe neighbour(station.path(), QStringLiteral("DUKAPOSOFTWARE"), QStringLiteral("青禾收银打印台"));
    ASSERT_TRUE(neighbour.ready()) << neighbour.output().toStdString();

    // The service desk's caption is held on another station only; this station has a window of another caption.
    QElapsedTimer took;
    took.start();
    EXPECT_FALSE(PostMessageByCaption(ServiceDeskCaption(), StopMessage()));
    EXPECT_FALSE(KillProcessByCaption(ServiceDeskCaption()));
    std::cout << "post and kill without a window took " << took.elapsed() << " ms\n";

    EXPECT_EQ(bystander.process().state(), QProcess::Running);
    EXPECT_EQ(neighbour.process().state(), QProcess::Running);
    EXPECT_FALSE(bystander.output().contains(QStringLiteral("message"))) << bystander.output().toStdString();
}

// The listener has its own thread: it takes a message while the main thread is inside the sending call, and the
// message reaches the main thread when that thread gets back to its event loop.
TEST(StopChannel, ListenerAnswersWhileTheMainThreadIsBusy) {
    TTempStation station;
    TStopChannel channel;
    ASSERT_TRUE(channel.listen(ServiceDeskCaption()));
    QStringList received;
    QObject::connect(&channel, &TStopChannel::messageReceived, [&](const QString &m) { received << m; });

    EXPECT_TRUE(PostMessageByCaption(ServiceDeskCaption(), StopMessage()));
    EXPECT_TRUE(PostMessageByCaption(ServiceDeskCaption(), QStringLiteral("你好 1128")));
    EXPECT_TRUE(received.isEmpty());
    EXPECT_TRUE(WaitUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(received, (QStringList{StopMessage(), QStringLiteral("你好 1128")}));

    TStopChannel second;
    EXPECT_FALSE(second.listen(ServiceDeskCaption())) << "one owner per caption and station";
}

TEST(StopChannel, NameStandsForCaptionAndStation) {
    QTemporaryDir dir;
    const QString folder = dir.path();
    const QString link = dir.path() + QStringLiteral("-link");
    ASSERT_TRUE(QFile::link(folder, link));
    const QString name = StopChannelName(ServiceDeskCaption(), folder + QLatin1Char('/'));

    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[a-z0-9-]{1,100}$")).match(name).hasMatch()) << name.toStdString();
    EXPECT_EQ(StopChannelName(ServiceDeskCaption(), folder), name);
    EXPECT_EQ(StopChannelName(ServiceDeskCaption(), link + QLatin1Char('/')), name);
    EXPECT_NE(StopChannelName(QStringLiteral("青禾收银打印台"), folder), name);
    EXPECT_NE(StopChannelName(ServiceDeskCaption(), folder + QStringLiteral("/Data")), name);
    QFile::remove(link);
}
