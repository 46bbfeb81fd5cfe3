/*
 * Drives the order sync thread against a fake cloud and a temporary station database, and checks
 * what it stores, confirms and logs. Rows and Row build the cloud's answers from default heads and
 * dishes, with single members changed or left out. Each test sets an answer per request name and
 * calls a sync step such as SynOrderHead directly. It then reads the fake cloud's recorded
 * requests, the tables and the day's log. The thread gets the watchdog and the login that is
 * current when it is made. The clock is held fixed, so dates stored as now can be compared
 * exactly.
 */
#include "FakeCloud.h"
#include "SyncWatchdog.h"
#include "TestSupport.h"
#include "dmPub.h"
#include "uSynOrderDataThread.h"
#include "utSystemConst.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace {
// Wraps the rows in a successful answer: success "1", an empty msg and the rows as the data array.
// An empty list gives "data":[].
QByteArray Rows(const QStringList &rows) {
    return (R"({"success":"1","msg":"","data":[)" + rows.join(',') + "]}").toUtf8();
}

// A row as the cloud sends it: the defaults, with some members changed (a null value leaves the member out).
QString Row(QJsonObject row, const QJsonObject &changes) {
    // Each change replaces or adds its member, and a null value removes it. For example, Head(22,
    // "B022", {{"discount", QJsonValue()}}) sends a head with no discount member.
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (it.value().isNull())
            row.remove(it.key());
        else
            row.insert(it.key(), it.value());
    }
    return QString::fromUtf8(QJsonDocument(row).toJson(QJsonDocument::Compact));
}

// Every member but id is sent as a string, and billdate falls on the clock's day, 2018-03-02.
QString Head(int id, const QString &billno, const QJsonObject &changes = {}) {
    return Row({{"id", id},
                {"billno", billno},
                {"billdate", "2018-03-02 09:00:00"},
                {"ordertime", "叫上"},
                {"userno", "8001"},
                {"username", "小王"},
                {"admin", "8001"},
                {"tablenum", "A01"},
                {"amount", "58.50"},
                {"qty", "3"},
                {"discount", "0"},
                {"payway", ""},
                {"cardno", ""},
                {"paid", "0"},
                {"dib", "0"},
                {"status", "0"},
                {"printed", "0"},
                {"print", ""},
                {"remark", ""},
                {"isok", "0"},
                {"paydate", ""},
                {"numberno", ""}},
               changes);
}

// By default a dish has a non-empty hobby and print, so tests can check that those texts arrive,
// or override them with empty ones.
QString Dish(int id, const QString &billno, const QJsonObject &changes = {}) {
    return Row({{"id", id},
                {"orderno", ""},
                {"billno", billno},
                {"tablenum", "A01"},
                {"billdate", "2018-03-02 09:00:00"},
                {"foodno", "1001"},
                {"foodname", "宫保鸡丁"},
                {"unit", "份"},
                {"admin", "8001"},
                {"price", "28.00"},
                {"costprice", "30"},
                {"qty", "2"},
                {"discount", "0"},
                {"hobby", "少辣"},
                {"image", ""},
                {"userno", "8001"},
                {"username", "小王"},
                {"cooker", ""},
                {"cookerno", ""},
                {"print", "厨房打印机01"},
                {"printed", "0"},
                {"status", "0"},
                {"remark", ""}},
               changes);
}
} // namespace

// Members are built in declaration order, so the station folder and the clock exist before dm, the
// cloud and the watchdog are made, and are destroyed after them.
class SyncThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(dm.Start(), TDmStartResult::Ready);
        SysInfo.Url = cloud.syncUrl();
        // The admin appears as uid=8001 in every expected request text.
        SysInfo.admin = "8001";
        SysInfo.wlog = 1;
    }
    void TearDown() override {
        // SysInfo is not part of the fixture, so wlog and admin are put back for the next test.
        SysInfo.wlog = 0;
        SysInfo.admin = "";
    }
    // Gives the first column of the first row, or an invalid QVariant when the query returns no
    // row.
    QVariant Value(const QString &sql) {
        QSqlQuery q = dm.Exec(sql);
        return q.next() ? q.value(0) : QVariant();
    }
    // The log file is named by the held clock's date.
    QString Log() { return QString::fromUtf8(station.readFile("Logs/2018-03-02.txt")); }

    TTempStation station;
    TScopedPrompts prompts;
    TScopedClock clock{QDateTime(QDate(2018, 3, 2), QTime(9, 5, 3))};
    TDmConn dm;
    TFakeCloud cloud;
    TSyncWatchdog watchdog;
};

