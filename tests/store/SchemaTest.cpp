/*
 * Checks the schema that the data module creates and upgrades in the station database, and the
 * stored-row rules that the print passes depend on. A fresh start must create every expected table
 * and column in WAL mode, at the current user_version, with one t_system row. Files of earlier
 * layouts must gain the missing columns and arrival dates exactly once and keep their data.
 * Locally inserted heads and dishes get minus their id as SID, zero marks and the fixture clock's
 * time (2018-03-02 09:05:03 at start), while cloud rows keep the values they were given.
 */
#include "StoreFixture.h"

#include "dmSchema.h"
#include "utSystemConst.h"

#include <QFileInfo>
#include <QSqlRecord>

namespace {

// Every table of the station database with every column that the programs use.
const QMap<QString, QStringList> &ExpectedColumns() {
    // One head list and one body list serve both the live and the saved tables, so each pair is
    // checked against the same names.
    static const QStringList head = {"id",    "SID",      "billno",    "billdate", "ordertime", "userno", "username",
                                     "admin", "tablenum", "amount",    "qty",      "discount",  "payway", "cardno",
                                     "paid",  "dib",      "status",    "printed",  "print",     "remark", "syndate",
                                     "isok",  "paydate",  "printdate", "numberno", "mbillno",   "ltag",   "errortag"};
    static const QStringList body = {
        "id",       "SID",    "orderno",  "billno",    "tablenum", "billdate",   "pid",    "foodno", "foodname",
        "unit",     "admin",  "price",    "costprice", "qty",      "discount",   "hobby",  "image",  "userno",
        "username", "cooker", "cookerno", "print",     "printed",  "printerror", "status", "remark", "ltag"};
    // Only presence is checked, so a table may have more columns than listed, such as the
    // arrivedate columns added later.
    static const QMap<QString, QStringList> tables = {
        {"t_system", {"userno",   "username",    "userpass",        "savepass", "autologin", "LoginType", "CompanyName",
                      "address",  "Telphone",    "admin",           "url",      "UUID",      "wlog",      "fontwidth",
                      "fonthigh", "AUTOPRTBILL", "AUTOPRTCOOKBILL", "autorun",  "autoclean", "cleanMins", "syndate"}},
        {"t_type", {"id", "SID", "billno", "typename", "userno", "sortno", "remark"}},
        {"t_book", {"id",     "SID",    "billno",      "userno",   "foodname", "py",     "typeno", "typename",
                    "volume", "price",  "price2",      "price3",   "price4",   "price5", "unit",   "unit2",
                    "unit3",  "unit4",  "unit5",       "discount", "imageURL", "image",  "memo",   "print",
                    "cooker", "sortno", "retailprice", "onsale",   "cookway"}},
        {"t_room", {"id", "SID", "billno", "userno", "roomname", "roomtype", "print", "area", "sortno", "remark"}},
        {"t_Printer",
         {"id", "userno", "billno", "PrintName", "Printer", "Printer2", "Model", "pageSize", "brand", "Remark"}},
        {"t_customer", {"custno", "custname", "company", "address", "post", "points", "level", "joindate", "billno"}},
        {"t_User", {"userno", "userpass"}},
        {"t_orderHead", head},
        {"t_saveHead", head},
        {"t_orderBody", body},
        {"t_saveBody", body},
        {"t_PayLog",
         {"SID", "billno", "userno", "admin", "billdate", "paytype", "payway", "payval", "appid", "resultcode"}},
    };
    return tables;
}

// Leaves out SID, the dates and the marks, so whatever the schema supplies for them is what the
// tests see.
const QString kLocalHead =
    QStringLiteral("insert into t_orderhead (billno,userno,username,admin,tablenum,amount,qty, discount,print) "
                   "values(:billno,'u1','张三','a1','A01',88,2,100,'')");
// Like the local head, it gives no SID, billdate or marks, and it sends the dish to the first
// kitchen printer.
const QString kLocalDish = QStringLiteral(
    "insert into "
    "t_orderBody(billno,tablenum,foodno,foodname,admin,price,qty,discount,userno,username,hobby,cooker,print) "
    "values (:billno,'A01',7,'鱼香肉丝/份','a1',28,1,100,'u1','张三','','','厨房打印机01')");

TEST_F(StoreTest, FreshStationGetsTheWholeSchemaInWalMode) {
    // There is no Data directory yet, so the start must create it and the database from nothing,
    // without asking anything.
    ASSERT_FALSE(QFileInfo::exists(station.file("Data")));

    ASSERT_EQ(StartDataModule(), TDmStartResult::Ready);

    EXPECT_TRUE(QFileInfo::exists(station.file("Data/kdb.db")));
    EXPECT_TRUE(prompts->calls().isEmpty());
    EXPECT_EQ(Scalar("PRAGMA journal_mode").toString(), "wal");
    // A fresh file must carry the current schema version stamp.
    EXPECT_EQ(Scalar("PRAGMA user_version").toInt(), SchemaVersion());
    for (auto it = ExpectedColumns().cbegin(); it != ExpectedColumns().cend(); ++it) {
        // QSqlDatabase::record gives an empty record for a missing table, so a missing table shows
        // up as each of its columns failing.
        const QSqlRecord record = dm->Conn.record(it.key());
        for (const QString &column : it.value())
            EXPECT_TRUE(record.contains(column)) << it.key().toStdString() << "." << column.toStdString();
    }
    EXPECT_EQ(Scalar("select count(*) from t_system").toInt(), 1);
    // A new station starts with both print factors at 2 and logging off.
    EXPECT_EQ(Scalar("select fontwidth || ',' || fonthigh || ',' || wlog from t_system").toString(), "2,2,0");
}

TEST_F(StoreTest, LocalHeadStartsUnprintedDatedByTheClockWithMinusItsIdAsSid) {
    ASSERT_EQ(StartDataModule(), TDmStartResult::Ready);

    // lastInsertId is the autoincrement id that the SID must mirror.
    const qint64 id = dm->Exec(kLocalHead, {{"billno", "C1803020905031234"}}).lastInsertId().toLongLong();

    QSqlQuery row = dm->Exec("select * from t_orderHead where id=:id", {{"id", id}});
    ASSERT_TRUE(row.next());
    // Ids are unique, so local rows' negative SIDs never collide with each other: id 1 gets SID
    // -1, id 2 gets SID -2.
    EXPECT_EQ(row.value("SID").toLongLong(), -id);
    for (const char *mark : {"printed", "status", "ltag", "errortag", "isok"})
        EXPECT_EQ(row.value(mark), QVariant(0)) << mark;
    // Both dates come from the fixture clock at the moment of insertion.
    EXPECT_EQ(row.value("billdate").toString(), "2018-03-02 09:05:03");
    EXPECT_EQ(row.value("syndate").toString(), "2018-03-02 09:05:03");
}

TEST_F(StoreTest, LocalDishStartsUnprintedDatedByTheClockWithMinusItsIdAsSid) {
    ASSERT_EQ(StartDataModule(), TDmStartResult::Ready);

    const qint64 id = dm->Exec(kLocalDish, {{"billno", "C1803020905031234"}}).lastInsertId().toLongLong();

    QSqlQuery row = dm->Exec("select * from t_orderBody where id=:id", {{"id", id}});
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value("SID").toLongLong(), -id);
    // For dishes, printerror takes the place of the head's errortag and isok among the marks that
    // start at zero.
    for (const char *mark : {"printed", "status", "ltag", "printerror"})
        EXPECT_EQ(row.value(mark), QVariant(0)) << mark;
    EXPECT_EQ(row.value("billdate").toString(), "2018-03-02 09:05:03");
}

