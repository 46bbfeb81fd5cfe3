// The settings dialog: its controls, the t_system row it edits, start with the system, the font step message, its
// doors, the one-button cloud sync and the deletion of old history; and the printer pane of the main window.
#include "Autostart.h"
#include "CloudPrefix.h"
#include "CloudsimRun.h"
#include "DeskTestSupport.h"
#include "DeskWiring.h"
#include "StationAssets.h"
#include "TouchSpin.h"
#include "dmPrintQueue.h"
#include "dmPrinterSetup.h"
#include "dmPub.h"
#include "frm_DlgModifyPass.h"
#include "frm_DlgPrintSetting.h"
#include "frm_SysInfomation.h"
#include "uHTTPS.h"
#include "uMain.h"
#include "utSystemConst.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A station with its data module, scripted prompts and a fixed clock; start entries go to a folder of the test's.
class SettingsTest : public TDeskStationTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(config.isValid());
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        TDeskStationTest::SetUp();
    }
    void TearDown() override {
        // The variable is cleared before the base teardown, so later tests in the same process do
        // not inherit a folder that QTemporaryDir is about to remove.
        qunsetenv("XDG_CONFIG_HOME");
        TDeskStationTest::TearDown();
    }

    // The dialog is opened and events are processed before returning, so the t_system row is
    // already loaded and any load-time prompt is recorded before the test checks. Reassigning the
    // returned pointer destroys the previous dialog.
    std::unique_ptr<TFrmSysInfomation> Open(const TSettingsDoors &doors = {}) {
        auto dialog = std::make_unique<TFrmSysInfomation>(doors);
        dialog->open();
        QApplication::processEvents();
        return dialog;
    }
    // The seven columns come back as ints in a fixed order, so the tests index them: 1 is the
    // kitchen print switch, 2 is autorun and 5 is fonthigh. With no row at all the list is empty
    // and value(i) yields an invalid QVariant.
    QVariantList Row() {
        QSqlQuery row = dm->Exec("select AUTOPRTBILL, AUTOPRTCOOKBILL, autorun, autoclean, cleanMins, fonthigh, "
                                 "fontwidth from t_system");
        QVariantList values;
        if (row.next())
            for (int i = 0; i < 7; ++i)
                values << row.value(i).toInt();
        return values;
    }
    // The same name is passed to IsAutostartSet, so both checks look at the one entry file.
    QString EntryPath() const { return AutostartEntryPath("青禾触屏软件"); }

    QTemporaryDir config;
};

TEST_F(SettingsTest, EveryControlWithItsCaptionRangeAndInitialValue) {
    // The dialog is built without open(), so the values checked are the constructed defaults
    // rather than anything read from t_system.
    TFrmSysInfomation dialog({});
    EXPECT_EQ(dialog.windowTitle(), "系统资料设置");
    EXPECT_NE(dialog.findChild<QLabel *>("labHeader"), nullptr);
    EXPECT_EQ(dialog.findChild<QLabel *>("labHeader")->text(), "系统相关资料设置");
    EXPECT_EQ(dialog.checkBoxAutoPrint->text(), "启用自动接收清单打印功能");
    EXPECT_EQ(dialog.CheckBoxAutoCookPrint->text(), "启用自动接收厨房打印功能");
    EXPECT_EQ(dialog.CheckBoxAutoRun->text(), "开机自动运行");
    EXPECT_EQ(dialog.checkBoxClean->text(), "启用");
    struct TCase {
        TTouchSpin *spin;
        int minimum, maximum, initial;
        QString name;
    };
    // Each case gives the range, the default and the accessible name: the clean minutes run 5..60
    // and start at 10, and both font factors run 0..3 and start at 2.
    for (const TCase &c : {TCase{dialog.spclean, 5, 60, 10, "分钟自动清台"}, TCase{dialog.sphith, 0, 3, 2, "高度"},
                           TCase{dialog.spwidth, 0, 3, 2, "宽度"}}) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(c.spin->box()->minimum(), c.minimum);
        EXPECT_EQ(c.spin->box()->maximum(), c.maximum);
        EXPECT_EQ(c.spin->value(), c.initial);
        EXPECT_EQ(c.spin->box()->accessibleName(), c.name);
        // The 48-pixel minimum keeps each step button large enough for a touch screen.
        EXPECT_GE(c.spin->upButton()->minimumHeight(), 48);
    }
    QStringList doors;
    for (QPushButton *button : {dialog.SpeedButton1, dialog.SpeedButton2, dialog.SpeedButton3, dialog.SpeedButton4,
                                dialog.SpeedButton5, dialog.SpeedButton6, dialog.RzBitBtn1, dialog.rbtnOk})
        doors << button->text();
    // The order of the expected captions follows the order of the buttons in the loop above.
    EXPECT_EQ(doors, QStringList({"设置打印机", "一键云同步", "修改登录密码", "菜品分类", "菜品设置", "房桌设置",
                                  "删除交易数据", "确定"}));
}

