#include "CloudServer.h"

#include "AdminApi.h"
#include "ConnectionDrop.h"
#include "DishPicture.h"

#include <QJsonDocument>

#include <httplib.h>

#include <chrono>
#include <csignal>

namespace {

const char *const kJson = "application/json; charset=utf-8";
const char *const kNonJsonPage = "<html><head><title>502 Bad Gateway</title></head><body><h1>502 Bad Gateway</h1>"
                                 "<p>The upstream server did not answer with success.</p></body></html>";

QString Text(const std::string &text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

bool FromLoopback(const httplib::Request &request) {
    const std::string &peer = request.remote_addr;
    return peer.rfind("127.", 0) == 0 || peer == "::1" || peer.rfind("::ffff:127.", 0) == 0;
}

QString ResultText(const TAnswer &answer) {
    if (!answer.ok)
        return QStringLiteral("refused ") + answer.msg;
    return answer.rows() >= 0 ? QStringLiteral("ok rows=%1").arg(answer.rows()) : QStringLiteral("ok");
}

} // namespace

TCloudServer::TCloudServer(TStateThread &state, TFaultPlan &faults, TRequestLog &log, TServerConfig config)
    : state_(state), faults_(faults), log_(log), config_(std::move(config)),
      http_(std::make_unique<httplib::Server>()) {
    // A station that hangs up early must not end the simulator.
    std::signal(SIGPIPE, SIG_IGN);
    addRoutes();
}

TCloudServer::~TCloudServer() {
    stop();
}

int TCloudServer::start() {
    const std::string host = config_.bind.toStdString();
    port_ = config_.port == 0 ? http_->bind_to_any_port(host)
                              : (http_->bind_to_port(host, config_.port) ? config_.port : -1);
    if (port_ <= 0)
        throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(config_.port));
    thread_ = std::thread([this] { http_->listen_after_bind(); });
    return port_;
}

void TCloudServer::stop() {
    if (!thread_.joinable())
        return;
    http_->stop();
    thread_.join();
}

QString TCloudServer::baseUrl() const {
    const bool anyAddress = config_.bind == QLatin1String("0.0.0.0") || config_.bind == QLatin1String("::");
    return QStringLiteral("http://%1:%2").arg(anyAddress ? QStringLiteral("127.0.0.1") : config_.bind).arg(port_);
}

QString TCloudServer::baseUrlOf(const httplib::Request &request) const {
    return request.has_header("Host") ? QStringLiteral("http://") + Text(request.get_header_value("Host")) : baseUrl();
}

void TCloudServer::addRoutes() {
    using httplib::Request;
    using httplib::Response;
    for (const auto &[path, endpoint] :
         {std::pair("/login.php", TEndpoint::Login), std::pair("/syn.php", TEndpoint::Sync)}) {
        const auto serve = [this, endpoint](const Request &request, Response &response) {
            serveStation(endpoint, request, response);
        };
        http_->Get(path, serve);
        http_->Post(path, serve);
    }
    http_->Get(R"(/img/d(\d+)\.jpg)", [this](const Request &request, Response &response) {
        serveFile(request, response, DishPicture(std::stoll(request.matches[1].str())), "image/jpeg");
    });
    http_->Get(R"(/download/DUKAPO-([^/]+)\.exe)", [this](const Request &request, Response &response) {
        serveFile(request, response, InstallerFile(Text(request.matches[1].str())), "application/octet-stream");
    });
    http_->Post("/admin/order", [this](const Request &request, Response &response) {
        const QString imageBase = baseUrlOf(request);
        serveAdmin(request, response, [&imageBase](TCloudState &state, const QJsonObject &body) {
            return PlaceAppOrder(state, body, imageBase);
        });
    });
    http_->Get("/admin/state", [this](const Request &request, Response &response) {
        const QString shop = Text(request.get_param_value("shop"));
        serveAdmin(request, response,
                   [&shop](TCloudState &state, const QJsonObject &) { return OrderState(state, shop); });
    });
    http_->Post("/admin/account", [this](const Request &request, Response &response) {
        serveAdmin(request, response,
                   [](TCloudState &state, const QJsonObject &body) { return AddAccount(state, body); });
    });
    const auto faults = [this](const Request &request, Response &response) { serveFaults(request, response); };
    http_->Get("/admin/fault", faults);
    http_->Post("/admin/fault", faults);
}

bool TCloudServer::answeredByFault(const httplib::Request &request, httplib::Response &response, int &delayedMs) {
    const TFaultDecision fault = faults_.next();
    delayedMs = fault.delayMs;
    if (fault.delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(fault.delayMs));
    if (!fault.outcome)
        return false;
    switch (*fault.outcome) {
    case TFaultKind::Http500:
        response.status = 500;
        response.set_content("500 Internal Server Error", "text/plain");
        break;
    case TFaultKind::NonJson:
        response.set_content(kNonJsonPage, "text/html; charset=utf-8");
        break;
    case TFaultKind::Close:
        if (!DropConnection(request.remote_addr, request.remote_port, request.local_port))
            log_.write(QStringLiteral("fault close: connection not found"));
        break;
    case TFaultKind::Delay:
        break;
    }
    log_.write(Text(request.path) + QStringLiteral(" fault ") + FaultKindName(*fault.outcome));
    return true;
}

