/*
 * Exercises the station's upkeep routines on a real data module and a clock set to 09:00 on a
 * fixed day. The routines covered are moving earlier days' orders into history, dropping doubled
 * rows, pruning dated files, daily and on-demand backups, compaction, releasing paid orders,
 * deleting history from earlier months, and the exit sequence that chains several of these. The
 * fixture owns the station folder, the scripted prompts and the clock, and starts the data module
 * in SetUp. Its helpers insert order rows and count rows in other database files over separate
 * connections. The exit tests are parameterised by time of day, because pruning and compaction run
 * only from 17:00.
 */
#include "Clock.h"
#include "ExitUpkeep.h"
#include "StopChannel.h"
#include "TestSupport.h"
#include "dmPrintJournal.h"
#include "dmPub.h"
#include "dmUpkeep.h"
#include "utSystemConst.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

#include <gtest/gtest.h>
#include <memory>

namespace {

// A station with its data module started, scripted prompts and a clock standing on 2026-12-10 at the given time.
class UpkeepTest : public ::testing::Test {
protected:
    void SetUp() override {
        dm = std::make_unique<TDmConn>();
        ASSERT_EQ(dm->Start(), TDmStartResult::Ready);
        SysInfo.wlog = 1; // the failures must reach the log
    }
    // SysInfo is shared global state, so logging is switched off again for the tests that follow.
    void TearDown() override { SysInfo.wlog = 0; }

    static QDateTime At(const QString &when) { return QDateTime::fromString(when, "yyyy-MM-dd HH:mm:ss"); }

