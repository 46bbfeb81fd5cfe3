/*
 * Serves the simulated cloud over HTTP: route sends each request by path to the station endpoints,
 * the generated dish pictures, the installer downloads or the admin endpoints, which only loopback
 * callers may use. Station and file requests first draw from the fault plan, which may delay,
 * replace or drop the answer; admin requests skip it. Work on cloud data goes through
 * TStateThread::call, so it runs on the state thread while this code runs on the HTTP server's
 * threads. Each request writes one log line, and station and admin answers are JSON from a TAnswer
 * with status 200, refusals included.
 */
#include "CloudServer.h"

#include "AdminApi.h"
#include "DishPicture.h"
#include "TextCoding.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include <chrono>
#include <thread>

namespace {

const char *const kJson = "application/json; charset=utf-8";
const char *const kNonJsonPage = "<html><head><title>502 Bad Gateway</title></head><body><h1>502 Bad Gateway</h1>"
                                 "<p>The upstream server did not answer with success.</p></body></html>";

QString Text(const std::string &text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

bool FromLoopback(const THttpRequest &request) {
    const std::string &peer = request.remoteAddress;
    return peer.rfind("127.", 0) == 0 || peer == "::1" || peer.rfind("::ffff:127.", 0) == 0;
}

QString ResultText(const TAnswer &answer) {
    if (!answer.ok)
        return QStringLiteral("refused ") + answer.msg;
    // A negative rows() prints plain "ok"; 3 rows prints "ok rows=3".
    return answer.rows() >= 0 ? QStringLiteral("ok rows=%1").arg(answer.rows()) : QStringLiteral("ok");
}

THttpResponse JsonResponse(const TAnswer &answer) {
    return {200, kJson, answer.toBytes().toStdString(), false};
}

// Returns the decoded value of the first item with this key, or an empty string when the key is
// absent.
QString QueryValue(const THttpRequest &request, const QString &key) {
    for (const TQueryItem &item : SplitQuery(request.target)) {
        if (item.key == key)
            return DecodeQueryValue(item.raw, true);
    }
    return {};
}

} // namespace

// http_ is built last and its handler captures this, forwarding every request to route.
TCloudServer::TCloudServer(TStateThread &state, TFaultPlan &faults, TRequestLog &log, TServerConfig config)
    : state_(state), faults_(faults), log_(log), config_(std::move(config)),
      http_([this](const THttpRequest &request) { return route(request); }) {}

int TCloudServer::start() {
    // port_ keeps the port actually bound, which differs from config_.port when that is 0; baseUrl
    // reads it, so it is meaningful only after start.
    port_ = http_.start(config_.bind.toStdString(), config_.port);
    return port_;
}

void TCloudServer::stop() {
    http_.stop();
}

QString TCloudServer::baseUrl() const {
    const bool anyAddress = config_.bind == QLatin1String("0.0.0.0") || config_.bind == QLatin1String("::");
    return QStringLiteral("http://%1:%2").arg(anyAddress ? QStringLiteral("127.0.0.1") : config_.bind).arg(port_);
}

QString TCloudServer::baseUrlOf(const THttpRequest &request) const {
    const std::string host = request.header("host");
    // The Host header wins, so URLs handed back to a client use the address that client actually
    // dialed.
    return host.empty() ? baseUrl() : QStringLiteral("http://") + Text(host);
}

THttpResponse TCloudServer::route(const THttpRequest &request) {
    // Compiled once on first call; the picture pattern captures the numeric dish id, so
    // /img/d1007.jpg yields 1007, and the installer pattern captures the text between "DUKAPO-"
    // and ".run".
    static const QRegularExpression picture(QStringLiteral("^/img/d(\\d+)\\.jpg$"));
    static const QRegularExpression installer(QStringLiteral("^/download/DUKAPO-([^/]+)\\.run$"));
    const QString path = Text(request.path);
    if (path == QLatin1String("/login.php"))
        return serveStation(TEndpoint::Login, request);
    if (path == QLatin1String("/syn.php"))
        return serveStation(TEndpoint::Sync, request);
    if (path.startsWith(QLatin1String("/admin/")))
        return serveAdmin(request);
    if (const auto match = picture.match(path); match.hasMatch() && request.method == "GET")
        return serveFile(request, DishPicture(match.captured(1).toLongLong()), "image/jpeg");
    if (const auto match = installer.match(path); match.hasMatch() && request.method == "GET") {
        // The release notes are read on the state thread; the installer is built and damaged as
        // configured on this thread.
        const QString notes = state_.call([](TCloudState &state) { return state.release.notes; });
        return serveFile(request, Damaged(InstallerFile(match.captured(1), notes), config_.installerDamage),
                         "application/octet-stream");
    }
    log_.write(path + QStringLiteral(" not found"));
    return {404, "text/plain", "Not Found", false};
}

std::optional<THttpResponse> TCloudServer::fault(const THttpRequest &request, int &delayedMs) {
    const TFaultDecision fault = faults_.next();
    // delayedMs is set even when no outcome follows, so the caller can log a pure delay.
    delayedMs = fault.delayMs;
    if (fault.delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(fault.delayMs));
    if (!fault.outcome)
        return std::nullopt;
    log_.write(Text(request.path) + QStringLiteral(" fault ") + FaultKindName(*fault.outcome));
    // Close and Delay outcomes leave the switch and return the response with status 0 and the last
    // flag set; the fault line above is already logged.
    switch (*fault.outcome) {
    case TFaultKind::Http500:
        return THttpResponse{500, "text/plain", "500 Internal Server Error", false};
    case TFaultKind::NonJson:
        return THttpResponse{200, "text/html; charset=utf-8", kNonJsonPage, false};
    case TFaultKind::Close:
    case TFaultKind::Delay:
        break;
    }
    return THttpResponse{0, {}, {}, true};
}

THttpResponse TCloudServer::serveStation(TEndpoint endpoint, const THttpRequest &request) {
    int delayedMs = 0;
    // A faulted request never reaches answerStation, so it touches no state and logs only the
    // fault line.
    if (auto faulted = fault(request, delayedMs))
        return *faulted;
    const TAction *action = nullptr;
    TAnswer answer;
    // Refusals keep their message; any other exception is logged and reported to the station as a
    // generic internal error, so the reply stays JSON.
    try {
        answer = answerStation(endpoint, request, action);
    } catch (const TRefusal &refusal) {
        answer = TAnswer::refused(refusal.message());
    } catch (const std::exception &error) {
        log_.write(QStringLiteral("error: ") + QString::fromUtf8(error.what()));
        answer = TAnswer::refused(QStringLiteral("服务器内部错误"));
    }
    // action is still null when the signature or the action lookup failed, so those refusals are
    // never percent-encoded.
    answer.percentEncoded = action && action->encodedAnswer;
    QString line = (action ? QString::fromLatin1(action->name) : QStringLiteral("?")) + QStringLiteral(" shop=") +
                   (answer.shop.isEmpty() ? QStringLiteral("-") : answer.shop) + QLatin1Char(' ') + ResultText(answer);
    // For signature and parameter errors the refused query is appended to the log, with secrets
    // masked.
    if (!answer.ok && (answer.msg == kBadSignature || answer.msg.startsWith(QStringLiteral("参数错误"))))
        line += QLatin1Char(' ') + MaskSecrets(request.target);
    if (delayedMs > 0)
        line += QStringLiteral(" delayed=%1ms").arg(delayedMs);
    log_.write(line);
    return JsonResponse(answer);
}

TAnswer TCloudServer::answerStation(TEndpoint endpoint, const THttpRequest &request, const TAction *&action) {
    // The frame is checked against the configured salt first; only a valid frame yields an action
    // name and parameters.
    const auto frame = CheckFrame(SplitQuery(request.target), config_.salt);
    if (!frame)
        throw TRefusal(kBadSignature);
    action = FindAction(frame->action, endpoint);
    if (!action)
        throw TRefusal(QStringLiteral("未知操作：") + frame->action);
    // Each action fixes its method: a POST action sent by GET, or the reverse, is refused before
    // any state is touched.
    if (action->post != (request.method == "POST"))
        throw TRefusal(action->post ? QStringLiteral("参数错误：应以表单提交")
                                    : QStringLiteral("参数错误：应以 GET 请求"));
    const TActionCall call{*frame, ReadActionKeys(*action, frame->params), QByteArray::fromStdString(request.body),
                           baseUrlOf(request)};
    // call returns the handler's result, so it waits for the state thread, which keeps the locals
    // captured by reference alive.
    return state_.call([&](TCloudState &state) { return action->handler(state, call); });
}

// Files go through the same fault plan as station requests.
THttpResponse TCloudServer::serveFile(const THttpRequest &request, const QByteArray &bytes, const char *contentType) {
    int delayedMs = 0;
    if (auto faulted = fault(request, delayedMs))
        return *faulted;
    log_.write(Text(request.path) + QStringLiteral(" ok"));
    return {200, contentType, bytes.toStdString(), false};
}

THttpResponse TCloudServer::serveAdmin(const THttpRequest &request) {
    // The loopback check comes before path matching, so remote callers get 403 even for unknown
    // admin paths.
    if (!FromLoopback(request)) {
        log_.write(Text(request.path) + QStringLiteral(" refused: not a loopback caller"));
        return {403, "text/plain", "Forbidden", false};
    }
    const std::string &path = request.path;
    const bool post = request.method == "POST";
    // /admin/fault takes any method: POST changes the plan, anything else only reads it.
    if (path == "/admin/fault")
        return serveFaults(request);
    if (path == "/admin/order" && post) {
        const QString imageBase = baseUrlOf(request);
        return runAdmin(request, [&imageBase](TCloudState &state, const QJsonObject &body) {
            return PlaceAppOrder(state, body, imageBase);
        });
    }
    if (path == "/admin/state" && !post) {
        const QString shop = QueryValue(request, QStringLiteral("shop"));
        // shop is empty when the query lacks it and is passed on as is.
        return runAdmin(request, [&shop](TCloudState &state, const QJsonObject &) { return OrderState(state, shop); });
    }
    if (path == "/admin/account" && post)
        return runAdmin(request, [](TCloudState &state, const QJsonObject &body) { return AddAccount(state, body); });
    return {404, "text/plain", "Not Found", false};
}

THttpResponse TCloudServer::runAdmin(const THttpRequest &request, const TAdminWork &work) {
    TAnswer answer;
    try {
        QJsonObject body;
        // Only POST bodies are parsed; other methods hand the work an empty object, and a POST
        // body that is not a JSON object is refused.
        if (request.method == "POST") {
            const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(request.body));
            if (!document.isObject())
                throw TRefusal(QStringLiteral("请求应为 JSON 对象"));
            body = document.object();
        }
        answer.data = state_.call([&](TCloudState &state) { return work(state, body); });
        // The logged shop comes from the result's "shop" field when the work returns an object.
        answer.shop = answer.data.toObject().value(QLatin1String("shop")).toString();
    } catch (const TRefusal &refusal) {
        answer = TAnswer::refused(refusal.message());
    } catch (const std::exception &error) {
        // Unlike station answers, admin internal errors carry the exception text.
        answer = TAnswer::refused(QStringLiteral("服务器内部错误：") + QString::fromUtf8(error.what()));
    }
    const QString bill = answer.data.toObject().value(QLatin1String("billno")).toString();
    log_.write(Text(request.path).mid(1) + QStringLiteral(" shop=") +
               (answer.shop.isEmpty() ? QStringLiteral("-") : answer.shop) + QLatin1Char(' ') + ResultText(answer) +
               (bill.isEmpty() ? QString() : QStringLiteral(" bill=") + bill));
    return JsonResponse(answer);
}

THttpResponse TCloudServer::serveFaults(const THttpRequest &request) {
    TAnswer answer;
    if (request.method == "POST") {
        // Unparsable JSON gives an empty object here; its kind is not "none", so it goes on to
        // TFaultRule::fromJson.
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
    // After a successful change, or on a read, the answer carries the current plan.
    if (answer.ok)
        answer.data = faults_.toJson();
    log_.write(QStringLiteral("admin/fault ") + ResultText(answer));
    return JsonResponse(answer);
}
