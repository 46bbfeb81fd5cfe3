#pragma once

#include "OrderLinesModel.h"

#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QTableView;

// One order as the order dialogs show it: the table in large type, the fields "单号：", "时间：", "金额：" and
// "己收款：" (amounts with two decimals), the grid of its dish lines (read-only unless the lines model is put into
// editing) and the footer row under the grid.
class TOrderSheet : public QWidget {
    Q_OBJECT
public:
    TOrderSheet(QList<TOrderLinesModel::TColumn> columns, QWidget *parent = nullptr);

    // Reads the head and the lines of the bill again. A database error is logged with logPrefix; the sheet then
    // shows what it showed before.
    void load(const QString &billNo, const QString &logPrefix);

    // The head as last read; nothing when the order has no head (yet).
    const std::optional<TOrderHeadView> &head() const { return head_; }
    TOrderLinesModel *lines() const { return lines_; }
    QTableView *grid() const { return grid_; }
    QTableView *footerGrid() const { return footer_; }
    // The texts shown.
    QString tableText() const;
    QString billNoText() const;
    QString billDateText() const;
    QString amountText() const;
    QString paidText() const;
    // The selected line's row; -1 when none.
    int currentRow() const;

private:
    void showHead();

    std::optional<TOrderHeadView> head_;
    TOrderLinesModel *lines_;
    QLabel *labTable;
    QLineEdit *edtBillNo;
    QLineEdit *edtBillDate;
    QLineEdit *edtAmount;
    QLineEdit *edtPaid;
    QTableView *grid_;
    QTableView *footer_;
};