TEST_F(StoreTest, CloudRowsKeepTheirValuesAndAnEmptyDishDateTakesTheInsertionTime) {
    ASSERT_EQ(StartDataModule(), TDmStartResult::Ready);

    dm->Exec("insert into t_orderHead(SID,billno,billdate,status,printed,syndate) "
             "values(77,'W77','2018-03-02 08:00:00',1,2,now())");
    // A null billdate must become the insertion time. The head's explicit date and marks stay as
    // given.
    dm->Exec("insert into t_orderBody(SID,billno,billdate,printed,status) values(501,'W77',:billdate,0,0)",
             {{"billdate", QVariant()}});

    // ltag was not given, so it reads 0.
    EXPECT_EQ(Scalar("select SID||','||billdate||','||status||','||printed||','||ltag from t_orderHead").toString(),
              "77,2018-03-02 08:00:00,1,2,0");
    EXPECT_EQ(Scalar("select SID||','||billdate from t_orderBody").toString(), "501,2018-03-02 09:05:03");
}

TEST_F(StoreTest, DuplicateSidCleanUpLeavesLocalOrdersAlone) {
    ASSERT_EQ(StartDataModule(), TDmStartResult::Ready);
    dm->Exec(kLocalHead, {{"billno", "C1"}});
    dm->Exec(kLocalHead, {{"billno", "C2"}});
    dm->Exec("insert into t_orderHead(SID,billno) values(77,'W77')");
    dm->Exec("insert into t_orderHead(SID,billno) values(77,'W77')");

    // Deletes the highest id of each SID that appears more than once. With SIDs -1, -2, 77, 77 at
    // ids 1 to 4, only SID 77 has a count of 2, so id 4 goes and both local heads stay.
    dm->Exec("delete from t_orderHead where id in (select mid from (select max(id) as mid, SID from t_orderHead "
             "group by SID having count(1)>1))");

    EXPECT_EQ(Scalar("select group_concat(billno) from (select billno from t_orderHead order by id)").toString(),
              "C1,C2,W77");
}