TEST_F(SyncThreadTest, HeadsAreInsertedThenUpdatedAndConfirmed) {
    cloud.setAnswer("getorders", Rows({Head(11, "B001"), Head(12, "B002", {{"printed", "1"}})}));
    TSysOrderThread sync(watchdog, CurrentLogin());
    // One call fetches with getorders, stores both heads and confirms both ids in one setsyntag
    // with h=H.
    sync.SynOrderHead();
    EXPECT_EQ(cloud.requests("getorders"), QStringList{"getorders&uid=8001"});
    EXPECT_EQ(cloud.requests("setsyntag"), QStringList{"setsyntag&uid=8001&h=H&il=11,12"});
    EXPECT_EQ(Value("select count(*) from t_orderHead").toInt(), 2);
    // Head 11 is stored unprinted, and its syndate and arrivedate take the clock's time, 09:05:03.
    EXPECT_EQ(Value("select printed from t_orderHead where SID=11").toInt(), 0);
    EXPECT_EQ(Value("select amount from t_orderHead where SID=11").toDouble(), 58.5);
    EXPECT_EQ(Value("select syndate from t_orderHead where SID=11").toString(), "2018-03-02 09:05:03");
    EXPECT_EQ(Value("select arrivedate from t_orderHead where SID=11").toString(), "2018-03-02 09:05:03");
    EXPECT_EQ(Value("select ltag || errortag || isok from t_orderHead where SID=11").toString(), "000");

    // Sent again: a print again is asked for, unless the bill is paid; syndate marks the update.
    clock.clock().advance(30);
    // Marks every head printed as a print pass would, so the second answer meets bills that are
    // already printed.
    dm.Exec("update t_orderHead set printed=1, ltag=1");
    cloud.setAnswer("getorders", Rows({Head(11, "B001", {{"amount", "80"}}),
                                       Head(12, "B002", {{"status", "2"}, {"paydate", "2018-03-02 09:05:20"}})}));
    sync.SynOrderHead();
    // Head 11 gets printed=2, a print asked for again, while head 12, paid with status 2, keeps
    // printed=1. The 30 s advance makes head 11's syndate 09:05:33.
    EXPECT_EQ(Value("select printed from t_orderHead where SID=11").toInt(), 2);
    EXPECT_EQ(Value("select amount from t_orderHead where SID=11").toDouble(), 80.0);
    EXPECT_EQ(Value("select printed from t_orderHead where SID=12").toInt(), 1);
    EXPECT_EQ(Value("select paydate from t_orderHead where SID=12").toString(), "2018-03-02 09:05:20");
    EXPECT_EQ(Value("select syndate from t_orderHead where SID=11").toString(), "2018-03-02 09:05:33");

    // A bill number held locally under another SID: the update addresses the cloud's id, changes nothing,
    // and the id is confirmed all the same.
    cloud.setAnswer("getorders", Rows({Head(99, "B001", {{"amount", "1"}})}));
    sync.SynOrderHead();
    EXPECT_EQ(Value("select amount from t_orderHead where billno='B001'").toDouble(), 80.0);
    // Only the SID 99 from this answer is confirmed.
    EXPECT_EQ(cloud.requests("setsyntag").last(), "setsyntag&uid=8001&h=H&il=99");
}

TEST_F(SyncThreadTest, ARowSentAgainKeepsWhatTheStationAlreadyPrinted) {
    // The confirmations of the first answers were lost, so the cloud sends the same rows again.
    cloud.setAnswer("getorderbody", Rows({Dish(51, "B051"), Dish(52, "B051"), Dish(53, "B052")}));
    cloud.setAnswer("getorders", Rows({Head(50, "B051"), Head(54, "B052")}));
    TSysOrderThread sync(watchdog, CurrentLogin());
    sync.SynOrderBody();
    sync.SynOrderHead();
    // B051 printed with both its dishes; B052 not printed yet.
    dm.Exec("update t_orderHead set printed=1, ltag=1, status=1 where SID=50");
    dm.Exec("update t_orderBody set status=1 where billno='B051'");

    // In the second round, dish 52 comes back cancelled with status -1.
    cloud.setAnswer("getorderbody", Rows({Dish(51, "B051"), Dish(52, "B051", {{"status", "-1"}}), Dish(53, "B052")}));
    sync.SynOrderBody();
    sync.SynOrderHead();
    // A printed dish stays printed on the bill unless the cloud cancelled it.
    EXPECT_EQ(Value("select group_concat(status) from (select status from t_orderBody order by SID)").toString(),
              "1,-1,0");
    // The printed bill is asked for again; the unprinted one stays a first print, not an added-dishes bill.
    EXPECT_EQ(Value("select printed from t_orderHead where SID=50").toInt(), 2);
    // Head 54 was never printed, so it stays at printed=0 rather than becoming 2.
    EXPECT_EQ(Value("select printed from t_orderHead where SID=54").toInt(), 0);
}

