#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class TOnScreenKeypad;

// "用户密码修改": changes the login password in the cloud, then the local user's. The cloud request runs on a
// worker; the dialog stays open after each message and closes with "取消".
class TfrmDlgModifyPass : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDlgModifyPass(QWidget *parent = nullptr);

    QLineEdit *edtOldPass = nullptr;
    QLineEdit *edtNewPass = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    TOnScreenKeypad *keypad = nullptr;

    bool busy() const { return busy_; }
    void reject() override;

signals:
    // A change ended and its message was shown.
    void changeFinished();

private:
    void btnOKClick();
    void setBusy(bool on);

    bool busy_ = false;
};
