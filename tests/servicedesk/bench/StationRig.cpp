#include "StationRig.h"

#include "HttpClient.h"
#include "dmPub.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

const QString kAccount = QStringLiteral("8001");
const QString kPassword = QStringLiteral("8888");
const QStringList kPrinterNames = {QStringLiteral("订单打印机"), QStringLiteral("厨房打印机01"),
                                   QStringLiteral("厨房打印机02")};

// The complete lines a program printed after the given offset; the offset moves past them.
QStringList NewLines(const QString &output, qsizetype &read) {
    const qsizetype end = output.lastIndexOf(QLatin1Char('\n')) + 1;
    if (end <= read)
        return {};
    const QStringList lines = output.mid(read, end - read).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    read = end;
    return lines;
}

QString Failure(const QString &what, const TChildProgram &program) {
    return what + QStringLiteral(":\n") + program.output().right(2000);
}

} // namespace

TStationRig::TStationRig() {
    clock_.start();
}

TStationRig::~TStationRig() {
    // The desk first, so that it never finds its cloud or printers gone while it still works.
    for (auto *program : {&desk_, &standIn_, &printers_, &cloud_}) {
        if (*program)
            (*program)->terminate();
        program->reset();
    }
}

QStringList TStationRig::Tables() {
    QStringList tables;
    for (int i = 1; i <= 12; ++i)
        tables << QStringLiteral("A%1").arg(i, 2, 10, QLatin1Char('0'));
    tables << QStringList{QStringLiteral("牡丹厅"), QStringLiteral("芙蓉厅"), QStringLiteral("兰花厅"),
                          QStringLiteral("梅花厅"), QStringLiteral("竹韵厅"), QStringLiteral("菊香厅"),
                          QStringLiteral("荷花厅"), QStringLiteral("桂花厅")};
    for (int i = 1; i <= 10; ++i)
        tables << QStringLiteral("T%1").arg(i, 2, 10, QLatin1Char('0'));
    return tables;
}

