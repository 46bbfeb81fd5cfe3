/*
 * Covers the login dialog TfrmSysLogin, the on-screen keypad, the password re-entry dialog and the
 * password change dialog. Each LoginTest starts a cloud simulator, or a loopback HTTP server with
 * one fixed reply, and points the station's ini at it. It then rebuilds the cloud URLs, starts a
 * data module and clears the global SysInfo login fields. Dialogs are opened with open() so the
 * test is not blocked. PressOK clicks OK and waits for attemptFinished, whose argument is the
 * TLoginOutcome kind. The checks then read SysInfo, the t_system row, t_Printer, the recorded
 * prompts and the day's log.
 */
#include "CloudPrefix.h"
#include "CloudsimRun.h"
#include "LoopbackHttpServer.h"
#include "OnScreenKeypad.h"
#include "TestSupport.h"
#include "dmPub.h"
#include "frm_DlgModifyPass.h"
#include "frm_DlgPassowrd.h"
#include "frm_SysLogin.h"
#include "uHTTPS.h"
#include "utSystemConst.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <memory>

namespace {

// Types text on the dialog's keypad, key by key, into the field that has the focus.
void TypeOnKeypad(TOnScreenKeypad *keypad, const QString &text) {
    // Keys are found by their label. A missing key fails with the character in the message, but
    // the ASSERT returns only from this helper.
    for (QChar c : text) {
        QPushButton *key = keypad->key(QString(c));
        ASSERT_NE(key, nullptr) << QString(c).toStdString();
        // Clicking rather than typing goes through the keypad's own path into the focused field.
        QTest::mouseClick(key, Qt::LeftButton);
    }
}

// A station with its data module, scripted prompts and a cloud simulator with the demo shop (8001 / 8888).
class LoginTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The simulator must be listening before its URLs are written into the ini.
        ASSERT_TRUE(cloud.start());
        PointAt(cloud.loginUrl(), cloud.syncUrl());
        dm = std::make_unique<TDmConn>();
        ASSERT_EQ(dm->Start(), TDmStartResult::Ready);
        // SysInfo is global and shared by every test, so the login fields are cleared here and
        // wlog is put back in TearDown.
        SysInfo.wlog = 1;
        SysInfo.admin = QString();
        SysInfo.UserCode = QString();
        SysInfo.PassWord = QString();
    }
    void TearDown() override { SysInfo.wlog = 0; }

    void PointAt(const QString &login, const QString &sync) {
        station.setIni("cloud/login_url", login);
        station.setIni("cloud/sync_url", sync);
        station.setIni("cloud/timeout_ms", 2000);
        // The URLs are rebuilt from the values just written. The password change test calls this
        // again after setting the user code and password.
        MakeCloudUrls();
    }
    QVariant Scalar(const QString &sql) {
        QSqlQuery query = dm->Exec(sql);
        // Returns a null QVariant when the query gives no row.
        return query.next() ? query.value(0) : QVariant();
    }
    // Opens the dialog as the program does, but without blocking the test.
    std::unique_ptr<TfrmSysLogin> OpenLogin() {
        auto dialog = std::make_unique<TfrmSysLogin>();
        // open() shows the dialog without exec()'s blocking loop. processEvents lets the work
        // queued on opening run, such as filling a saved login or starting the automatic one.
        dialog->open();
        QApplication::processEvents();
        return dialog;
    }
    // Presses "确定" and waits until the attempt's notices are out.
    TLoginOutcome::TKind PressOK(TfrmSysLogin &dialog) {
        QSignalSpy finished(&dialog, &TfrmSysLogin::attemptFinished);
        QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
        // The dialog is busy right after the click, before any answer, because the request runs
        // while the event loop continues.
        EXPECT_TRUE(dialog.busy());
        EXPECT_TRUE(finished.wait(20000));
        // If no signal comes within 20 s, the attempt is reported as NoAnswer; otherwise the first
        // argument of the first emission is returned.
        return finished.isEmpty() ? TLoginOutcome::NoAnswer : finished.first().first().value<TLoginOutcome::TKind>();
    }
    void Fill(TfrmSysLogin &dialog, const QString &account, const QString &password, int mode) {
        dialog.edtUser->setText(account);
        dialog.edtPassWord->setText(password);
        // Mode indexes follow the combo's item order: 0 cloud service, 1 cloud view, 2 local data,
        // 3 data view.
        dialog.cbbModel->setCurrentIndex(mode);
    }
    void SaveLogin(bool savePass, bool autoLogin) {
        // The saved row always has LoginType 1, which is why the saved dialog opens on index 1.
        dm->Exec("update t_system set userno='8001', userpass='8888', LoginType=1, savepass=:s, autologin=:a",
                 {{"s", savePass}, {"a", autoLogin}});
    }

    TCloudsimRun cloud;
    TTempStation station;
    TScopedPrompts prompts;
    std::unique_ptr<TDmConn> dm;
};

