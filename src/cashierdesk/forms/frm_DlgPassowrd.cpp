/*
 * Asks the logged-in user for the login password again. BuildPasswordDialog supplies the form,
 * keypad and buttons; OK accepts only when PasswordMatches, and otherwise warns and puts focus
 * back in the field. CheckLoginPassword wraps the dialog in one modal call.
 */
#include "frm_DlgPassowrd.h"

#include "LoginDialogLayout.h"
#include "uLoginSession.h"
#include "utFunctions.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfrmDlgPassowrd::TfrmDlgPassowrd(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmDlgPassowrd"));
    const TPasswordDialogParts parts = BuildPasswordDialog(this, QStringLiteral("认证登录"));
    labPrompt = new QLabel(QStringLiteral("请输入你的登录密码"), this);
    parts.form->addRow(labPrompt);
    edtPassword = AddPasswordField(parts, QStringLiteral("登录密码："), QStringLiteral("edtPassword"));
    keypad = parts.keypad;
    btnOK = parts.btnOK;
    btnCancel = parts.btnCancel;
    connect(btnOK, &QPushButton::clicked, this, &TfrmDlgPassowrd::btnOKClick);
}

void TfrmDlgPassowrd::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Puts focus in the password field on every show, so typing can start at once.
    edtPassword->setFocus();
}

void TfrmDlgPassowrd::btnOKClick() {
    if (!PasswordMatches(edtPassword->text())) {
        ShowWarnMsg(QStringLiteral("密码错误，请重新输入！"));
        edtPassword->setFocus();
        return;
    }
    accept();
}

// Any ending other than an accepted OK, such as cancelling or closing the window, returns false.
bool CheckLoginPassword(QWidget *parent) {
    TfrmDlgPassowrd dialog(parent);
    return dialog.exec() == QDialog::Accepted;
}
