#pragma once

#include <QDialog>

class QPushButton;

// The chooser of an occupied board entry (seated, dining, paid): what to do with its order.
class TfrmTableSelect : public QDialog {
    Q_OBJECT
public:
    enum TChoice { None, PrintBill, Checkout, ShowDetail, AddDishes, ClearTable };

    // Captioned tableNum + "--选择操作功能"; "加菜" is off for a paid order, "清台" only on for a paid one.
    TfrmTableSelect(const QString &tableNum, const QString &billNo, int status, QWidget *parent = nullptr);
    TChoice choice() const { return choice_; }

    QString FTableNum;
    QString Fbillno;
    int FStatus;

    QPushButton *btnPrint = nullptr;
    QPushButton *btnCasher = nullptr;
    QPushButton *btnDetail = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnClear = nullptr;
    QPushButton *btnClose = nullptr;

private:
    QPushButton *addChoice(const QString &text, TChoice choice);
    TChoice choice_ = None;
};