TEST(KeypadTest, KeysTypeIntoTheFocusedFieldAndNeverTakeTheFocus) {
    QWidget window;
    auto *first = new QLineEdit(&window);
    auto *second = new QLineEdit(&window);
    auto *keypad = new TOnScreenKeypad(&window);
    first->move(0, 0);
    second->move(0, 40);
    keypad->move(0, 80);
    window.show();
    first->setFocus();

    TypeOnKeypad(keypad, "1a");
    // Caps switches the letter keys' labels to upper case, so looking up "B" and "C" finds them.
    // Backspace then drops C and leaves 1aB.
    QTest::mouseClick(keypad->key("大写"), Qt::LeftButton);
    TypeOnKeypad(keypad, "BC");
    QTest::mouseClick(keypad->key("退格"), Qt::LeftButton);
    EXPECT_EQ(first->text(), "1aB");
    // Focus stays on the edit because the keys do not take focus, which is checked for every key
    // below.
    EXPECT_EQ(window.focusWidget(), first);

    second->setFocus();
    TypeOnKeypad(keypad, "7Z");
    // Clear empties only the focused field, and the first field keeps its text.
    QTest::mouseClick(keypad->key("清空"), Qt::LeftButton);
    EXPECT_EQ(second->text(), "");
    EXPECT_EQ(first->text(), "1aB");

    const QList<QPushButton *> keys = keypad->findChildren<QPushButton *>();
    // 10 digit keys, 26 letter keys and 3 function keys (caps, backspace, clear) make 39 buttons.
    EXPECT_EQ(keys.size(), 10 + 26 + 3);
    for (QPushButton *key : keys) {
        EXPECT_EQ(key->focusPolicy(), Qt::NoFocus);
        EXPECT_GE(key->width(), TOnScreenKeypad::kKeySize);
        EXPECT_GE(key->height(), TOnScreenKeypad::kKeySize);
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(key);
        ASSERT_NE(node, nullptr);
        // Each key's accessible name is the same as its label.
        EXPECT_EQ(node->text(QAccessible::Name), key->text());
    }
}

