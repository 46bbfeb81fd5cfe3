/*
 * Edits the station's system settings: switches for automatic printing, autostart and automatic
 * table clearing, the clearing minutes and the kitchen ticket font size. Buttons open the printer,
 * password, category, dish and room editors, run the cloud sync and delete old history. Each time
 * the window becomes visible, FormShow reads the settings from the database. Closing through
 * done() writes them back with FormClose and copies them into SysInfo, but only when that read
 * succeeded, while autostart is written as soon as its box is clicked. busy_ holds the window open
 * while the sync or the deletion runs.
 */
#include "frm_SysInfomation.h"

#include "Autostart.h"
#include "ExitSequence.h"
#include "HeaderBand.h"
#include "MasterDataSync.h"
#include "OffScreen.h"
#include "Prompts.h"
#include "TouchSpin.h"
#include "dmSql.h"
#include "frm_DlgModifyPass.h"
#include "frm_DlgPrintSetting.h"
#include "utFunctions.h"
#include "utSystemConst.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString Caption = QStringLiteral("提示");
// Largest step amount the font spinners accept; spwidthIncrement refuses any larger one with a
// message.
constexpr int LargestFontStep = 5;

// A wide, tall button that is not auto-default, so Enter does not press it merely because it has
// focus.
QPushButton *DoorButton(QWidget *parent, const QString &text, const char *name) {
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setMinimumSize(150, 60);
    button->setAutoDefault(false);
    return button;
}

// A check box that a finger hits anywhere on its row, not only on the box and its text.
class TRowCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    // Any point inside the widget counts as a hit, so touching anywhere on the row toggles the
    // box.
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
};

QCheckBox *Switch(QWidget *parent, const QString &text, const char *name) {
    auto *box = new TRowCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    box->setMinimumHeight(48);
    box->setStyleSheet(QStringLiteral("QCheckBox::indicator { width: 32px; height: 32px; }"));
    return box;
}

TTouchSpin *Spinner(QWidget *parent, int minimum, int maximum, int initial, const char *name,
                    const QString &accessibleName) {
    auto *spin = new TTouchSpin(minimum, maximum, initial, parent);
    spin->setObjectName(QLatin1String(name));
    spin->box()->setAccessibleName(accessibleName);
    return spin;
}

} // namespace

const QString TFrmSysInfomation::AutostartName = QStringLiteral("青禾触屏软件");

// Returns the program alone when DUKAPO_HOME is unset or empty. Otherwise the program runs through
// /usr/bin/env with DUKAPO_HOME made absolute; for example, a relative home "pos" with /opt as the
// working directory becomes DUKAPO_HOME=/opt/pos.
QStringList StationAutostartCommand() {
    const QString program = QCoreApplication::applicationFilePath();
    // A station kept in a folder of its own is found again only through DUKAPO_HOME.
    const QString home = qEnvironmentVariable("DUKAPO_HOME");
    if (home.isEmpty())
        return {program};
    return {QStringLiteral("/usr/bin/env"), QStringLiteral("DUKAPO_HOME=") + QDir(home).absolutePath(), program};
}