TEST_F(SettingsTest, TheRowIsShownAndSavedAndTheSwitchesTakeEffect) {
    dm->Exec("update t_system set AUTOPRTBILL=0, AUTOPRTCOOKBILL=1, autorun=0, autoclean=1, cleanMins=25, fonthigh=3, "
             "fontwidth=1");
    SysInfo.CleanMins = 25;
    struct TCase {
        const char *how;
        std::function<void(TFrmSysInfomation &)> close;
    };
    for (const TCase &c : {TCase{"确定", [](TFrmSysInfomation &d) { QTest::mouseClick(d.rbtnOk, Qt::LeftButton); }},
                           TCase{"the close box", [](TFrmSysInfomation &d) { d.close(); }}}) {
        SCOPED_TRACE(c.how);
        dm->Exec("update t_system set AUTOPRTBILL=0, autoclean=1, cleanMins=25, fonthigh=3, fontwidth=1");
        auto dialog = Open();
        KeepScreen(*dialog, "settings");
        // opened() is true only when the row was read.
        EXPECT_TRUE(dialog->opened());
        EXPECT_FALSE(dialog->checkBoxAutoPrint->isChecked());
        EXPECT_TRUE(dialog->CheckBoxAutoCookPrint->isChecked());
        EXPECT_FALSE(dialog->CheckBoxAutoRun->isChecked());
        EXPECT_TRUE(dialog->checkBoxClean->isChecked());
        EXPECT_EQ(dialog->spclean->value(), 25);
        EXPECT_EQ(dialog->sphith->value(), 3);
        EXPECT_EQ(dialog->spwidth->value(), 1);

        QTest::mouseClick(dialog->checkBoxAutoPrint, Qt::LeftButton);
        QTest::mouseClick(dialog->checkBoxClean, Qt::LeftButton);
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(dialog->spclean->upButton(), Qt::LeftButton);
        QTest::mouseClick(dialog->sphith->downButton(), Qt::LeftButton);
        QTest::mouseClick(dialog->spwidth->upButton(), Qt::LeftButton);
        c.close(*dialog);
        EXPECT_FALSE(dialog->isVisible());
        // Worked values: clean minutes 25 plus three up clicks gives 28, fonthigh 3 with one down
        // click gives 2, and fontwidth 1 with one up click gives 2. The two toggled boxes flip
        // from 0 to 1 and from 1 to 0.
        EXPECT_EQ(Row(), QVariantList({1, 1, 0, 0, 28, 2, 2}));
        EXPECT_TRUE(SysInfo.AUTOPRTBILL);
        EXPECT_TRUE(SysInfo.AUTOPRTCOOKBILL);
        EXPECT_FALSE(SysInfo.autoClean);
        EXPECT_EQ(SysInfo.FONTHIGH, 2);
        EXPECT_EQ(SysInfo.FONTWIDTH, 2);
        EXPECT_EQ(SysInfo.CleanMins, 25); // the release timer takes the minutes at the next start
    }
}

