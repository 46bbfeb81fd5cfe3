/*
 * Tests the login session against a scripted loopback cloud. TScriptedCloud answers each request
 * by the value of its "a" query item and records every request. The fixture points the station's
 * ini at that cloud, starts the data module and fixes the clock, and TearDown clears the login
 * fields of SysInfo so that no test sees another's login. The tests cover a full login run on a
 * worker thread, each kind of failure, answers with missing members, the form's saved defaults,
 * printer fetching, password changes and the table of run modes.
 */
#include "LoopbackHttpServer.h"
#include "TestSupport.h"
#include "dmPub.h"
#include "uLoginSession.h"
#include "uRunModes.h"

#include <QSqlQuery>
#include <QThread>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {
// A successful login answer. Its admin, 8001, differs from the typed account, so the tests can
// tell the shop account apart from the user.
const QByteArray kShopAnswer =
    R"({"success":"1","msg":"登录成功","data":{"nickname":"青禾川菜馆","username":"小王","tel":"0571-1","address":"西湖路1号",)"
    R"("image":"","memo":"","gil":"闲","wlog":"1","admin":"8001"}})";

// A cloud whose answers the test sets per action; it records the actions it was asked for.
class TScriptedCloud {
public:
    // The handler takes the request target, which is the second word of the request line, parses
    // the query after the first '?' and looks up its "a" item. For "GET
    // /syn.php?v=1&a=syn&uid=8002 HTTP/1.1" that item is "syn". An action with no scripted answer
    // gets a 200 with an empty data list.
    TScriptedCloud()
        : server_([this](const TLoopbackHttpServer::Request &request) {
              const QByteArray target = request.head.split(' ').value(1);
              const QString action =
                  QUrlQuery(QString::fromUtf8(target.mid(target.indexOf('?') + 1))).queryItemValue(QStringLiteral("a"));
              // Shares the mutex with set(), so scripting an answer on the test thread and serving
              // a request never touch answers_ at once.
              std::lock_guard lock(mutex_);
              return answers_.value(action, {200, "application/json", R"({"success":"1","data":[]})"});
          }) {}
    void set(const QString &action, const QByteArray &json, int status = 200) {
        std::lock_guard lock(mutex_);
        answers_.insert(action, {status, "application/json", json});
    }
    QString url(const char *path) const { return QString::fromLatin1(server_.url(path)); }
    QList<TLoopbackHttpServer::Request> requests() const { return server_.requests(); }

private:
    std::mutex mutex_;
    QHash<QString, TLoopbackHttpServer::Reply> answers_;
    // Declared after mutex_ and answers_, which its handler uses. It is therefore built after them
    // and destroyed before them.
    TLoopbackHttpServer server_;
};

class LoginSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        station.setIni("cloud/login_url", cloud.url("/login.php"));
        station.setIni("cloud/sync_url", cloud.url("/syn.php"));
        // SetUp runs after the ini keys are written, so the started data module and the login both
        // find the loopback cloud's URLs.
        ASSERT_EQ(dm.Start(), TDmStartResult::Ready);
        SysInfo.wlog = 1;
    }
    void TearDown() override {
        // The reset runs through ChangeLogin, as a login's own changes to these fields do.
        SysInfo.ChangeLogin([] {
            SysInfo.UserCode = "";
            SysInfo.admin = "";
            SysInfo.UUID = "";
            SysInfo.PassWord = "";
            SysInfo.wlog = 0;
            SysInfo.InnLoginCnt = 0;
        });
    }
    // Returns the first column of the first row, or an invalid QVariant when the query yields no
    // row.
    QVariant Scalar(const QString &sql) {
        QSqlQuery q = dm.Exec(sql);
        return q.next() ? q.value(0) : QVariant();
    }
    QString Log() { return QString::fromUtf8(station.readFile("Logs/2018-03-02.txt")); }
    // Runs the login on a worker thread, as the login dialog does.
    TLoginOutcome LoginOnWorker(const TLoginForm &form) {
        TLoginOutcome outcome;
        // outcome is captured by reference and written on the worker. It is read only after wait()
        // has returned.
        std::unique_ptr<QThread> worker(QThread::create([&] { outcome = AttemptLogin(form); }));
        worker->start();
        EXPECT_TRUE(worker->wait(30000));
        return outcome;
    }

    // Members are built in this order. The cloud exists before SetUp asks it for URLs, and the
    // clock's fixed day is the day in the log file name that Log() reads.
    TScriptedCloud cloud;
    TTempStation station;
    TScopedPrompts prompts;
    TScopedClock clock{QDateTime(QDate(2018, 3, 2), QTime(9, 5, 3))};
    TDmConn dm;
};
} // namespace