TFrmSysInfomation::TFrmSysInfomation(const TSettingsDoors &doors, QWidget *parent) : QDialog(parent), doors_(doors) {
    setWindowTitle(QStringLiteral("系统资料设置"));
    setModal(true);
    QFont big = font();
    big.setPointSize(14);
    setFont(big);

    QLabel *header = HeaderBand(QStringLiteral("系统相关资料设置"), this);

    checkBoxAutoPrint = Switch(this, QStringLiteral("启用自动接收清单打印功能"), "checkBoxAutoPrint");
    CheckBoxAutoCookPrint = Switch(this, QStringLiteral("启用自动接收厨房打印功能"), "CheckBoxAutoCookPrint");
    CheckBoxAutoRun = Switch(this, QStringLiteral("开机自动运行"), "CheckBoxAutoRun");
    checkBoxClean = Switch(this, QStringLiteral("启用"), "checkBoxClean");
    // Clearing minutes run from 5 to 60, starting at 10; both font spinners run from 0 to 3,
    // starting at 2, until FormShow loads the stored values.
    spclean = Spinner(this, 5, 60, 10, "spclean", QStringLiteral("分钟自动清台"));
    sphith = Spinner(this, 0, 3, 2, "sphith", QStringLiteral("高度"));
    spwidth = Spinner(this, 0, 3, 2, "spwidth", QStringLiteral("宽度"));
    // Both font spinners pass the amount of a step to spwidthIncrement and act on its answer.
    for (TTouchSpin *font : {sphith, spwidth})
        font->box()->setStepCheck([this](int amount) { return spwidthIncrement(amount); });

    auto *cleanRow = new QHBoxLayout;
    cleanRow->addWidget(checkBoxClean);
    cleanRow->addWidget(spclean);
    cleanRow->addWidget(new QLabel(QStringLiteral("分钟自动清台"), this));
    cleanRow->addStretch();
    auto *fontRow = new QHBoxLayout;
    fontRow->addWidget(new QLabel(QStringLiteral("厨房小票字体："), this));
    fontRow->addWidget(new QLabel(QStringLiteral("高度"), this));
    fontRow->addWidget(sphith);
    fontRow->addSpacing(16);
    fontRow->addWidget(new QLabel(QStringLiteral("宽度"), this));
    fontRow->addWidget(spwidth);
    fontRow->addStretch();

    SpeedButton1 = DoorButton(this, QStringLiteral("设置打印机"), "SpeedButton1");
    SpeedButton2 = DoorButton(this, QStringLiteral("一键云同步"), "SpeedButton2");
    SpeedButton3 = DoorButton(this, QStringLiteral("修改登录密码"), "SpeedButton3");
    SpeedButton4 = DoorButton(this, QStringLiteral("菜品分类"), "SpeedButton4");
    SpeedButton5 = DoorButton(this, QStringLiteral("菜品设置"), "SpeedButton5");
    SpeedButton6 = DoorButton(this, QStringLiteral("房桌设置"), "SpeedButton6");
    auto *doorsGrid = new QGridLayout;
    doorsGrid->setSpacing(8);
    const QList<QPushButton *> doorButtons = {SpeedButton1, SpeedButton2, SpeedButton3,
                                              SpeedButton4, SpeedButton5, SpeedButton6};
    for (int i = 0; i < doorButtons.size(); ++i)
        doorsGrid->addWidget(doorButtons.at(i), i / 3, i % 3);

    RzBitBtn1 = DoorButton(this, QStringLiteral("删除交易数据"), "RzBitBtn1");
    rbtnOk = DoorButton(this, QStringLiteral("确定"), "rbtnOk");
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(RzBitBtn1);
    bottom->addStretch();
    bottom->addWidget(rbtnOk);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(16, 8, 16, 8);
    body->addWidget(checkBoxAutoPrint);
    body->addWidget(CheckBoxAutoCookPrint);
    body->addWidget(CheckBoxAutoRun);
    body->addLayout(cleanRow);
    body->addLayout(fontRow);
    body->addSpacing(8);
    body->addLayout(doorsGrid);
    body->addSpacing(8);
    body->addLayout(bottom);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(header);
    layout->addLayout(body);

    connect(CheckBoxAutoRun, &QCheckBox::clicked, this, &TFrmSysInfomation::CheckBoxAutoRunClick);
    connect(checkBoxClean, &QCheckBox::clicked, this, &TFrmSysInfomation::CheckBoxAutoRunClick);
    connect(SpeedButton1, &QPushButton::clicked, this, &TFrmSysInfomation::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TFrmSysInfomation::SpeedButton2Click);
    connect(SpeedButton3, &QPushButton::clicked, this, &TFrmSysInfomation::SpeedButton3Click);
    connect(SpeedButton4, &QPushButton::clicked, this, [this] { OpenDoor(doors_.foodTypes, SpeedButton4->text()); });
    connect(SpeedButton5, &QPushButton::clicked, this, [this] { OpenDoor(doors_.foodSet, SpeedButton5->text()); });
    connect(SpeedButton6, &QPushButton::clicked, this, [this] { OpenDoor(doors_.roomSet, SpeedButton6->text()); });
    connect(RzBitBtn1, &QPushButton::clicked, this, &TFrmSysInfomation::RzBitBtn1Click);
    // 确定 accepts, which passes through done() and so saves the settings.
    connect(rbtnOk, &QPushButton::clicked, this, &QDialog::accept);
}

// FormShow runs only on the change from hidden to visible, so each exec() of the kept window
// reloads the settings from the database.
void TFrmSysInfomation::setVisible(bool visible) {
    if (visible && !isVisible())
        FormShow();
    QDialog::setVisible(visible);
}

void TFrmSysInfomation::FormShow() {
    // opened_ starts false, so after a failed read FormClose saves nothing and the controls show a
    // default-constructed TSystemSettings.
    opened_ = false;
    TSystemSettings settings;
    try {
        settings = OpenSystemSettings();
        opened_ = true;
    } catch (const TDbError &error) {
        WriteLog(QStringLiteral("打开系统设置出错：") + error.message(), true);
        ShowMsgBox(QStringLiteral("打开数据出错!"), Caption, MsgBox::OK);
    }
    checkBoxAutoPrint->setChecked(settings.autoPrintBill);
    CheckBoxAutoCookPrint->setChecked(settings.autoPrintCookBill);
    CheckBoxAutoRun->setChecked(settings.autoRun);
    checkBoxClean->setChecked(settings.autoClean);
    spclean->setValue(settings.cleanMins);
    sphith->setValue(settings.fontHigh);
    spwidth->setValue(settings.fontWidth);
}