TEST_F(SyncThreadTest, ARowThatCannotBeStoredIsLeftOutAndLogged) {
    cloud.setAnswer("getorders", Rows({Head(21, "B021", {{"billdate", ""}}),
                                       Head(22, "B022", {{"discount", QJsonValue()}}), Head(23, "B023")}));
    cloud.setAnswer("getorderbody", Rows({Dish(31, "B021"), Dish(32, "B021", {{"qty", "two"}}),
                                          Dish(33, "B021", {{"foodname", "鱼香\"肉丝"}})}));
    TSysOrderThread sync(watchdog, CurrentLogin());
    sync.SynOrderBody();
    sync.SynOrderHead();
    // Head 22 (no discount) and dish 32 (qty "two") are refused and left out of both
    // confirmations. The body confirmation comes first because SynOrderBody ran first.
    EXPECT_EQ(cloud.requests("setsyntag"),
              (QStringList{"setsyntag&uid=8001&h=B&il=31,33", "setsyntag&uid=8001&h=H&il=21,23"}));
    // With no dish held yet, the dish fetch asks from maxid=0.
    EXPECT_EQ(cloud.requests("getorderbody"), QStringList{"getorderbody&uid=8001&maxid=0"});
    // A head without a date takes the time it arrived: a null date would keep it out of every print pass.
    EXPECT_EQ(Value("select billdate from t_orderHead where SID=21").toString(), "2018-03-02 09:05:03");
    // A refused head is not stored at all, not even partly.
    EXPECT_EQ(Value("select count(*) from t_orderHead where SID=22").toInt(), 0);
    EXPECT_EQ(Value("select foodname from t_orderBody where SID=33").toString(), R"(鱼香\肉丝)");
    EXPECT_EQ(Value("select hobby || print from t_orderBody where SID=31").toString(), "少辣厨房打印机01");
    // The good dish in the same answer keeps its values despite its refused neighbour.
    EXPECT_EQ(Value("select qty from t_orderBody where SID=31").toInt(), 2);
    EXPECT_EQ(Value("select arrivedate from t_orderBody where SID=31").toString(), "2018-03-02 09:05:03");
    EXPECT_TRUE(Log().contains("  错误信息:同步插入表头处理参数出错：")) << Log().toStdString();
    EXPECT_TRUE(Log().contains("  错误信息:同步表体设置参数出错：")) << Log().toStdString();
}

TEST_F(SyncThreadTest, FailedAnswersWriteAndConfirmNothing) {
    // None of these is a successful answer with data: empty, HTML, success 0, and success -1.
    const QByteArray answers[] = {"", "<html>502</html>", R"({"success":"0","msg":"签名错误"})",
                                  R"({"success":"-1","data":[{"id":1}]})"};
    TSysOrderThread sync(watchdog, CurrentLogin());
    for (const QByteArray &answer : answers) {
        cloud.setAnswer("getorders", answer);
        sync.SynOrderHead();
    }
    // No failed answer leads to a confirmation or to a stored head.
    EXPECT_TRUE(cloud.requests("setsyntag").isEmpty());
    EXPECT_EQ(Value("select count(*) from t_orderHead").toInt(), 0);

    // An empty but successful answer still sends one setsyntag, with an empty id list.
    cloud.setAnswer("getorders", Rows({}));
    sync.SynOrderHead();
    EXPECT_EQ(cloud.requests("setsyntag"), QStringList{"setsyntag&uid=8001&h=H&il="});
}