TEST_F(StoreTest, LocalHeadIsDueForTheBillPassSixSecondsAfterInsertion) {
    ASSERT_EQ(StartDataModule(), TDmStartResult::Ready);
    dm->Exec(kLocalHead, {{"billno", "C1"}});
    // billdate at most 3 hours back, syndate at least 6 seconds back, and printed other than 1.
    // now() follows the fixture clock, as the advances below show.
    const QString due = "select count(*) from t_orderHead where (datediff('h',billdate,now())<=3) and "
                        "(datediff('s', syndate,now())>=6) and (printed <> 1)";

    // At 5 seconds the syndate condition fails and at 6 it holds, so the boundary is inclusive.
    clock.clock().advance(5);
    EXPECT_EQ(Scalar(due).toInt(), 0);
    clock.clock().advance(1);
    EXPECT_EQ(Scalar(due).toInt(), 1);
}

// A file of an earlier release: t_system without the installation id, the log switch and the print factors,
// dish rows without orderno/unit/costprice, printers without owner and brand.
void WriteOlderDatabase(const QString &file) {
    {
        // A named connection, closed and out of scope before removeDatabase, so Qt drops it with
        // no warning about a connection still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "older-file");
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        for (const char *sql : {
                 "create table t_system (userno TEXT, username TEXT, userpass TEXT, savepass INTEGER, "
                 "autologin INTEGER, LoginType INTEGER, CompanyName TEXT, address TEXT, Telphone TEXT, admin TEXT, "
                 "url TEXT, AUTOPRTBILL INTEGER, AUTOPRTCOOKBILL INTEGER, autorun INTEGER, autoclean INTEGER, "
                 "cleanMins INTEGER, syndate TEXT)",
                 "insert into t_system(userno, Telphone, cleanMins) values('8001', '0871-1234567', 15)",
                 "create table t_orderBody (id INTEGER PRIMARY KEY AUTOINCREMENT, SID INTEGER, billno TEXT, "
                 "tablenum TEXT, billdate TEXT, pid INTEGER, foodno INTEGER, foodname TEXT, admin TEXT, price REAL, "
                 "qty REAL, discount INTEGER, hobby TEXT, image TEXT, userno TEXT, username TEXT, cooker TEXT, "
                 "cookerno TEXT, print TEXT, printed INTEGER, printerror INTEGER, status INTEGER, remark TEXT, "
                 "ltag INTEGER)",
                 "create table t_Printer (id INTEGER PRIMARY KEY AUTOINCREMENT, billno TEXT, PrintName TEXT, "
                 "Printer TEXT, Printer2 TEXT, Model TEXT, pageSize TEXT, Remark TEXT)",
                 "insert into t_Printer(PrintName, Printer, Model, pageSize) "
                 "values('订单打印机', '192.168.1.50', '网络模式', '80MM')",
             })
            ASSERT_TRUE(QSqlQuery(db).exec(QString::fromUtf8(sql))) << sql;
        db.close();
    }
    QSqlDatabase::removeDatabase("older-file");
}

