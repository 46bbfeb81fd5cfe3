/*
 * Sets up a full station on a temporary folder for end-to-end tests. The constructor writes
 * dukapo.ini with the cloud's URLs and timeout. logIn() then runs station_login against that
 * folder, opens the station's SQLite database under a connection name unique to this object,
 * routes the shop's printers to the bank's listeners and starts a process named DUKAPO.
 * startDesk() runs the service desk with the same home, and rows() and value() read the database.
 * StartShop runs these steps in order and stops at the first failure.
 */
#include "StationRun.h"

#include "CloudsimRun.h"
#include "PrinterBank.h"

#include <QFile>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include <gtest/gtest.h>

TStationRun::TStationRun(const TCloudsimRun &cloud, int cloudTimeoutMs)
    : connection_(QStringLiteral("e2e-") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {
    // QSettings is destroyed at the end of the constructor, which writes the file before any
    // program reads it.
    QSettings ini(dir_.filePath(QStringLiteral("dukapo.ini")), QSettings::IniFormat);
    ini.setValue(QStringLiteral("cloud/login_url"), cloud.loginUrl());
    ini.setValue(QStringLiteral("cloud/sync_url"), cloud.syncUrl());
    ini.setValue(QStringLiteral("cloud/timeout_ms"), cloudTimeoutMs);
}

TStationRun::~TStationRun() {
    desk_.reset();
    cashierStandIn_.reset();
    if (QSqlDatabase::contains(connection_)) {
        // The temporary handle from database() is gone before removeDatabase is called.
        QSqlDatabase::database(connection_).close();
        QSqlDatabase::removeDatabase(connection_);
    }
}

QString TStationRun::logIn(const TPrinterBank &printers, int mode) {
    TChildProgram login(BinPath(QStringLiteral("station_login")),
                        {QStringLiteral("--account"), QStringLiteral("8001"), QStringLiteral("--password"),
                         QStringLiteral("8888"), QStringLiteral("--mode"), QString::number(mode)},
                        home());
    // A login that hangs past 30 s or exits non-zero returns its output as the reason.
    if (!login.process().waitForFinished(30000) || login.process().exitCode() != 0)
        return QStringLiteral("station_login: ") + login.output() + QString::fromUtf8(login.process().readAll());

    auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db.setDatabaseName(dir_.filePath(QStringLiteral("Data/kdb.db")));
    // The desk writes to the same file, so queries wait up to 10 s for its locks.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    if (!db.open())
        return QStringLiteral("station database: ") + db.lastError().text();
    // The enum values double as printer indices of the bank.
    const std::pair<const char *, TShopPrinter> routes[] = {
        {"订单打印机", OrderPrinter}, {"厨房打印机01", Kitchen1}, {"厨房打印机02", Kitchen2}};
    for (const auto &[name, printer] : routes) {
        QSqlQuery route(db);
        route.prepare(QStringLiteral("update t_Printer set Printer=:address where PrintName=:name"));
        route.bindValue(QStringLiteral(":address"), printers.address(printer));
        route.bindValue(QStringLiteral(":name"), QString::fromUtf8(name));
        // Exactly one row must change; zero means no printer of that name.
        if (!route.exec() || route.numRowsAffected() != 1)
            return QStringLiteral("printer %1 not routed: %2").arg(QString::fromUtf8(name), route.lastError().text());
    }

    // The service desk takes the login only while a process named DUKAPO runs.
    const QString standIn = dir_.filePath(QStringLiteral("DUKAPO"));
    // QFile::copy fails when the target exists, so a second logIn on the same object stops here.
    if (!QFile::copy(QStringLiteral("/bin/sleep"), standIn))
        return QStringLiteral("no stand-in DUKAPO");
    cashierStandIn_ = std::make_unique<TChildProgram>(standIn, QStringList{QStringLiteral("infinity")});
    return {};
}

bool TStationRun::startDesk() {
    // The previous desk's output is saved so deskOutput() covers every start.
    if (desk_)
        earlierDeskOutput_ += desk_->output();
    desk_ = std::make_unique<TChildProgram>(BinPath(QStringLiteral("DUKAPOSVR")), QStringList(), home());
    return desk_->process().state() == QProcess::Running;
}

void TStationRun::killDesk() {
    // desk_ must exist; calling this before startDesk() dereferences a null pointer.
    desk_->process().kill();
    desk_->process().waitForFinished(10000);
}

bool TStationRun::terminateDesk() {
    return desk_->terminate(std::chrono::seconds(10));
}

bool TStationRun::deskRunning() const {
    return desk_ && desk_->process().state() == QProcess::Running;
}

qint64 TStationRun::deskPid() const {
    // 0 when no desk was started.
    return desk_ ? desk_->process().processId() : 0;
}

QString TStationRun::deskOutput() const {
    return earlierDeskOutput_ + (desk_ ? desk_->output() : QString());
}

QList<QVariantMap> TStationRun::rows(const QString &sql, const QVariantMap &params) {
    QSqlQuery query(QSqlDatabase::database(connection_));
    query.prepare(sql);
    // Keys are given without a colon; {"bill": "A1"} binds ":bill".
    for (auto it = params.begin(); it != params.end(); ++it)
        query.bindValue(QLatin1Char(':') + it.key(), it.value());
    QList<QVariantMap> result;
    if (!query.exec()) {
        // The failure is recorded, the test keeps running and an empty list comes back.
        ADD_FAILURE() << sql.toStdString() << ": " << query.lastError().text().toStdString();
        return result;
    }
    while (query.next()) {
        QVariantMap row;
        const QSqlRecord record = query.record();
        for (int i = 0; i < record.count(); ++i)
            row.insert(record.fieldName(i), query.value(i));
        result << row;
    }
    return result;
}

QVariant TStationRun::value(const QString &sql, const QVariantMap &params) {
    const auto found = rows(sql, params);
    // QVariantMap orders columns by name, so this is the alphabetically first column of the first
    // row, not the first selected.
    return found.isEmpty() ? QVariant() : found.first().first();
}

QString StartShop(TCloudsimRun &cloud, const TPrinterBank &printers, TStationRun &station, int mode) {
    // On failure the last 2000 characters of the program's output are returned.
    if (!cloud.start())
        return QStringLiteral("cloudsim did not start:\n") + cloud.log().right(2000);
    if (!printers.started())
        return QStringLiteral("vprinter did not start:\n") + printers.output().right(2000);
    if (const QString why = station.logIn(printers, mode); !why.isEmpty())
        return why;
    if (!station.startDesk())
        return QStringLiteral("the desk did not start");
    return {};
}
