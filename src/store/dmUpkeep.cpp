/*
 * Maintenance jobs for the station database: moving earlier days' orders into history, removing
 * duplicates and old history, copying and compacting the file, pruning dated folders, and
 * releasing paid tables. A copy is made by SnapshotInto: VACUUM INTO on a private connection,
 * checked with quick_check. ReplaceFile then renames the finished copy over its target. The public
 * copy functions catch TDbError from any step, remove the partial file, log the error and return
 * false. The SQL jobs use DmConn() and depend on the datediff and now functions registered there.
 */
#include "dmUpkeep.h"

#include "Clock.h"
#include "dmPub.h"
#include "dmSql.h"
#include "utFunctions.h"
#include "utSystemConst.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The same list is used on both sides of the insert, so the history columns match one for one; id
// is left out, so the history table assigns its own.
const QString kBodyColumns = QStringLiteral(
    "SID,billno,billdate,orderno,tablenum,pid,foodno,foodname,admin,price,qty,discount,hobby,image,userno,username,"
    "cookerno,cooker,print,printed,printerror,status,remark");
const QString kHeadColumns = QStringLiteral(
    "SID,billno,userno,username,admin,billdate,tablenum,ordertime,amount,qty,discount,payway,cardno,paid,dib,"
    "printdate,paydate,print,printed,status,isok,numberno,mbillno,remark");

// Moves one order table's earlier days into its history table in one transaction.
void MoveToHistory(const QString &table, const QString &history, const QString &columns, const QString &logPrefix) {
    // The error is caught here so that a failure in one table does not stop the move of the other.
    try {
        DmConn().Transaction([&] {
            // %2 appears twice, as the target column list and the selected columns. The delete
            // repeats the insert's condition, and both share one transaction, so a failure in
            // either leaves both tables as they were.
            DmConn().Exec(QStringLiteral("insert into %1(%2) select %2 from %3 where datediff('d',billdate,now())>=1 "
                                         "order by id")
                              .arg(history, columns, table));
            DmConn().Exec(QStringLiteral("delete from %1 where datediff('d',billdate,now())>=1").arg(table));
        });
    } catch (const TDbError &e) {
        WriteLog(logPrefix + e.message(), true);
    }
}

// A connection of its own to one database file, for the copies; closed and dropped when it goes.
class TPrivateConnection {
public:
    // A unique name keeps several private connections, including ones on other threads, from
    // clashing in Qt's connection registry.
    explicit TPrivateConnection(const QString &file)
        : name_(QStringLiteral("upkeep-") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(file);
        // Waits up to 30 s for locks held by other connections, such as the service desk writing,
        // instead of failing at once.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
        // The file check comes first because opening a missing file would otherwise create an
        // empty database.
        if (!QFileInfo(file).isFile() || !db.open()) {
            const QString why = db.lastError().text();
            // The local handle is released before removeDatabase, so the connection is no longer
            // in use when it is removed.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name_);
            throw TDbError(QStringLiteral("无法打开数据库 ") + file + QLatin1Char(' ') + why);
        }
    }
    ~TPrivateConnection() {
        QSqlDatabase::database(name_, false).close();
        QSqlDatabase::removeDatabase(name_);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }

private:
    QString name_;
};

void RemoveDatabaseFiles(const QString &file) {
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(file + QLatin1String(suffix));
}

// SQLite writes a consistent snapshot of source into target, which must not exist yet; the copy is checked.
void SnapshotInto(const QString &source, const QString &target) {
    {
        // The inner scope closes the source connection before the copy is opened and checked.
        TPrivateConnection from(source);
        // VACUUM INTO fails when the target already exists, which is why callers remove it first.
        RunSql(from.db(), QStringLiteral("VACUUM INTO :target"), {{QStringLiteral("target"), target}});
    }
    TPrivateConnection copy(target);
    // quick_check returns a single row "ok" when it finds nothing wrong; any other verdict, or no
    // row, throws.
    QSqlQuery check = RunSql(copy.db(), QStringLiteral("PRAGMA quick_check"));
    const QString verdict = check.next() ? check.value(0).toString() : QString();
    if (verdict != QLatin1String("ok"))
        throw TDbError(QStringLiteral("副本检查未通过：") + verdict);
}

// Replaces target by source in one step (rename on the same file system).
void ReplaceFile(const QString &source, const QString &target) {
    if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0)
        throw TDbError(QStringLiteral("无法替换 ") + target + QLatin1Char(' ') +
                       QString::fromLocal8Bit(std::strerror(errno)));
}

// Strips only the last extension: "2024-05-01.db" gives a date, but "2024-05-01.db.partial" leaves
// "2024-05-01.db", which does not parse and gives an invalid date.
QDate DateNamed(const QString &fileName) {
    const QString base = fileName.contains(QLatin1Char('.')) ? fileName.section(QLatin1Char('.'), 0, -2) : fileName;
    return QDate::fromString(base, QStringLiteral("yyyy-MM-dd"));
}

} // namespace