    // Gives the first column of the first row, or an invalid QVariant when there is no row;
    // group_concat over no rows gives null, which toString turns into an empty string.
    QVariant Scalar(const QString &sql, const QVariantMap &params = {}) {
        QSqlQuery query = dm->Exec(sql, params);
        return query.next() ? query.value(0) : QVariant();
    }
    void AddHead(int sid, const QString &billno, const QString &billdate) {
        dm->Exec("insert into t_orderHead(SID,billno,billdate,tablenum,amount,status) values(:sid,:billno,:date,'A01',"
                 "12.5,2)",
                 {{"sid", sid}, {"billno", billno}, {"date", billdate}});
    }
    void AddDish(int sid, const QString &billno, const QString &billdate) {
        dm->Exec(
            "insert into t_orderBody(SID,billno,billdate,foodname,price,qty) values(:sid,:billno,:date,'鱼',12.5,1)",
            {{"sid", sid}, {"billno", billno}, {"date", billdate}});
    }
    // Rows of a table in another database file, read through a connection of the test's own.
    static int CountIn(const QString &file, const QString &table) {
        // A fresh connection name avoids clashing with the data module's own connection or with an
        // earlier call.
        const QString name = QUuid::createUuid().toString();
        int count = -1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
            db.setDatabaseName(file);
            if (db.open()) {
                QSqlQuery query(db);
                if (query.exec("select count(*) from " + table) && query.next())
                    count = query.value(0).toInt();
            }
        }
        QSqlDatabase::removeDatabase(name);
        return count;
    }
    void Touch(const QString &relative) {
        // Parent folders are created first, so nested paths such as Logs/old work; the file gets
        // one byte.
        QDir().mkpath(QFileInfo(station.file(relative)).absolutePath());
        QFile file(station.file(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    bool Exists(const QString &relative) const { return QFileInfo::exists(station.file(relative)); }
    // The log file is named by the clock's current day, so it follows any change made to the
    // clock.
    QString Log() const { return QString::fromUtf8(station.readFile("Logs/" + Now().toString("yyyy-MM-dd") + ".txt")); }

    TTempStation station;
    TScopedPrompts prompts;
    // Every test starts at 09:00 on the same day; tests that need a different time move this
    // clock.
    TScopedClock clock{At("2026-12-10 09:00:00")};
    std::unique_ptr<TDmConn> dm;
};

TEST_F(UpkeepTest, MoveHistoryTakesEarlierDaysOnly) {
    // B1 is only nine minutes over nine hours older than the clock, yet it moves, while B2 from
    // ten seconds past midnight stays; the cutoff is therefore the start of the clock's day and
    // not a 24-hour window.
    AddHead(101, "B1", "2026-12-09 23:59:00");
    AddDish(201, "B1", "2026-12-09 23:59:00");
    AddHead(102, "B2", "2026-12-10 00:00:10");
    AddDish(202, "B2", "2026-12-10 00:00:10");

    doMoveHistory();

    EXPECT_EQ(Scalar("select group_concat(billno) from t_orderHead").toString(), "B2");
    EXPECT_EQ(Scalar("select group_concat(billno) from t_orderBody").toString(), "B2");
    EXPECT_EQ(Scalar("select group_concat(billno || ':' || SID || ':' || amount || ':' || status) from t_saveHead")
                  .toString(),
              "B1:101:12.5:2");
    EXPECT_EQ(Scalar("select group_concat(billno || ':' || SID || ':' || foodname) from t_saveBody").toString(),
              "B1:201:鱼");
}

TEST_F(UpkeepTest, AFailingPartOfTheMoveIsRolledBackAndLogged) {
    AddHead(101, "B1", "2026-12-08 12:00:00");
    AddDish(201, "B1", "2026-12-08 12:00:00");
    // The trigger aborts every insert into t_saveBody, so only the body part of the move fails.
    dm->Exec("create trigger refuse before insert on t_saveBody begin select raise(abort, 'disk full'); end");

    doMoveHistory();

    EXPECT_EQ(Scalar("select count(*) from t_orderBody").toInt(), 1); // the dishes stay where they were
    EXPECT_EQ(Scalar("select count(*) from t_saveBody").toInt(), 0);
    EXPECT_EQ(Scalar("select count(*) from t_saveHead").toInt(), 1); // the heads moved anyway
    EXPECT_TRUE(Log().contains("子表数据转移出错：")) << Log().toStdString();
}

TEST_F(UpkeepTest, DoubledHeadsLoseOneCopyPerCallAndDoubledHistoryDishesAllButOne) {
    for (int i = 0; i < 3; ++i)
        AddHead(101, "B1", "2026-12-10 08:00:00");
    AddHead(102, "B2", "2026-12-10 08:00:00");
    // Three copies of SID 101 become two, so one call removes one copy; the check on min(id)
    // assumes ids start at 1 in the fresh database.
    RemoveDoubledOrderHeads();
    EXPECT_EQ(Scalar("select count(*) from t_orderHead where SID=101").toInt(), 2);
    EXPECT_EQ(Scalar("select min(id) from t_orderHead where SID=101").toInt(), 1); // the oldest stays

    // A banquet of 25 different dishes keeps them all; a dish row copied twice loses its copies.
    for (int sid = 1; sid <= 25; ++sid)
        dm->Exec("insert into t_saveBody(SID,billno,foodname) values(:sid,'BIG','鱼')", {{"sid", sid}});
    for (int i = 0; i < 3; ++i)
        dm->Exec("insert into t_saveBody(SID,billno,foodname) values(900,'B9','汤')");
    RemoveDoubledHistoryDishes();
    EXPECT_EQ(Scalar("select count(*) from t_saveBody where billno='BIG'").toInt(), 25);
    EXPECT_EQ(Scalar("select count(*) from t_saveBody where billno='B9'").toInt(), 1);
}

TEST_F(UpkeepTest, DeleteDirectoryKeepsTodayAndTheFiveDaysBefore) {
    for (const char *name : {"Logs/2026-12-10.txt", "Logs/2026-12-05.txt", "Logs/2026-12-04.txt", "Logs/notes.txt",
                             "Logs/old/2026-12-04.db", "Logs/old/2026-12-06.db", "Logs/2026-12-05.tar.gz"})
        Touch(name);
    // At 17:00 the file dated five days back is more than five whole days old, yet it stays, so
    // the age is counted in calendar days.
    clock.clock().set(At("2026-12-10 17:00:00"));

    EXPECT_TRUE(DeleteDirectory(station.file("Logs"), 5));

    EXPECT_TRUE(Exists("Logs/2026-12-10.txt"));
    EXPECT_TRUE(Exists("Logs/2026-12-05.txt"));     // five days ago stays
    EXPECT_FALSE(Exists("Logs/2026-12-04.txt"));    // six days ago goes
    EXPECT_FALSE(Exists("Logs/notes.txt"));         // no date
    EXPECT_FALSE(Exists("Logs/2026-12-05.tar.gz")); // "2026-12-05.tar" is no date
    EXPECT_FALSE(Exists("Logs/old/2026-12-04.db"));
    EXPECT_TRUE(Exists("Logs/old/2026-12-06.db"));
    EXPECT_TRUE(QFileInfo(station.file("Logs/old")).isDir()); // folders stay
}

TEST_F(UpkeepTest, BackupIsACheckedCopyThatReplacesTheDaysEarlierOne) {
    AddHead(101, "B1", "2026-12-10 08:00:00");
    ASSERT_TRUE(doDailyBackup());
    // The backup is named by the clock's day, so a second backup on the same day overwrites it
    // rather than adding a file.
    const QString backup = station.file("DataBack/2026-12-10.db");
    EXPECT_EQ(CountIn(backup, "t_orderHead"), 1);

    AddHead(102, "B2", "2026-12-10 08:30:00");
    ASSERT_TRUE(doDailyBackup());
    EXPECT_EQ(CountIn(backup, "t_orderHead"), 2);
    EXPECT_EQ(QDir(station.file("DataBack")).entryList(QDir::Files), QStringList{"2026-12-10.db"});

    // A copy that cannot be made leaves the earlier one as it was.
    EXPECT_FALSE(doBackupDatabase2(station.file("Data/missing.db"), backup));
    EXPECT_EQ(CountIn(backup, "t_orderHead"), 2);
    EXPECT_TRUE(Log().contains("自动备份数据库出错：")) << Log().toStdString();
}

TEST_F(UpkeepTest, BackupWhileAnotherProgramWritesIsConsistent) {
    const int rows = 1500;
    // The child program writes the given number of rows into the same station database.
    TChildProgram writer(BinPath("store_writer"), {QString::number(rows)}, station.path());
    ASSERT_TRUE(writer.waitForOutput("ready")) << writer.output().toStdString();
    writer.process().write("go\n");
    // Waiting for more than 100 rows makes the three backups overlap with the writing.
    ASSERT_TRUE(WaitUntil([&] { return Scalar("select count(*) from t_orderHead").toInt() > 100; }));

    QList<int> counts;
    for (int i = 0; i < 3; ++i) {
        // Each copy gets its own file, so every count reflects the state at the moment it was
        // taken.
        ASSERT_TRUE(doBackupDatabase2(TDmConn::DatabaseFile(), station.file(QString("DataBack/copy%1.db").arg(i))));
        counts << CountIn(station.file(QString("DataBack/copy%1.db").arg(i)), "t_orderHead");
    }
    // The 240-second limit covers the writer's full run of 1500 rows.
    ASSERT_TRUE(writer.process().waitForFinished(240000));
    EXPECT_EQ(writer.process().exitCode(), 0) << writer.output().toStdString();
    EXPECT_EQ(Scalar("select count(*) from t_orderHead").toInt(), rows);
    for (int count : counts) { // each copy opens and holds a whole number of committed rows
        // CountIn returns -1 for a copy that cannot be opened, so the greater-than-zero check also
        // proves that each copy opens.
        EXPECT_GT(count, 0);
        EXPECT_LE(count, rows);
    }
}

TEST_F(UpkeepTest, CompactionReplacesTheFileOnlyWhenNobodyElseHoldsIt) {
    for (int i = 0; i < 500; ++i)
        AddHead(1000 + i, "B", "2026-12-10 08:00:00");
    // Of the 500 heads with SIDs 1000..1499, only 1000..1009 remain, which leaves free pages for
    // compaction to reclaim.
    dm->Exec("delete from t_orderHead where SID >= 1010");
    Touch("Data/temp.db"); // left by an interrupted run
    const qint64 before = QFileInfo(TDmConn::DatabaseFile()).size();

    // While this program still holds the database, it stays as it was.
    EXPECT_FALSE(doCompactDatabase());
    EXPECT_TRUE(Log().contains("压缩数据库出错：")) << Log().toStdString();
    // The stale temp.db is removed even though the compaction itself is refused.
    EXPECT_FALSE(Exists("Data/temp.db"));

    // The checkpoint moves the WAL contents into the main file before the connection closes, so
    // the compacted file holds all ten rows.
    dm->Exec("PRAGMA wal_checkpoint(TRUNCATE)");
    dm.reset();
    EXPECT_TRUE(doCompactDatabase());
    EXPECT_FALSE(Exists("Data/temp.db"));
    EXPECT_FALSE(Exists("Data/kdb.db-wal"));
    EXPECT_LT(QFileInfo(station.file("Data/kdb.db")).size(), before);
    EXPECT_EQ(CountIn(station.file("Data/kdb.db"), "t_orderHead"), 10);
}

TEST_F(UpkeepTest, ReleaseFinishesOrdersPaidLongerAgoThanTheMinutes) {
    AddHead(1, "P31", "2026-12-10 08:00:00");
    AddHead(2, "P29", "2026-12-10 08:00:00");
    AddHead(3, "UNPAID", "2026-12-10 08:00:00");
    dm->Exec("update t_orderHead set paydate='2026-12-10 08:29:00' where billno='P31'");
    dm->Exec("update t_orderHead set paydate='2026-12-10 08:31:00' where billno='P29'");
    dm->Exec("update t_orderHead set paydate='' where billno='UNPAID'");

    // At 09:00 with a limit of 30 minutes, P31, paid at 08:29, is 31 minutes old and is released;
    // P29, paid at 08:31, is 29 minutes old and stays; UNPAID has no pay time and stays. The
    // return value counts the released orders.
    EXPECT_EQ(ReleasePaidOrders(30), 1);
    EXPECT_EQ(Scalar("select group_concat(billno) from t_orderHead where isok=1").toString(), "P31");
}

TEST_F(UpkeepTest, OldHistoryGoesByCalendarMonth) {
    // The clock's month started at midnight, so NOV, an hour before that, goes and DEC, ten
    // minutes after, stays; bodies from the earlier month go too.
    dm->Exec("insert into t_saveHead(SID,billno,billdate) values(1,'NOV','2026-11-30 23:00:00')");
    dm->Exec("insert into t_saveHead(SID,billno,billdate) values(2,'DEC','2026-12-01 00:10:00')");
    dm->Exec("insert into t_saveBody(SID,billno,billdate) values(3,'NOV','2026-11-30 23:00:00')");
    DeleteOldHistory();
    EXPECT_EQ(Scalar("select group_concat(billno) from t_saveHead").toString(), "DEC");
    EXPECT_EQ(Scalar("select count(*) from t_saveBody").toInt(), 0);
}

// The exit at a given time: which of its steps ran.
struct TExitCase {
    // The time of day to set on the fixture's day, and whether the pruning, pause and compaction
    // steps are expected to run.
    const char *time;
    bool prunes;
};

class ExitUpkeepTest : public UpkeepTest, public ::testing::WithParamInterface<TExitCase> {};

TEST_P(ExitUpkeepTest, ExitMovesBacksUpAndFromFivePmPrunesAndCompacts) {
    const TExitCase c = GetParam();
    clock.clock().set(At(QString("2026-12-10 ") + c.time));
    // Only OLD, from the day before, should be moved into history; NEW stays among the orders.
    AddHead(101, "OLD", "2026-12-09 20:00:00");
    AddHead(102, "NEW", "2026-12-10 12:00:00");
    Touch("Logs/2026-12-01.txt");
    Touch("DataBack/2026-12-01.db");
    Touch("Data/temp.db");
    // The print journal's days beside the logs' days: six days back goes, five days back stays.
    Touch("Logs/2026-12-04.txt");
    Touch("Logs/2026-12-05.txt");
    // The two journal entries lie one second apart, on either side of the six-days-back boundary.
    for (const char *time : {"2026-12-04 23:59:59", "2026-12-05 00:00:00"}) {
        TPrintJobRecord job;
        job.time = At(time);
        job.printName = "订单打印机";
        job.printed = true;
        RecordPrintJob(job);
    }

    QStringList done;
    TExitServices services;
    services.postStopMessage = [&] { done << "stop"; };
    services.logout = [&] {
        done << "logout";
        // The throw shows that a failing logout is logged and the exit carries on to the later
        // steps.
        throw std::runtime_error("cloud gone");
    };
    services.killServiceDesk = [&] { done << "kill"; };
    services.pause = [&](int ms) { done << QString("pause %1").arg(ms); };
    RunExitUpkeep(services);

    const QStringList expected =
        c.prunes ? QStringList{"stop", "logout", "pause 3000", "kill", "kill"} : QStringList{"stop", "logout", "kill"};
    EXPECT_EQ(done, expected);
    EXPECT_TRUE(Log().contains("退出时出错：cloud gone")) << Log().toStdString();
    EXPECT_EQ(CountIn(station.file("Data/kdb.db"), "t_saveHead"), 1);
    // The daily backup and kdb.back each hold only NEW, so both are taken after the move to
    // history.
    EXPECT_EQ(CountIn(station.file("DataBack/2026-12-10.db"), "t_orderHead"), 1);
    EXPECT_EQ(CountIn(station.file("Data/kdb.back"), "t_orderHead"), 1);
    EXPECT_EQ(Exists("Logs/2026-12-01.txt"), !c.prunes);
    EXPECT_EQ(Exists("Logs/2026-12-04.txt"), !c.prunes);
    EXPECT_TRUE(Exists("Logs/2026-12-05.txt"));
    EXPECT_EQ(CountIn(station.file("Data/kdb.db"), "t_printJournal"), c.prunes ? 1 : 2);
    EXPECT_EQ(Exists("DataBack/2026-12-01.db"), !c.prunes);
    EXPECT_EQ(Exists("Data/temp.db"), !c.prunes); // the compaction removes a stale one first
}

TEST_F(UpkeepTest, TheServiceDeskIsStoppedBeforeTheCompaction) {
    clock.clock().set(At("2026-12-10 17:30:00"));
    // The real service desk program is started on the same station, and it keeps the database
    // open.
    TChildProgram desk(BinPath("DUKAPOSVR"), {}, station.path());
    // Listening on its caption means the desk is up, with the database open.
    ASSERT_TRUE(WaitUntil([&] { return PostMessageByCaption(ServiceDeskCaption(), "ping"); }))
        << desk.output().toStdString();
    Touch("Data/temp.db");

    // Station() supplies the program's real exit services; only the logout is replaced.
    TExitServices services = TExitServices::Station();
    services.logout = [] {}; // no cloud here
    RunExitUpkeep(services);

    // The desk must be gone, or must finish within 10 s; the absence of a compaction error in the
    // log then shows that it had let go of the database in time.
    EXPECT_TRUE(desk.process().state() == QProcess::NotRunning || desk.process().waitForFinished(10000));
    EXPECT_FALSE(Log().contains("压缩数据库出错")) << Log().toStdString();
    EXPECT_FALSE(Exists("Data/temp.db"));
    EXPECT_EQ(CountIn(station.file("Data/kdb.db"), "t_system"), 1);
    EXPECT_EQ(CountIn(station.file("Data/kdb.back"), "t_system"), 1);
}

// The three times cover one second before 17:00, exactly 17:00, and late evening.
INSTANTIATE_TEST_SUITE_P(Hours, ExitUpkeepTest,
                         ::testing::Values(TExitCase{"16:59:59", false}, TExitCase{"17:00:00", true},
                                           TExitCase{"23:30:00", true}));

} // namespace