TEST_F(SettingsTest, AnEmptyTableGetsARowThatIsSavedOnClose) {
    // Opening against an empty table inserts a row; the count stays at 1 after the save, so
    // closing updates that row instead of adding another.
    dm->Exec("delete from t_system");
    auto dialog = Open();
    EXPECT_EQ(Count("select count(*) from t_system"), 1);
    QTest::mouseClick(dialog->CheckBoxAutoCookPrint, Qt::LeftButton);
    QTest::mouseClick(dialog->rbtnOk, Qt::LeftButton);
    EXPECT_EQ(Count("select count(*) from t_system"), 1);
    // The box's starting state comes from the inserted default, so the saved value is compared
    // with whatever the click left.
    EXPECT_EQ(Row().value(1).toInt(), dialog->CheckBoxAutoCookPrint->isChecked() ? 1 : 0);
}

TEST_F(SettingsTest, ATableThatCannotBeOpenedIsToldAndNothingIsSaved) {
    // With the table renamed the load fails; after renaming it back, a count of 1 shows that the
    // failed dialog neither inserted nor duplicated a row.
    dm->Exec("alter table t_system rename to t_systemGone");
    auto dialog = Open();
    EXPECT_FALSE(dialog->opened());
    EXPECT_EQ(prompts->texts("messageBox"), QStringList{"打开数据出错!"});
    EXPECT_EQ(prompts->calls().first().caption, "提示");
    QTest::mouseClick(dialog->rbtnOk, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    dm->Exec("alter table t_systemGone rename to t_system");
    EXPECT_EQ(Count("select count(*) from t_system"), 1);
}

TEST_F(SettingsTest, AFontOfThreeLastsUntilTheProgramEnds) {
    auto dialog = Open();
    // A value of 3 is saved to the row and to SysInfo. After the restart below, the data module
    // reports 2 and the dialog shows 2 even though the row still holds 3, so the value 3 lives
    // only in memory.
    dialog->sphith->setValue(3);
    QTest::mouseClick(dialog->rbtnOk, Qt::LeftButton);
    EXPECT_EQ(SysInfo.FONTHIGH, 3);
    EXPECT_EQ(Row().value(5).toInt(), 3);
    dialog.reset();

    dm.reset(); // the program ends and starts again
    // The new data module replaces the old one before Open, because the dialog reads through dm.
    dm = std::make_unique<TDmConn>();
    ASSERT_EQ(dm->Start(), TDmStartResult::Ready);
    EXPECT_EQ(SysInfo.FONTHIGH, 2);
    dialog = Open();
    EXPECT_EQ(dialog->sphith->value(), 2);
    dialog->close();

    dm->Exec("update t_system set fonthigh=0, fontwidth=0"); // a factor read as 0 shows as 2
    dialog = Open();
    EXPECT_EQ(dialog->sphith->value(), 2);
    EXPECT_EQ(dialog->spwidth->value(), 2);
}

TEST_F(SettingsTest, AFontStepOfMoreThanFiveIsRefused) {
    auto dialog = Open();
    // Both font spins follow the same rules.
    for (TTouchSpin *spin : {dialog->sphith, dialog->spwidth}) {
        SCOPED_TRACE(spin->objectName().toStdString());
        prompts->clear();
        spin->setValue(1);
        spin->box()->setFocus();
        QTest::keyClick(spin->box(), Qt::Key_PageUp); // ten steps at once
        // PageUp asks for 1 + 10 = 11, which is refused with a single message and leaves the value
        // at 1.
        EXPECT_EQ(spin->value(), 1);
        EXPECT_EQ(prompts->texts("messageBox"), QStringList{"打印值不能大于 5 "});
        QTest::mouseClick(spin->upButton(), Qt::LeftButton);
        QTest::keyClick(spin->box(), Qt::Key_Up);
        EXPECT_EQ(spin->value(), 3);
        QTest::keyClick(spin->box(), Qt::Key_PageDown);
        // PageDown from 3 asks to go ten below; the value is clamped to the minimum of 0 with no
        // second message, so only upward jumps past the limit are refused.
        EXPECT_EQ(spin->value(), 0);
        EXPECT_EQ(prompts->texts("messageBox").size(), 1);
    }
}

TEST_F(SettingsTest, StartWithTheSystemIsTheUsersAutostartEntry) {
    auto dialog = Open();
    // Checking the box writes the entry at once, before any save.
    QTest::mouseClick(dialog->CheckBoxAutoRun, Qt::LeftButton);
    ASSERT_TRUE(QFile::exists(EntryPath()));
    const QString entry = QString::fromUtf8([&] {
        QFile file(EntryPath());
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }());
    EXPECT_TRUE(entry.contains("Name=青禾触屏软件\n"));
    // The Exec line must hold the quoted form of the whole command, which names this executable
    // and the station folder through DUKAPO_HOME.
    EXPECT_TRUE(entry.contains("Exec=" + DesktopExecLine(StationAutostartCommand()) + "\n"));
    EXPECT_TRUE(StationAutostartCommand().contains(QCoreApplication::applicationFilePath()));
    EXPECT_TRUE(StationAutostartCommand().contains("DUKAPO_HOME=" + QDir(station.path()).absolutePath()));

    // The release switch writes the entry again after the start box.
    QFile::remove(EntryPath());
    QTest::mouseClick(dialog->checkBoxClean, Qt::LeftButton);
    EXPECT_TRUE(IsAutostartSet("青禾触屏软件"));

    QTest::mouseClick(dialog->CheckBoxAutoRun, Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(EntryPath()));
    QTest::mouseClick(dialog->rbtnOk, Qt::LeftButton);
    // Unchecking removed the entry immediately, and the save then stores autorun as 0.
    EXPECT_EQ(Row().value(2).toInt(), 0);

    // An entry that cannot be written is logged; the box stays as the user set it.
    SysInfo.wlog = 1;
    QFile blocker(config.path() + "/autostart");
    QDir(config.path() + "/autostart").removeRecursively();
    // With a plain file at the autostart folder's path, the entry cannot be created.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    // Reassigning destroys the earlier dialog and opens a fresh one on the same row.
    dialog = Open();
    QTest::mouseClick(dialog->CheckBoxAutoRun, Qt::LeftButton);
    EXPECT_TRUE(dialog->CheckBoxAutoRun->isChecked());
    EXPECT_TRUE(Log().contains("自动运行写入注册表错误！"));
    // The failure is reported only in the log, never in a message box.
    EXPECT_TRUE(prompts->texts("messageBox").isEmpty());
}

TEST_F(SettingsTest, EscapeAsksBeforeTheOldHistoryGoes) {
    dm->Exec("insert into t_saveHead(SID, billno, billdate) values(1, 'B1', '2018-01-31 22:00:00')");
    dm->Exec("insert into t_saveHead(SID, billno, billdate) values(2, 'B2', '2018-03-01 12:00:00')");
    auto dialog = Open();
    // Answering No leaves both rows, and Escape does not close the dialog whatever the answer.
    prompts->setNextAnswer(MsgBox::IdNo);
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_EQ(prompts->calls().size(), 1);
    EXPECT_EQ(prompts->calls().first().text, "将删除上个月以前的所有交易记录，确定吗？");
    // DefButton2 makes No the default answer.
    EXPECT_EQ(prompts->calls().first().flags, MsgBox::YesNo | MsgBox::IconQuestion | MsgBox::DefButton2);
    EXPECT_EQ(Count("select count(*) from t_saveHead"), 2);

    prompts->clear();
    prompts->setNextAnswer(MsgBox::IdYes);
    QTest::mouseClick(dialog->RzBitBtn1, Qt::LeftButton);
    // Under the fixture's fixed clock, one of the two rows falls before the cutoff and is deleted.
    EXPECT_EQ(Count("select count(*) from t_saveHead"), 1);
    EXPECT_EQ(prompts->texts("showDoing"), QStringList{"正在删除历史数据..."});
    EXPECT_EQ(prompts->texts("warnMessage"), QStringList{"删除历史数据处理完成！"});
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(SettingsTest, TheDoorsOpenTheirDialogs) {
    int foodTypes = 0;
    std::unique_ptr<TFrmSysInfomation> dialog;
    // The lambda captures dialog by reference; it is assigned before the button is clicked, so the
    // parent check sees the opened dialog. The two empty doors fall back to the warning messages
    // checked below.
    dialog = Open(TSettingsDoors{[&](QWidget *parent) {
                                     EXPECT_EQ(parent, dialog.get());
                                     ++foodTypes;
                                 },
                                 {},
                                 {}});
    QTest::mouseClick(dialog->SpeedButton4, Qt::LeftButton);
    EXPECT_EQ(foodTypes, 1);
    QTest::mouseClick(dialog->SpeedButton5, Qt::LeftButton);
    QTest::mouseClick(dialog->SpeedButton6, Qt::LeftButton);
    EXPECT_EQ(prompts->texts("warnMessage"),
              QStringList({"“菜品设置”功能暂未提供，请等待后续版本。", "“房桌设置”功能暂未提供，请等待后续版本。"}));

    bool listOpened = false;
    // The hook closes the modal dialog as soon as it appears, so the click returns.
    WhenDialogOpens<TfrmDlgPrintSetting>([&](TfrmDlgPrintSetting *list) {
        listOpened = true;
        list->close();
    });
    QTest::mouseClick(dialog->SpeedButton1, Qt::LeftButton);
    EXPECT_TRUE(listOpened);
    bool passwordOpened = false;
    WhenDialogOpens<TfrmDlgModifyPass>([&](TfrmDlgModifyPass *change) {
        passwordOpened = true;
        change->reject();
    });
    QTest::mouseClick(dialog->SpeedButton3, Qt::LeftButton);
    EXPECT_TRUE(passwordOpened);
    EXPECT_TRUE(dialog->isVisible());
}

// The one-button sync against the cloud simulator: progress in the working window, then one of two messages.
TEST_F(SettingsTest, TheCloudSyncShowsProgressAndItsMessage) {
    TCloudsimRun cloud;
    ASSERT_TRUE(cloud.start());
    station.setIni("cloud/login_url", cloud.loginUrl());
    station.setIni("cloud/timeout_ms", 3000);
    struct TCase {
        QString syncUrl;
        QString message;
    };
    for (const TCase &c :
         {TCase{cloud.syncUrl(), "同步顺利完成!"},
          TCase{QStringLiteral("http://127.0.0.1:%1/syn.php").arg(FreeTcpPort()), "同步完成，但有错误发生！"}}) {
        SCOPED_TRACE(c.message.toStdString());
        prompts->clear();
        station.setIni("cloud/sync_url", c.syncUrl);
        // The cloud URLs are rebuilt after each ini change, otherwise the previous case's sync URL
        // would be used.
        MakeCloudUrls();
        auto dialog = Open();
        QSignalSpy finished(dialog.get(), &TFrmSysInfomation::syncFinished);
        QTest::mouseClick(dialog->SpeedButton2, Qt::LeftButton);
        // Exactly one finished signal right after the click shows that the sync runs to its end
        // inside the click.
        ASSERT_EQ(finished.size(), 1);
        EXPECT_EQ(prompts->texts("messageBox"), QStringList{c.message});
        EXPECT_EQ(prompts->calls().last().caption, "提示");
        EXPECT_EQ(prompts->texts("showDoing"), QStringList{"正在同步菜品分类..."});
        // The working window has been closed again by the time the message is shown.
        EXPECT_FALSE(prompts->doingShown());
        EXPECT_TRUE(dialog->isVisible());
        if (c.message == "同步顺利完成!") {
            EXPECT_TRUE(prompts->texts("setDoingText").contains("同步打印机信息..."));
            // The counts of 41 book rows and 3 printers for user 8001 come from the simulator's
            // data.
            EXPECT_EQ(Count("select count(*) from t_book where userno='8001'"), 41);
            EXPECT_EQ(ShopPrinters("8001").size(), 3);
        }
    }
}

// The main window as the program wires it: the printer pane is checked when the window shows and on a double click;
// "系统设置" opens the settings after the password re-entry.
class DeskSetupTest : public SettingsTest {
protected:
    // Only the printer monitor and the settings door are taken from the program's own wiring; the
    // password check always passes, and the service desk is reported as running so that no
    // external program is started.
    void SetUp() override {
        SettingsTest::SetUp();
        InstallStationAssets();
        const TDeskServices wired = CashierDeskServices();
        services.startPrinterMonitor = wired.startPrinterMonitor;
        services.settings = wired.settings;
        services.confirmPassword = [](QWidget *) { return true; };
        services.serviceDeskRunning = [] { return true; };
        services.startServiceDesk = [] {};
    }
    TDeskServices services;
};

TEST_F(DeskSetupTest, ThePrinterPaneAndTheSettingsDoor) {
    // The printer's address is a free port with nothing listening, so the first check marks it as
    // failing.
    AddPrinter(
        "8001",
        TPrinterSetting{
            0, {"厨房打印机07", QStringLiteral("127.0.0.1:%1").arg(FreeTcpPort()), "网络模式", "佳博", "80MM"}, {}});
    TRecordedCloud cloud;
    TfrmMain window(services, [&](const QString &url) { return cloud.fetch(url); });
    window.resize(1366, 768);
    window.show();
    ASSERT_TRUE(WaitUntil([&] { return window.statusPrint->text() == "   厨房打印机07错误"; }));

    dm->Exec("delete from t_Printer");
    // With the table emptied, the double click re-checks and finds nothing to report.
    QTest::mouseDClick(window.statusPrint, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return window.statusPrint->text() == "   全部打印机准备就绪"; }));

    bool opened = false;
    WhenDialogOpens<TFrmSysInfomation>([&](TFrmSysInfomation *dialog) {
        opened = true;
        // The settings dialog must be parented to the main window; the hook closes it with OK so
        // that BtnsettingClick returns.
        EXPECT_EQ(dialog->parent(), &window);
        QTest::mouseClick(dialog->rbtnOk, Qt::LeftButton);
    });
    window.BtnsettingClick();
    EXPECT_TRUE(opened);
}

