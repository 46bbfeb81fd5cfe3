/*
 * Owns the station database connections. A single TDmConn, reached through DmConn(), opens the
 * SQLite file with a 30-second busy timeout, checks and upgrades it in Start, and restores it from
 * the spare copy when opening fails and the operator agrees. The owner thread works on Conn, with
 * conn2 opened beside it; every other thread gets a named connection of its own, kept in thread
 * storage and closed when that thread ends. ReopenConnections only raises a generation counter:
 * each thread swaps its connection the next time it asks for one while it is idle. Start also adds
 * columns that older files lack and loads t_system into SysInfo.
 */
#include "dmPub.h"

#include "CloudPrefix.h"
#include "PrivateFiles.h"
#include "Prompts.h"
#include "StationSettings.h"
#include "dmSchema.h"
#include "dmSqlFunctions.h"
#include "dmWriteWatch.h"
#include "utFunctions.h"
#include "utSystemConst.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QThreadStorage>

#include <atomic>

namespace {

// Long enough that one program never gives up while the other finishes a statement or a transaction.
const QString kConnectOptions = QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000");
const QString kCaption = QStringLiteral("提示");

// The three texts are pasted into "alter table … add column …". Table and column are quoted; the
// type is pasted as it is.
struct TAddedColumn {
    const char *table;
    const char *column;
    const char *type;
};

// Columns that files of earlier releases may lack, in the order they are added at start.
const TAddedColumn kSystemColumns[] = {
    {"t_system", "UUID", "varchar(50)"},
    {"t_system", "fontwidth", "int default 2"},
    {"t_system", "fonthigh", "int default 2"},
    {"t_system", "wlog", "int default 0"},
};
// These are added only after LoadSystemInfo. The system columns come first because LoadSystemInfo
// reads fontwidth, fonthigh and UUID from t_system.
const TAddedColumn kDataColumns[] = {
    {"t_type", "billno", "varchar(20)"},
    {"t_room", "billno", "varchar(20)"},
    {"t_book", "billno", "varchar(20)"},
    {"t_customer", "billno", "varchar(20)"},
    {"t_Printer", "userno", "varchar(20)"},
    {"t_Printer", "brand", "varchar(20)"},
    {"t_orderBody", "orderno", "varchar(20)"},
    {"t_orderBody", "unit", "varchar(10)"},
    {"t_orderBody", "costprice", "float NULL default 0"},
};

// Set by the constructor and cleared by the destructor. HasDmConn and DmConn read it.
TDmConn *gDmConn = nullptr;
// Each TDmConn takes the next serial, so its connection names do not clash with names left by an
// earlier instance.
std::atomic<int> gSerial{0};

// The connections a worker thread made; they go when the thread ends.
struct TThreadConnections {
    QStringList names;
    // The generation each thread connection was opened at; compared with TDmConn's counter in
    // connection().
    QHash<QString, int> generations; // of each connection, against TDmConn's
    // QThreadStorage deletes this object when its thread ends; each connection is closed, then its
    // name is removed.
    ~TThreadConnections() {
        for (const QString &name : std::as_const(names)) {
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
    }
};
// Qt's per-thread storage lets the connections go before QThread::wait() returns.
QThreadStorage<TThreadConnections *> &ThreadConnections() {
    static QThreadStorage<TThreadConnections *> storage;
    return storage;
}

// Closes a connection and drops its name.
void CloseConnection(QSqlDatabase &db) {
    // The name is read before the handle is reset. Dropping this copy first lets removeDatabase
    // run without a live reference to the connection.
    const QString name = db.connectionName();
    db.close();
    db = QSqlDatabase();
    if (!name.isEmpty())
        QSqlDatabase::removeDatabase(name);
}

// Doubles any inner double quote, then wraps the name in quotes. Example: ab"c becomes "ab""c".
QString QuotedName(QString name) {
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

} // namespace

// The first instance gets serial 1. The assert allows only one live instance at a time.
TDmConn::TDmConn() : serial_(++gSerial), ownerThread_(QThread::currentThread()) {
    Q_ASSERT(!gDmConn);
    gDmConn = this;
}

TDmConn::~TDmConn() {
    CloseConnection(conn2);
    CloseConnection(Conn);
    gDmConn = nullptr;
}

bool HasDmConn() {
    return gDmConn != nullptr;
}

TDmConn &DmConn() {
    Q_ASSERT(gDmConn);
    return *gDmConn;
}

QString TDmConn::DatabaseFile() {
    return SysInfo.Path.get() + QStringLiteral("Data/kdb.db");
}

QString TDmConn::SpareFile() {
    return SysInfo.Path.get() + QStringLiteral("Data/kdb.back");
}

// Steps in order: cloud URLs, main connection (with repair on consent), second connection, system
// columns, font reset, settings, data columns. Each way out returns its own result.
TDmStartResult TDmConn::Start() {
    MakeCloudUrls();
    if (!OpenConn()) {
        // Only OK goes on to Repair; any other answer stops the start.
        if (ShowMsgBox(QStringLiteral("连接数据库出库，是修复数据库？"), kCaption, MsgBox::OKCancel) != MsgBox::IdOK)
            return TDmStartResult::RepairCancelled;
        if (!Repair()) {
            ShowMsgBox(QStringLiteral("无法修复，请联系管理员处理!"), kCaption, MsgBox::OK);
            return TDmStartResult::RepairFailed;
        }
    }
    // conn2 is opened only after Conn has passed the check and the upgrade.
    conn2 = OpenConnection(ConnectionName(QStringLiteral("conn2")));
    if (!conn2.isOpen()) {
        ShowMsgBox(QStringLiteral("连接数据库出库，系统将退出!"), kCaption, MsgBox::OK);
        return TDmStartResult::SecondConnectionFailed;
    }
    for (const TAddedColumn &c : kSystemColumns)
        AddColumnIfMissing(QLatin1String(c.table), QLatin1String(c.column), QLatin1String(c.type));
    // The print factors always start at 2, whatever the settings stored last time.
    try {
        // A failure here is logged and the start goes on.
        Exec(QStringLiteral("update t_system set fontwidth=2,fonthigh=2"));
    } catch (const TDbError &e) {
        WriteLog(QStringLiteral("重置打印字体出错：") + e.message(), true);
    }
    LoadSystemInfo();
    for (const TAddedColumn &c : kDataColumns)
        AddColumnIfMissing(QLatin1String(c.table), QLatin1String(c.column), QLatin1String(c.type));
    return TDmStartResult::Ready;
}

// A missing file also has size 0, so it is handled like an empty one. Returns false for an empty
// file with a spare beside it, and for any failure to open, check or upgrade; that failure is
// logged and Conn is closed.
bool TDmConn::OpenConn() {
    const QString file = DatabaseFile();
    if (QFileInfo(file).size() == 0) {
        // No database in it. With a spare copy beside it, that is a lost file to repair; without one,
        // this is a new station and gets a fresh database.
        if (QFileInfo::exists(SpareFile()))
            return false;
    }
    // The file keeps the signed request prefix and the saved password: readable by this user only.
    MakePrivateDatabase(file);
    // Example name: with serial 1, "dmPub-1-Conn".
    Conn = OpenConnection(ConnectionName(QStringLiteral("Conn")));
    try {
        if (!Conn.isOpen())
            throw TDbError(Conn.lastError().text());
        // A file that is no database, or a damaged one, shows here rather than in the middle of some work.
        QSqlQuery check = RunSql(Conn, QStringLiteral("PRAGMA quick_check"));
        const QString verdict = check.next() ? check.value(0).toString() : QString();
        if (verdict != QLatin1String("ok"))
            throw TDbError(verdict);
        // Finishing the check releases its statement before the journal mode is changed.
        check.finish();
        // In WAL mode, readers of one program go on while the other program writes.
        RunSql(Conn, QStringLiteral("PRAGMA journal_mode=WAL"));
        UpgradeSchema(Conn);
        return true;
    } catch (const TDbError &e) {
        WriteLog(QStringLiteral("连接数据库出错：") + e.message(), true);
        CloseConnection(Conn);
        return false;
    }
}

// Conn is closed first, so the file is not held open while it is deleted and replaced.
bool TDmConn::Repair() {
    CloseConnection(Conn);
    const QString file = DatabaseFile();
    // Without a spare copy there is nothing to repair with: the damaged file stays for the administrator.
    if (!QFileInfo::exists(SpareFile()))
        return false;
    // The journal files belong to the damaged file; left beside the copy they would be played into it.
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(file + QLatin1String(suffix));
    // Succeeds only when both the copy and a fresh OpenConn succeed; the reopen runs quick_check
    // again, on the copy.
    return copyfile(SpareFile(), file) && OpenConn();
}

// Example: serial 1 and role "conn2" give "dmPub-1-conn2".
QString TDmConn::ConnectionName(const QString &role) const {
    return QStringLiteral("dmPub-%1-%2").arg(serial_).arg(role);
}

// Reuses a registered name and returns at once if that connection is open; otherwise sets the file
// and the busy timeout, then opens it. If registering the SQL functions throws, the connection is
// closed and returned closed, so callers see isOpen() false.
QSqlDatabase TDmConn::OpenConnection(const QString &name) {
    QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                   : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    if (db.isOpen())
        return db;
    db.setDatabaseName(DatabaseFile());
    db.setConnectOptions(kConnectOptions);
    if (db.open()) {
        try {
            RegisterSqlFunctions(db);
        } catch (const TDbError &e) {
            WriteLog(QStringLiteral("连接数据库出错：") + e.message(), true);
            db.close();
        }
    }
    return db;
}

// No connection is touched here.
void TDmConn::ReopenConnections() {
    ++generation_;
}

// On the owner thread, Conn and conn2 are reopened only when the generation has moved, Conn is
// open and both are idle. Otherwise the old Conn is returned and the swap is tried again on the
// next call.
QSqlDatabase TDmConn::connection() {
    const int generation = generation_.load();
    if (QThread::currentThread() == ownerThread_) {
        if (connGeneration_ != generation && Conn.isOpen() && ConnectionIdle(Conn) && ConnectionIdle(conn2)) {
            Conn.close();
            conn2.close();
            // The same name is still registered, so OpenConnection reopens the existing connection
            // on the current file.
            Conn = OpenConnection(Conn.connectionName());
            conn2 = OpenConnection(conn2.connectionName());
            connGeneration_ = generation;
        }
        return Conn;
    }
    // Example name: "dmPub-1-thread-" followed by the thread id. The first call on a thread
    // records the name and the current generation.
    const QString name = ConnectionName(QStringLiteral("thread-%1").arg(quintptr(QThread::currentThreadId())));
    if (!ThreadConnections().hasLocalData())
        ThreadConnections().setLocalData(new TThreadConnections);
    TThreadConnections &mine = *ThreadConnections().localData();
    if (!QSqlDatabase::contains(name)) {
        mine.names << name;
        mine.generations.insert(name, generation);
    } else if (mine.generations.value(name) != generation) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        // A busy connection stays open under its old generation, and is retried on a later call.
        if (ConnectionIdle(db)) {
            db.close();
            mine.generations.insert(name, generation);
        }
    }
    // Runs on every call; it returns at once when the connection is already open.
    return OpenConnection(name);
}

QSqlQuery TDmConn::Exec(const QString &sql, const QVariantMap &params) {
    return RunSql(connection(), sql, params);
}

void TDmConn::Transaction(const std::function<void()> &work) {
    RunInTransaction(connection(), work);
}

// record() lists the table's columns. For a missing table it is empty, so the alter is tried and
// its error is logged.
void TDmConn::AddColumnIfMissing(const QString &table, const QString &column, const QString &type) {
    QSqlDatabase db = connection();
    if (db.record(table).contains(column))
        return;
    try {
        RunSql(db, QStringLiteral("alter table %1 add column %2 %3").arg(QuotedName(table), QuotedName(column), type));
    } catch (const TDbError &e) {
        // The other program may have added it a moment ago; either way the start goes on.
        WriteLog(QStringLiteral("增加字段出错：") + table + QLatin1Char('.') + column + QLatin1Char(' ') + e.message(),
                 true);
    }
}

// Only the first row is used; an empty record means t_system has no rows.
QSqlRecord TDmConn::DasSystemInfomation() {
    QSqlQuery query = Exec(QStringLiteral("select * from t_system"));
    return query.next() ? query.record() : QSqlRecord();
}

// Unlike ShopPrinters, lists the rows of every shop.
QList<QSqlRecord> TDmConn::DasPrinter() {
    QSqlQuery query = Exec(QStringLiteral("select * from t_Printer order by id"));
    QList<QSqlRecord> rows;
    while (query.next())
        rows << query.record();
    return rows;
}

// The t_system values are copied only when a row exists; Path and InnLoginCnt are set either way.
void TDmConn::LoadSystemInfo() {
    const QSqlRecord row = DasSystemInfomation();
    if (!row.isEmpty()) {
        SysInfo.Tel = row.value(QStringLiteral("Telphone")).toString();
        SysInfo.SavePass = row.value(QStringLiteral("savepass")).toBool();
        SysInfo.AutoLogin = row.value(QStringLiteral("autologin")).toBool();
        SysInfo.AUTOPRTBILL = row.value(QStringLiteral("AUTOPRTBILL")).toBool();
        SysInfo.AUTOPRTCOOKBILL = row.value(QStringLiteral("AUTOPRTCOOKBILL")).toBool();
        SysInfo.autoClean = row.value(QStringLiteral("autoclean")).toBool();
        SysInfo.CleanMins = row.value(QStringLiteral("cleanMins")).toInt();
        SysInfo.FONTWIDTH = row.value(QStringLiteral("fontwidth")).toInt();
        SysInfo.FONTHIGH = row.value(QStringLiteral("fonthigh")).toInt();
        SysInfo.UUID = row.value(QStringLiteral("UUID")).toString();
    }
    SysInfo.Path = StationFolder();
    SysInfo.InnLoginCnt = 0;
}

// Without a t_system row, nothing changes. Otherwise every login field is set inside the one
// function passed to SysInfo.ChangeLogin.
void TDmConn::ReloadLoginData() {
    const QSqlRecord row = DasSystemInfomation();
    if (row.isEmpty())
        return;
    SysInfo.ChangeLogin([&row] {
        SysInfo.UserCode = row.value(QStringLiteral("userno")).toString();
        SysInfo.UserName = row.value(QStringLiteral("username")).toString();
        SysInfo.Url = row.value(QStringLiteral("url")).toString();
        SysInfo.CompanyName = row.value(QStringLiteral("CompanyName")).toString();
        SysInfo.LoginModel = row.value(QStringLiteral("LoginType")).toInt();
        SysInfo.Address = row.value(QStringLiteral("address")).toString();
        SysInfo.Tel = row.value(QStringLiteral("Telphone")).toString();
        SysInfo.admin = row.value(QStringLiteral("admin")).toString();
        SysInfo.AUTOPRTBILL = row.value(QStringLiteral("AUTOPRTBILL")).toBool();
        SysInfo.AUTOPRTCOOKBILL = row.value(QStringLiteral("AUTOPRTCOOKBILL")).toBool();
        SysInfo.setSyndate(ParseDbDate(row.value(QStringLiteral("syndate")).toString()));
        SysInfo.wlog = row.value(QStringLiteral("wlog")).toInt();
    });
}

// The statement has no where clause, so every t_system row gets these values. With savePass false,
// userpass is written empty.
void TDmConn::WriteLoginRow(const QString &typedPassword, bool savePass, bool autoLogin) {
    // The password stays on the till only when the operator asked for it to be remembered.
    Exec(QStringLiteral("update t_system set userno=:userno, username=:username, userpass=:userpass, "
                        "Telphone=:Telphone, savepass=:savepass, autologin=:autologin, LoginType=:LoginType, "
                        "CompanyName=:CompanyName, address=:address, url=:url, admin=:admin, wlog=:wlog, UUID=:UUID"),
         {{QStringLiteral("userno"), SysInfo.UserCode.get()},
          {QStringLiteral("username"), SysInfo.UserName.get()},
          {QStringLiteral("userpass"), savePass ? typedPassword : QString()},
          {QStringLiteral("Telphone"), SysInfo.Tel.get()},
          {QStringLiteral("savepass"), savePass ? 1 : 0},
          {QStringLiteral("autologin"), autoLogin ? 1 : 0},
          {QStringLiteral("LoginType"), SysInfo.LoginModel.get()},
          {QStringLiteral("CompanyName"), SysInfo.CompanyName.get()},
          {QStringLiteral("address"), SysInfo.Address.get()},
          {QStringLiteral("url"), SysInfo.Url.get()},
          {QStringLiteral("admin"), SysInfo.admin.get()},
          {QStringLiteral("wlog"), SysInfo.wlog.get()},
          {QStringLiteral("UUID"), SysInfo.UUID.get()}});
}

bool TDmConn::copyfile(const QString &sourcefilename, const QString &targetfilename) {
    // The target is removed first because QFile::copy does not overwrite an existing file. A
    // failed copy is logged with QFile's error text.
    QFile::remove(targetfilename);
    QFile source(sourcefilename);
    if (source.copy(targetfilename))
        return true;
    WriteLog(QStringLiteral("恢复数据库错误：") + source.errorString(), true);
    return false;
}