TEST_F(LoginTest, TheDialogShowsItsFieldsModesAndDescriptions) {
    auto dialog = OpenLogin();
    EXPECT_EQ(dialog->windowTitle(), "用户登录");
    EXPECT_EQ(dialog->labDesc->text(), "欢迎使用青禾收银打印管理软件");
    // The notice text is already set but stays hidden until an attempt is refused.
    EXPECT_TRUE(dialog->labNotice->isHidden());
    EXPECT_EQ(dialog->labNotice->text(), "登录名或密码错误！");
    EXPECT_EQ(dialog->edtPassWord->echoMode(), QLineEdit::Password);
    QStringList items;
    for (int i = 0; i < dialog->cbbModel->count(); ++i)
        items << dialog->cbbModel->itemText(i);
    EXPECT_EQ(items, QStringList({"云服务模式", "云查看模式", "本地数据模式", "数据查看模式"}));
    // The description text follows the selected mode index.
    dialog->cbbModel->setCurrentIndex(3);
    EXPECT_EQ(dialog->labDesc->text(), "本地查看模式：只提供显示功能及手动操作本地数据，登录需要网络协助完成！");
    dialog->cbbModel->setCurrentIndex(0);
    EXPECT_EQ(dialog->labDesc->text(), "云服务模式：系统会自动刷新同步数据并打印，登录及操作需要网络协助！");
    // Each field is named by its label for assistive technology (the mode list, a plain combo box, is labelled
    // by it and named by its current mode).
    for (auto [field, label] : {std::pair<QWidget *, QString>{dialog->edtUser, "用户编号："},
                                {dialog->edtPassWord, "用户密码："},
                                {dialog->cbbModel, "登录模式："}}) {
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(field);
        ASSERT_NE(node, nullptr);
        QStringList labels;
        for (const auto &[other, relation] : node->relations(QAccessible::Label))
            labels << other->text(QAccessible::Name);
        EXPECT_EQ(labels, QStringList{label});
        // The combo box's name is its current mode, so only its label relation is checked.
        if (field != dialog->cbbModel)
            EXPECT_EQ(node->text(QAccessible::Name), label);
    }
    // The account typed on the keypad.
    dialog->edtUser->setFocus();
    TypeOnKeypad(dialog->keypad, "8001");
    EXPECT_EQ(dialog->edtUser->text(), "8001");
}

TEST_F(LoginTest, ASuccessfulLoginFillsSysInfoWritesTheRowClaimsPrintersAndFetchesTheShop) {
    // Three printers: one with a null owner, one with an empty owner and one with another shop's
    // owner. After the login the first two get the logged-in admin and the brand gprinter; the
    // third is unchanged.
    dm->Exec("insert into t_Printer(PrintName, userno) values('无主打印机', null)");
    dm->Exec("insert into t_Printer(PrintName, userno) values('空主打印机', '')");
    dm->Exec("insert into t_Printer(PrintName, userno) values('别家打印机', '7000')");
    auto dialog = OpenLogin();
    Fill(*dialog, "8001", "8888", 2);
    // With save checked and automatic login unchecked, the row below gets savepass 1 and autologin
    // 0.
    dialog->cbsave->setChecked(true);

    EXPECT_EQ(PressOK(*dialog), TLoginOutcome::LoggedIn);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);

    EXPECT_EQ(SysInfo.LoginModel.get(), 2);
    EXPECT_EQ(SysInfo.UserCode.get(), "8001");
    EXPECT_EQ(SysInfo.PassWord.get(), "8888");
    EXPECT_EQ(SysInfo.CompanyName.get(), "青禾川菜馆");
    EXPECT_EQ(SysInfo.UserName.get(), "王店长");
    EXPECT_EQ(SysInfo.Tel.get(), "0571-88886666");
    EXPECT_EQ(SysInfo.admin.get(), "8001");
    // 36 characters is the length of a textual UUID with hyphens.
    EXPECT_EQ(SysInfo.UUID.get().size(), 36);

    const QSqlRecord row = dm->DasSystemInfomation();
    EXPECT_EQ(row.value("userno").toString(), "8001");
    EXPECT_EQ(row.value("username").toString(), "王店长");
    EXPECT_EQ(row.value("CompanyName").toString(), "青禾川菜馆");
    EXPECT_EQ(row.value("address").toString(), "杭州市西湖区文三路88号");
    EXPECT_EQ(row.value("Telphone").toString(), "0571-88886666");
    EXPECT_EQ(row.value("admin").toString(), "8001");
    EXPECT_EQ(row.value("LoginType").toInt(), 2);
    EXPECT_EQ(row.value("savepass").toInt(), 1);
    EXPECT_EQ(row.value("autologin").toInt(), 0);
    EXPECT_EQ(row.value("userpass").toString(), "8888");
    EXPECT_EQ(row.value("UUID").toString(), SysInfo.UUID.get());
    EXPECT_TRUE(row.value("url").toString().contains("uno=8001")) << row.value("url").toString().toStdString();

    // ifnull keeps a missing brand from nulling the whole concatenation, and ordering by id keeps
    // the insert order.
    EXPECT_EQ(Scalar("select group_concat(PrintName || ':' || userno || ':' || ifnull(brand, '')) from "
                     "(select * from t_Printer where PrintName like '%主%' or PrintName like '别家%' order by id)")
                  .toString(),
              "无主打印机:8001:,gprinter,空主打印机:8001:,gprinter,别家打印机:7000:");
    // A new till fetched the shop's rooms and dishes right after its first login.
    EXPECT_EQ(Scalar("select count(*) from t_room").toInt(), 30);
    EXPECT_EQ(Scalar("select count(*) from t_book").toInt(), 41);
    // The first-login sync runs under the working notice, which is closed again by the end.
    EXPECT_TRUE(prompts->texts("setDoingText").contains("同步菜品数据..."));
    EXPECT_FALSE(prompts->doingShown());
    // The password never reaches the log in the clear.
    const QString log = QString::fromUtf8(station.readFile("Logs/" + Now().toString("yyyy-MM-dd") + ".txt"));
    EXPECT_FALSE(log.contains("upass=8888"));
}