QString TStationRig::start() {
    if (!work_.isValid())
        return QStringLiteral("no temporary folder");
    station_ = std::make_unique<TTempStation>();

    cloud_ = std::make_unique<TChildProgram>(
        BinPath(QStringLiteral("cloudsim")),
        QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--seed"), QStringLiteral("demo")});
    if (!cloud_->waitForOutput(QStringLiteral("listening on")))
        return Failure(QStringLiteral("cloudsim did not start"), *cloud_);
    const auto cloudPort =
        QRegularExpression(QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)")).match(cloud_->output());
    cloudPort_ = cloudPort.captured(1).toInt();

    // Port 0 lets vprinter take free ports; it names them in its listening lines, in the order of the options.
    const QString receipts = work_.filePath(QStringLiteral("receipts"));
    printers_ = std::make_unique<TChildProgram>(
        BinPath(QStringLiteral("vprinter")),
        QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0,80"), QStringLiteral("--listen"),
                    QStringLiteral("127.0.0.1:0,80"), QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0,56"),
                    QStringLiteral("--out"), receipts});
    const QRegularExpression listening(QStringLiteral("listening 127\\.0\\.0\\.1:(\\d+)"));
    if (!WaitUntil([&] {
            return printers_->output().count(QStringLiteral("listening ")) >= kPrinterNames.size() ||
                   printers_->process().state() == QProcess::NotRunning;
        }))
        return Failure(QStringLiteral("vprinter did not start"), *printers_);
    for (auto it = listening.globalMatch(printers_->output()); it.hasNext();)
        printerPorts_ << it.next().captured(1).toInt();
    if (printerPorts_.size() != kPrinterNames.size())
        return Failure(QStringLiteral("vprinter did not listen on three ports"), *printers_);

    if (const QString why = login(); !why.isEmpty())
        return why;

    // The stand-in carries the cashier desk's program name; the desk reloads the login and syncs while it runs.
    const QString standIn = work_.filePath(QStringLiteral("DUKAPO"));
    if (!QFile::copy(QStringLiteral("/bin/sleep"), standIn) ||
        !QFile::setPermissions(standIn, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return QStringLiteral("cannot make the stand-in ") + standIn;
    standIn_ = std::make_unique<TChildProgram>(standIn, QStringList{QStringLiteral("infinity")});

    desk_ = std::make_unique<TChildProgram>(BinPath(QStringLiteral("DUKAPOSVR")), QStringList{}, station_->path());
    if (!WaitUntil(
            [&] {
                poll();
                return syncCycles_ > 0 || !deskRuns();
            },
            std::chrono::seconds(60)) ||
        !deskRuns())
        return Failure(QStringLiteral("the desk made no sync request"), *desk_);
    return {};
}

QString TStationRig::login() {
    const QString cloud = QStringLiteral("http://127.0.0.1:%1").arg(cloudPort_);
    station_->setIni(QStringLiteral("cloud/login_url"), cloud + QStringLiteral("/login.php"));
    station_->setIni(QStringLiteral("cloud/sync_url"), cloud + QStringLiteral("/syn.php"));
    TChildProgram login(BinPath(QStringLiteral("station_login")),
                        {QStringLiteral("--account"), kAccount, QStringLiteral("--password"), kPassword},
                        station_->path());
    login.process().waitForFinished(30000);
    if (login.process().exitStatus() != QProcess::NormalExit || login.process().exitCode() != 0)
        return Failure(QStringLiteral("station_login failed"), login);

    TScopedPrompts noScreen;
    TDmConn dm;
    if (dm.Start() != TDmStartResult::Ready)
        return QStringLiteral("the station database does not open");
    for (int i = 0; i < kPrinterNames.size(); ++i)
        dm.Exec(QStringLiteral("update t_Printer set Printer=:Printer where PrintName=:PrintName"),
                {{QStringLiteral("Printer"), QStringLiteral("127.0.0.1:%1").arg(printerPorts_[i])},
                 {QStringLiteral("PrintName"), kPrinterNames[i]}});
    return {};
}

QString TStationRig::placeOrder(const QString &table, QString *why) {
    const QJsonObject order{{"table", table},
                            {"dishes", QJsonArray{QJsonObject{{"foodno", 1007}, {"qty", 1}},
                                                  QJsonObject{{"foodno", 1024}, {"qty", 1}, {"wish", "少辣"}},
                                                  QJsonObject{{"foodno", 1033}, {"qty", 2}}}},
                            {"serving", "叫上"}};
    const THttpResult answer = THttpClient(10000).post(
        QStringLiteral("http://127.0.0.1:%1/admin/order").arg(cloudPort_),
        QJsonDocument(order).toJson(QJsonDocument::Compact), QByteArrayLiteral("application/json"));
    const QJsonObject envelope = QJsonDocument::fromJson(answer.body).object();
    const QString billNo = envelope.value(QLatin1String("data")).toObject().value(QLatin1String("billno")).toString();
    if (envelope.value(QLatin1String("success")).toString() != QLatin1String("1") || billNo.isEmpty()) {
        *why = answer.ok ? QString::fromUtf8(answer.body) : answer.error;
        return {};
    }
    return billNo;
}

void TStationRig::poll() {
    QCoreApplication::processEvents();
    if (printers_)
        for (const QString &line : NewLines(printers_->output(), printerOutputRead_))
            readPrinterLine(line);
    if (cloud_)
        for (const QString &line : NewLines(cloud_->output(), cloudOutputRead_))
            if (line.contains(QLatin1String(" getorders shop=")))
                ++syncCycles_;
}

void TStationRig::readPrinterLine(const QString &line) {
    static const QRegularExpression job(QStringLiteral("^job port=(\\d+) .* file=(.+)$"));
    static const QRegularExpression billNo(QStringLiteral("单号：(\\S+)"));
    const auto found = job.match(line);
    if (!found.hasMatch())
        return;
    ++jobs_;
    lastJobAt_ = now();
    if (found.captured(1).toInt() != printerPorts_.value(0))
        return;
    QFile receipt(found.captured(2));
    if (!receipt.open(QIODevice::ReadOnly))
        return;
    const auto bill = billNo.match(QString::fromUtf8(receipt.readAll()));
    if (bill.hasMatch() && !bills_.contains(bill.captured(1)))
        bills_.insert(bill.captured(1), lastJobAt_);
}
