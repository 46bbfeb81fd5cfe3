/*
 * Runs the cloudsim tool: a command word in the second argument goes to the admin commands,
 * anything else starts the server. The server path parses options, blocks the stop signals, opens
 * the state, starts HTTP serving and the optional demo-order thread, then waits for SIGINT or
 * SIGTERM and tears down. Option errors exit with 2, runtime failures with 1, and a signal stop
 * with 0.
 */
#include "CloudProgram.h"

#include "AdminCommands.h"
#include "CloudOptions.h"
#include "DemoOrders.h"
#include "DemoShop.h"

#include <csignal>
#include <cstdio>
#include <iostream>
#include <optional>

namespace {

std::unique_ptr<TCloudState> OpenState(const TCloudOptions &options) {
    auto state = std::make_unique<TCloudState>(options.dbFile, SystemClock(), options.release);
    // Seeding runs inside db.transaction; SeedDemoShop leaves a database that already holds the
    // demo shop unchanged.
    if (options.seedDemo)
        state->db.transaction([&] { SeedDemoShop(*state, options.demoPassword); });
    return state;
}

// Blocks SIGINT and SIGTERM in this thread and in every thread started after it; WaitForStop takes them.
sigset_t BlockStopSignals() {
    sigset_t stopSet;
    sigemptyset(&stopSet);
    sigaddset(&stopSet, SIGINT);
    sigaddset(&stopSet, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSet, nullptr);
    return stopSet;
}

int RunServer(const QStringList &arguments) {
    TCloudOptions options;
    try {
        options = ParseServerOptions(arguments);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "cloudsim: %s\n", error.what());
        return 2;
    }
    // This must come before TStateThread, TCloudServer and TDemoOrders start their threads, so
    // that every one of them inherits the mask and the signals wait for sigwait below.
    const sigset_t stopSignals = BlockStopSignals();
    TRequestLog log(std::cout);
    try {
        TStateThread state([&options] { return OpenState(options); });
        TFaultPlan faults(options.faults);
        TCloudServer server(state, faults, log, options.server);
        server.start();
        log.write(QStringLiteral("cloudsim listening on %1 (db %2%3)")
                      .arg(server.baseUrl(), options.dbFile,
                           options.seedDemo ? QStringLiteral(", demo shop 8001") : QString()));
        std::optional<TDemoOrders> demoOrders;
        if (options.demoOrdersEvery > 0)
            demoOrders.emplace(state, log, server.baseUrl(), options.demoOrdersEvery);
        int signal = 0;
        sigwait(&stopSignals, &signal);
        // Joins the demo thread before the server stops; state and log are declared earlier in
        // this scope, so they outlive both.
        demoOrders.reset();
        server.stop();
        log.write(QStringLiteral("cloudsim stopped (%1)").arg(QString::fromLatin1(strsignal(signal))));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "cloudsim: %s\n", error.what());
        return 1;
    }
    return 0;
}

} // namespace

int RunCloudsim(const QStringList &arguments) {
    if (arguments.size() > 1 && IsAdminCommand(arguments[1]))
        return RunAdminCommand(arguments);
    return RunServer(arguments);
}