TEST_F(LoginSessionTest, ALoginOnAWorkerFillsSysInfoWritesTheRowAndClaimsPrinters) {
    cloud.set("syn", kShopAnswer);
    // Three printers: one with a null owner, one with an empty owner and one owned by another
    // shop. Only the first two are expected to be claimed.
    dm.Exec("insert into t_Printer(PrintName, userno) values('无主', null), ('空主', ''), ('别家', '7000')");

    // The password holds a space and an '&', so the request must percent-encode it. The expected
    // t_system row stores LoginType 2 for lmLocalData, with savepass and autologin both 1, which
    // shows up as "11".
    const TLoginOutcome outcome = LoginOnWorker({"8002", "88 88&x", lmLocalData, true, true});

    EXPECT_EQ(outcome.kind, TLoginOutcome::LoggedIn);
    EXPECT_FALSE(outcome.requestFailed);
    EXPECT_TRUE(outcome.masterDataMissing);
    const TLoginSnapshot login = CurrentLogin();
    EXPECT_EQ(login.UserCode, "8002");
    EXPECT_EQ(login.admin, "8001");
    EXPECT_EQ(login.LoginModel, lmLocalData);
    EXPECT_EQ(login.wlog, 1);
    EXPECT_TRUE(login.Url.startsWith(cloud.url("/syn.php") + "?v=1&m="));
    EXPECT_TRUE(login.Url.endsWith("&uno=8002&a="));
    EXPECT_EQ(login.UUID.size(), 36);
    EXPECT_EQ(SysInfo.CompanyName.get(), "青禾川菜馆");
    EXPECT_EQ(SysInfo.gil.get(), "闲");
    EXPECT_EQ(SysInfo.PassWord.get(), "88 88&x");
    EXPECT_EQ(Scalar("select userno || '|' || admin || '|' || LoginType || '|' || savepass || autologin || '|' || "
                     "userpass from t_system")
                  .toString(),
              "8002|8001|2|11|88 88&x");
    EXPECT_EQ(Scalar("select url from t_system").toString(), login.Url);
    EXPECT_EQ(Scalar("select UUID from t_system").toString(), login.UUID);
    EXPECT_EQ(Scalar("select group_concat(PrintName || ':' || userno || ':' || ifnull(brand, ''), ',') from "
                     "(select * from t_Printer order by id)")
                  .toString(),
              "无主:8001:,gprinter,空主:8001:,gprinter,别家:7000:");
    // The typed password went percent-encoded and never reached the log.
    EXPECT_TRUE(cloud.requests().first().head.contains("a=syn&uid=8002&upass=88%2088%26x HTTP/1.1"));
}

