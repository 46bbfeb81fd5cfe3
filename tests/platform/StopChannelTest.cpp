#include "StopChannel.h"
#include "Probe.h"
#include "utSystemConst.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <functional>
#include <iostream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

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

TEST(StopChannel, PathStandsForCaptionAndStation) {
    QTemporaryDir dir;
    const QString folder = dir.path();
    const QString link = dir.path() + QStringLiteral("-link");
    ASSERT_TRUE(QFile::link(folder, link));
    const QString path = StopChannelPath(ServiceDeskCaption(), folder + QLatin1Char('/'));

    EXPECT_TRUE(path.startsWith(QFileInfo(folder).canonicalFilePath() + QStringLiteral("/run/"))) << path.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/run/[a-z0-9.]{1,40}$")).match(path).hasMatch())
        << path.toStdString();
    EXPECT_EQ(StopChannelPath(ServiceDeskCaption(), folder), path);
    EXPECT_EQ(StopChannelPath(ServiceDeskCaption(), link + QLatin1Char('/')), path);
    EXPECT_NE(StopChannelPath(QStringLiteral("青禾收银打印台"), folder), path);
    EXPECT_NE(StopChannelPath(ServiceDeskCaption(), folder + QStringLiteral("/Data")), path);
    QFile::remove(link);
}

