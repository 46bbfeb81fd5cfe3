#pragma once

#include <QString>

class QDialog;
class QFormLayout;
class QLineEdit;
class QPushButton;
class TOnScreenKeypad;

// The shape the password dialogs share: fields in a form (each named by its label), the on-screen keypad, then
// "确定" and "取消", all large enough for a finger.
struct TPasswordDialogParts {
    QFormLayout *form = nullptr;
    TOnScreenKeypad *keypad = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
};
TPasswordDialogParts BuildPasswordDialog(QDialog *dialog, const QString &title);
// A masked password field added to the form under label.
QLineEdit *AddPasswordField(const TPasswordDialogParts &parts, const QString &label, const QString &objectName);