TEST_F(DeskSetupTest, AKitchenTicketWaitingPastTheLimitShowsInThePrinterPaneUntilItIsPrinted) {
    // The cloud login mode and automatic kitchen printing are both needed for waiting kitchen
    // tickets to be watched.
    SysInfo.LoginModel = lmCloudService;
    SysInfo.AUTOPRTCOOKBILL = true;
    TRecordedCloud cloud;
    TfrmMain window(services, [&](const QString &url) { return cloud.fetch(url); });
    window.resize(1366, 768);
    window.show();
    ASSERT_TRUE(WaitUntil([&] { return window.statusPrint->text() == "   全部打印机准备就绪"; }));

    dm->Exec("insert into t_orderBody(SID,billno,orderno,billdate,foodname,print) "
             "values(91,'W9','',now(),'宫保鸡丁','厨房打印机02')");
    clock.clock().advance(61); // the default limit is 60 seconds
    ASSERT_TRUE(WaitUntil([&] { return window.statusPrint->text() == "   厨房打印机02错误"; }));
    KeepScreen(window, "cashierdesk_printer_pane_waiting");

    // Once the ticket is marked printed, nothing waits any more and the pane returns to ready.
    StoreTicketPrinted(dm->connection(), "91");
    ASSERT_TRUE(WaitUntil([&] { return window.statusPrint->text() == "   全部打印机准备就绪"; }));
}

} // namespace
