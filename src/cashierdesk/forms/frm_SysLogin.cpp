/*
 * Builds the login dialog, fills it from the saved login on its first showing and, once per run,
 * presses "确定" by itself when automatic login is ticked. Pressing "确定" copies the fields into a
 * TLoginForm, locks the dialog and runs AttemptLogin on a worker, and LoginDone turns the outcome
 * into notices. A successful login accepts the dialog, first fetching the shop's master data when
 * the till has none. While busy_ is set, the input widgets are disabled and reject() does nothing,
 * so the dialog cannot be left halfway through a login.
 */
#include "frm_SysLogin.h"

#include "MasterDataSync.h"
#include "OffScreen.h"
#include "OnScreenKeypad.h"
#include "Prompts.h"
#include "uRunModes.h"
#include "utFunctions.h"
#include "utSystemConst.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The caption of every message box this dialog shows.
const QString kCaption = QStringLiteral("提示");

// Takes the font by value and returns the changed copy, so the caller's font stays as it was.
QFont Larger(QFont font, int points) {
    font.setPointSize(points);
    return font;
}
} // namespace

TfrmSysLogin::TfrmSysLogin(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmSysLogin"));
    setWindowTitle(QStringLiteral("用户登录"));
    setModal(true);
    setFont(Larger(font(), 14));

    edtUser = new QLineEdit(this);
    edtUser->setObjectName(QStringLiteral("edtUser"));
    edtPassWord = new QLineEdit(this);
    edtPassWord->setObjectName(QStringLiteral("edtPassWord"));
    edtPassWord->setEchoMode(QLineEdit::Password);
    cbbModel = new QComboBox(this);
    cbbModel->setObjectName(QStringLiteral("cbbModel"));
    // One item per run mode in RunModes() order, so a combo index is the mode number that
    // RunMode(mode) and TLoginForm.mode use.
    for (const TRunMode &mode : RunModes())
        cbbModel->addItem(mode.listName);
    for (QWidget *field :
         {static_cast<QWidget *>(edtUser), static_cast<QWidget *>(edtPassWord), static_cast<QWidget *>(cbbModel)})
        field->setMinimumHeight(48);
    // Lets eventFilter hide the red error notice as soon as the account field gets focus again.
    edtUser->installEventFilter(this);

    cbsave = new QCheckBox(QStringLiteral("保存密码"), this);
    cbautologin = new QCheckBox(QStringLiteral("自动登录"), this);
    for (QCheckBox *box : {cbsave, cbautologin}) {
        box->setMinimumHeight(44);
        box->setStyleSheet(QStringLiteral("QCheckBox::indicator { width: 28px; height: 28px; }"));
    }

    labNotice = new QLabel(QStringLiteral("登录名或密码错误！"), this);
    labNotice->setObjectName(QStringLiteral("labNotice"));
    labNotice->setStyleSheet(QStringLiteral("color: #c00000;"));
    labNotice->hide();
    labDesc = new QLabel(QStringLiteral("欢迎使用青禾收银打印管理软件"), this);
    labDesc->setObjectName(QStringLiteral("labDesc"));
    labDesc->setWordWrap(true);
    labDesc->setMinimumHeight(56);
    // Index -1 is what the combo reports while cleared, and it has no run mode to describe.
    connect(cbbModel, &QComboBox::currentIndexChanged, this, [this](int mode) {
        if (mode >= 0)
            labDesc->setText(RunMode(mode).description);
    });

    keypad = new TOnScreenKeypad(this);

    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    for (QPushButton *button : {btnOK, btnCancel}) {
        button->setMinimumSize(140, 56);
        // No button takes the default by focus; with btnOK made default below, Enter in any field
        // presses "确定".
        button->setAutoDefault(false);
    }
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &TfrmSysLogin::btnOKClick);
    // Goes through the overridden reject(), so "取消" is ignored while a login is running.
    connect(btnCancel, &QPushButton::clicked, this, &TfrmSysLogin::reject);

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setVerticalSpacing(10);
    form->addRow(QStringLiteral("用户编号："), edtUser);
    form->addRow(QStringLiteral("用户密码："), edtPassWord);
    form->addRow(QStringLiteral("登录模式："), cbbModel);
    auto *checks = new QHBoxLayout;
    checks->addWidget(cbsave);
    checks->addSpacing(24);
    checks->addWidget(cbautologin);
    checks->addStretch();
    form->addRow(QString(), checks);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addSpacing(16);
    buttons->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    layout->addLayout(form);
    layout->addWidget(labNotice);
    layout->addWidget(labDesc);
    layout->addWidget(keypad);
    layout->addLayout(buttons);
    setMinimumWidth(760);
}