void TCloudServer::serveStation(TEndpoint endpoint, const httplib::Request &request, httplib::Response &response) {
    int delayedMs = 0;
    if (answeredByFault(request, response, delayedMs))
        return;
    const TAction *action = nullptr;
    TAnswer answer;
    try {
        answer = answerStation(endpoint, request, action);
    } catch (const TRefusal &refusal) {
        answer = TAnswer::refused(refusal.message());
    } catch (const std::exception &error) {
        log_.write(QStringLiteral("error: ") + QString::fromUtf8(error.what()));
        answer = TAnswer::refused(QStringLiteral("服务器内部错误"));
    }
    answer.percentEncoded = action && action->encodedAnswer;
    response.set_content(answer.toBytes().toStdString(), kJson);
    QString line = (action ? QString::fromLatin1(action->name) : QStringLiteral("?")) + QStringLiteral(" shop=") +
                   (answer.shop.isEmpty() ? QStringLiteral("-") : answer.shop) + QLatin1Char(' ') + ResultText(answer);
    if (!answer.ok && (answer.msg == kBadSignature || answer.msg.startsWith(QStringLiteral("参数错误"))))
        line += QLatin1Char(' ') + MaskSecrets(request.target);
    if (delayedMs > 0)
        line += QStringLiteral(" delayed=%1ms").arg(delayedMs);
    log_.write(line);
}

TAnswer TCloudServer::answerStation(TEndpoint endpoint, const httplib::Request &request, const TAction *&action) {
    const auto frame = CheckFrame(SplitQuery(request.target), config_.salt);
    if (!frame)
        throw TRefusal(kBadSignature);
    action = FindAction(frame->action, endpoint);
    if (!action)
        throw TRefusal(QStringLiteral("未知操作：") + frame->action);
    if (action->post != (request.method == "POST"))
        throw TRefusal(action->post ? QStringLiteral("参数错误：应以表单提交")
                                    : QStringLiteral("参数错误：应以 GET 请求"));
    const TActionCall call{*frame, ReadActionKeys(*action, frame->params), QByteArray::fromStdString(request.body),
                           baseUrlOf(request)};
    return state_.call([&](TCloudState &state) { return action->handler(state, call); });
}

void TCloudServer::serveFile(const httplib::Request &request, httplib::Response &response, const QByteArray &bytes,
                             const char *contentType) {
    int delayedMs = 0;
    if (answeredByFault(request, response, delayedMs))
        return;
    response.set_content(bytes.toStdString(), contentType);
    log_.write(Text(request.path) + QStringLiteral(" ok"));
}

void TCloudServer::serveAdmin(const httplib::Request &request, httplib::Response &response, const TAdminWork &work) {
    if (!FromLoopback(request)) {
        response.status = 403;
        log_.write(Text(request.path) + QStringLiteral(" refused: not a loopback caller"));
        return;
    }
    TAnswer answer;
    try {
        QJsonObject body;
        if (request.method == "POST") {
            const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(request.body));
            if (!document.isObject())
                throw TRefusal(QStringLiteral("请求应为 JSON 对象"));
            body = document.object();
        }
        answer.data = state_.call([&](TCloudState &state) { return work(state, body); });
        answer.shop = answer.data.toObject().value(QLatin1String("shop")).toString();
    } catch (const TRefusal &refusal) {
        answer = TAnswer::refused(refusal.message());
    } catch (const std::exception &error) {
        answer = TAnswer::refused(QStringLiteral("服务器内部错误：") + QString::fromUtf8(error.what()));
    }
    response.set_content(answer.toBytes().toStdString(), kJson);
    const QString bill = answer.data.toObject().value(QLatin1String("billno")).toString();
    log_.write(Text(request.path).mid(1) + QStringLiteral(" shop=") +
               (answer.shop.isEmpty() ? QStringLiteral("-") : answer.shop) + QLatin1Char(' ') + ResultText(answer) +
               (bill.isEmpty() ? QString() : QStringLiteral(" bill=") + bill));
}

void TCloudServer::serveFaults(const httplib::Request &request, httplib::Response &response) {
    if (!FromLoopback(request)) {
        response.status = 403;
        return;
    }
    TAnswer answer;
    if (request.method == "POST") {
        const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();
        try {
            if (body.value(QLatin1String("kind")).toString() == QLatin1String("none"))
                faults_.clear();
            else
                faults_.add(TFaultRule::fromJson(body));
        } catch (const std::invalid_argument &error) {
            answer = TAnswer::refused(QString::fromUtf8(error.what()));
        }
    }
    if (answer.ok)
        answer.data = faults_.toJson();
    response.set_content(answer.toBytes().toStdString(), kJson);
    log_.write(QStringLiteral("admin/fault ") + ResultText(answer));
}
