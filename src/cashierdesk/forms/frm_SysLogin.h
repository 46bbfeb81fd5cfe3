#pragma once

#include "uLoginSession.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TOnScreenKeypad;

// The login dialog "用户登录": account, password and run mode, the two check boxes, an on-screen keypad.
// The login itself runs on a worker while the working window shows; the dialog takes no input meanwhile and
// closes only with a successful login (OK) or "取消" (Cancel).
class TfrmSysLogin : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSysLogin(QWidget *parent = nullptr);

    QLineEdit *edtUser = nullptr;
    QLineEdit *edtPassWord = nullptr;
    QComboBox *cbbModel = nullptr;
    QCheckBox *cbsave = nullptr;
    QCheckBox *cbautologin = nullptr;
    QLabel *labNotice = nullptr;
    QLabel *labDesc = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    TOnScreenKeypad *keypad = nullptr;

    // A login (or the first fetch of the shop's data after it) is under way.
    bool busy() const { return busy_; }

    void reject() override;

signals:
    // A login attempt ended and its notices were shown (whatever the outcome).
    void attemptFinished(TLoginOutcome::TKind kind);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void btnOKClick();
    void LoginDone(const TLoginOutcome &outcome);
    void FetchShopData();
    void setBusy(bool on);

    bool busy_ = false;
    bool filled_ = false;
};

// Shows the login dialog modally; true when it closed with a successful login. At program start and for the
// re-login of the main window (which switches automatic login off first).
bool ShowSysLogin(QWidget *parent = nullptr);