void doMoveHistory() {
    MoveToHistory(QStringLiteral("t_orderBody"), QStringLiteral("t_saveBody"), kBodyColumns,
                  QStringLiteral("子表数据转移出错："));
    MoveToHistory(QStringLiteral("t_orderHead"), QStringLiteral("t_saveHead"), kHeadColumns,
                  QStringLiteral("主表数据转移出错："));
}

void RemoveDoubledOrderHeads() {
    DmConn().Transaction([] {
        DmConn().Exec(QStringLiteral("delete from t_orderHead where id in (select max(id) from t_orderHead "
                                     "group by SID having count(1)>1)"));
    });
}

void RemoveDoubledHistoryDishes() {
    DmConn().Exec(QStringLiteral("delete from t_saveBody where SID is not null and id not in (select min(id) "
                                 "from t_saveBody where SID is not null group by billno, SID)"));
}

bool doBackupDatabase2(const QString &sourcefilename, const QString &targetfilename) {
    // The copy is written beside the target under this name, so an interrupted run never leaves a
    // half-written file under the real name.
    const QString partial = targetfilename + QStringLiteral(".partial");
    try {
        QDir().mkpath(QFileInfo(targetfilename).absolutePath());
        RemoveDatabaseFiles(partial);
        SnapshotInto(sourcefilename, partial);
        ReplaceFile(partial, targetfilename);
        return true;
    } catch (const TDbError &e) {
        // The target is untouched at this point, because the rename is the last step.
        RemoveDatabaseFiles(partial);
        WriteLog(QStringLiteral("自动备份数据库出错：") + e.message(), true);
        return false;
    }
}

bool doDailyBackup() {
    // One file per calendar day; a second backup on the same day replaces the first.
    return doBackupDatabase2(TDmConn::DatabaseFile(), SysInfo.Path.get() + QStringLiteral("DataBack/") +
                                                          Now().date().toString(QStringLiteral("yyyy-MM-dd")) +
                                                          QStringLiteral(".db"));
}

bool doCompactDatabase() {
    const QString database = TDmConn::DatabaseFile();
    const QString compacted = SysInfo.Path.get() + QStringLiteral("Data/temp.db");
    try {
        RemoveDatabaseFiles(compacted);
        SnapshotInto(database, compacted);
        // The last connection to close folds the journal into the file and removes it. A journal still there
        // means somebody else has the database open: replacing the file now could lose their writes.
        if (QFileInfo::exists(database + QStringLiteral("-wal")))
            throw TDbError(QStringLiteral("数据库仍在使用中，未压缩"));
        // Runs only after the copy has passed its check and no WAL file remains. The old file's
        // -shm is removed afterwards so it is not reused with the new file.
        ReplaceFile(compacted, database);
        QFile::remove(database + QStringLiteral("-shm"));
        return true;
    } catch (const TDbError &e) {
        RemoveDatabaseFiles(compacted);
        WriteLog(QStringLiteral("压缩数据库出错：") + e.message(), true);
        return false;
    }
}

// With bDay 7, "2024-05-01.db" is kept through 2024-05-08 and deleted from 2024-05-09. A date in
// the future gives a negative difference, so the file is kept. Sub-folders always use 5 days,
// whatever bDay is.
bool DeleteDirectory(const QString &NowPath, int bDay) {
    const QDate today = Now().date();
    const QDir dir(NowPath);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir()) {
            if (!entry.isSymLink())
                DeleteDirectory(entry.filePath(), 5);
            continue;
        }
        const QDate date = DateNamed(entry.fileName());
        if (date.isValid() && date.daysTo(today) <= bDay)
            continue;
        QFile file(entry.filePath());
        if (!file.remove())
            WriteLog(QStringLiteral("删除文件出错：") + entry.filePath() + QLatin1Char(' ') + file.errorString(), true);
    }
    return true;
}

// A NULL or unreadable paydate makes datediff NULL, so that order is not touched. For a payment at
// 12:00 with cleanMins 10, the order is released from 12:11, since 12:10 gives exactly 10, which
// is not more than 10.
int ReleasePaidOrders(int cleanMins) {
    return DmConn()
        .Exec(QStringLiteral("update t_orderHead set isok=1 where datediff('n',paydate,now())>:CleanMins and "
                             "(isok is null or isok<>1)"),
              {{QStringLiteral("CleanMins"), cleanMins}})
        .numRowsAffected();
}

void DeleteOldHistory() {
    // 'm' compares only year and month, so on the first day of a month all of the previous month's
    // rows go. A row whose billdate cannot be read gives NULL and is kept.
    DmConn().Exec(QStringLiteral("delete from t_saveHead where datediff('m',billdate,now())>=1"));
    DmConn().Exec(QStringLiteral("delete from t_saveBody where datediff('m',billdate,now())>=1"));
}