// Each case pairs an answer with what the dialog gets. A refusal (success "0") carries the cloud's
// msg, and the unowned printer is still claimed for the previous shop. A body that is not JSON and
// an HTTP 500 both give NoAnswer, but only the 500 counts as a failed request. In no case is a
// login row written or SysInfo.admin changed.
TEST_F(LoginSessionTest, EachWayALoginCanFailTellsTheDialogWhatToShow) {
    struct TCase {
        const char *name;
        QByteArray answer;
        int status;
        TLoginOutcome::TKind kind;
        QString msg;
        bool requestFailed;
        bool claimed; // printers without owner claimed for the previous shop account
    } cases[] = {
        {"refused", R"({"success":"0","msg":"密码错误"})", 200, TLoginOutcome::Refused, "密码错误", false, true},
        {"no success in it", "<html>busy</html>", 200, TLoginOutcome::NoAnswer, "", false, false},
        {"server error", R"({"success":"1"})", 500, TLoginOutcome::NoAnswer, "", true, false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each case, so "claimed" always means claimed for 7001, the shop that was
        // logged in before.
        SysInfo.admin = "7001";
        dm.Exec("delete from t_Printer");
        dm.Exec("insert into t_Printer(PrintName, userno) values('无主', null)");
        cloud.set("syn", c.answer, c.status);
        const TLoginOutcome outcome = LoginOnWorker({"8001", "bad", lmCloudService, false, false});
        EXPECT_EQ(outcome.kind, c.kind);
        EXPECT_EQ(outcome.msg, c.msg);
        EXPECT_EQ(outcome.requestFailed, c.requestFailed);
        EXPECT_EQ(Scalar("select ifnull(userno, 'none') from t_Printer").toString(), c.claimed ? "7001" : "none");
        EXPECT_EQ(Scalar("select ifnull(userno, '') from t_system").toString(), "");
        EXPECT_EQ(SysInfo.admin.get(), "7001");
    }
    // The request's failure was logged without the password.
    EXPECT_TRUE(Log().contains("IndyHttpGet Get出错：")) << Log().toStdString();
    EXPECT_FALSE(Log().contains("upass=bad"));
}

// The answer has no admin, so the typed account 8123 becomes the shop. savePass is false, so
// userpass stays empty. The missing members are logged, but the login still succeeds.
TEST_F(LoginSessionTest, AnAnswerMissingMembersStillLogsInAndTheAccountBecomesTheShop) {
    cloud.set("syn", R"({"success":"1","msg":"","data":{"nickname":"小店","wlog":"1"}})");
    const TLoginOutcome outcome = LoginOnWorker({"8123", "pw", lmCloudView, false, false});
    EXPECT_EQ(outcome.kind, TLoginOutcome::LoggedIn);
    EXPECT_EQ(SysInfo.admin.get(), "8123");
    EXPECT_EQ(SysInfo.CompanyName.get(), "小店");
    EXPECT_EQ(SysInfo.wlog.get(), 1);
    EXPECT_EQ(Scalar("select admin || '|' || ifnull(userpass, '') from t_system").toString(), "8123|");
    EXPECT_TRUE(Log().contains("登录参数赋值错：")) << Log().toStdString();
}

// With savepass 0 the form opens blank in lmCloudService mode, even though the row holds an
// account and autologin=1. Once savepass is 1 it opens with the saved account and password, and
// LoginType 2 maps to lmLocalData.
TEST_F(LoginSessionTest, TheFormOpensWithTheSavedLoginOnlyWhenThePasswordWasSaved) {
    dm.Exec("update t_system set userno='8001', userpass='8888', LoginType=2, savepass=0, autologin=1");
    TLoginForm form = LoginFormDefaults();
    EXPECT_EQ(form.account, "");
    EXPECT_EQ(form.mode, lmCloudService);
    EXPECT_FALSE(form.autoLogin);
    dm.Exec("update t_system set savepass=1");
    form = LoginFormDefaults();
    EXPECT_EQ(form.account, "8001");
    EXPECT_EQ(form.password, "8888");
    EXPECT_EQ(form.mode, lmLocalData);
    EXPECT_TRUE(form.savePass);
    EXPECT_TRUE(form.autoLogin);

    // The automatic login is handed out once: the first call takes the turn and the second is
    // refused. DisableAutoLogin also clears the flag that the form reads.
    EXPECT_TRUE(TakeAutoLoginTurn());
    EXPECT_FALSE(TakeAutoLoginTurn());
    DisableAutoLogin();
    EXPECT_FALSE(LoginFormDefaults().autoLogin);
}

// The answer holds two complete printers and one with only a name, which counts as failed and is
// logged. The existing row named like the first printer is updated in place, so its COM1 port is
// replaced. The table therefore ends with two rows, not three.
TEST_F(LoginSessionTest, TheShopsPrintersAreStoredByName) {
    cloud.set("getprinter",
              R"({"success":"1","data":[{"printname":"订单打印机","printer":"127.0.0.1:9101","model":"网络模式",)"
              R"("pagesize":"80MM","brand":""},{"printname":"厨房打印机01","printer":"127.0.0.1:9102",)"
              R"("model":"网络模式","pagesize":"56MM","brand":"x"},{"printname":"坏的"}]})");
    dm.Exec("insert into t_Printer(PrintName, userno, Printer) values('订单打印机', '8001', 'COM1')");
    TLoginSnapshot login;
    // The URL ends in "?a=", so the fetch only appends its action name. Here that name is
    // getprinter.
    login.Url = cloud.url("/syn.php?a=");
    login.admin = "8001";

    const TPrinterFetch fetch = FetchShopPrinters(login);

    EXPECT_TRUE(fetch.answered);
    EXPECT_EQ(fetch.stored, 2);
    EXPECT_EQ(fetch.failed, 1);
    EXPECT_EQ(Scalar("select group_concat(PrintName || '@' || Printer || '@' || pageSize, ',') from "
                     "(select * from t_Printer order by id)")
                  .toString(),
              "订单打印机@127.0.0.1:9101@80MM,厨房打印机01@127.0.0.1:9102@56MM");
    EXPECT_TRUE(Log().contains("处理打印机信息出错：")) << Log().toStdString();

    // An HTTP 500 means the cloud did not answer, which differs from answering with rows that
    // fail.
    cloud.set("getprinter", "", 500);
    EXPECT_FALSE(FetchShopPrinters(login).answered);
}

// The checks run in a fixed order. An empty new password is rejected before the cloud is asked. A
// cloud refusal comes before any look at t_User. A missing local user comes before a mismatched
// old password. Only the last case changes the stored password.
TEST_F(LoginSessionTest, APasswordChangeGoesToTheCloudThenToTheLocalUser) {
    TLoginSnapshot login;
    login.Url = cloud.url("/syn.php?a=");
    login.UserCode = "8002";
    struct TCase {
        const char *name;
        QString oldPassword, newPassword;
        QByteArray answer;
        const char *localRow; // userno, userpass of t_User, or nullptr for none
        TPasswordChange::TKind kind;
        QString message;
        QString stored;
    } cases[] = {
        {"no new password", "old", "", R"({"success":"1"})", "old", TPasswordChange::NoNewPassword, "请输入新密码",
         "old"},
        {"cloud refuses", "old", "new", R"({"success":"0"})", "old", TPasswordChange::CloudRefused, "更改密码错误",
         "old"},
        {"no local user", "old", "new", R"({"success":"1","data":{}})", nullptr, TPasswordChange::NoLocalUser,
         "错误，你登录出现问题！", ""},
        {"old differs", "typo", "new", R"({"success":"1","data":{}})", "old", TPasswordChange::OldPasswordDiffers,
         "原密码输入错误！", "old"},
        {"changed", "old", "new", R"({"success":"1","data":{}})", "old", TPasswordChange::Changed,
         "恭喜，修改密码成功！", "new"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        dm.Exec("delete from t_User");
        if (c.localRow)
            dm.Exec("insert into t_User(userno, userpass) values('8002', :p)", {{"p", QString::fromUtf8(c.localRow)}});
        cloud.set("setpass", c.answer);
        const TPasswordChange change = ChangePassword(login, c.oldPassword, c.newPassword);
        EXPECT_EQ(change.kind, c.kind);
        EXPECT_EQ(change.message, c.message);
        EXPECT_EQ(Scalar("select ifnull(max(userpass), '') from t_User").toString(), c.stored);
    }
    // The match is exact: "888", a prefix of the password, does not match.
    SysInfo.PassWord = "8888";
    EXPECT_TRUE(PasswordMatches("8888"));
    EXPECT_FALSE(PasswordMatches("888"));
}

// RunMode() of an unknown value, 9 here, falls back to the lmCloudService entry. Each row of the
// table holds the expected answers for mode value 0 to 3, in the column order given on the first
// row.
TEST(RunModes, FourModesWithTheirNamesAndWhatTheyDecide) {
    ASSERT_EQ(RunModes().size(), 4);
    EXPECT_EQ(RunMode(lmLocalView).listName, "数据查看模式");
    EXPECT_EQ(RunMode(lmLocalView).windowName, "本地查看模式");
    EXPECT_TRUE(RunMode(lmCloudService).description.startsWith("云服务模式：系统会自动刷新同步数据并打印"));
    EXPECT_EQ(RunMode(9).value, lmCloudService);
    const bool decides[4][4] = {// board from cloud, orders to cloud, release in cloud, prints unattended
                                {true, true, true, true},
                                {true, false, false, false},
                                {false, false, false, true},
                                {false, false, false, false}};
    for (int mode = 0; mode < 4; ++mode) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(BoardFromCloud(mode), decides[mode][0]);
        EXPECT_EQ(NewOrdersToCloud(mode), decides[mode][1]);
        EXPECT_EQ(ReleasesPaidTablesInCloud(mode), decides[mode][2]);
        EXPECT_EQ(PrintsUnattended(mode), decides[mode][3]);
    }
}