TEST_F(LoginTest, AWrongPasswordShowsTheNoticeAndTheCloudsMessage) {
    SysInfo.admin = "8001"; // the login before
    dm->Exec("insert into t_Printer(PrintName, userno) values('无主打印机', null)");
    auto dialog = OpenLogin();
    Fill(*dialog, "8001", "1234", 0);

    EXPECT_EQ(PressOK(*dialog), TLoginOutcome::Refused);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->busy());
    EXPECT_TRUE(dialog->labNotice->isVisible());
    ASSERT_FALSE(prompts->texts("messageBox").isEmpty());
    EXPECT_FALSE(prompts->texts("messageBox").last().isEmpty());
    // A refused login writes no account into t_system.
    EXPECT_EQ(Scalar("select userno from t_system").toString(), "");
    // The attempt reached the cloud: the printers without an owner went to the previous login's shop.
    EXPECT_EQ(Scalar("select userno from t_Printer where PrintName='无主打印机'").toString(), "8001");

    // Going back to the account field hides the notice.
    dialog->edtPassWord->setFocus();
    // The notice is hidden when focus comes back to the account field from another field, so focus
    // first goes to the password.
    dialog->edtUser->setFocus();
    EXPECT_FALSE(dialog->labNotice->isVisible());
}

TEST_F(LoginTest, ADeadCloudEndsInTheNetworkErrorAndWritesNothing) {
    // A free port has no listener, so the login request fails at connect and never reaches the
    // cloud.
    PointAt(QString("http://127.0.0.1:%1/login.php").arg(FreeTcpPort()), cloud.syncUrl());
    dm->Exec("insert into t_Printer(PrintName, userno) values('无主打印机', null)");
    auto dialog = OpenLogin();
    Fill(*dialog, "8001", "8888", 0);

    EXPECT_EQ(PressOK(*dialog), TLoginOutcome::NoAnswer);
    // The request itself failed (nobody listens): both notices, the network error last.
    EXPECT_EQ(prompts->texts("messageBox"),
              QStringList({"软件登录需要网络支持！登录后【本地模式】不再需要网络支持！", "连接网络错误！"}));
    EXPECT_TRUE(dialog->isVisible());
    // OK is enabled again so the user can retry.
    EXPECT_TRUE(dialog->btnOK->isEnabled());
    EXPECT_EQ(Scalar("select userno from t_system").toString(), "");
    // The printer keeps a null owner here, unlike the refused case, where the attempt reached the
    // cloud.
    EXPECT_TRUE(Scalar("select userno from t_Printer").isNull());
}