TEST(StopChannel, TheSocketLivesInAFolderOfTheUserOnly) {
    const mode_t oldMask = ::umask(022);
    TTempStation station;
    TStopChannel channel;
    ASSERT_TRUE(channel.listen(ServiceDeskCaption()));
    ::umask(oldMask);

    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(station.file("run")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const QString socket = StopChannelPath(ServiceDeskCaption(), station.path());
    ASSERT_EQ(::lstat(QFile::encodeName(socket).constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_TRUE(PostMessageByCaption(ServiceDeskCaption(), StopMessage()));
}

// An owner killed outright leaves its socket file behind; the next owner takes its place.
TEST(StopChannel, ASocketLeftByADeadOwnerIsReplaced) {
    TTempStation station;
    {
        TProbe owner(station.path(), kProgram, ServiceDeskCaption());
        ASSERT_TRUE(owner.ready()) << owner.output().toStdString();
        ::kill(pid_t(owner.process().processId()), SIGKILL);
        ASSERT_TRUE(owner.ended());
    }
    ASSERT_TRUE(QFileInfo::exists(StopChannelPath(ServiceDeskCaption(), station.path())));

    TProbe next(station.path(), kProgram, ServiceDeskCaption());
    ASSERT_TRUE(next.ready()) << next.output().toStdString();
    EXPECT_TRUE(PostMessageByCaption(ServiceDeskCaption(), StopMessage()));
    EXPECT_EQ(next.exitCode(), ProbeStopped) << next.output().toStdString();
}

namespace {

// Collects what the program writes through qCritical.
class TCriticalMessages {
public:
    TCriticalMessages() { previous_ = qInstallMessageHandler(&TCriticalMessages::collect); }
    ~TCriticalMessages() { qInstallMessageHandler(previous_); }
    static QStringList &lines() {
        static QStringList collected;
        return collected;
    }

private:
    static void collect(QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type == QtCriticalMsg)
            lines() << text;
    }
    QtMessageHandler previous_ = nullptr;
};

// A channel folder that others could write into, or that leads elsewhere, is not used: the listener says so
// loudly, and a sender does not talk to whatever sits in it.
struct TBadFolder {
    const char *what;
    std::function<void(const QString &run, const QString &elsewhere)> make;
    const char *reason;
};

} // namespace

TEST(StopChannel, AChannelFolderThatIsNotPrivateIsRefusedLoudly) {
    const TBadFolder cases[] = {
        {"open to the group and others",
         [](const QString &run, const QString &) {
             ASSERT_TRUE(QDir().mkpath(run));
             ASSERT_EQ(::chmod(QFile::encodeName(run).constData(), 0777), 0);
         },
         "权限 777"},
        {"a link to another folder",
         [](const QString &run, const QString &elsewhere) {
             ASSERT_TRUE(QDir().mkpath(elsewhere));
             ASSERT_EQ(::chmod(QFile::encodeName(elsewhere).constData(), 0700), 0);
             ASSERT_TRUE(QFile::link(elsewhere, run));
         },
         "run"},
    };
    for (const TBadFolder &c : cases) {
        SCOPED_TRACE(c.what);
        TTempStation station;
        QTemporaryDir elsewhere;
        c.make(station.file("run"), elsewhere.path() + QStringLiteral("/run"));
        SysInfo.wlog = 1;
        TCriticalMessages critical;
        TCriticalMessages::lines().clear();

        TScopedPrompts prompts;

        TStopChannel channel;
        EXPECT_FALSE(channel.listen(ServiceDeskCaption()));
        SysInfo.wlog = 0;

        EXPECT_TRUE(channel.errorString().contains(QString::fromUtf8(c.reason))) << channel.errorString().toStdString();
        ASSERT_EQ(TCriticalMessages::lines().size(), 1);
        EXPECT_TRUE(
            TCriticalMessages::lines()[0].startsWith(QStringLiteral("停止通道无法监听（青禾收银打印服务台）：")))
            << TCriticalMessages::lines()[0].toStdString();
        const QStringList logs = QDir(station.file("Logs")).entryList(QDir::Files);
        ASSERT_EQ(logs.size(), 1);
        EXPECT_TRUE(QString::fromUtf8(station.readFile(QStringLiteral("Logs/") + logs[0]))
                        .contains(TCriticalMessages::lines()[0]));
        EXPECT_EQ(prompts->texts("notify"), QStringList{TCriticalMessages::lines()[0]});
        EXPECT_FALSE(PostMessageByCaption(ServiceDeskCaption(), StopMessage()));
    }
}

namespace {

constexpr uid_t kNobody = 65534;

// Another user of the machine, in a process of its own, that tries to take the station's stop channel before the
// service desk starts: it binds the abstract socket name an earlier design of the channel used, and creates the
// channel folder and socket where the station's folder lets it. Needs root to become that user.
class TSquatter {
public:
    TSquatter(const QString &stationFolder, const QString &caption) {
        const QString normal = QFileInfo(stationFolder).canonicalFilePath();
        const QByteArray key = caption.toUtf8() + '\0' + normal.toUtf8();
        const QByteArray abstractName =
            "dukapo-" + QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(32);
        const QByteArray run = QFile::encodeName(normal + QStringLiteral("/run"));
        const QByteArray socketFile = QFile::encodeName(StopChannelPath(caption, stationFolder));
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            // Only plain system calls from here on: this is a copy of a process with threads.
            ::close(ready[0]);
            if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
                ::_exit(1);
            char took = 0;
            sockaddr_un abstract{};
            abstract.sun_family = AF_UNIX;
            std::memcpy(abstract.sun_path + 1, abstractName.constData(), size_t(abstractName.size()));
            const int a = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (::bind(a, reinterpret_cast<sockaddr *>(&abstract),
                       socklen_t(offsetof(sockaddr_un, sun_path) + 1 + abstractName.size())) == 0 &&
                ::listen(a, 4) == 0)
                took |= 1;
            if (::mkdir(run.constData(), 0777) == 0) {
                ::chmod(run.constData(), 0777);
                took |= 2;
            }
            sockaddr_un file{};
            file.sun_family = AF_UNIX;
            std::memcpy(file.sun_path, socketFile.constData(), size_t(socketFile.size()));
            const int f = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (::bind(f, reinterpret_cast<sockaddr *>(&file), sizeof file) == 0 && ::listen(f, 4) == 0)
                took |= 4;
            (void)!::write(ready[1], &took, 1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        if (pid_ > 0 && ::read(ready[0], &took_, 1) != 1)
            took_ = -1;
        ::close(ready[0]);
    }
    ~TSquatter() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool started() const { return pid_ > 0 && took_ >= 0; }
    bool tookAbstractName() const { return took_ & 1; }
    bool tookFolder() const { return took_ & 2; }
    bool tookSocket() const { return took_ & 4; }

private:
    pid_t pid_ = -1;
    char took_ = -1;
};

} // namespace

// The station folder is the user's own: another user can take no name that the service desk needs, and the cashier
// desk still stops it.
TEST(StopChannel, AnotherUserCannotTakeTheChannel) {
    if (::getuid() != 0)
        GTEST_SKIP() << "becoming another user needs root";
    TTempStation station;
    TSquatter squatter(station.path(), ServiceDeskCaption());
    ASSERT_TRUE(squatter.started());
    EXPECT_TRUE(squatter.tookAbstractName()) << "what took the channel of the earlier design";
    EXPECT_FALSE(squatter.tookFolder());
    EXPECT_FALSE(squatter.tookSocket());

    TProbe owner(station.path(), kProgram, ServiceDeskCaption());
    ASSERT_TRUE(owner.ready()) << owner.output().toStdString();
    EXPECT_TRUE(PostMessageByCaption(ServiceDeskCaption(), StopMessage()));
    EXPECT_EQ(owner.exitCode(), ProbeStopped) << owner.output().toStdString();
    TProbe again(station.path(), kProgram, ServiceDeskCaption());
    ASSERT_TRUE(again.ready()) << again.output().toStdString();
    EXPECT_TRUE(KillProcessByCaption(ServiceDeskCaption()));
    EXPECT_EQ(again.exitCode(), 4) << again.output().toStdString();
}

// A station folder that everybody may write into lets another user make the channel folder first. The service
// desk then refuses it loudly, and the cashier desk never talks to the socket of that user.
TEST(StopChannel, AChannelFolderOfAnotherUserIsNeitherUsedNorTalkedTo) {
    if (::getuid() != 0)
        GTEST_SKIP() << "becoming another user needs root";
    TTempStation station;
    ASSERT_EQ(::chmod(QFile::encodeName(station.path()).constData(), 01777), 0);
    TSquatter squatter(station.path(), ServiceDeskCaption());
    ASSERT_TRUE(squatter.started());
    ASSERT_TRUE(squatter.tookFolder());
    ASSERT_TRUE(squatter.tookSocket());

    TProbe owner(station.path(), kProgram, ServiceDeskCaption());
    ASSERT_TRUE(owner.ended());
    EXPECT_EQ(owner.exitCode(), ProbeCaptionTaken) << owner.output().toStdString();
    EXPECT_TRUE(owner.output().contains(QStringLiteral("停止通道无法监听（青禾收银打印服务台）：")))
        << owner.output().toStdString();
    EXPECT_TRUE(owner.output().contains(QStringLiteral("另一个用户"))) << owner.output().toStdString();
    EXPECT_FALSE(PostMessageByCaption(ServiceDeskCaption(), StopMessage()));
    EXPECT_FALSE(KillProcessByCaption(ServiceDeskCaption()));
}
