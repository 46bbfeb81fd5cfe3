#pragma once

#include <QDialog>
#include <QTimer>

class QLineEdit;
class QPushButton;

// "取消预约": shows one booking and cancels it. The booking is read again every second while the dialog is open, so
// that a booking made in the cloud shows up by itself once the order sync has brought it ("正在更新数据.." until
// then). In the cloud run modes the cloud cancels it (cancelorder) and the local copy goes; in the local run modes
// the local booking goes. A request that got no answer leaves the dialog open for another try.
class TfrmDlgCancelOrder : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDlgCancelOrder(const QString &billNo, QWidget *parent = nullptr);

    // "取消订单".
    void btnCancelClick();
    // Reads the booking into the fields.
    void FormShow();

    // The five fields in order: 台号, 用户, 方式, 预约日期, 入席时间.
    QList<QLineEdit *> fields() const { return fields_; }
    QPushButton *cancelButton() const { return btnCancel; }
    bool busy() const { return busy_; }
    bool rereading() const { return TimerRead.isActive(); }

    void done(int result) override;
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void cancelInCloud();
    void cancelLocally();
    void tell(const QString &text);

    QString FBillNo;
    bool busy_ = false;
    QTimer TimerRead;
    QList<QLineEdit *> fields_;
    QPushButton *btnCancel;
};
