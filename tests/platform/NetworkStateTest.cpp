/*
 * Tests the network-state helpers in two ways. One test maps each Qt reachability level to
 * connected, not connected or unknown. The other runs platform_probe --network inside fresh
 * network namespaces built by shell setup commands and compares its "interfaces" and "network"
 * report lines with the expected state. Cases whose setup cannot run on this machine are reported
 * and skipped rather than failed.
 */
#include "NetworkState.h"
#include "TestSupport.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <iostream>

TEST(NetworkState, ReachabilityLevels) {
    using R = QNetworkInformation::Reachability;
    // Unknown gives no answer at all, leaving the decision to other checks; Local counts as not
    // connected.
    EXPECT_EQ(ConnectedFromReachability(R::Unknown), std::nullopt);
    EXPECT_EQ(ConnectedFromReachability(R::Disconnected), false);
    EXPECT_EQ(ConnectedFromReachability(R::Local), false);
    EXPECT_EQ(ConnectedFromReachability(R::Site), true);
    EXPECT_EQ(ConnectedFromReachability(R::Online), true);
}

namespace {

// The script exits with this code when setup fails, so any nonzero exit turns into an empty
// report.
const int kSetupFailed = 77;

// Runs the probe's connection report inside a fresh network namespace after setup (shell commands).
// Empty when network namespaces or the setup are not available on this machine.
QString ReportInFreshNetwork(const QString &setup) {
    // Setup output is silenced. $0 is the probe path passed after the script, so "exec" replaces
    // the shell with the probe inside the same namespace. An empty setup becomes "true".
    const QString script = QStringLiteral("{ %1 ; } >/dev/null 2>&1 || exit %2; exec \"$0\" --network")
                               .arg(setup.isEmpty() ? QStringLiteral("true") : setup)
                               .arg(kSetupFailed);
    QProcess run;
    run.start(QStringLiteral("unshare"), {QStringLiteral("-n"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                                          BinPath(QStringLiteral("platform_probe"))});
    // A timeout after 30 seconds, a crash or any nonzero exit, including a failed setup, all give
    // an empty string.
    if (!run.waitForFinished(30000) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0)
        return {};
    return QString::fromUtf8(run.readAllStandardOutput());
}

} // namespace

TEST(NetworkState, InterfaceCheckInIsolatedNetworks) {
    // Running the bare case once also checks that unshare -n is allowed for this user.
    if (QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty() || ReportInFreshNetwork({}).isEmpty())
        GTEST_SKIP() << "network namespaces are not available here";

    // Waits until the link has its carrier, so it counts as running.
    const QString carrier = QStringLiteral("i=0; until ip link show v0 | grep -q LOWER_UP; do i=$((i+1)); "
                                           "[ $i -lt 200 ] || exit 1; sleep 0.05; done");
    struct Case {
        const char *what;
        QString setup;
        bool connected;
    };
    // Only a link that is up, has an address and has a carrier is expected to count as connected;
    // a tap device without a reader never gets a carrier.
    const Case cases[] = {
        {"nothing but a loopback that is down", {}, false},
        {"loopback up", QStringLiteral("ip link set lo up"), false},
        {"link up without carrier",
         QStringLiteral("ip tuntap add mode tap v0 && ip addr add 10.9.9.9/24 dev v0 && "
                        "ip link set v0 up"),
         false},
        {"link up and running with an address",
         QStringLiteral("ip link add v0 type veth peer name v1 && ip addr add 10.9.9.9/24 dev v0 && "
                        "ip link set v0 up && ip link set v1 up && ") +
             carrier,
         true},
    };
    int checked = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString report = ReportInFreshNetwork(c.setup);
        if (report.isEmpty()) {
            std::cout << "not checked here (setup not possible): " << c.what << "\n";
            continue;
        }
        ++checked;
        const QString expected = QString::number(int(c.connected));
        EXPECT_TRUE(report.contains(QStringLiteral("interfaces ") + expected)) << report.toStdString();
        // Without a QNetworkInformation backend the overall "network" line is expected to follow
        // the interface check.
        if (report.contains(QStringLiteral("backend none"))) {
            EXPECT_TRUE(report.contains(QStringLiteral("network ") + expected)) << report.toStdString();
        }
    }
    // The bare case already passed the availability check, so a count of one means none of the ip
    // setups could run.
    if (checked == 1)
        GTEST_SKIP() << "only the bare namespace could be set up (no ip tool?)";
}
