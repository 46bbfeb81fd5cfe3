#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class TTouchDateTime;

// "预约订房/台": books a room or table for a guest, named by a mobile number, at a seating time. In the cloud run
// modes the booking goes to the cloud (setbookorder) and comes back with the next order sync; in the local run
// modes it is stored at once as an order head with status 3 (without the seating time). The dialog closes after a
// booking was tried; exec() returns Accepted when it was booked.
class TfrmDlgBookTable : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDlgBookTable(const QString &tableNum, QWidget *parent = nullptr);

    // A booker's number: 11 characters after trimming, "13" or "15" first, digits from the third on.
    static bool PhoneAccepted(const QString &phone);

    // "确定预约".
    void btnOkClick();

    QLineEdit *phoneEdit() const { return edtPhone; }
    TTouchDateTime *seatingTime() const { return dtpEntry; }
    QPushButton *okButton() const { return btnOk; }
    bool busy() const { return busy_; }

    void reject() override;

private:
    void bookLocally(const QString &phone);
    void bookInCloud(const QString &phone);
    void booked(bool ok);

    QString FtableNum;
    bool busy_ = false;

    QLineEdit *edtTable;
    QLineEdit *edtPhone;
    TTouchDateTime *dtpEntry;
    QPushButton *btnOk;
};
