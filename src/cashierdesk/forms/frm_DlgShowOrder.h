#pragma once

#include <QDialog>

class QPushButton;
class TOrderSheet;

// "订单显示": one order read-only, its head and its dish lines. "刷新" reads it again.
class TfrmDlgShowOrder : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDlgShowOrder(const QString &billNo, QWidget *parent = nullptr);

    TOrderSheet *sheet() const { return sheet_; }
    QPushButton *refreshButton() const { return btnRefresh; }

    void FormShow();

private:
    QString FBillNO;
    TOrderSheet *sheet_;
    QPushButton *btnRefresh;
};
