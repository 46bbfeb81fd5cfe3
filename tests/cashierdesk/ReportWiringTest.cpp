// The cashier desk opens the reports from its toolbar: "业务报告", the password typed again, then the report window
// modal and maximised; a wrong password opens nothing.
#include "DeskWiring.h"
#include "ReportFixture.h"
#include "StationAssets.h"
#include "frm_DlgPassowrd.h"
#include "frm_DlgReport.h"
#include "uMain.h"
#include "utSystemConst.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>

namespace {

class ReportWiringTest : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        InstallStationAssets();
        SysInfo.PassWord = QStringLiteral("8888");
        SysInfo.LoginModel = 2; // local data: the board reads the station database, no cloud
        TDeskServices services = CashierDeskServices();
        services.serviceDeskRunning = [] { return true; };
        window = std::make_unique<TfrmMain>(services, [](const QString &) { return QString(); });
        window->show();
    }
    void TearDown() override {
        window.reset();
        SysInfo.PassWord = QString();
        SysInfo.LoginModel = 0;
    }

    // Clicks "业务报告" and types the password into the re-entry dialog; returns the title of the window that
    // opened after it (empty when none) and whether it was maximised.
    std::pair<QString, bool> OpenReports(const QString &password) {
        std::pair<QString, bool> opened;
        // The hands run from a timer, since every dialog of the way runs its own event loop.
        enum { AtToolbar, PasswordTyped, Done } stage = AtToolbar;
        QTimer hands;
        hands.setInterval(50);
        QObject::connect(&hands, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            auto *reentry = qobject_cast<TfrmDlgPassowrd *>(modal);
            if (stage == AtToolbar && reentry) {
                stage = PasswordTyped;
                reentry->edtPassword->setText(password);
                QTest::mouseClick(reentry->btnOK, Qt::LeftButton);
            } else if (stage == PasswordTyped && modal) {
                // What is open after the password: the reports, or still the re-entry dialog.
                if (auto *reports = qobject_cast<TfrmDlgReport *>(modal))
                    opened = {reports->windowTitle(), reports->isMaximized()};
                if (auto *dialog = qobject_cast<QDialog *>(modal))
                    dialog->reject();
                stage = Done;
            }
        });
        hands.start();
        for (QAction *action : window->toolBar()->actions())
            if (action->text() == QStringLiteral("业务报告"))
                action->trigger();
        WaitUntil([&] { return stage == Done && !QApplication::activeModalWidget(); }, std::chrono::seconds(20));
        return opened;
    }

    std::unique_ptr<TfrmMain> window;
};

} // namespace

TEST_F(ReportWiringTest, ReportsOpenAfterThePasswordTypedAgain) {
    EXPECT_EQ(OpenReports(QStringLiteral("8888")), std::make_pair(QStringLiteral("业务统计与报表"), true));
}

TEST_F(ReportWiringTest, WrongPasswordOpensNothing) {
    EXPECT_EQ(OpenReports(QStringLiteral("1234")), std::make_pair(QString(), false));
    EXPECT_EQ(prompts->texts(QStringLiteral("warnMessage")), QStringList{"密码错误，请重新输入！"});
}
