#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;

// "收银": the payment of one order. The cashier may change the amount to collect and enter the guest's member
// number, then presses one of six payment buttons. In the cloud run modes the payment goes to the cloud (setpaid)
// and is then noted locally; in the local run modes it is written straight into the order.
// exec() returns MsgBox::IdYes (6) after a payment button, unless the cloud refused the payment.
class Tfrmdlgcasher : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmdlgcasher(const QString &billNo, QWidget *parent = nullptr);

    // The six payment types in button order, with their captions.
    static const QList<QPair<QString, QString>> &PayTypes();

    QPushButton *payButton(const QString &payType) const;
    QLineEdit *payEdit() const { return edt_pay; }
    QLineEdit *memberEdit() const { return Edit1; }
    QToolButton *memberStatus() const { return btnMember; }
    QLabel *amountLabel() const { return labAmount; }
    bool memberValid() const { return FMemberValid; }
    bool busy() const { return busy_; }
    // The amount collected, as typed.
    QString sPaid;

    // On leaving the member field.
    void Edit1Exit();
    void btnPayClick(const QString &payType);

    void reject() override;

private:
    void FormShow();
    void showMemberMark();
    void sendPayment(const QString &payType, double paid);

    QString FBillNo;
    bool FMemberValid = false;
    bool busy_ = false;

    QLabel *lbl_tablenum;
    QLineEdit *edt_billno;
    QLineEdit *edt_billdatetime;
    QLineEdit *edt_amount;
    QLineEdit *edt_paid;
    QLineEdit *edt_pay;
    QLineEdit *Edit1;
    QToolButton *btnMember;
    QLabel *labAmount;
    QTableView *gridLines;
    QList<QPushButton *> payButtons_;
};
