/*
 * Tests the upgrade path from release comparison to a finished install. The rule tests check the
 * version comparison and the installer path; the fixture starts a cloudsim child process that
 * offers a release and logs a throwaway station in to it. Check then downloads and verifies the
 * installer and records it in SysInfo, and the offer dialog later runs that installer against the
 * station folder. A test calls Offer, which logs in, before Check. SysInfo is global and outlives
 * each test, so LogIn fills it and TearDown clears it. The last test packs a release with
 * scripts/make-installer and runs the installer by hand.
 */
#include "CloudPrefix.h"
#include "CloudsimProcess.h"
#include "SingleInstance.h"
#include "StationSettings.h"
#include "TestSupport.h"
#include "UnitAutoDownLoadThread.h"
#include "UpgradeRelease.h"
#include "frm_DlgUpgrade.h"
#include "utFunctions.h"
#include "utSystemConst.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <stdexcept>
#include <sys/stat.h>

TEST(UpgradeRule, ANewerReleaseIsAboveInOnePartAndBelowInNone) {
    struct Case {
        const char *offered;
        bool newer;
    };
    const Case cases[] = {
        {"1.3.1.88", true}, {"1.3.2.87", true},  {"2.3.1.87", true},  {"1.3.2.0", false},    {"2.0.0.0", false},
        {"1.3.1", false},   {"1.3.1.87", false}, {"1.3.1.86", false}, {"1.3.1.87.1", false}, {" 1.3.1.88", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsNewerRelease(c.offered, "1.3.1.87"), c.newer) << c.offered;
    // A part that is not a number makes the comparison throw rather than answer false; the failure
    // test later finds the exception's message in the log.
    EXPECT_THROW(IsNewerRelease("1.3.x.88", "1.3.1.87"), std::invalid_argument);
    // The installer path is the folder, then upgrade/, then the trimmed release, then .run.
    EXPECT_EQ(InstallerPath("/st/", "1.3.1.88"), "/st/upgrade/1.3.1.88.run");
    EXPECT_EQ(InstallerPath("/st/", " 1.3.1.88"), "/st/upgrade/1.3.1.88.run");
}

namespace {

// A station logged in to a real cloudsim that offers release (its installer spoiled as damage says).
class UpgradeCheckTest : public ::testing::Test {
protected:
    // Starts a fresh cloudsim offering release with fixed two-line notes and the given installer
    // damage, then logs in to its port. Assigning cloud destroys the server object from any
    // earlier call in the same test.
    void Offer(const QString &release, const QString &damage = QStringLiteral("none")) {
        cloud = std::make_unique<TCloudsimProcess>(QStringList{
            QStringLiteral("--release"), release, QStringLiteral("--release-notes"),
            QStringLiteral("新增升级校验。\n修复已知问题。"), QStringLiteral("--installer-damage"), damage});
        // Stops the test and prints the server's output when it did not start, since every later
        // step needs its port.
        ASSERT_TRUE(cloud->started()) << cloud->program().output().toStdString();
        LogIn(cloud->port());
    }
    // The failure test calls this on its own with a port where nobody listens, so the check has no
    // server to reach.
    void LogIn(int port) {
        station.setIni("cloud/sync_url", QStringLiteral("http://127.0.0.1:%1/syn.php").arg(port));
        SysInfo.UserCode = "8001";
        SysInfo.admin = "8001";
        SysInfo.wlog = 1;
        MakeCloudUrls();
    }
    // The user fields and any release a Check recorded are cleared, so the next test starts from
    // empty SysInfo.
    void TearDown() override {
        SysInfo.wlog = 0;
        SysInfo.UserCode = "";
        SysInfo.admin = "";
        SysInfo.NewVer = "";
        SysInfo.NewVerPath = "";
        SysInfo.NewVerDesc = "";
    }
    // Builds the input from the logged-in SysInfo and runs one check on this thread. The tests
    // read 1 as a newer release downloaded and verified, 0 as no newer release, and nullopt as a
    // failure.
    std::optional<int> Check() {
        TUpgradeCheckInput input = TUpgradeCheckInput::FromLogin();
        input.connected = [] { return true; }; // the test machine may have no network but the loopback
        return TAutoDownLoadThread::Check(input);
    }
    // Gives the text of the first file in the station's Logs folder, or an empty string when there
    // is none; the tests treat an empty log as nothing having gone wrong.
    QString Log() const {
        const QStringList days = QDir(station.file("Logs")).entryList(QDir::Files);
        return days.isEmpty() ? QString() : QString::fromUtf8(station.readFile(QStringLiteral("Logs/") + days[0]));
    }

    // A throwaway station folder; file() and readFile() resolve paths inside it, and setIni writes
    // its settings.
    TTempStation station;
    // Records message boxes and other prompts instead of showing them, so tests can read their
    // texts and captions.
    TScopedPrompts prompts;
    std::unique_ptr<TCloudsimProcess> cloud;
};

} // namespace

// A stale file of the same name is written first, so the check must overwrite it with the real
// download, which starts with a shell line and names the release.
TEST_F(UpgradeCheckTest, ANewerReleaseIsDownloadedCheckedAndOffered) {
    Offer("1.3.1.88");
    ASSERT_TRUE(QDir().mkpath(station.file("upgrade")));
    {
        QFile earlier(station.file("upgrade/1.3.1.88.run"));
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("an earlier download of the same name");
    }

    EXPECT_EQ(Check(), 1);

    // A successful check leaves the version, installer path and release notes in SysInfo, which
    // the offer dialog is built from.
    EXPECT_EQ(SysInfo.NewVer.get(), "1.3.1.88");
    EXPECT_EQ(SysInfo.NewVerPath.get(), station.file("upgrade/1.3.1.88.run"));
    EXPECT_EQ(SysInfo.NewVerDesc.get(), "新增升级校验。\n修复已知问题。");
    const QByteArray installer = station.readFile("upgrade/1.3.1.88.run");
    EXPECT_TRUE(installer.startsWith("#!/bin/sh\n"));
    EXPECT_TRUE(installer.contains("DUKAPO 1.3.1.88\n"));
    EXPECT_EQ(CheckedInstallerProblem(station.file("upgrade/1.3.1.88.run")), "");
    EXPECT_EQ(Log(), "") << "nothing went wrong";
}

TEST_F(UpgradeCheckTest, NoNewerReleaseSaysZeroAndDownloadsNothing) {
    // An equal release, one higher in a part but lower in another, and a three-part release are
    // all not newer. Each pass starts its own server, and the upgrade folder must stay absent or
    // empty.
    for (const char *release : {"1.3.1.87", "1.3.2.0", "2.0.0.0", "1.3.1"}) {
        SCOPED_TRACE(release);
        Offer(release);
        EXPECT_EQ(Check(), 0);
        EXPECT_FALSE(QDir(station.file("upgrade")).exists() &&
                     !QDir(station.file("upgrade")).entryList(QDir::Files).isEmpty());
    }
}

// Downloaded code never runs unchecked: a spoiled installer is deleted, logged and not offered.
TEST_F(UpgradeCheckTest, ACorruptOrShortDownloadIsRefused) {
    // Both kinds of damage must end in a checksum mismatch. After each pass the log file is
    // removed, so the next pass reads only its own log.
    for (const char *damage : {"corrupt", "short"}) {
        SCOPED_TRACE(damage);
        Offer("1.3.1.88", damage);
        EXPECT_EQ(Check(), std::nullopt);
        // The spoiled download is deleted rather than kept for a later offer.
        EXPECT_FALSE(QFile::exists(station.file("upgrade/1.3.1.88.run")));
        EXPECT_TRUE(Log().contains("错误信息:下载文件处理升级出错：1.3.1.88 校验值不符")) << Log().toStdString();
        QFile::remove(station.file("Logs/") + QDir(station.file("Logs")).entryList(QDir::Files).value(0));
    }
}

// Three ways the check fails, each giving nullopt: no server on the port, a release that is not a
// number, and no network.
TEST_F(UpgradeCheckTest, FailuresOfTheCheckAreLoggedAndSendNothing) {
    LogIn(FreeTcpPort()); // nobody answers
    EXPECT_EQ(Check(), std::nullopt);
    EXPECT_TRUE(Log().contains("错误信息:下载线程出错：")) << Log().toStdString();

    Offer("1.3.x.88");
    EXPECT_EQ(Check(), std::nullopt);
    // The message of the comparison's exception reaches the log text as it stands.
    EXPECT_TRUE(Log().contains("下载线程出错：'x' is not a number")) << Log().toStdString();

    // With connected answering false, the check gives nullopt; no log text is checked for this
    // case.
    TUpgradeCheckInput offline = TUpgradeCheckInput::FromLogin();
    offline.connected = [] { return false; };
    EXPECT_EQ(TAutoDownLoadThread::Check(offline), std::nullopt);
}

// The thread's message reaches the window on the window's own thread; a manual check of the newest release says so.
TEST_F(UpgradeCheckTest, TheAboutBoxCheckAnswersOnTheWindowsThread) {
    Offer("1.3.1.87");
    QWidget window;
    QList<QThread *> threads;
    // The callback records the thread that delivers the answer, which must be the window's thread
    // and not the check's.
    StartUpgradeCheck(&window, [&](int wParam) {
        EXPECT_EQ(wParam, 0);
        threads << QThread::currentThread();
    });
    ASSERT_TRUE(WaitUntil([&] { return !threads.isEmpty(); }));
    EXPECT_EQ(threads[0], window.thread());

    // The manual check answers with its up-to-date message box under the caption it was given.
    StartManualUpgradeCheck(&window, "青禾收银打印控制台");
    ASSERT_TRUE(WaitUntil([&] { return !prompts->texts("messageBox").isEmpty(); }));
    EXPECT_EQ(prompts->texts("messageBox"), QStringList{"当前是最新版本，无需更新"});
    EXPECT_EQ(prompts->calls()[0].caption, "青禾收银打印控制台");

    // The check at start says nothing of a release that is not newer.
    prompts->clear();
    // With 0 and false the answer is dropped without a prompt, unlike the manual check above.
    AnswerUpgradeMessage(&window, 0, false, "青禾收银打印控制台");
    EXPECT_TRUE(prompts->calls().isEmpty());
}

namespace {

// The offer dialog with the real installer start and a recorded end of the programs.
struct TOfferRun {
    // Starts from the default launch but counts the end-of-programs step instead of running it and
    // shortens its wait to 50 ms, then shows the dialog for the given version and installer path.
    explicit TOfferRun(const QString &version, const QString &installer) {
        TUpgradeLaunch launch = TUpgradeLaunch::Default();
        // The lambda captures this, so the struct must outlive the dialog; dialog is declared
        // after ended and is destroyed first.
        launch.endPrograms = [this] { ++ended; };
        launch.waitMs = 50;
        dialog = std::make_unique<TfrmDlgUpgrade>(nullptr, launch);
        dialog->setVersion(version);
        dialog->setExecutePath(installer);
        dialog->show();
    }
    int ended = 0;
    std::unique_ptr<TfrmDlgUpgrade> dialog;
};

} // namespace

// The dialog's version and notes come from the SysInfo values that the check filled from the
// server.
TEST_F(UpgradeCheckTest, TheOfferShowsTheReleaseAndItsHoverColours) {
    Offer("1.3.1.88");
    ASSERT_EQ(Check(), 1);
    TOfferRun offer(SysInfo.NewVer.get(), SysInfo.NewVerPath.get());
    TfrmDlgUpgrade &dialog = *offer.dialog;

    EXPECT_EQ(dialog.windowTitle(), "升级新版本");
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(dialog.isModal());
    EXPECT_EQ(dialog.labHeader->text(), "发现网上有新版本，是否升级到新版本？");
    EXPECT_EQ(dialog.Label1->text(), "点击更新到最新版本：1.3.1.88 ");
    EXPECT_EQ(dialog.mmo1->toPlainText(), "新增升级校验。\n修复已知问题。");
    EXPECT_EQ(dialog.BitBtn1->text(), "点击更新");
    EXPECT_EQ(dialog.btnClose->text(), "关闭(&C)");

    // colour reads the label's button-text colour. Enter and Leave events sent straight to the
    // label play the pointer moving over it and away without a real mouse, and each read follows
    // ensurePolished.
    const auto colour = [&] { return dialog.Label1->palette().color(QPalette::ButtonText).name(); };
    dialog.Label1->ensurePolished();
    EXPECT_EQ(colour(), "#0000ff");
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(dialog.Label1, &enter);
    dialog.Label1->ensurePolished();
    EXPECT_EQ(colour(), "#00ff00");
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(dialog.Label1, &leave);
    dialog.Label1->ensurePolished();
    EXPECT_EQ(colour(), "#0000ff");

    // Setting DUKAPO_SCREENSHOTS to a folder saves a picture of the dialog there; when it is
    // unset, nothing is written.
    if (const QString shots = qEnvironmentVariable("DUKAPO_SCREENSHOTS"); !shots.isEmpty())
        dialog.grab().save(shots + QStringLiteral("/upgrade-dialog.png"));

    // Closing hides the dialog, keeps the installer for a later check and ends no programs.
    dialog.btnClose->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(QFile::exists(station.file("upgrade/1.3.1.88.run"))) << "offered again by the next check";
    EXPECT_EQ(offer.ended, 0);
}

// "点击更新" runs the downloaded installer on its own; it waits until neither program runs, installs into the
// station folder, and both programs are ended.
TEST_F(UpgradeCheckTest, TheInstallerRunsEndToEndInTheStationFolder) {
    Offer("1.3.1.88");
    ASSERT_EQ(Check(), 1);
    // Holding the DUKAPOSOFTWARE single-instance lock plays a cashier desk that is still running.
    auto cashierDesk = std::make_unique<TSingleInstance>(QStringLiteral("DUKAPOSOFTWARE"));
    ASSERT_TRUE(cashierDesk->acquired());
    TOfferRun offer(SysInfo.NewVer.get(), SysInfo.NewVerPath.get());

    // The click disables the button and runs the end-of-programs step once. The installer then
    // waits while the lock is held, so half a second later nothing is installed yet.
    offer.dialog->BitBtn1->click();
    ASSERT_TRUE(WaitUntil([&] { return offer.ended == 1; }));
    EXPECT_FALSE(offer.dialog->BitBtn1->isEnabled());
    QTest::qWait(500);
    EXPECT_FALSE(QFile::exists(station.file("RELEASE.txt"))) << "nothing is installed while the desk runs";

    // Releasing the lock lets the installer go on. install.log in the upgrade folder shows its
    // progress, and RELEASE.txt carries the release line and the notes.
    cashierDesk.reset(); // the cashier desk ends
    ASSERT_TRUE(WaitUntil([&] { return station.readFile("upgrade/install.log").contains("安装完成"); }))
        << station.readFile("upgrade/install.log").toStdString();
    EXPECT_EQ(station.readFile("RELEASE.txt"), "DUKAPO 1.3.1.88\n新增升级校验。\n修复已知问题。\n");
    EXPECT_TRUE(station.readFile("upgrade/install.log").contains("已安装 RELEASE.txt"));
    // Acquiring DUKAPOSVR afterwards shows that the installer holds no such lock any more.
    EXPECT_TRUE(TSingleInstance(QStringLiteral("DUKAPOSVR")).acquired()) << "the installer let go of the locks";
}

// Appending a command after the check changes the file's checksum, so the dialog must refuse to
// start it.
TEST_F(UpgradeCheckTest, AnInstallerChangedAfterItsCheckDoesNotRun) {
    Offer("1.3.1.88");
    ASSERT_EQ(Check(), 1);
    {
        QFile installer(SysInfo.NewVerPath.get());
        ASSERT_TRUE(installer.open(QIODevice::Append));
        installer.write("\necho tampered > \"$1/TAMPERED\"\n");
    }
    TOfferRun offer(SysInfo.NewVer.get(), SysInfo.NewVerPath.get());

    // A click on Label1 starts the upgrade just as the button does.
    offer.dialog->Label1->click();

    EXPECT_EQ(offer.ended, 0);
    // The refused installer is deleted, one message box says it cannot run, the log records the
    // error, and no programs are ended.
    EXPECT_FALSE(QFile::exists(SysInfo.NewVerPath.get()));
    ASSERT_EQ(prompts->texts("messageBox").size(), 1);
    EXPECT_TRUE(prompts->texts("messageBox")[0].startsWith("升级文件无法运行，请重新检查更新：校验值不符"));
    EXPECT_TRUE(Log().contains("下载文件处理升级出错：")) << Log().toStdString();
    // Waits 300 ms so that an installer started by mistake would have had time to create TAMPERED.
    QTest::qWait(300);
    EXPECT_FALSE(QFile::exists(station.file("TAMPERED")));
}

// A release packed by scripts/make-installer installs its files into the station and leaves the station's data.
TEST_F(UpgradeCheckTest, APackedReleaseInstallsItsFilesAndLeavesTheData) {
    // The release holds an executable DUKAPOSVR and img/start.png. The station already holds an
    // older DUKAPOSVR and a Data database that the install must not touch.
    QTemporaryDir release;
    ASSERT_TRUE(QDir().mkpath(release.filePath("img")));
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write(release.filePath("DUKAPOSVR"), "#!/bin/sh\necho new service desk\n");
    QFile::setPermissions(release.filePath("DUKAPOSVR"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    write(release.filePath("img/start.png"), "new picture");
    ASSERT_TRUE(QDir().mkpath(station.file("Data")));
    write(station.file("Data/kdb.db"), "tonight's orders");
    write(station.file("DUKAPOSVR"), "old program");
    const QString installer = station.file("upgrade/1.3.1.88.run");
    ASSERT_TRUE(QDir().mkpath(station.file("upgrade")));

    QProcess pack;
    // make-installer takes the release folder and the installer path; its standard output must
    // start with the installer's SHA-256.
    pack.start(SourcePath("scripts/make-installer"), {release.path(), installer});
    ASSERT_TRUE(pack.waitForFinished(20000));
    ASSERT_EQ(pack.exitCode(), 0) << pack.readAllStandardError().toStdString();
    EXPECT_TRUE(pack.readAllStandardOutput().startsWith(Sha256OfFile(installer).toLatin1()));

    QProcess install;
    // Runs the installer directly with sh, without the dialog; the new files must then appear in
    // the station folder within a minute.
    install.start(QStringLiteral("/bin/sh"), {installer});
    ASSERT_TRUE(install.waitForFinished(60000));
    EXPECT_EQ(install.exitCode(), 0) << station.readFile("upgrade/install.log").toStdString();

    EXPECT_EQ(station.readFile("DUKAPOSVR"), "#!/bin/sh\necho new service desk\n");
    EXPECT_TRUE(QFileInfo(station.file("DUKAPOSVR")).isExecutable());
    EXPECT_EQ(station.readFile("img/start.png"), "new picture");
    EXPECT_EQ(station.readFile("Data/kdb.db"), "tonight's orders");
    // st_mode & 077 keeps the group and other permission bits, and zero means none of them are set
    // on an installed file.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(station.file("img/start.png")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u) << "installed files are the user's only";
    // No hidden .install.* entry may be left in the station folder after the install.
    EXPECT_TRUE(
        QDir(station.path()).entryList({QStringLiteral(".install.*")}, QDir::AllEntries | QDir::Hidden).isEmpty());
}
