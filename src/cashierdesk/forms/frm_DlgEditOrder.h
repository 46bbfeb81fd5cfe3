#pragma once

#include <QDialog>

class QMenu;
class QPushButton;
class TOnScreenKeypad;
class TOrderSheet;

// "修改订单": the lines of one order, read-only until "修改项" opens the selected line's price and quantity for
// typing (stored when the line is left); "删除项" deletes the selected line in the cloud (deldetails) and marks it
// deleted here, where it stays listed with "是" under "删除". A paid order can be neither changed nor deleted from.
// Both actions are buttons and the grid's context menu.
class TfrmDlgEditOrder : public QDialog {
    Q_OBJECT
public:
    TfrmDlgEditOrder(const QString &billNo, int billStatus, QWidget *parent = nullptr);

    TOrderSheet *sheet() const { return sheet_; }
    QPushButton *editButton() const { return btnEdit; }
    QPushButton *deleteButton() const { return btnDelete; }
    QMenu *contextMenu() const { return menu_; }
    TOnScreenKeypad *keypad() const { return keypad_; }
    bool busy() const { return busy_; }

    void FormShow();
    // "修改项" and "删除项".
    void EditItemClick();
    void DeleteItemClick();

    void done(int result) override;

private:
    // The selected line, unless the order is paid (refused with paidRefusal), nothing is selected or a deletion is
    // under way; -1 then.
    int LineToChange(const QString &paidRefusal);
    void StoreLeftLine(int row);
    void LeaveLine();

    QString FBillNo;
    int FBillStatus;
    bool busy_ = false;
    TOrderSheet *sheet_;
    TOnScreenKeypad *keypad_;
    QPushButton *btnEdit;
    QPushButton *btnDelete;
    QMenu *menu_;
};