TEST_F(SyncThreadTest, PaymentsAreAskedForAboveTheLargestHeld) {
    TSysOrderThread sync(watchdog, CurrentLogin());
    sync.SynPayLog();
    const QJsonObject payment{{"billno", "B001"},  {"userno", "8001"}, {"admin", "8001"},  {"billdate", "2018-03-02"},
                              {"paytype", "微信"}, {"payway", "2"},    {"payval", "58.5"}, {"result_code", "SUCCESS"}};
    cloud.setAnswer("synpaylog", Rows({Row(payment, {{"id", 7}}), Row(payment, {{"id", 12}, {"payway", "1"}})}));
    sync.SynPayLog();
    sync.SynPayLog();
    // The maxid is the largest SID already held. It stays 0 until the second call stores ids 7 and
    // 12, so the third call asks above 12.
    EXPECT_EQ(cloud.requests("synpaylog"),
              (QStringList{"synpaylog&uid=8001&maxid=0", "synpaylog&uid=8001&maxid=0", "synpaylog&uid=8001&maxid=12"}));
    // SID 7's result_code, payway and payval are stored as resultcode, payway and payval: SUCCESS,
    // 2 and 58.5.
    EXPECT_EQ(Value("select resultcode || payway || payval from t_PayLog where SID=7").toString(), "SUCCESS258.5");
    EXPECT_EQ(cloud.requests("setsyntag").last(), "setsyntag&uid=8001&h=L&il=7,12");
}

TEST_F(SyncThreadTest, TheThreadCyclesUntilAskedAndThenFreesItself) {
    cloud.setAnswer("getorderbody", Rows({Dish(41, "B041")}));
    cloud.setAnswer("getorders", Rows({Head(40, "B041")}));
    // Made on the heap and watched by a QPointer, which turns null when the thread deletes itself
    // after Stop.
    QPointer<TSysOrderThread> sync = new TSysOrderThread(watchdog, CurrentLogin());
    // A non-zero count lets the test see the running thread set the watchdog back to 0.
    watchdog.count = 7;
    sync->start();
    // Once the pay log has been asked for, the dish and head rows fetched before it are expected
    // to be stored.
    ASSERT_TRUE(WaitUntil([&] { return cloud.requests("synpaylog").size() >= 1; }));
    EXPECT_EQ(watchdog.count, 0);
    EXPECT_EQ(Value("select count(*) from t_orderBody where SID=41").toInt(), 1);
    EXPECT_EQ(Value("select count(*) from t_orderHead where SID=40").toInt(), 1);
    sync->Stop();
    EXPECT_TRUE(WaitUntil([&] { return sync.isNull(); }));
}

// The 650 ids are confirmed 300 per request: 1 to 300, then 301 to 600, then the 50 ids from 601
// to 650.
TEST_F(SyncThreadTest, ALongIdListIsConfirmedInSeveralRequests) {
    QStringList rows;
    for (int id = 1; id <= 650; ++id)
        rows << Dish(id, "B900");
    cloud.setAnswer("getorderbody", Rows(rows));
    TSysOrderThread sync(watchdog, CurrentLogin());
    sync.SynOrderBody();
    const QStringList tags = cloud.requests("setsyntag");
    ASSERT_EQ(tags.size(), 3);
    EXPECT_TRUE(tags[0].startsWith("setsyntag&uid=8001&h=B&il=1,2,3,"));
    EXPECT_TRUE(tags[0].endsWith(",300"));
    EXPECT_TRUE(tags[2].endsWith("&il=601,602,603,604,605,606,607,608,609,610,611,612,613,614,615,616,617,618,619,620,"
                                 "621,622,623,624,625,626,627,628,629,630,631,632,633,634,635,636,637,638,639,640,641,"
                                 "642,643,644,645,646,647,648,649,650"));
    EXPECT_EQ(Value("select count(*) from t_orderBody").toInt(), 650);
}

TEST_F(SyncThreadTest, AThreadMadeBeforeAReLoginKeepsTheLoginItWasGiven) {
    TSysOrderThread sync(watchdog, CurrentLogin());
    TFakeCloud otherCloud;
    // The login changes to another cloud and admin after the thread was made. The thread must keep
    // asking the first cloud with uid 8001.
    SysInfo.ChangeLogin([&] {
        SysInfo.Url = otherCloud.syncUrl();
        SysInfo.admin = "8101";
    });
    sync.SynOrderHead();
    EXPECT_EQ(cloud.requests("getorders"), QStringList{"getorders&uid=8001"});
    EXPECT_EQ(cloud.requests("setsyntag"), QStringList{"setsyntag&uid=8001&h=H&il="});
    EXPECT_TRUE(otherCloud.requests("getorders").isEmpty());
}