TEST_F(LoginTest, ASlowCloudLeavesTheScreenTurningAndTheDialogClosedToInput) {
    // A 1000 ms timeout against a 3000 ms delay makes the request time out and end in the network
    // error.
    station.setIni("cloud/timeout_ms", 1000);
    ASSERT_TRUE(cloud.setFault({{"kind", "delay"}, {"ms", 3000}}));
    auto dialog = OpenLogin();
    Fill(*dialog, "8001", "8888", 0);
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    // With a 10 ms ticker, more than 5 ticks means the event loop ran for at least about 50 ms
    // while the request waited.
    ticker.start(10);
    QSignalSpy finished(dialog.get(), &TfrmSysLogin::attemptFinished);
    QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
    // Cancel is disabled, and reject() is ignored, while the attempt is busy.
    EXPECT_FALSE(dialog->btnCancel->isEnabled());
    dialog->reject(); // Escape while the login runs does nothing
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_GT(ticks, 5); // the screen's loop went on while the request waited
    EXPECT_EQ(prompts->texts("messageBox").last(), "连接网络错误！");
    // One attempt shows the working notice once and closes it again.
    EXPECT_TRUE(prompts->texts("showDoing").size() == 1);
    EXPECT_FALSE(prompts->doingShown());
}

TEST_F(LoginTest, AnAnswerWithoutAdminMakesTheAccountTheShop) {
    // This reply succeeds but has an empty admin, and it names the shop's word for free in gil.
    TLoopbackHttpServer login(TLoopbackHttpServer::Reply{
        200, "application/json",
        R"({"success":"1","msg":"ok","data":{"nickname":"小店","username":"小张","tel":"1","address":"2",)"
        R"("image":"","memo":"","gil":"闲","wlog":"1","admin":""}})"});
    PointAt(login.url("/login.php"), cloud.syncUrl());
    dm->Exec("insert into t_book(billno, foodname) values('1', '茶')"); // not a new till
    auto dialog = OpenLogin();
    Fill(*dialog, "8123", "pw", 1);
    EXPECT_EQ(PressOK(*dialog), TLoginOutcome::LoggedIn);
    // With an empty admin in the reply, the account typed becomes the admin in SysInfo and in
    // t_system.
    EXPECT_EQ(SysInfo.admin.get(), "8123");
    EXPECT_EQ(SysInfo.gil.get(), "闲");
    EXPECT_EQ(SysInfo.wlog.get(), 1);
    EXPECT_EQ(Scalar("select admin from t_system").toString(), "8123");
    // The password rode in the request's query.
    ASSERT_EQ(login.requests().size(), 1);
    // Only one request arrived, and its head carries the account and password as query parameters.
    EXPECT_TRUE(login.requests().first().head.contains("a=syn&uid=8123&upass=pw"));
}

TEST_F(LoginTest, ASavedLoginFillsTheDialogOnlyWhenThePasswordIsSaved) {
    // With savepass off the fields stay empty, even though the row holds an account.
    SaveLogin(false, false);
    auto plain = OpenLogin();
    EXPECT_EQ(plain->edtUser->text(), "");
    EXPECT_EQ(plain->edtPassWord->text(), "");
    EXPECT_EQ(plain->cbbModel->currentIndex(), 0);
    EXPECT_FALSE(plain->cbsave->isChecked());

    SaveLogin(true, false);
    auto saved = OpenLogin();
    EXPECT_EQ(saved->edtUser->text(), "8001");
    EXPECT_EQ(saved->edtPassWord->text(), "8888");
    EXPECT_EQ(saved->cbbModel->currentIndex(), 1);
    EXPECT_TRUE(saved->cbsave->isChecked());
    EXPECT_FALSE(saved->cbautologin->isChecked());
    // Automatic login is off in this row, so opening starts no attempt.
    EXPECT_FALSE(saved->busy());
}