TSystemSettings TFrmSysInfomation::Shown() const {
    // The values are listed in the order of TSystemSettings' members, as aggregate initialisation
    // requires.
    return TSystemSettings{checkBoxAutoPrint->isChecked(),
                           CheckBoxAutoCookPrint->isChecked(),
                           CheckBoxAutoRun->isChecked(),
                           checkBoxClean->isChecked(),
                           spclean->value(),
                           sphith->value(),
                           spwidth->value()};
}

void TFrmSysInfomation::done(int result) {
    if (busy_)
        return; // the work on the worker comes back to this window
    // Saves on every result, accept or reject alike; a failed save is reported, but the window
    // still closes.
    FormClose();
    QDialog::done(result);
}

void TFrmSysInfomation::FormClose() {
    if (!opened_)
        return;
    const TSystemSettings settings = Shown();
    try {
        SaveSystemSettings(settings);
    } catch (const TDbError &error) {
        WriteLog(QStringLiteral("保存系统设置出错：") + error.message(), true);
        ShowMsgBox(error.message(), Caption, MsgBox::OK);
        return;
    }
    // SysInfo gets the new values only after the database write succeeded; autoRun and cleanMins
    // are saved but not copied here.
    SysInfo.AUTOPRTBILL = settings.autoPrintBill;
    SysInfo.AUTOPRTCOOKBILL = settings.autoPrintCookBill;
    SysInfo.FONTWIDTH = settings.fontWidth;
    SysInfo.FONTHIGH = settings.fontHigh;
    SysInfo.autoClean = settings.autoClean;
}

void TFrmSysInfomation::keyPressEvent(QKeyEvent *event) {
    // "删除交易数据" is the dialog's cancel button.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Esc runs the history deletion instead of rejecting, so Esc does not close the window;
        // Esc with a modifier falls through to QDialog.
        RzBitBtn1->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFrmSysInfomation::CheckBoxAutoRunClick() {
    // Adds the autostart entry with StationAutostartCommand when the box is checked and removes it
    // when it is not. A failure is only logged, and the box keeps its new state.
    const bool written = CheckBoxAutoRun->isChecked() ? SetAutostart(AutostartName, StationAutostartCommand())
                                                      : RemoveAutostart(AutostartName);
    if (!written)
        WriteLog(QStringLiteral("自动运行写入注册表错误！"), true);
}

bool TFrmSysInfomation::spwidthIncrement(int amount) {
    // Amounts up to LargestFontStep pass; for example, 6 shows the warning and is refused.
    if (amount <= LargestFontStep)
        return true;
    ShowMsgBox(QStringLiteral("打印值不能大于 5 "), Caption, MsgBox::OK);
    return false;
}

void TFrmSysInfomation::SpeedButton1Click() {
    TfrmDlgPrintSetting dialog(this);
    dialog.exec();
}

void TFrmSysInfomation::SpeedButton2Click() {
    busy_ = true;
    // busy_ brackets the sync so done() ignores closing until it returns; an empty problem text
    // means success.
    const QString problem = RunMasterDataSync(this, 1); // every picture again
    busy_ = false;
    ShowMsgBox(problem.isEmpty() ? QStringLiteral("同步顺利完成!") : problem, Caption, MsgBox::OK);
    // syncFinished goes out after the message box is dismissed, so listeners run once the user has
    // confirmed it.
    emit syncFinished();
}

void TFrmSysInfomation::SpeedButton3Click() {
    TfrmDlgModifyPass dialog(this);
    dialog.exec();
}

void TFrmSysInfomation::RzBitBtn1Click() {
    busy_ = true;
    // busy_ keeps the window from closing while the deletion runs, and Esc also leads here.
    RunDeleteOldHistory(this);
    busy_ = false;
}

void TFrmSysInfomation::OpenDoor(const std::function<void(QWidget *)> &door, const QString &what) {
    // An empty door shows a notice naming the button's text instead of doing nothing.
    if (door)
        door(this);
    else
        ShowWarnMsg(QStringLiteral("“%1”功能暂未提供，请等待后续版本。").arg(what));
}

void ShowSysInfomation(QWidget *parent, const TSettingsDoors &doors) {
    // One window is reused while the parent stays the same; QPointer turns null once that window
    // is deleted. A new parent gets a new window, and the old one stays with its own parent. The
    // doors are taken only when a window is made, so later calls with other doors reuse the first
    // ones.
    static QPointer<TFrmSysInfomation> kept;
    if (!kept || kept->parent() != parent)
        kept = new TFrmSysInfomation(doors, parent);
    kept->exec();
}
