#pragma once

#include "dmSql.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QThread>
#include <QVariantMap>

#include <atomic>
#include <functional>

// How the start-up of the data module ended; anything but Ready means the program ends.
enum class TDmStartResult {
    Ready,                  // database open, columns in place, SysInfo loaded
    RepairCancelled,        // the database could not be opened and the repair was declined: files untouched
    RepairFailed,           // the spare copy did not open either ("无法修复，请联系管理员处理!" was shown)
    SecondConnectionFailed, // conn2 did not open ("连接数据库出库，系统将退出!" was shown)
};

// dmPub: the data module of both programs. Owns the connections to the station database Data/kdb.db
// (SQLite, WAL journal, shared by DUKAPO and DUKAPOSVR), the start-up with its repair from Data/kdb.back,
// and the t_system row that carries the login from the cashier desk to the service desk.
//
// One instance per program, made by the program's main before any window: DmConn() returns it.
// Every thread that touches the database uses its own connection: connection() / Exec() / Transaction()
// pick the calling thread's one (Conn on the thread that made the module).
class TDmConn {
public:
    TDmConn();
    ~TDmConn();
    TDmConn(const TDmConn &) = delete;
    TDmConn &operator=(const TDmConn &) = delete;

    // The start-up of both programs, in this order: signed cloud prefix (MakeCloudUrls); open the database
    // (a station folder with neither Data/kdb.db nor Data/kdb.back gets a fresh one); when it does not open,
    // ask "连接数据库出库，是修复数据库？" and on OK replace it by Data/kdb.back; conn2; the added columns of
    // t_system; both print factors back to 2; SysInfo from t_system; the added columns of the master data and
    // dish tables. The questions go through the prompts in force. Throws TDbError when t_system cannot be read
    // after the database opened.
    TDmStartResult Start();

    // Connection of the thread that made the module, and a second one on the same thread.
    QSqlDatabase Conn;
    QSqlDatabase conn2;

    // The calling thread's connection, made on first use with the same setup and SQL functions as Conn;
    // it is closed when the thread ends.
    QSqlDatabase connection();

    // Every connection of the module is opened again at its thread's next use, as soon as it is idle (no
    // transaction or statement under way): a database that could not be written when they were opened can be now.
    void ReopenConnections();

    // One statement on the calling thread's connection, values bound by name ({{"billno", no}} for ":billno").
    // Throws TDbError.
    QSqlQuery Exec(const QString &sql, const QVariantMap &params = {});
    // Runs work inside one write transaction of the calling thread's connection (see RunInTransaction).
    void Transaction(const std::function<void()> &work);

    // Adds a column to a table of an older file when it has none of that name (names compared without regard
    // to case). Table, column and type are the program's own constants; a refused change is logged.
    void AddColumnIfMissing(const QString &table, const QString &column, const QString &type);

    // The t_system row as it is now (empty record when the row is missing).
    QSqlRecord DasSystemInfomation();
    // The printer rows of t_Printer in list order.
    QList<QSqlRecord> DasPrinter();

    // SysInfo from t_system at start: Tel, SavePass, AutoLogin, the print switches, autoClean, CleanMins, the
    // print factors, UUID; Path again; InnLoginCnt 0.
    void LoadSystemInfo();
    // The service desk's reload of the login: UserCode, UserName, Url, CompanyName, LoginModel, Address, Tel,
    // admin, the print switches, syndate and wlog from t_system.
    void ReloadLoginData();
    // The login written back into t_system by the cashier desk: the two check boxes, the typed password only when
    // it is to be remembered (an empty one otherwise),
    // the rest from SysInfo (account, operator, telephone, run mode, shop, address, signed prefix, shop account,
    // log switch, installation id). Throws TDbError.
    void WriteLoginRow(const QString &typedPassword, bool savePass, bool autoLogin);

    // Copies one file over another without asking; false (and a log line) when the copy fails.
    static bool copyfile(const QString &sourcefilename, const QString &targetfilename);

    // Data/kdb.db and Data/kdb.back of the station folder.
    static QString DatabaseFile();
    static QString SpareFile();

private:
    bool OpenConn();
    bool Repair();
    QSqlDatabase OpenConnection(const QString &name);
    QString ConnectionName(const QString &role) const;

    const int serial_;
    QThread *const ownerThread_;
    std::atomic<int> generation_{0}; // bumped by ReopenConnections
    int connGeneration_ = 0;         // of Conn and conn2
};

// The program's data module; only valid between the construction and the destruction of a TDmConn.
TDmConn &DmConn();
// True between the construction and the destruction of a TDmConn.
bool HasDmConn();
