/*
 * Decides whether the machine is connected. It prefers the QNetworkInformation reachability level,
 * which is kept in an atomic that a signal updates, and falls back to scanning the network
 * interfaces while that level is Unknown. The backend is loaded lazily, at most once, on the
 * application's thread. Because of this, the first call from another thread still reads Unknown.
 */
#include "NetworkState.h"

#include <QCoreApplication>
#include <QNetworkInterface>
#include <QThread>

#include <atomic>
#include <mutex>

namespace {

using Reachability = QNetworkInformation::Reachability;

// The backend's latest answer, kept where every thread may read it.
std::atomic<Reachability> latestReachability{Reachability::Unknown};

// When no backend with reachability loads, the stored level stays Unknown, so callers keep using
// the interface scan.
void LoadBackend() {
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return;
    QNetworkInformation *info = QNetworkInformation::instance();
    latestReachability = info->reachability();
    // The connection has no context object, so the lambda runs in whichever thread emits the
    // signal; it only writes the atomic.
    QObject::connect(info, &QNetworkInformation::reachabilityChanged,
                     [](Reachability reachability) { latestReachability = reachability; });
}

void EnsureBackendLoading() {
    static std::once_flag once;
    QCoreApplication *app = QCoreApplication::instance();
    // Without an application object nothing happens and the once flag stays unused, so a later
    // call can still load the backend.
    if (!app)
        return;
    std::call_once(once, [app] {
        if (QThread::currentThread() == app->thread())
            LoadBackend();
        else
            QMetaObject::invokeMethod(app, &LoadBackend, Qt::QueuedConnection);
    });
}

} // namespace

bool IsNetworkConnected() {
    if (const std::optional<bool> answer = ReachabilityAnswer())
        return *answer;
    return HasConnectedInterface();
}

std::optional<bool> ReachabilityAnswer() {
    EnsureBackendLoading();
    return ConnectedFromReachability(latestReachability);
}

bool HasConnectedInterface() {
    const auto up = QNetworkInterface::IsUp | QNetworkInterface::IsRunning;
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        // An interface counts only when it is both up and running, is not the loopback, and holds
        // at least one address.
        if ((flags & up) == up && !(flags & QNetworkInterface::IsLoopBack) && !interface.addressEntries().isEmpty())
            return true;
    }
    return false;
}

std::optional<bool> ConnectedFromReachability(Reachability reachability) {
    switch (reachability) {
    case Reachability::Unknown:
        return std::nullopt;
    case Reachability::Disconnected:
    // A Local level counts as not connected; only Site and Online count as connected.
    case Reachability::Local:
        return false;
    case Reachability::Site:
    case Reachability::Online:
        return true;
    }
    // Reached only for a value outside the listed enumerators.
    return std::nullopt;
}