TEST_F(StoreTest, OlderFileGainsTheAddedColumnsOnce) {
    // The Data directory must exist before SQLite can create the file inside it.
    QDir().mkpath(station.file("Data"));
    WriteOlderDatabase(station.file("Data/kdb.db"));

    ASSERT_EQ(StartDataModule(), TDmStartResult::Ready);

    const struct {
        const char *table;
        const char *column;
    } added[] = {{"t_system", "UUID"},         {"t_system", "wlog"},       {"t_system", "fontwidth"},
                 {"t_system", "fonthigh"},     {"t_orderBody", "orderno"}, {"t_orderBody", "unit"},
                 {"t_orderBody", "costprice"}, {"t_Printer", "userno"},    {"t_Printer", "brand"}};
    for (const auto &a : added)
        EXPECT_TRUE(dm->Conn.record(a.table).contains(a.column)) << a.table << "." << a.column;
    // Old values survive, the new print factors get 2, wlog gets 0, and UUID stays null or empty.
    EXPECT_EQ(Scalar("select userno||','||Telphone||','||fontwidth||','||fonthigh||','||wlog||','||"
                     "coalesce(UUID,'') from t_system")
                  .toString(),
              "8001,0871-1234567,2,2,0,");
    EXPECT_EQ(Scalar("select PrintName from t_Printer").toString(), "订单打印机");
    // SysInfo is loaded from the upgraded row, so cleanMins 15 from the old file shows through.
    EXPECT_EQ(SysInfo.CleanMins.get(), 15);
    EXPECT_TRUE(SysInfo.UUID.isEmpty());

    // The table definitions read after the first start must equal those read after a second start,
    // so the second start changes nothing.
    QStringList firstSchema;
    for (const auto &a : added)
        firstSchema << TableSql(a.table);
    StopDataModule();

    ASSERT_EQ(StartDataModule(), TDmStartResult::Ready);
    QStringList secondSchema;
    for (const auto &a : added)
        secondSchema << TableSql(a.table);
    EXPECT_EQ(secondSchema, firstSchema);
    // t_system ends with exactly the 21 columns of its expected list.
    EXPECT_EQ(dm->Conn.record("t_system").count(), 21);
}

