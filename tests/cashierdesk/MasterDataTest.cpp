/*
 * Tests the master-data sync (SyscLocaData) and the clean tick (CleanPaidTables). The fixture
 * starts a cloud simulator, writes its URLs into the station's ini, starts the database
 * connection, sets the global SysInfo login fields and then calls MakeCloudUrls. Each test runs
 * Sync one or more times and then checks the database through Scalar and Table, the files in
 * images/, the progress texts and today's log. TCannedCloud is a loopback server that answers each
 * sync action with rows a test chooses, so key matching and number parsing can be checked without
 * the simulator. SyscLocaData returns true when a step failed, so a clean run is checked with
 * EXPECT_FALSE.
 */
#include "CleanTick.h"
#include "CloudPrefix.h"
#include "CloudsimRun.h"
#include "LoopbackHttpServer.h"
#include "TestSupport.h"
#include "dmMasterData.h"
#include "dmPub.h"
#include "uHTTPS.h"
#include "utSystemConst.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLocale>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>
#include <memory>
#include <mutex>

namespace {

// A station logged in to the demo shop of a running cloud simulator (account 8001, shop 8001).
class MasterDataTest : public ::testing::Test {
protected:
    // The steps run in this order for a reason: the simulator must be running before its login and
    // sync URLs can be written into the ini, and MakeCloudUrls comes last, after the ini and the
    // login fields are in place.
    void SetUp() override {
        ASSERT_TRUE(cloud.start());
        station.setIni("cloud/login_url", cloud.loginUrl());
        station.setIni("cloud/sync_url", cloud.syncUrl());
        station.setIni("cloud/timeout_ms", 3000);
        dm = std::make_unique<TDmConn>();
        ASSERT_EQ(dm->Start(), TDmStartResult::Ready);
        SysInfo.UserCode = "8001";
        SysInfo.admin = "8001";
        SysInfo.wlog = 1;
        MakeCloudUrls();
    }
    // SysInfo is global, so the fields set in SetUp are reset here and do not reach the next test.
    void TearDown() override {
        SysInfo.UserCode = QString();
        SysInfo.admin = QString();
        SysInfo.wlog = 0;
    }

    // The progress list is cleared first, so it holds only the texts of the latest run. A true
    // result means some step failed.
    bool Sync(int reWriteImage = 0) {
        progress.clear();
        return SyscLocaData(TMasterDataAccount::Current(), reWriteImage,
                            [this](const QString &text) { progress << text; });
    }
    // Gives the first column of the first row. With no row it gives an invalid QVariant, which
    // toInt() turns into 0.
    QVariant Scalar(const QString &sql) {
        QSqlQuery query = dm->Exec(sql);
        return query.next() ? query.value(0) : QVariant();
    }
    // Every row of a table as one text, in key order, without the columns named.
    QString Table(const QString &sql) {
        // The row order comes from the SQL's own order by. For example, the rows (1,'a') and
        // (2,'b') give "1|a\n2|b", and no rows give an empty text.
        QStringList rows;
        for (QSqlQuery query = dm->Exec(sql); query.next();) {
            QStringList values;
            for (int i = 0; i < query.record().count(); ++i)
                values << query.value(i).toString();
            rows << values.join('|');
        }
        return rows.join('\n');
    }
    // Gives only the file names found in images/, not their paths.
    QStringList Pictures() const { return QDir(station.file("images")).entryList(QDir::Files); }
    // Reads the log file named by the date Now() gives, in yyyy-MM-dd form.
    QString Log() const { return QString::fromUtf8(station.readFile("Logs/" + Now().toString("yyyy-MM-dd") + ".txt")); }

