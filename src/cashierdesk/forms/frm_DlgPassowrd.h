#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TOnScreenKeypad;

// "认证登录": the logged-in staff member types the login password again before the reports or the settings open.
class TfrmDlgPassowrd : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDlgPassowrd(QWidget *parent = nullptr);

    QLabel *labPrompt = nullptr;
    QLineEdit *edtPassword = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    TOnScreenKeypad *keypad = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void btnOKClick();
};

// Shows the dialog modally; true when the password typed was the login password.
bool CheckLoginPassword(QWidget *parent = nullptr);
