#pragma once

#include "CloudActions.h"
#include "FaultPlan.h"
#include "RequestLog.h"
#include "StateThread.h"

#include <QJsonObject>

#include <functional>
#include <memory>
#include <thread>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

struct TServerConfig {
    QString bind = QStringLiteral("127.0.0.1");
    int port = 8086; // 0: any free port
    QString salt = QString::fromLatin1(kDefaultSalt);
};

// The HTTP face of the cloud: the station's endpoints "/login.php" and "/syn.php", dish pictures under
// "/img/", installers under "/download/", and the admin endpoints under "/admin/" (loopback callers only).
// Faults of the plan apply to everything but the admin endpoints.
class TCloudServer {
public:
    TCloudServer(TStateThread &state, TFaultPlan &faults, TRequestLog &log, TServerConfig config);
    ~TCloudServer();

    // Binds and serves on a thread of its own; returns the port. Throws std::runtime_error when the address
    // cannot be bound.
    int start();
    void stop();
    // "http://host:port" of the server (127.0.0.1 when it listens on every address).
    QString baseUrl() const;

private:
    using TAdminWork = std::function<QJsonValue(TCloudState &, const QJsonObject &)>;

    void addRoutes();
    void serveStation(TEndpoint endpoint, const httplib::Request &request, httplib::Response &response);
    TAnswer answerStation(TEndpoint endpoint, const httplib::Request &request, const TAction *&action);
    // Applies the faults drawn for this request; true when a fault answered it.
    bool answeredByFault(const httplib::Request &request, httplib::Response &response, int &delayedMs);
    void serveFile(const httplib::Request &request, httplib::Response &response, const QByteArray &bytes,
                   const char *contentType);
    void serveAdmin(const httplib::Request &request, httplib::Response &response, const TAdminWork &work);
    void serveFaults(const httplib::Request &request, httplib::Response &response);
    QString baseUrlOf(const httplib::Request &request) const;

    TStateThread &state_;
    TFaultPlan &faults_;
    TRequestLog &log_;
    const TServerConfig config_;
    std::unique_ptr<httplib::Server> http_;
    std::thread thread_;
    int port_ = 0;
};