TEST_F(StoreTest, AFileOfTheLastReleaseGainsArrivalAndPaperTimesOnce) {
    ASSERT_EQ(StartDataModule(), TDmStartResult::Ready);
    dm->Exec("insert into t_orderHead(SID,billno,billdate,syndate) values(7,'W7','2018-03-02 08:59:00',now())");
    dm->Exec("insert into t_orderBody(SID,billno,billdate) values(71,'W7','2018-03-02 08:58:00')");
    StopDataModule();
    // Back to the file of the last release: no arrival or dish paper times, no triggers for them.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "last-release");
        db.setDatabaseName(station.file("Data/kdb.db"));
        ASSERT_TRUE(db.open());
        // Dropping the three triggers and the three columns and setting user_version to 2 turns
        // today's file back into the last release's layout, with the rows inserted above still in
        // it.
        for (const char *sql :
             {"drop trigger t_orderHead_arrived", "drop trigger t_orderBody_arrived",
              "drop trigger t_orderHead_asked_again", "alter table t_orderHead drop column arrivedate",
              "alter table t_orderBody drop column arrivedate", "alter table t_orderBody drop column printdate",
              "pragma user_version = 2"})
            ASSERT_TRUE(QSqlQuery(db).exec(QString::fromUtf8(sql))) << sql;
        db.close();
    }
    QSqlDatabase::removeDatabase("last-release");

    // The clock moves to 09:06:03, so rows inserted after the upgrade get an arrival time distinct
    // from the start time.
    clock.clock().advance(60);
    ASSERT_EQ(StartDataModule(), TDmStartResult::Ready);

    EXPECT_EQ(Scalar("PRAGMA user_version").toInt(), SchemaVersion());
    EXPECT_TRUE(dm->Conn.record("t_orderBody").contains("printdate"));
    // Rows already stored count as arrived at their own date; new ones at their insertion.
    EXPECT_EQ(Scalar("select arrivedate from t_orderHead where SID=7").toString(), "2018-03-02 08:59:00");
    EXPECT_EQ(Scalar("select arrivedate from t_orderBody where SID=71").toString(), "2018-03-02 08:58:00");
    dm->Exec(kLocalHead, {{"billno", "C1"}});
    dm->Exec(kLocalDish, {{"billno", "C1"}});
    // New rows take their insertion time as arrival, so the upgrade restored what fills arrivedate
    // on insert.
    EXPECT_EQ(Scalar("select arrivedate from t_orderHead where billno='C1'").toString(), "2018-03-02 09:06:03");
    EXPECT_EQ(Scalar("select arrivedate from t_orderBody where billno='C1'").toString(), "2018-03-02 09:06:03");
}

TEST_F(StoreTest, StartLoadsSystemInfoWithPrintFactorsBackAtTwo) {
    ASSERT_EQ(StartDataModule(), TDmStartResult::Ready);
    // Every flag is set away from its default and the factors are set to 3 and 1, so the next
    // start's load can be told apart from defaults.
    dm->Exec("update t_system set fontwidth=3, fonthigh=1, Telphone=:tel, savepass=1, autologin=1, AUTOPRTBILL=0, "
             "AUTOPRTCOOKBILL=1, autoclean=1, cleanMins=45, UUID=:uuid",
             {{"tel", "0871-7654321"}, {"uuid", "0F8FAD5B-D9CB-469F-A165-70867728950E"}});
    StopDataModule();
    // Set before the restart to show that start resets it to 0.
    SysInfo.InnLoginCnt = 3;

    ASSERT_EQ(StartDataModule(), TDmStartResult::Ready);

    // Start puts the print factors back to 2, both in the loaded info and in the stored row,
    // whatever was saved.
    EXPECT_EQ(SysInfo.FONTWIDTH.get(), 2);
    EXPECT_EQ(SysInfo.FONTHIGH.get(), 2);
    EXPECT_EQ(Scalar("select fontwidth||','||fonthigh from t_system").toString(), "2,2");
    EXPECT_EQ(SysInfo.Tel.get(), "0871-7654321");
    EXPECT_TRUE(SysInfo.SavePass.get());
    EXPECT_TRUE(SysInfo.AutoLogin.get());
    EXPECT_FALSE(SysInfo.AUTOPRTBILL.get());
    EXPECT_TRUE(SysInfo.AUTOPRTCOOKBILL.get());
    EXPECT_TRUE(SysInfo.autoClean.get());
    EXPECT_EQ(SysInfo.CleanMins.get(), 45);
    EXPECT_EQ(SysInfo.UUID.get(), "0F8FAD5B-D9CB-469F-A165-70867728950E");
    // Path comes from the station's directory, not from a stored column.
    EXPECT_EQ(SysInfo.Path.get(), station.path());
    EXPECT_EQ(SysInfo.InnLoginCnt.get(), 0);
}

} // namespace