TEST_F(LoginTest, AutomaticLoginHappensOnceARun) {
    dm->Exec("insert into t_book(billno, foodname) values('1', '茶')");
    SaveLogin(true, true);
    // InnLoginCnt 0 marks a fresh run. With automatic login saved, the first open starts the
    // attempt itself, without a click.
    SysInfo.InnLoginCnt = 0; // a new run
    auto first = std::make_unique<TfrmSysLogin>();
    QSignalSpy finished(first.get(), &TfrmSysLogin::attemptFinished);
    first->open();
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(first->result(), QDialog::Accepted);
    EXPECT_EQ(SysInfo.LoginModel.get(), 1);

    // A re-login in the same run waits for "确定", even with automatic login still saved.
    auto again = OpenLogin();
    // The 300 ms give an automatic attempt time to start. Not busy with a result of 0 shows none
    // was started.
    QTest::qWait(300);
    EXPECT_FALSE(again->busy());
    EXPECT_TRUE(again->isVisible());
    EXPECT_EQ(again->result(), 0);
}

TEST_F(LoginTest, PasswordReEntryAcceptsOnlyTheLoginPassword) {
    // Re-entry is checked against SysInfo.PassWord, not against the database.
    SysInfo.PassWord = "8888";
    TfrmDlgPassowrd dialog;
    dialog.open();
    QApplication::processEvents();
    EXPECT_EQ(dialog.windowTitle(), "认证登录");
    EXPECT_EQ(dialog.labPrompt->text(), "请输入你的登录密码");
    // The password field has focus on open, so the keypad types into it.
    EXPECT_TRUE(dialog.edtPassword->hasFocus());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(dialog.edtPassword)->text(QAccessible::Name), "登录密码：");

    TypeOnKeypad(dialog.keypad, "1234");
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    EXPECT_EQ(prompts->texts("warnMessage"), QStringList{"密码错误，请重新输入！"});
    EXPECT_TRUE(dialog.isVisible());

    // A wrong entry stays in the field, so it is cleared before the right one is typed.
    QTest::mouseClick(dialog.keypad->key("清空"), Qt::LeftButton);
    TypeOnKeypad(dialog.keypad, "8888");
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(LoginTest, PasswordChangeGoesToTheCloudThenToTheLocalUser) {
    SysInfo.UserCode = "8001";
    SysInfo.PassWord = "8888";
    // The URLs are rebuilt after the user code and password are set.
    MakeCloudUrls();
    TfrmDlgModifyPass dialog;
    dialog.open();
    EXPECT_EQ(dialog.windowTitle(), "用户密码修改");
    auto change = [&](const QString &oldPass, const QString &newPass) {
        prompts->clear();
        dialog.edtOldPass->setText(oldPass);
        dialog.edtNewPass->setText(newPass);
        QSignalSpy finished(&dialog, &TfrmDlgModifyPass::changeFinished);
        QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
        // A change that ends before the click returns, such as the empty-password check, has
        // already emitted once, so the wait is skipped for it.
        EXPECT_TRUE(finished.count() == 1 || finished.wait(20000));
        const QStringList boxes = prompts->texts("messageBox");
        return boxes.isEmpty() ? QString() : boxes.last();
    };
    // An empty new password is refused with a prompt.
    EXPECT_EQ(change("8888", ""), "请输入新密码");
    EXPECT_EQ(change("1111", "2222"), "更改密码错误");
    // The cloud takes this change, but no t_User row exists yet. Once one is added, the local step
    // answers differently.
    EXPECT_EQ(change("8888", "9999"), "错误，你登录出现问题！");
    EXPECT_EQ(SysInfo.PassWord.get(), "9999"); // the cloud took it: the re-entry dialog wants the new one
    dm->Exec("insert into t_User(userno, userpass) values('8001', 'other')");
    // The local row's password does not match the old password entered, so the local step refuses.
    EXPECT_EQ(change("9999", "7777"), "原密码输入错误！");
    // With the local password matching, the change succeeds and the new password is written to
    // t_User.
    dm->Exec("update t_User set userpass='7777'");
    EXPECT_EQ(change("7777", "8888"), "恭喜，修改密码成功！");
    EXPECT_EQ(Scalar("select userpass from t_User").toString(), "8888");
    // The dialog stays open after a success and closes only on Cancel.
    EXPECT_TRUE(dialog.isVisible());
    QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
}

} // namespace
