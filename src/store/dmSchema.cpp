#include "dmSchema.h"

#include "dmSql.h"

#include <QStringList>

namespace {

// Columns of the order heads; the history table t_saveHead has the same.
// The marks and counts start at 0 and isok at 0; billdate, syndate and a missing SID are filled in by the
// insertion trigger below, because their starting value is not a constant.
const QString kHeadColumns = QStringLiteral(R"(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    SID INTEGER,
    billno TEXT,
    billdate TEXT,
    ordertime TEXT,
    userno TEXT,
    username TEXT,
    admin TEXT,
    tablenum TEXT,
    amount REAL DEFAULT 0,
    qty REAL DEFAULT 0,
    discount INTEGER DEFAULT 0,
    payway TEXT,
    cardno TEXT,
    paid REAL DEFAULT 0,
    dib REAL DEFAULT 0,
    status INTEGER DEFAULT 0,
    printed INTEGER DEFAULT 0,
    print TEXT,
    remark TEXT,
    syndate TEXT,
    isok INTEGER DEFAULT 0,
    paydate TEXT,
    printdate TEXT,
    numberno TEXT,
    mbillno TEXT,
    ltag INTEGER DEFAULT 0,
    errortag INTEGER DEFAULT 0)");

// Columns of the dish rows; the history table t_saveBody has the same.
const QString kBodyColumns = QStringLiteral(R"(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    SID INTEGER,
    orderno VARCHAR(20),
    billno VARCHAR(20),
    tablenum VARCHAR(20),
    billdate TEXT,
    pid INTEGER,
    foodno INTEGER,
    foodname VARCHAR(50),
    unit VARCHAR(10),
    admin TEXT,
    price REAL,
    costprice FLOAT NULL DEFAULT 0,
    qty REAL,
    discount INTEGER DEFAULT 0,
    hobby VARCHAR(50),
    image TEXT,
    userno VARCHAR(20),
    username VARCHAR(20),
    cooker VARCHAR(20),
    cookerno TEXT,
    print TEXT,
    printed INTEGER DEFAULT 0,
    printerror INTEGER DEFAULT 0,
    status INTEGER DEFAULT 0,
    remark VARCHAR(100),
    ltag INTEGER DEFAULT 0)");

QString Table(const QString &name, const QString &columns) {
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(name, columns);
}

// Step 1: the station database of this release.
QStringList StationTables() {
    return {
        // The login and settings record; it always has exactly one row.
        Table(QStringLiteral("t_system"), QStringLiteral(R"(
            userno TEXT,
            username TEXT,
            userpass TEXT,
            savepass INTEGER DEFAULT 0,
            autologin INTEGER DEFAULT 0,
            LoginType INTEGER DEFAULT 0,
            CompanyName TEXT,
            address TEXT,
            Telphone TEXT,
            admin TEXT,
            url TEXT,
            UUID VARCHAR(50),
            wlog INTEGER DEFAULT 0,
            fontwidth INTEGER DEFAULT 2,
            fonthigh INTEGER DEFAULT 2,
            AUTOPRTBILL INTEGER DEFAULT 1,
            AUTOPRTCOOKBILL INTEGER DEFAULT 1,
            autorun INTEGER DEFAULT 0,
            autoclean INTEGER DEFAULT 0,
            cleanMins INTEGER DEFAULT 30,
            syndate TEXT)")),
        QStringLiteral("INSERT INTO t_system(rowid) SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM t_system)"),
        // Dish categories.
        Table(QStringLiteral("t_type"), QStringLiteral(R"(
            id INTEGER PRIMARY KEY AUTOINCREMENT,
            SID INTEGER,
            billno VARCHAR(20),
            typename TEXT,
            userno TEXT,
            sortno INTEGER DEFAULT 0,
            remark TEXT)")),
        // Dishes.
        Table(QStringLiteral("t_book"), QStringLiteral(R"(
            id INTEGER PRIMARY KEY AUTOINCREMENT,
            SID INTEGER,
            billno VARCHAR(20),
            userno TEXT,
            foodname TEXT,
            py TEXT,
            typeno INTEGER,
            typename TEXT,
            volume INTEGER DEFAULT 0,
            price REAL, price2 REAL, price3 REAL, price4 REAL, price5 REAL,
            unit TEXT, unit2 TEXT, unit3 TEXT, unit4 TEXT, unit5 TEXT,
            discount INTEGER DEFAULT 0,
            imageURL TEXT,
            image TEXT,
            memo TEXT,
            print TEXT,
            cooker TEXT,
            sortno INTEGER DEFAULT 0,
            retailprice REAL,
            onsale INTEGER DEFAULT 1,
            cookway INTEGER DEFAULT 0)")),
        // Rooms and tables.
        Table(QStringLiteral("t_room"), QStringLiteral(R"(
            id INTEGER PRIMARY KEY AUTOINCREMENT,
            SID INTEGER,
            billno VARCHAR(20),
            userno TEXT,
            roomname TEXT,
            roomtype INTEGER DEFAULT 0,
            print TEXT,
            area TEXT,
            sortno INTEGER DEFAULT 0,
            remark TEXT)")),
        // Printers by their shop name; no key but the row number.
        Table(QStringLiteral("t_Printer"), QStringLiteral(R"(
            id INTEGER PRIMARY KEY AUTOINCREMENT,
            userno VARCHAR(20),
            billno VARCHAR(20),
            PrintName TEXT,
            Printer TEXT,
            Printer2 TEXT,
            Model TEXT,
            pageSize TEXT,
            brand VARCHAR(20),
            Remark TEXT)")),
        // Members.
        Table(QStringLiteral("t_customer"), QStringLiteral(R"(
            custno TEXT,
            custname TEXT,
            company TEXT,
            address TEXT,
            post TEXT,
            points REAL,
            level TEXT,
            joindate TEXT,
            billno VARCHAR(20))")),
        // Local users.
        Table(QStringLiteral("t_User"), QStringLiteral("userno TEXT, userpass TEXT")),
        Table(QStringLiteral("t_orderHead"), kHeadColumns),
        Table(QStringLiteral("t_orderBody"), kBodyColumns),
        Table(QStringLiteral("t_saveHead"), kHeadColumns),
        Table(QStringLiteral("t_saveBody"), kBodyColumns),
        // Payments reported by the cloud.
        Table(QStringLiteral("t_PayLog"), QStringLiteral(R"(
            SID INTEGER,
            billno TEXT,
            userno TEXT,
            admin TEXT,
            billdate TEXT,
            paytype TEXT,
            payway INTEGER,
            payval REAL,
            appid TEXT,
            resultcode TEXT)")),
        // The order sync looks heads up by bill number and SID, dishes and payments by SID.
        QStringLiteral("CREATE INDEX IF NOT EXISTS t_orderHead_billno ON t_orderHead(billno)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS t_orderHead_SID ON t_orderHead(SID)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS t_orderBody_SID ON t_orderBody(SID)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS t_orderBody_billno ON t_orderBody(billno)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS t_PayLog_SID ON t_PayLog(SID)"),
        // A head or dish row starts unprinted, unmarked and dated at its insertion, also when its statement
        // names these columns with no value. A row inserted without a cloud id (the orders taken at the till)
        // gets minus its own row number as SID: unique, never a cloud id, so marking by SID reaches exactly
        // that row and the clean-up of doubled cloud ids never takes local rows for doubles.
        QStringLiteral(R"(
            CREATE TRIGGER IF NOT EXISTS t_orderHead_inserted AFTER INSERT ON t_orderHead
            WHEN new.SID IS NULL OR new.billdate IS NULL OR new.syndate IS NULL OR new.printed IS NULL
              OR new.status IS NULL OR new.ltag IS NULL OR new.errortag IS NULL
            BEGIN
              UPDATE t_orderHead SET SID = coalesce(SID, -id), billdate = coalesce(billdate, now()),
                syndate = coalesce(syndate, now()), printed = coalesce(printed, 0), status = coalesce(status, 0),
                ltag = coalesce(ltag, 0), errortag = coalesce(errortag, 0)
              WHERE id = new.id;
            END)"),
        QStringLiteral(R"(
            CREATE TRIGGER IF NOT EXISTS t_orderBody_inserted AFTER INSERT ON t_orderBody
            WHEN new.SID IS NULL OR new.billdate IS NULL OR new.printed IS NULL OR new.status IS NULL
              OR new.ltag IS NULL OR new.printerror IS NULL
            BEGIN
              UPDATE t_orderBody SET SID = coalesce(SID, -id), billdate = coalesce(billdate, now()),
                printed = coalesce(printed, 0), status = coalesce(status, 0), ltag = coalesce(ltag, 0),
                printerror = coalesce(printerror, 0)
              WHERE id = new.id;
            END)"),
    };
}

// Step 2: the reports read the history by date range; each index also holds the columns its reports add up, so
// a month of a large history is read from the index alone.
QStringList ReportIndexes() {
    return {
        QStringLiteral("CREATE INDEX IF NOT EXISTS t_saveHead_billdate ON t_saveHead(billdate, username, qty, amount)"),
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS t_saveBody_billdate ON t_saveBody(billdate, status, foodname, price, qty)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS t_PayLog_billdate ON t_PayLog(billdate)"),
    };
}

// Step 3: what the print health reads. arrivedate is when a head or dish reached this station (a head again when
// a new print of it was asked for after it was printed: the added dishes arrived then); printdate, when its paper
// came out (heads have had the column from the start). Rows already stored count as arrived at their own date.
QStringList ArrivalAndPaperTimes() {
    return {
        QStringLiteral("ALTER TABLE t_orderHead ADD COLUMN arrivedate TEXT"),
        QStringLiteral("ALTER TABLE t_orderBody ADD COLUMN arrivedate TEXT"),
        QStringLiteral("ALTER TABLE t_orderBody ADD COLUMN printdate TEXT"),
        QStringLiteral("UPDATE t_orderHead SET arrivedate = billdate"),
        QStringLiteral("UPDATE t_orderBody SET arrivedate = billdate"),
        QStringLiteral(R"(
            CREATE TRIGGER IF NOT EXISTS t_orderHead_arrived AFTER INSERT ON t_orderHead WHEN new.arrivedate IS NULL
            BEGIN
              UPDATE t_orderHead SET arrivedate = now() WHERE id = new.id;
            END)"),
        QStringLiteral(R"(
            CREATE TRIGGER IF NOT EXISTS t_orderBody_arrived AFTER INSERT ON t_orderBody WHEN new.arrivedate IS NULL
            BEGIN
              UPDATE t_orderBody SET arrivedate = now() WHERE id = new.id;
            END)"),
        QStringLiteral(R"(
            CREATE TRIGGER IF NOT EXISTS t_orderHead_asked_again AFTER UPDATE OF printed ON t_orderHead
            WHEN old.printed = 1 AND new.printed <> 1
            BEGIN
              UPDATE t_orderHead SET arrivedate = now() WHERE id = new.id;
            END)"),
    };
}

// Step 4: the print journal, one row per job sent to a printer by either program, with the bytes it sent.
// result is 1 printed, 0 failed (reason says why); content tells how bytes are to be read ("escpos" printer
// bytes, "text" the lines of a spooler page).
QStringList PrintJournal() {
    return {
        Table(QStringLiteral("t_printJournal"), QStringLiteral(R"(
            id INTEGER PRIMARY KEY AUTOINCREMENT,
            jobtime TEXT NOT NULL,
            program TEXT,
            printname TEXT,
            model TEXT,
            address TEXT,
            pagesize TEXT,
            billno TEXT,
            tablenum TEXT,
            kind TEXT NOT NULL,
            dish TEXT,
            content TEXT NOT NULL DEFAULT 'escpos',
            bytes BLOB,
            result INTEGER NOT NULL DEFAULT 0,
            reason TEXT,
            duration INTEGER DEFAULT 0)")),
        QStringLiteral("CREATE INDEX IF NOT EXISTS t_printJournal_jobtime ON t_printJournal(jobtime)"),
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS t_printJournal_printer ON t_printJournal(printname, result, jobtime)"),
    };
}

// Step 5: the journal page lists one printer's jobs newest first.
QStringList PrintJournalByPrinter() {
    return {
        QStringLiteral("CREATE INDEX IF NOT EXISTS t_printJournal_printer_time ON t_printJournal(printname, jobtime)")};
}

// The steps in order; step n brings a file to version n.
const QList<QStringList> &Steps() {
    static const QList<QStringList> steps = {StationTables(), ReportIndexes(), ArrivalAndPaperTimes(), PrintJournal(),
                                             PrintJournalByPrinter()};
    return steps;
}

int FileVersion(const QSqlDatabase &db) {
    QSqlQuery query = RunSql(db, QStringLiteral("PRAGMA user_version"));
    return query.next() ? query.value(0).toInt() : 0;
}

} // namespace

int SchemaVersion() {
    return int(Steps().size());
}

void UpgradeSchema(const QSqlDatabase &db) {
    if (FileVersion(db) >= SchemaVersion())
        return;
    RunInTransaction(db, [&] {
        // Read again under the write lock: the other program may have upgraded the file meanwhile.
        const int from = FileVersion(db);
        if (from >= SchemaVersion())
            return;
        for (int version = from; version < SchemaVersion(); ++version)
            for (const QString &statement : Steps().at(version))
                RunSql(db, statement);
        // A number of the program's own, not a value from outside: PRAGMA takes no bound values.
        RunSql(db, QStringLiteral("PRAGMA user_version = %1").arg(SchemaVersion()));
    });
}