    TCloudsimRun cloud;
    TTempStation station;
    TScopedPrompts prompts;
    std::unique_ptr<TDmConn> dm;
    QStringList progress;
};

TEST_F(MasterDataTest, ANewTillGetsTheWholeShopWithPictures) {
    EXPECT_TRUE(MasterDataMissing());
    // The log is streamed into the failure message, so the cause of a failed step shows up in the
    // test output.
    EXPECT_FALSE(Sync()) << Log().toStdString();
    EXPECT_FALSE(MasterDataMissing());

    EXPECT_EQ(Scalar("select count(*) from t_type where userno='8001'").toInt(), 6);
    EXPECT_EQ(Scalar("select count(*) from t_book where userno='8001'").toInt(), 41);
    // Rooms are counted without a userno filter, so this counts every room the sync stored.
    EXPECT_EQ(Scalar("select count(*) from t_room").toInt(), 30);
    EXPECT_EQ(Scalar("select count(distinct area) from t_room").toInt(), 3);
    EXPECT_EQ(Scalar("select count(*) from t_room where roomtype=1").toInt(), 8);
    EXPECT_EQ(Table("select PrintName, Printer, Model, pageSize from t_Printer order by PrintName"),
              "厨房打印机01|127.0.0.1:9102|网络模式|80MM\n厨房打印机02|127.0.0.1:9103|网络模式|56MM\n"
              "订单打印机|127.0.0.1:9101|网络模式|80MM");
    // Prices arrive as numbers with "." and stay numbers.
    EXPECT_EQ(Scalar("select typeof(price) from t_book limit 1").toString(), "real");
    EXPECT_EQ(Scalar("select count(*) from t_book where price > 0").toInt(), 41);

    // Every picture address names its file in images/, and the dish knows that name.
    EXPECT_EQ(Pictures().size(), 41);
    // A dish passes only when its imageURL ends with its image name, which means the stored name
    // is the last part of the address.
    EXPECT_EQ(Scalar("select count(*) from t_book where image = substr(imageURL, length(imageURL) - length(image) + 1)")
                  .toInt(),
              41);
    // A size above 100 bytes shows that real picture content was downloaded, not just an empty
    // file created.
    EXPECT_TRUE(QFile(station.file("images/" + Scalar("select image from t_book limit 1").toString())).size() > 100);

    // The four step texts arrive in this order: categories, dishes, rooms, printers. After them
    // comes one text per picture download, 41 in all, and the last of these starts with "正在下载：".
    EXPECT_EQ(progress.mid(0, 4),
              QStringList({"正在同步菜品分类...", "同步菜品数据...", "同步房间信息...", "同步打印机信息..."}));
    EXPECT_EQ(progress.size(), 4 + 41);
    EXPECT_TRUE(progress.last().startsWith("正在下载："));
}

// After a second sync, categories, dishes and printers keep their local ids. Rooms are deleted and
// inserted again, so their ids grow.
TEST_F(MasterDataTest, TwiceInARowKeepsTheTablesButTheRoomsIds) {
    ASSERT_FALSE(Sync());
    // A category already known keeps its local id and takes the cloud's name and order.
    dm->Exec("update t_type set typename='旧名', sortno=99 where id=1");
    const QString types = Table("select id, SID, billno, userno from t_type order by id");
    const QString dishes = Table("select * from t_book order by id");
    const QString rooms = Table("select SID, billno, userno, roomname, roomtype, print, area, sortno, remark from "
                                "t_room order by SID");
    const QString printers = Table("select * from t_Printer order by id");
    const int firstRoomId = Scalar("select min(id) from t_room").toInt();
    // A picture already there is not fetched again unless asked for.
    const QString picture = station.file("images/" + Scalar("select image from t_book where id=1").toString());
    QFile::remove(picture);
    ASSERT_TRUE(QFile(picture).open(QIODevice::WriteOnly));

    ASSERT_FALSE(Sync());

    EXPECT_EQ(Table("select id, SID, billno, userno from t_type order by id"), types);
    EXPECT_NE(Scalar("select typename from t_type where id=1").toString(), "旧名");
    EXPECT_EQ(Table("select * from t_book order by id"), dishes);
    EXPECT_EQ(Table("select SID, billno, userno, roomname, roomtype, print, area, sortno, remark from t_room order by "
                    "SID"),
              rooms);
    EXPECT_GT(Scalar("select min(id) from t_room").toInt(), firstRoomId); // deleted and inserted again
    EXPECT_EQ(Table("select * from t_Printer order by id"), printers);
    EXPECT_EQ(QFile(picture).size(), 0);

    ASSERT_FALSE(Sync(1));
    EXPECT_GT(QFile(picture).size(), 100);
}

// A cloud that answers each step with the rows a test gives it.
class TCannedCloud {
public:
    // The handler takes the same mutex as set(). It answers with the first action, in key order,
    // whose "&a=<action>&" appears in the request head. An action with no rows set gets success
    // "0".
    TCannedCloud()
        : server_([this](const TLoopbackHttpServer::Request &request) {
              std::lock_guard lock(mutex_);
              for (auto it = rows_.cbegin(); it != rows_.cend(); ++it)
                  if (request.head.contains("&a=" + it.key() + "&"))
                      return TLoopbackHttpServer::Reply{200, "application/json",
                                                        R"({"success":"1","msg":"","data":[)" + it.value() + "]}"};
              return TLoopbackHttpServer::Reply{200, "application/json", R"({"success":"0","msg":"?"})"};
          }) {}
    void set(const QByteArray &action, const QByteArray &rows) {
        std::lock_guard lock(mutex_);
        rows_[action] = rows;
    }
    // The URL ends with "&a=", so the sync appends the action name. A match also needs a "&" after
    // the action, so the request must carry further parameters.
    QString syncUrl() const { return QString::fromUtf8(server_.url("/syn.php?x=1")) + "&a="; }

private:
    // mutex_ and rows_ are declared before server_. They therefore exist before the handler can
    // run and are destroyed only after the server, which the handler's use of them needs.
    std::mutex mutex_;
    QMap<QByteArray, QByteArray> rows_;
    TLoopbackHttpServer server_;
};

TEST_F(MasterDataTest, RowsAreMatchedByTheirKeysAndNumbersReadWithAPoint) {
    TCannedCloud canned;
    // sortno arrives as the text "1" and must be stored as the number 1.
    canned.set("syntype", R"({"id":1,"billno":"T1","typename":"凉菜","sortno":"1","remark":"新"})");
    // Dish D2 has the typeno "x1", which is not a number, so that row must fail while D1 is
    // stored.
    canned.set("synbooks", R"({"id":5,"billno":"D1","foodname":"鱼","py":"y","typename":"凉菜","typeno":"1",)"
                           R"("volume":"0","discount":"0","price":"12.5","price2":"0","price3":"0","price4":"0",)"
                           R"("price5":"0","unit":"份","unit2":"","unit3":"","unit4":"","unit5":"","image":"",)"
                           R"("print":"","cooker":"","memo":""},)"
                           R"({"id":6,"billno":"D2","foodname":"坏","py":"h","typename":"凉菜","typeno":"x1",)"
                           R"("volume":"0","discount":"0","price":"1","price2":"0","price3":"0","price4":"0",)"
                           R"("price5":"0","unit":"份","unit2":"","unit3":"","unit4":"","unit5":"","image":"",)"
                           R"("print":"","cooker":"","memo":""})");
    canned.set("getroom", R"({"id":7,"billno":"R1","userno":"8001","roomname":"A01","roomtype":"0","print":"",)"
                          R"("area":"新区","sortno":"1","remark":""},)"
                          R"({"id":8,"billno":"R3","userno":"8002","roomname":"A03","roomtype":"1","print":"",)"
                          R"("area":"","sortno":"3","remark":""})");
    // An empty text gives "data":[], so the printer step gets no rows.
    canned.set("getprinter", "");
    // The shop's category and room are known already; the waiter 8002 logs in and has a room of his own.
    dm->Exec("insert into t_type(SID,billno,typename,userno,sortno,remark) values(1,'T1','旧','8001',9,'旧')");
    dm->Exec("insert into t_room(SID,billno,userno,roomname,area) values(7,'R1','8001','A01','旧区')");
    dm->Exec("insert into t_room(SID,billno,userno,roomname,area) values(9,'R2','8002','A02','')");
    // The account starts from the current login and the station path. Its URL and its two codes
    // are then pointed at the canned cloud and at waiter 8002.
    TMasterDataAccount account{CurrentLogin(), station.path()};
    account.login.Url = canned.syncUrl();
    account.login.admin = "8001";
    account.login.UserCode = "8002";

    // The German locale uses a decimal comma, so "12.5" is read as 12.5 only if parsing does not
    // depend on the locale. The old default is restored before any assertion can return early.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); // a decimal comma
    const bool failed = SyscLocaData(account, 0);
    QLocale::setDefault(before);

    EXPECT_TRUE(failed); // the dish whose typeno is no number
    EXPECT_TRUE(Log().contains("同步菜品数据出错：")) << Log().toStdString();
    // The known category keeps its id 1 and takes the cloud's name, sortno and remark.
    EXPECT_EQ(Table("select id, typename, sortno, remark from t_type"), "1|凉菜|1|新");
    EXPECT_EQ(Table("select billno, price, typeno from t_book"), "D1|12.5|1");
    // The login account's rooms were cleared; the shop's room was updated in place; a new one takes its owner.
    EXPECT_EQ(Table("select billno, userno, area from t_room order by billno"), "R1|8001|新区\nR3|8002|");

    // A category new to the station comes without its remark.
    canned.set("syntype", R"({"id":2,"billno":"T2","typename":"热菜","sortno":"2","remark":"不带"})");
    // The result is not checked here. Only the remark of the new category matters.
    SyscLocaData(account, 0);
    EXPECT_TRUE(Scalar("select remark from t_type where billno='T2'").isNull());
}

// The fault is injected from the progress callback, so it takes effect exactly when the dish step
// starts.
TEST_F(MasterDataTest, AStepWithoutAnswerStopsTheSyncThere) {
    // The dishes' request finds the connection closed.
    SyscLocaData(TMasterDataAccount::Current(), 0, [this](const QString &text) {
        progress << text;
        if (text == "同步菜品数据...")
            cloud.setFault({{"kind", "close"}, {"next", 1}});
    });
    // Progress stops after the dish step. The categories stored before it remain, and no later
    // step writes anything.
    EXPECT_EQ(progress, QStringList({"正在同步菜品分类...", "同步菜品数据..."}));
    EXPECT_EQ(Scalar("select count(*) from t_type").toInt(), 6);
    EXPECT_EQ(Scalar("select count(*) from t_book").toInt(), 0);
    EXPECT_EQ(Scalar("select count(*) from t_room").toInt(), 0);
    EXPECT_TRUE(Pictures().isEmpty());
    EXPECT_TRUE(Log().contains("获取菜品数据出错：")) << Log().toStdString();
}

// The trigger aborts any update of the local dish with id 3. Sync then reports a failure, but the
// room step after it still runs.
TEST_F(MasterDataTest, ARowThatFailsIsSkippedAndReported) {
    // One local dish row refuses every update: that dish fails, the others go through.
    ASSERT_FALSE(Sync());
    dm->Exec(
        "create trigger refuse before update on t_book when old.id=3 begin select raise(abort, 'locked row'); end");
    EXPECT_TRUE(Sync());
    EXPECT_TRUE(Log().contains("同步菜品数据出错：")) << Log().toStdString();
    EXPECT_EQ(Scalar("select count(*) from t_room").toInt(), 30); // later steps ran
}

// Every request is answered with success "0". This counts as no failure, and nothing is written.
TEST_F(MasterDataTest, ARefusedAnswerChangesNothingAndIsNoError) {
    SysInfo.admin = "9999"; // no such shop: every step is refused
    EXPECT_FALSE(Sync());
    EXPECT_EQ(Scalar("select count(*) from t_type").toInt() + Scalar("select count(*) from t_book").toInt(), 0);
}

// The clean tick: the cloud releases the shop's paid tables in the cloud service mode, the station itself in the
// local modes.
using CleanTickTest = MasterDataTest;

// An order is placed in the simulator and marked paid through its setpaid call, which uses the URL
// MakeCloudUrls built. Its head stays at isok 0 until the clean tick asks the cloud to release it.
TEST_F(CleanTickTest, TheCloudServiceModeAsksTheCloudToReleasePaidTables) {
    const QJsonObject order = cloud.placeOrder("A03", QJsonArray{Dish(1001)});
    const QString billno = order.value("billno").toString();
    ASSERT_FALSE(billno.isEmpty());
    const QString amount = QString::number(CloudHead(cloud.state(), billno).value("amount").toDouble());
    ASSERT_TRUE(HttpGet(SysInfo.Url.get() + "setpaid&uid=8001&sid=" + billno + "&paid=" + amount +
                        "&nno=&paytype=casher&admin=8001")
                    .contains("\"success\":\"1\""));
    ASSERT_EQ(CloudHead(cloud.state(), billno).value("isok").toInt(), 0);

    CleanPaidTables(lmCloudService, 30);
    EXPECT_EQ(CloudHead(cloud.state(), billno).value("isok").toInt(), 1);
}

TEST_F(CleanTickTest, TheLocalModesReleaseHere) {
    // The clock is pinned, so the gap between paydate and now is the same on every run. The local
    // mode must set isok here and make no setfinish call to the cloud.
    const TScopedClock at(QDateTime(QDate(2026, 12, 10), QTime(12, 0)));
    dm->Exec("insert into t_orderHead(SID,billno,billdate,status,paydate) values(1,'P','2026-12-10 11:00:00',2,"
             "'2026-12-10 11:29:00')");
    CleanPaidTables(lmLocalData, 30);
    EXPECT_EQ(Scalar("select isok from t_orderHead").toInt(), 1);
    EXPECT_EQ(cloud.logCount("setfinish"), 0);
}

} // namespace
