/*
 * Changes the login password. The constructor builds the dialog with the shared password-dialog
 * helpers and wires "确定" to btnOKClick. That method checks for a new password, disables the inputs
 * through setBusy, and runs ChangeLoginPassword through RunOffScreen. When the result returns it
 * re-enables them, shows the message and emits changeFinished. busy_ blocks a second OK and any
 * reject while the change is under way.
 */
#include "frm_DlgModifyPass.h"

#include "LoginDialogLayout.h"
#include "OffScreen.h"
#include "OnScreenKeypad.h"
#include "Prompts.h"
#include "dmPub.h"
#include "uLoginSession.h"
#include "utFunctions.h"

#include <QLineEdit>
#include <QPushButton>

namespace {
const QString kCaption = QStringLiteral("提示");

// The change as the session makes it (cloud first, then the local user). Once the cloud holds the new password,
// the re-entry dialog and a remembered login must use it too.
QString ChangeLoginPassword(const TLoginSnapshot &login, const QString &oldPass, const QString &newPass) {
    TPasswordChange change;
    try {
        change = ChangePassword(login, oldPass, newPass);
    } catch (const TDbError &e) {
        WriteLog(QStringLiteral("修改密码出错：") + e.message(), true);
        return e.message();
    }
    // With no new password or a cloud refusal nothing local is changed, and only the session's
    // message is returned.
    if (change.kind == TPasswordChange::NoNewPassword || change.kind == TPasswordChange::CloudRefused)
        return change.message;
    // The in-memory password is replaced first. The table update touches only rows with
    // savepass=1, and its failure is logged without changing the message returned.
    SysInfo.PassWord = newPass;
    try {
        DmConn().Exec(QStringLiteral("update t_system set userpass=:newpass where savepass=1"),
                      {{QStringLiteral("newpass"), newPass}});
    } catch (const TDbError &e) {
        WriteLog(QStringLiteral("修改密码出错：") + e.message(), true);
    }
    return change.message;
}
} // namespace

TfrmDlgModifyPass::TfrmDlgModifyPass(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmDlgModifyPass"));
    const TPasswordDialogParts parts = BuildPasswordDialog(this, QStringLiteral("用户密码修改"));
    edtOldPass = AddPasswordField(parts, QStringLiteral("原密码："), QStringLiteral("edtOldPass"));
    edtNewPass = AddPasswordField(parts, QStringLiteral("新密码："), QStringLiteral("edtNewPass"));
    keypad = parts.keypad;
    btnOK = parts.btnOK;
    btnCancel = parts.btnCancel;
    connect(btnOK, &QPushButton::clicked, this, &TfrmDlgModifyPass::btnOKClick);
}

void TfrmDlgModifyPass::reject() {
    if (!busy_)
        QDialog::reject();
}

void TfrmDlgModifyPass::setBusy(bool on) {
    busy_ = on;
    for (QWidget *w : QList<QWidget *>{edtOldPass, edtNewPass, keypad, btnOK, btnCancel})
        w->setEnabled(!on);
}

void TfrmDlgModifyPass::btnOKClick() {
    if (busy_)
        return;
    const QString oldPass = edtOldPass->text();
    const QString newPass = edtNewPass->text();
    // An empty new password is refused before any request, and changeFinished is still emitted; an
    // empty old password is passed on as typed.
    if (newPass.isEmpty()) {
        ShowMsgBox(QStringLiteral("请输入新密码"), kCaption, MsgBox::OK);
        emit changeFinished();
        return;
    }
    setBusy(true);
    ShowDoing(QStringLiteral("正在修改密码..."));
    // The login is captured by value, as are both passwords, so the off-screen lambda reads no
    // state of the dialog.
    const TLoginSnapshot login = CurrentLogin();
    RunOffScreen<QString>(
        this, [=] { return ChangeLoginPassword(login, oldPass, newPass); },
        [this](const QString &message) {
            CloseDoing();
            setBusy(false);
            ShowMsgBox(message, kCaption, MsgBox::OK);
            emit changeFinished();
        });
}
