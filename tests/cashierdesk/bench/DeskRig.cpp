/*
 * Sets up a cashier desk for the benchmarks. The constructor writes the cloud URLs and time-out
 * into a temporary station, starts the data module, fills SysInfo as a logged-in cloud-service
 * user, then derives the cloud prefixes. services() hands out stubs, and TStallProbe times the
 * event loop from its making on.
 */
#include "DeskRig.h"

#include "StationAssets.h"
#include "CloudPrefix.h"
#include "uHTTPS.h"
#include "utSystemConst.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <cstdio>

TDeskRig::TDeskRig(const QString &loginUrl, const QString &syncUrl, int cloudTimeoutMs) {
    station_.setIni(QStringLiteral("cloud/login_url"), loginUrl);
    station_.setIni(QStringLiteral("cloud/sync_url"), syncUrl);
    station_.setIni(QStringLiteral("cloud/timeout_ms"), cloudTimeoutMs);
    dm_.Start();
    InstallStationAssets();
    SysInfo.UserCode = QStringLiteral("8001");
    SysInfo.admin = QStringLiteral("8001");
    SysInfo.UserName = QStringLiteral("王店长");
    SysInfo.LoginModel = lmCloudService;
    // Runs after the station settings are written, so the prefixes take the URLs given here.
    MakeCloudUrls();
}

TDeskServices TDeskRig::services() const {
    TDeskServices services;
    services.serviceDeskRunning = [] { return true; };
    services.startServiceDesk = [] {};
    return services;
}

TStallProbe::TStallProbe() {
    clock_.start();
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        const qint64 now = clock_.elapsed();
        // For example, ticks at 10 ms and 45 ms make worst_ 25.
        worst_ = std::max(worst_, now - last_ - 10);
        last_ = now;
    });
    timer_.start();
}

void SaveScreen(QWidget &window, const QString &file) {
    QApplication::processEvents();
    if (!window.grab().save(file))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    else
        std::printf("%s\n", qPrintable(file));
}