void TfrmSysLogin::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Only the first showing fills the fields and takes the automatic-login turn; a later show
    // keeps what was typed.
    if (filled_)
        return;
    filled_ = true;
    FormShow();
    // Once per program run, on the first showing: the saved login goes through as if "确定" were pressed.
    if (TakeAutoLoginTurn() && cbautologin->isChecked())
        QTimer::singleShot(0, this, &TfrmSysLogin::btnOKClick);
}

void TfrmSysLogin::FormShow() {
    TLoginForm saved;
    // If reading the saved login throws, the error is logged and a default-built TLoginForm fills
    // the fields instead.
    try {
        saved = LoginFormDefaults();
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("读取登录信息出错：") + QString::fromUtf8(e.what()), true);
    }
    cbbModel->setCurrentIndex(-1); // so that the description follows from here on, mode 0 included
    cbbModel->setCurrentIndex(saved.mode);
    cbsave->setChecked(saved.savePass);
    cbautologin->setChecked(saved.autoLogin);
    edtUser->setText(saved.account);
    edtPassWord->setText(saved.password);
    // Runs after the mode was set, so the welcome text replaces that mode's description until the
    // user picks a mode.
    labDesc->setText(QStringLiteral("欢迎使用青禾收银打印管理软件"));
    edtUser->setFocus();
}

bool TfrmSysLogin::eventFilter(QObject *watched, QEvent *event) {
    if (watched == edtUser && event->type() == QEvent::FocusIn)
        labNotice->hide();
    // The event is still passed on, so the field itself receives its focus.
    return QDialog::eventFilter(watched, event);
}

void TfrmSysLogin::reject() {
    if (!busy_) // a login under way ends by itself within the cloud's time-out
        QDialog::reject();
}

void TfrmSysLogin::setBusy(bool on) {
    busy_ = on;
    // The keypad and "取消" are locked as well; the failure branches of LoginDone unlock them, while
    // a successful login stays locked until the dialog closes.
    for (QWidget *w : QList<QWidget *>{edtUser, edtPassWord, cbbModel, cbsave, cbautologin, keypad, btnOK, btnCancel})
        w->setEnabled(!on);
}

void TfrmSysLogin::btnOKClick() {
    if (busy_)
        return;
    // The fields are read here, and the worker gets only this copy, captured by value, never the
    // widgets.
    const TLoginForm form{edtUser->text(), edtPassWord->text(), cbbModel->currentIndex(), cbsave->isChecked(),
                          cbautologin->isChecked()};
    setBusy(true);
    ShowDoing(QStringLiteral("正在登录，请稍候..."));
    // AttemptLogin runs off screen and its TLoginOutcome is handed to LoginDone.
    RunOffScreen<TLoginOutcome>(
        this, [form] { return AttemptLogin(form); }, [this](TLoginOutcome outcome) { LoginDone(outcome); });
}

void TfrmSysLogin::LoginDone(const TLoginOutcome &outcome) {
    switch (outcome.kind) {
    case TLoginOutcome::NoAnswer:
        CloseDoing();
        setBusy(false);
        // When the request itself failed, the network notice comes before the general network
        // error, so the user sees two boxes.
        if (outcome.requestFailed)
            ShowMsgBox(kLoginNeedsNetwork, kCaption, MsgBox::OK);
        ShowMsgBox(kLoginNetworkError, kCaption, MsgBox::OK);
        break;
    case TLoginOutcome::Refused:
        CloseDoing();
        setBusy(false);
        if (outcome.requestFailed)
            ShowMsgBox(kLoginNeedsNetwork, kCaption, MsgBox::OK);
        // A refusal also shows the red notice under the fields, until the account field is focused
        // again.
        labNotice->show();
        ShowMsgBox(outcome.msg, kCaption, MsgBox::OK);
        break;
    case TLoginOutcome::LoggedIn:
        // The working window stays up here: FetchShopData closes it itself, and busy_ stays set
        // until the dialog closes.
        if (outcome.masterDataMissing) {
            FetchShopData();
        } else {
            CloseDoing();
            accept();
        }
        break;
    }
    // Emitted for every outcome, after the dialog has already been accepted when the login
    // succeeded.
    emit attemptFinished(outcome.kind);
}

// A new till has no rooms or dishes yet: they are fetched once, right after its first login, so that the board
// shows the shop at once.
void TfrmSysLogin::FetchShopData() {
    // The working window is closed before the sync starts, which gets this dialog as parent and
    // run mode 0.
    CloseDoing();
    const QString problem = RunMasterDataSync(this, 0);
    // A sync problem is only reported: the login counts as done and the dialog is still accepted.
    if (!problem.isEmpty())
        ShowMsgBox(problem, kCaption, MsgBox::OK);
    accept();
}

bool ShowSysLogin(QWidget *parent) {
    // A fresh dialog on the stack for each call; exec() returns Accepted only through accept() in
    // LoginDone or FetchShopData.
    TfrmSysLogin dialog(parent);
    return dialog.exec() == QDialog::Accepted;
}
