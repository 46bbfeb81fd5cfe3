#include "frm_DlgModifyPass.h"

#include "LoginDialogLayout.h"
#include "OffScreen.h"
#include "OnScreenKeypad.h"
#include "Prompts.h"
#include "dmPub.h"
#include "uCloudActions.h"
#include "uHTTPS.h"
#include "uRestJsonBean.h"
#include "utFunctions.h"
#include "utSystemConst.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

namespace {
const QString kCaption = QStringLiteral("提示");

// The cloud's answer to the change: true when it took the new password.
bool ChangeCloudPassword(const QString &account, const QString &oldPass, const QString &newPass) {
    TLoginSnapshot login = CurrentLogin();
    login.UserCode = account;
    const QString answer = HttpGet(SetPassRequest(login, oldPass, newPass));
    try {
        return TRestJsonBean(answer).success() == QLatin1String("1");
    } catch (const EJsonError &) {
        return false;
    }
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
    if (newPass.isEmpty()) {
        ShowMsgBox(QStringLiteral("请输入新密码"), kCaption, MsgBox::OK);
        emit changeFinished();
        return;
    }
    setBusy(true);
    ShowDoing(QStringLiteral("正在修改密码..."));
    const QString account = SysInfo.UserCode.get();
    RunOffScreen<bool>(
        this, [=] { return ChangeCloudPassword(account, oldPass, newPass); },
        [=, this](bool accepted) { CloudDone(accepted, oldPass, newPass); });
}

void TfrmDlgModifyPass::CloudDone(bool accepted, const QString &oldPass, const QString &newPass) {
    CloseDoing();
    setBusy(false);
    QString message;
    if (!accepted) {
        message = QStringLiteral("更改密码错误");
    } else {
        // The cloud holds the new password now: the re-entry dialog and a remembered login must use it too.
        SysInfo.PassWord = newPass;
        try {
            DmConn().Exec(QStringLiteral("update t_system set userpass=:newpass where savepass=1"),
                          {{QStringLiteral("newpass"), newPass}});
            const QVariantMap user{{QStringLiteral("userno"), SysInfo.UserCode.get()}};
            QSqlQuery row = DmConn().Exec(QStringLiteral("select userpass from t_User where userno=:userno"), user);
            if (!row.next()) {
                message = QStringLiteral("错误，你登录出现问题！");
            } else if (row.value(0).toString() != oldPass) {
                message = QStringLiteral("原密码输入错误！");
            } else {
                row.finish();
                DmConn().Exec(QStringLiteral("update t_User set userpass=:newpass where userno=:userno"),
                              {{QStringLiteral("newpass"), newPass}, {QStringLiteral("userno"), user.first()}});
                message = QStringLiteral("恭喜，修改密码成功！");
            }
        } catch (const TDbError &e) {
            WriteLog(QStringLiteral("修改密码出错：") + e.message(), true);
            message = e.message();
        }
    }
    ShowMsgBox(message, kCaption, MsgBox::OK);
    emit changeFinished();
}