TEST_F(SyncThreadTest, AnEmptyTextIsStoredAsAnEmptyText) {
    cloud.setAnswer("getorderbody", Rows({Dish(71, "B071", {{"print", ""}, {"hobby", ""}})}));
    cloud.setAnswer("getorders", Rows({Head(70, "", {{"remark", ""}})}));
    TSysOrderThread sync(watchdog, CurrentLogin());
    sync.SynOrderBody();
    sync.SynOrderHead();
    // The kitchen pass finds a dish whose printer is empty: it is not "不打印".
    EXPECT_EQ(Value("select count(*) from t_orderBody where SID=71 and print <> '不打印' and hobby = ''").toInt(), 1);
    EXPECT_EQ(Value("select count(*) from t_orderHead where SID=70 and billno = '' and remark = ''").toInt(), 1);
    // A head without a bill number is known when it comes again: stored once.
    sync.SynOrderHead();
    // The second sync of the head with an empty billno must not add a second row.
    EXPECT_EQ(Value("select count(*) from t_orderHead").toInt(), 1);
    // Only the dates become null when empty.
    EXPECT_EQ(Value("select count(*) from t_orderHead where paydate is null").toInt(), 1);
}

TEST_F(SyncThreadTest, NumbersOutOfRangeRefuseTheRowAndARepeatedRefusalIsLoggedOnceAnHour) {
    // Seven out-of-range numbers, one each for dishes 81 to 87, sent beside the good dish 80.
    const QJsonObject bad[] = {
        {{"price", "inf"}},
        {{"price", "1e300"}},
        {{"price", "NaN"}},
        {{"costprice", "-1e12"}},
        {{"qty", "9223372036854775807"}},
        {{"qty", "2147483648"}},
        {{"id", "9007199254740993"}},
    };
    QStringList rows{Dish(80, "B080")};
    for (int i = 0; i < int(std::size(bad)); ++i)
        rows << Dish(81 + i, "B080", bad[i]);
    cloud.setAnswer("getorderbody", Rows(rows));
    TSysOrderThread sync(watchdog, CurrentLogin());
    sync.SynOrderBody();
    // Only dish 80 is stored and confirmed, and each refused row gets its own log line.
    EXPECT_EQ(cloud.requests("setsyntag"), QStringList{"setsyntag&uid=8001&h=B&il=80"});
    EXPECT_EQ(Value("select group_concat(SID) from t_orderBody").toString(), "80");
    const auto refusals = [this] { return Log().count("同步表体设置参数出错："); };
    EXPECT_EQ(refusals(), int(std::size(bad)));

    // The cloud sends them again on every cycle; the log hears of each once an hour.
    clock.clock().advance(30 * 60);
    sync.SynOrderBody();
    EXPECT_EQ(refusals(), int(std::size(bad)));
    clock.clock().advance(31 * 60);
    sync.SynOrderBody();
    EXPECT_EQ(refusals(), 2 * int(std::size(bad)));
}

TEST_F(SyncThreadTest, ARefusedDishStatementLogsTheWholeAnswer) {
    // The trigger makes the database itself abort one insert that the sync treats as valid.
    dm.Exec("create trigger refuse_dish before insert on t_orderBody when new.foodname = '坏菜' "
            "begin select raise(abort, 'dish refused'); end");
    const QByteArray answer = Rows({Dish(91, "B091", {{"foodname", "坏菜"}}), Dish(92, "B091")});
    cloud.setAnswer("getorderbody", answer);
    TSysOrderThread sync(watchdog, CurrentLogin());
    sync.SynOrderBody();
    // Dish 92 from the same answer is still stored and confirmed, on its own.
    EXPECT_EQ(cloud.requests("setsyntag"), QStringList{"setsyntag&uid=8001&h=B&il=92"});
    const QString log = Log();
    EXPECT_TRUE(log.contains("同步表体处理数据出错：")) << log.toStdString();
    EXPECT_TRUE(log.contains("dish refused")) << log.toStdString();
    // The log holds the error, the trigger's message and the full answer text.
    EXPECT_TRUE(log.contains(QString::fromUtf8(answer))) << log.toStdString();
}

TEST_F(SyncThreadTest, ASecondRowWithTheSameIdIsLoggedNotWrittenOverTheFirst) {
    cloud.setAnswer("getorderbody",
                    Rows({Dish(61, "B061", {{"foodname", "宫保鸡丁"}}), Dish(61, "B061", {{"foodname", "鱼香肉丝"}})}));
    TSysOrderThread sync(watchdog, CurrentLogin());
    sync.SynOrderBody();
    // The first row with id 61 is kept and its id confirmed once; the second row only shows up in
    // the log.
    EXPECT_EQ(Value("select group_concat(foodname) from t_orderBody").toString(), "宫保鸡丁");
    EXPECT_EQ(cloud.requests("setsyntag"), QStringList{"setsyntag&uid=8001&h=B&il=61"});
    EXPECT_TRUE(Log().contains("同步数据重复：61")) << Log().toStdString();
}
