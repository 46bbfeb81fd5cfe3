/*
 * Builds the upgrade offer in code and drives the launch. Each time the dialog is shown, FormShow
 * fills the version line from FVersion and the notes from SysInfo. The line and the update button
 * both hash the remembered installer again, start it through the injected TUpgradeLaunch, and end
 * the programs after waitMs. OfferUpgrade keeps a single dialog through a static guarded pointer
 * and refreshes its texts for each release. AnswerUpgradeMessage and StartManualUpgradeCheck turn
 * message 1128 into that offer or into a message box.
 */
#include "frm_DlgUpgrade.h"

#include "Prompts.h"
#include "StationSettings.h"
#include "StopChannel.h"
#include "UnitAutoDownLoadThread.h"
#include "UpgradeRelease.h"
#include "utFunctions.h"
#include "utSystemConst.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Minimum height in pixels of the version line and the buttons, sized for touch.
constexpr int kTouchHeight = 56;

void SetPointSize(QWidget *widget, int points, bool bold = false) {
    QFont font = widget->font();
    font.setPointSize(points);
    font.setBold(bold);
    widget->setFont(font);
}

} // namespace

TUpgradeLaunch TUpgradeLaunch::Default() {
    TUpgradeLaunch launch;
    launch.startInstaller = StartInstaller;
    launch.endPrograms = [] {
        KillProcessByCaption(ServiceDeskCaption()); // in the service desk this is the end of this program
        // Ends the event loop without closing the windows: the installer replaces this program, so the exit
        // question of the cashier desk must not keep it running.
        QCoreApplication::exit(0);
    };
    return launch;
}

TfrmDlgUpgrade::TfrmDlgUpgrade(QWidget *parent, TUpgradeLaunch launch) : QDialog(parent), launch_(std::move(launch)) {
    setWindowTitle(QStringLiteral("升级新版本"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setModal(false);
    setMinimumWidth(560);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(14);

    labHeader = new QLabel(QStringLiteral("发现网上有新版本，是否升级到新版本？"), this);
    SetPointSize(labHeader, 14);
    column->addWidget(labHeader);

    Label1 = new QPushButton(this);
    Label1->setFlat(true);
    Label1->setCursor(Qt::PointingHandCursor);
    Label1->setMinimumHeight(kTouchHeight);
    SetPointSize(Label1, 18, true);
    // The dialog filters the line's Enter and Leave events so that its colour follows the pointer.
    Label1->installEventFilter(this);
    // Gives the line its blue colour before the pointer first reaches it.
    setLineColour(false);
    column->addWidget(Label1);

    auto *notesLabel = new QLabel(QStringLiteral("更新内容："), this);
    SetPointSize(notesLabel, 12);
    column->addWidget(notesLabel);
    mmo1 = new QPlainTextEdit(this);
    mmo1->setReadOnly(true);
    mmo1->setMinimumHeight(140);
    SetPointSize(mmo1, 12);
    notesLabel->setBuddy(mmo1);
    column->addWidget(mmo1, 1);

    auto *buttons = new QHBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("点击更新"), this);
    btnClose = new QPushButton(QStringLiteral("关闭(&C)"), this);
    for (QPushButton *button : {BitBtn1, btnClose}) {
        button->setMinimumSize(160, kTouchHeight);
        SetPointSize(button, 14);
    }
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(btnClose);
    column->addLayout(buttons);

    // The version line and the update button lead to the same launch.
    connect(Label1, &QPushButton::clicked, this, &TfrmDlgUpgrade::Label1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmDlgUpgrade::Label1Click);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
}

QColor TfrmDlgUpgrade::LineColour(bool pointerOver) {
    return pointerOver ? QColor(0x00, 0xFF, 0x00) : QColor(0x00, 0x00, 0xFF);
}

void TfrmDlgUpgrade::setLineColour(bool pointerOver) {
    Label1->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; text-align: left; }")
                              .arg(LineColour(pointerOver).name()));
}

void TfrmDlgUpgrade::showEvent(QShowEvent *event) {
    FormShow();
    // FormShow runs before the base class, so the texts are already in place when the dialog
    // appears, including when it is shown again for a newer release.
    QDialog::showEvent(event);
}

void TfrmDlgUpgrade::FormShow() {
    Label1->setText(QStringLiteral("点击更新到最新版本：") + FVersion + QLatin1Char(' '));
    mmo1->setPlainText(SysInfo.NewVerDesc.get());
}

bool TfrmDlgUpgrade::eventFilter(QObject *watched, QEvent *event) {
    if (watched == Label1 && (event->type() == QEvent::Enter || event->type() == QEvent::Leave))
        setLineColour(event->type() == QEvent::Enter);
    // Hover events are passed on to the base filter, not consumed here.
    return QDialog::eventFilter(watched, event);
}

void TfrmDlgUpgrade::Label1Click() {
    // The installer waited in upgrade/ since it was downloaded: it runs only if it is still what was checked.
    QString problem = CheckedInstallerProblem(FExecutePath);
    // The installer starts only when the hash check passed; otherwise startInstaller is never
    // called.
    if (problem.isEmpty() && !launch_.startInstaller(FExecutePath, SysInfo.Path.get()))
        problem = QStringLiteral("无法启动");
    if (!problem.isEmpty()) {
        // Only a file that failed its check is deleted; one that merely could not be started still
        // matches its hash and is kept for another try.
        if (problem != QLatin1String("无法启动"))
            QFile::remove(FExecutePath);
        WriteLog(QStringLiteral("下载文件处理升级出错：") + FExecutePath + QLatin1Char(' ') + problem, true);
        ShowMsgBox(QStringLiteral("升级文件无法运行，请重新检查更新：") + problem, QStringLiteral("提示"), MsgBox::OK);
        return;
    }
    // Both controls are disabled so that a second touch during the wait cannot start another
    // installer.
    Label1->setEnabled(false);
    BitBtn1->setEnabled(false);
    // The timer is tied to the dialog, so endPrograms is skipped if the dialog is destroyed before
    // waitMs has passed.
    QTimer::singleShot(launch_.waitMs, this, [this] { launch_.endPrograms(); });
}

void OfferUpgrade(QWidget *parent, const QString &version, const QString &installer) {
    // The QPointer becomes null when the dialog deletes itself on close, so the next offer builds
    // a new dialog.
    static QPointer<TfrmDlgUpgrade> dialog;
    if (!dialog) {
        dialog = new TfrmDlgUpgrade(parent);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
    }
    dialog->setVersion(version);
    dialog->setExecutePath(installer);
    if (dialog->isVisible())
        dialog->hide(); // shown again below with the new release's texts
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void AnswerUpgradeMessage(QWidget *window, int wParam, bool manual, const QString &caption) {
    // The version and path are the ones Check left in SysInfo before emitting the message.
    if (wParam != 0)
        OfferUpgrade(window, SysInfo.NewVer.get(), SysInfo.NewVerPath.get());
    else if (manual)
        ShowMsgBox(QStringLiteral("当前是最新版本，无需更新"), caption, MsgBox::OK);
}

void StartManualUpgradeCheck(QWidget *window, const QString &caption) {
    // window and caption are copied into the lambda; because window is the connection's receiver,
    // the lambda never runs after it is gone.
    StartUpgradeCheck(window, [window, caption](int wParam) { AnswerUpgradeMessage(window, wParam, true, caption); });
}
