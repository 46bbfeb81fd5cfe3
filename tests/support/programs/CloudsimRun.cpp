/*
 * Drives the cloudsim program as a child process for end-to-end tests. The port is chosen when the
 * object is built, so loginUrl() and syncUrl() are valid before start(), and a restart keeps it.
 * Each start replaces program_ after saving the old output in earlierLog_, so log() covers every
 * run and positions taken by logMark() stay valid. Orders, fault rules and state reads are JSON
 * requests to the admin paths, and any answer without success "1" becomes an empty object.
 */
#include "CloudsimRun.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>

TCloudsimRun::TCloudsimRun(const QString &dbFile) : port_(FreeTcpPort()), dbFile_(dbFile) {}

bool TCloudsimRun::start() {
    // Only the first start may change the port; after that the station already holds the URLs.
    const bool firstStart = !program_;
    // A free port found before the start may be taken by another test in between: a first start moves to another
    // one (a restart keeps its port, the station was told it).
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Output is saved before program_ is replaced and the old child is killed by its
        // destructor.
        if (program_)
            earlierLog_ += program_->output();
        QStringList arguments{QStringLiteral("--port"), QString::number(port_), QStringLiteral("--seed"),
                              QStringLiteral("demo")};
        if (!dbFile_.isEmpty())
            arguments << QStringLiteral("--db") << dbFile_;
        program_ = std::make_unique<TChildProgram>(BinPath(QStringLiteral("cloudsim")), arguments);
        if (program_->waitForOutput(QStringLiteral("listening")) &&
            program_->output().contains(QStringLiteral("listening")))
            return true;
        // Any failure other than a port clash, or a clash on a restart, ends the attempts.
        if (!firstStart || !program_->output().contains(QStringLiteral("Address already in use")))
            return false;
        // Another port from FreeTcpPort is tried, up to five attempts in all.
        port_ = FreeTcpPort();
    }
    return false;
}

bool TCloudsimRun::stop() {
    // No program counts as stopped.
    return !program_ || program_->terminate();
}

bool TCloudsimRun::running() const {
    return program_ && program_->process().state() == QProcess::Running;
}

QString TCloudsimRun::loginUrl() const {
    return QStringLiteral("http://127.0.0.1:%1/login.php").arg(port_);
}

QString TCloudsimRun::syncUrl() const {
    return QStringLiteral("http://127.0.0.1:%1/syn.php").arg(port_);
}

QJsonObject TCloudsimRun::admin(const QString &path, const QJsonObject &body, bool post) {
    QNetworkAccessManager net;
    // Without NoProxy a proxy from the environment could take the loopback requests.
    net.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // reply is declared after net, so it is deleted before the manager.
    std::unique_ptr<QNetworkReply> reply(post ? net.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact))
                                              : net.get(request));
    // The wait's result is not checked; an unfinished or unreadable reply parses to an empty
    // object and fails the success check below.
    WaitUntil([&] { return reply->isFinished(); }, std::chrono::seconds(20));
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    // success must be the string "1"; a missing or other value means refusal.
    if (answer.value(QStringLiteral("success")).toString() != QLatin1String("1"))
        return {};
    return answer;
}

QJsonObject TCloudsimRun::placeOrder(const QString &table, const QJsonArray &dishes, const QString &serving) {
    // The data member of a refused order is empty, since admin returned an empty object.
    return admin(QStringLiteral("/admin/order"),
                 {{QStringLiteral("table"), table},
                  {QStringLiteral("dishes"), dishes},
                  {QStringLiteral("serving"), serving}},
                 true)
        .value(QStringLiteral("data"))
        .toObject();
}

bool TCloudsimRun::setFault(const QJsonObject &rule) {
    // True only when the simulator reported success for the rule.
    return !admin(QStringLiteral("/admin/fault"), rule, true).isEmpty();
}

bool TCloudsimRun::clearFaults() {
    // Faults are cleared by setting a rule of kind "none".
    return setFault({{QStringLiteral("kind"), QStringLiteral("none")}});
}

QJsonObject TCloudsimRun::state() {
    // The state is always asked for shop 8001.
    return admin(QStringLiteral("/admin/state?shop=8001"), {}, false).value(QStringLiteral("data")).toObject();
}

QString TCloudsimRun::log() const {
    return earlierLog_ + (program_ ? program_->output() : QString());
}

int TCloudsimRun::logCount(const QString &text, qsizetype fromMark) const {
    // Counting starts at the mark, e.g. a mark of 120 counts only text printed after the first 120
    // characters of log().
    return int(log().mid(fromMark).count(text));
}

QJsonObject Dish(int foodNo, int qty, const QString &wish) {
    QJsonObject dish{{QStringLiteral("foodno"), foodNo}, {QStringLiteral("qty"), qty}};
    if (!wish.isEmpty())
        dish.insert(QStringLiteral("wish"), wish);
    return dish;
}

QJsonObject CloudRow(const QJsonObject &state, const QString &table, qint64 id) {
    // Rows are matched by their numeric id; none found gives an empty object.
    for (const QJsonValue row : state.value(table).toArray())
        if (row.toObject().value(QStringLiteral("id")).toInteger() == id)
            return row.toObject();
    return {};
}

QJsonObject CloudHead(const QJsonObject &state, const QString &billNo) {
    // Only the orders list is searched, by its billno string.
    for (const QJsonValue row : state.value(QStringLiteral("orders")).toArray())
        if (row.toObject().value(QStringLiteral("billno")).toString() == billNo)
            return row.toObject();
    return {};
}
