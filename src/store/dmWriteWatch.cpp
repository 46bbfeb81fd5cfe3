/*
 * Detects a station database that cannot be written and tries to recover by opening it again.
 * Handle gets the native SQLite pointer without throwing. ConnectionWritable asks SQLite whether
 * "main" is read-only, and DatabaseFileWritable tests the file through a short-lived connection.
 * TDbWriteWatch::check combines these: it reopens the data module's connections once the file can
 * be written again, and otherwise logs and notifies the operator at most once every RepeatSecs.
 */
#include "dmWriteWatch.h"

#include "Clock.h"
#include "dmPub.h"
#include "utFunctions.h"

#include <QSqlDriver>
#include <QUrl>
#include <QUuid>

#include <sqlite3.h>

namespace {
// Does the same as SqliteHandle, but returns nullptr instead of throwing.
sqlite3 *Handle(const QSqlDatabase &db) {
    const QVariant handle = db.isOpen() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}
} // namespace

bool ConnectionWritable(const QSqlDatabase &db) {
    sqlite3 *handle = Handle(db);
    // sqlite3_db_readonly returns 1 for read-only and -1 when there is no database named "main",
    // so only 0 counts as writable.
    return handle && sqlite3_db_readonly(handle, "main") == 0;
}

bool ConnectionIdle(const QSqlDatabase &db) {
    sqlite3 *handle = Handle(db);
    if (!handle)
        return true;
    // Autocommit being off means a transaction is open.
    if (!sqlite3_get_autocommit(handle))
        return false;
    // A statement that has been stepped but not yet reset or finalized counts as still running.
    for (sqlite3_stmt *statement = sqlite3_next_stmt(handle, nullptr); statement;
         statement = sqlite3_next_stmt(handle, statement))
        if (sqlite3_stmt_busy(statement))
            return false;
    return true;
}

bool DatabaseFileWritable(const QString &file) {
    const QString name = QStringLiteral("dmWriteWatch-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool writable = false;
    {
        QSqlDatabase probe = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        // Read-write without create: a missing database is not a writable one.
        QUrl uri = QUrl::fromLocalFile(file);
        // The mode=rw URI parameter makes the open fail for a missing file instead of creating it.
        uri.setQuery(QStringLiteral("mode=rw"));
        probe.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
        probe.setDatabaseName(uri.toString(QUrl::FullyEncoded));
        // An open can succeed yet give a read-only connection, so writability is checked
        // separately.
        writable = probe.open() && ConnectionWritable(probe);
        probe.close();
    }
    QSqlDatabase::removeDatabase(name);
    return writable;
}

TDbWriteWatch::TDbWriteWatch(std::function<void(const QString &)> notice) : notice_(std::move(notice)) {}

void TDbWriteWatch::check() {
    if (ConnectionWritable(DmConn().connection())) {
        unwritable_ = false;
        return;
    }
    if (DatabaseFileWritable(TDmConn::DatabaseFile())) {
        DmConn().ReopenConnections();
        if (ConnectionWritable(DmConn().connection())) {
            // "Restored" is announced only after a failure was reported earlier.
            if (unwritable_)
                notice_(QStringLiteral("数据库已恢复写入，打印记录照常保存。"));
            WriteLog(QStringLiteral("数据库已重新打开，可以写入。"), true);
            unwritable_ = false;
            return;
        }
    }
    const QDateTime now = Now();
    unwritable_ = true;
    // If the operator was told at 10:00, a check at 10:04 stays silent and one at 10:05 tells
    // again; unwritable_ stays set either way.
    if (toldAt_.isValid() && toldAt_.secsTo(now) < RepeatSecs)
        return;
    toldAt_ = now;
    const QString text = QStringLiteral("数据库无法写入，打印记录不能保存，请检查数据库文件（") +
                         TDmConn::DatabaseFile() + QStringLiteral("）！");
    WriteLog(text, true);
    notice_(text);
}
