// A small program for the platform tests: takes a program's single-instance lock on the station of DUKAPO_HOME,
// listens on the stop channel under a caption and reports each step on stdout, one line each.
//
//   platform_probe --program NAME --caption TEXT [--block-main] [--spawn-child]
//   platform_probe --network
#include "NetworkState.h"
#include "ProbeCodes.h"
#include "SingleInstance.h"
#include "StopChannel.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

namespace {

// Flushes after each line so a reader of the pipe sees each step at once.
void Say(const QString &line) {
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// Starts "sleep 300" the plain way, inheriting every descriptor that is not marked close-on-exec.
pid_t SpawnSleeper() {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only the three standard descriptors are pointed at /dev/null, so the sleeper writes nothing
    // into the report; every other descriptor not marked close-on-exec stays open in it.
    for (int fd : {0, 1, 2})
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
    char sleep[] = "sleep";
    char seconds[] = "300";
    char *args[] = {sleep, seconds, nullptr};
    pid_t pid = 0;
    // A failed spawn is reported as "child 0".
    if (posix_spawnp(&pid, sleep, &actions, nullptr, args, environ) != 0)
        pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Prints three lines: the backend name, or "none" when there is no QNetworkInformation instance,
// then the interface check and the overall state as 0 or 1.
int ReportNetwork() {
    const bool connected = IsNetworkConnected();
    const QNetworkInformation *info = QNetworkInformation::instance();
    Say(QStringLiteral("backend ") + (info ? info->backendName() : QStringLiteral("none")));
    Say(QStringLiteral("interfaces %1").arg(int(HasConnectedInterface())));
    Say(QStringLiteral("network %1").arg(int(connected)));
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption program(QStringLiteral("program"), QStringLiteral("lock name"), QStringLiteral("name"));
    const QCommandLineOption caption(QStringLiteral("caption"), QStringLiteral("window caption"),
                                     QStringLiteral("text"));
    const QCommandLineOption blockMain(QStringLiteral("block-main"), QStringLiteral("hang the main thread"));
    const QCommandLineOption spawnChild(QStringLiteral("spawn-child"), QStringLiteral("start a long-lived program"));
    const QCommandLineOption network(QStringLiteral("network"), QStringLiteral("report the connection state"));
    parser.addOptions({program, caption, blockMain, spawnChild, network});
    parser.process(app);

    // The network report needs neither the lock nor the stop channel.
    if (parser.isSet(network))
        return ReportNetwork();

    // The lock is taken before listening, so a second probe for the same program stops here and
    // never claims the caption.
    TSingleInstance instance(parser.value(program));
    if (!instance.acquired()) {
        Say(QStringLiteral("already running"));
        return ProbeAlreadyRunning;
    }
    Say(QStringLiteral("locked ") + instance.lockFile());

    TStopChannel channel;
    if (!channel.listen(parser.value(caption))) {
        Say(QStringLiteral("caption taken"));
        return ProbeCaptionTaken;
    }
    // Each message is echoed; only the stop message ends the event loop, with ProbeStopped as the
    // exit code.
    QObject::connect(&channel, &TStopChannel::messageReceived, [](const QString &message) {
        Say(QStringLiteral("message ") + message);
        if (message == StopMessage())
            QCoreApplication::exit(ProbeStopped);
    });
    Say(QStringLiteral("listening pid %1").arg(::getpid()));

    if (parser.isSet(spawnChild))
        Say(QStringLiteral("child %1").arg(SpawnSleeper()));

    Say(QStringLiteral("serving"));
    // The main thread never reaches app.exec, so the event loop never runs and the connected
    // handler is not called on it.
    if (parser.isSet(blockMain))
        for (;;)
            ::pause();
    return app.exec();
}
