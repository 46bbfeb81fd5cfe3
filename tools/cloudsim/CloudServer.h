#pragma once

#include "CloudActions.h"
#include "FaultPlan.h"
#include "HttpServer.h"
#include "Installer.h"
#include "RequestLog.h"
#include "StateThread.h"

#include <QJsonObject>

#include <functional>

struct TServerConfig {
    QString bind = QStringLiteral("127.0.0.1");
    int port = 8086; // 0: any free port
    QString salt = QString::fromLatin1(kDefaultSalt);
    TInstallerDamage installerDamage = TInstallerDamage::None;
};

// The HTTP face of the cloud: the station's endpoints "/login.php" and "/syn.php", dish pictures under
// "/img/", installers under "/download/", and the admin endpoints under "/admin/" (loopback callers only).
// Faults of the plan apply to everything but the admin endpoints.
class TCloudServer {
public:
    TCloudServer(TStateThread &state, TFaultPlan &faults, TRequestLog &log, TServerConfig config);

    // Binds and serves on threads of its own; returns the port. Throws std::runtime_error when the address
    // cannot be bound.
    int start();
    void stop();
    // "http://host:port" of the server (127.0.0.1 when it listens on every address).
    QString baseUrl() const;

private:
    using TAdminWork = std::function<QJsonValue(TCloudState &, const QJsonObject &)>;

    THttpResponse route(const THttpRequest &request);
    THttpResponse serveStation(TEndpoint endpoint, const THttpRequest &request);
    TAnswer answerStation(TEndpoint endpoint, const THttpRequest &request, const TAction *&action);
    // The fault drawn for this request, after its delay; a response when a fault answers the request.
    std::optional<THttpResponse> fault(const THttpRequest &request, int &delayedMs);
    THttpResponse serveFile(const THttpRequest &request, const QByteArray &bytes, const char *contentType);
    THttpResponse serveAdmin(const THttpRequest &request);
    THttpResponse runAdmin(const THttpRequest &request, const TAdminWork &work);
    THttpResponse serveFaults(const THttpRequest &request);
    QString baseUrlOf(const THttpRequest &request) const;

    TStateThread &state_;
    TFaultPlan &faults_;
    TRequestLog &log_;
    const TServerConfig config_;
    THttpServer http_;
    int port_ = 0;
};
