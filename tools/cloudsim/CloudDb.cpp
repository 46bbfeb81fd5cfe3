/*
 * Opens the cloud's SQLite store through a Qt SQL connection with a name unique to this instance.
 * It switches the journal to WAL and sync to NORMAL, then creates every table and index of kSchema
 * in one transaction. run is the single path to the database: it prepares the statement, binds
 * values by position, executes, and throws std::runtime_error with the SQL text on any failure.
 * value builds on run to read one scalar. The destructor releases the handle before removing the
 * named connection.
 */
#include "CloudDb.h"

#include <QSqlError>

#include <atomic>

namespace {

// Money is kept in cents (INTEGER); times as "yyyy-MM-dd HH:mm:ss" text. rev counts the changes of a row;
// sent_rev is the change last sent to the station and confirmed_rev the one it confirmed, so a row whose
// rev is above confirmed_rev is still owed to the station.
const char *const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS shop (admin TEXT PRIMARY KEY, nickname TEXT, tel TEXT, address TEXT, image TEXT,"
    " memo TEXT, gil TEXT, wlog INTEGER)",
    "CREATE TABLE IF NOT EXISTS account (userno TEXT PRIMARY KEY, shop TEXT NOT NULL REFERENCES shop(admin),"
    " username TEXT, passhash TEXT, passsalt TEXT, lastlogin TEXT, lastlogout TEXT)",
    "CREATE TABLE IF NOT EXISTS dishtype (id INTEGER PRIMARY KEY, shop TEXT NOT NULL, typename TEXT, sortno INTEGER,"
    " remark TEXT)",
    "CREATE TABLE IF NOT EXISTS dish (id INTEGER PRIMARY KEY, shop TEXT NOT NULL, foodname TEXT, py TEXT,"
    " typeno INTEGER, volume INTEGER, price INTEGER, price2 INTEGER, price3 INTEGER, price4 INTEGER,"
    " price5 INTEGER, unit TEXT, unit2 TEXT, unit3 TEXT, unit4 TEXT, unit5 TEXT, discount INTEGER, print TEXT,"
    " cooker TEXT, memo TEXT, cookway INTEGER)",
    "CREATE TABLE IF NOT EXISTS room (id INTEGER PRIMARY KEY, shop TEXT NOT NULL, roomname TEXT,"
    " roomtype INTEGER, print TEXT, area TEXT, sortno INTEGER, remark TEXT, UNIQUE(shop, roomname))",
    "CREATE TABLE IF NOT EXISTS printer (id INTEGER PRIMARY KEY, shop TEXT NOT NULL, printname TEXT, printer TEXT,"
    " model TEXT, pagesize TEXT, brand TEXT, UNIQUE(shop, printname))",
    "CREATE TABLE IF NOT EXISTS head (id INTEGER PRIMARY KEY, shop TEXT NOT NULL, billno TEXT UNIQUE NOT NULL,"
    " billdate TEXT, ordertime TEXT, userno TEXT, username TEXT, tablenum TEXT, amount INTEGER, qty REAL,"
    " discount INTEGER, payway TEXT, cardno TEXT, paid INTEGER, dib INTEGER, status INTEGER, printed INTEGER,"
    " print TEXT, remark TEXT, isok INTEGER, paydate TEXT, printdate TEXT, numberno TEXT,"
    " rev INTEGER NOT NULL DEFAULT 1, sent_rev INTEGER NOT NULL DEFAULT 0, confirmed_rev INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS body (id INTEGER PRIMARY KEY, shop TEXT NOT NULL, orderno TEXT, billno TEXT,"
    " tablenum TEXT, billdate TEXT, foodno INTEGER, foodname TEXT, unit TEXT, price INTEGER, costprice INTEGER,"
    " qty REAL, discount INTEGER, hobby TEXT, image TEXT, userno TEXT, username TEXT, cooker TEXT, cookerno TEXT,"
    " print TEXT, printed INTEGER, status INTEGER, remark TEXT,"
    " rev INTEGER NOT NULL DEFAULT 1, sent_rev INTEGER NOT NULL DEFAULT 0, confirmed_rev INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS payment (id INTEGER PRIMARY KEY, shop TEXT NOT NULL, billno TEXT, userno TEXT,"
    " billdate TEXT, paytype TEXT, payway INTEGER, payval INTEGER, result_code TEXT, confirmed INTEGER DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS billseq (day TEXT PRIMARY KEY, last INTEGER NOT NULL)",
    "CREATE INDEX IF NOT EXISTS head_table ON head(shop, tablenum, billdate)",
    "CREATE INDEX IF NOT EXISTS head_owed ON head(shop) WHERE rev > confirmed_rev",
    "CREATE INDEX IF NOT EXISTS body_owed ON body(shop) WHERE rev > confirmed_rev",
    "CREATE INDEX IF NOT EXISTS body_bill ON body(billno)",
    "CREATE INDEX IF NOT EXISTS payment_shop ON payment(shop, id)",
};

// The counter is process-wide and atomic, and is incremented before use, so the first instance
// gets "cloudsim-1". Qt keys connections by name, and adding a connection under a name already in
// use replaces the old one, so each TCloudDb needs its own name.
QString NextConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("cloudsim-%1").arg(++counter);
}

} // namespace

// The lambda reads local time on each call, not once when the clock is made.
TCloudClock SystemClock() {
    return [] { return QDateTime::currentDateTime(); };
}

// Every field is fixed-width and zero-padded, with hours on the 24-hour scale, so comparing two
// such texts as strings orders them by time.
QString TimeText(const QDateTime &when) {
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The message is stored as UTF-8 by toStdString, and message() reads it back with fromStdString,
// so non-ASCII refusal text survives the round trip through what().
TRefusal::TRefusal(const QString &message) : std::runtime_error(message.toStdString()) {}

QString TRefusal::message() const {
    return QString::fromStdString(what());
}

TCloudDb::TCloudDb(const QString &file) : connectionName_(NextConnectionName()) {
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
    db_.setDatabaseName(file);
    if (!db_.open())
        throw std::runtime_error("cannot open database " + file.toStdString() + ": " +
                                 db_.lastError().text().toStdString());
    run(QStringLiteral("PRAGMA journal_mode=WAL"));
    run(QStringLiteral("PRAGMA synchronous=NORMAL"));
    createSchema();
}

// Assigning an empty QSqlDatabase drops this object's copy of the handle first; otherwise
// removeDatabase would find the connection still in use.
TCloudDb::~TCloudDb() {
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName_);
}

// Forward-only mode keeps Qt from caching rows the callers never walk back over. Values bind to
// "?" placeholders in order, and a count mismatch fails at exec and throws. The returned query
// sits before its first row, so callers call next() first.
QSqlQuery TCloudDb::run(const QString &sql, const QVariantList &values) {
    QSqlQuery query(db_);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw std::runtime_error("SQL prepare failed: " + query.lastError().text().toStdString() + " in " +
                                 sql.toStdString());
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw std::runtime_error("SQL failed: " + query.lastError().text().toStdString() + " in " + sql.toStdString());
    return query;
}

// An invalid QVariant means no row came back; callers tell this apart from a found value with
// isValid().
QVariant TCloudDb::value(const QString &sql, const QVariantList &values) {
    QSqlQuery query = run(sql, values);
    return query.next() ? query.value(0) : QVariant();
}

// Because every statement runs in one transaction, a failure part-way leaves no half-built schema.
// IF NOT EXISTS lets an existing file be reopened unchanged.
void TCloudDb::createSchema() {
    transaction([this] {
        for (const char *statement : kSchema)
            run(QString::fromLatin1(statement));
    });
}
