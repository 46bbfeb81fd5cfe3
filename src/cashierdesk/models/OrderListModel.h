#pragma once

#include "TCurrency.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>

// One of today's order lists of the main window: the heads of one status of the logged-in account, newest first.
// Read-only; a click on a column title sorts by that column.
class TOrderListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct TRow {
        qint64 id = 0;
        QString billNo;
        QString tableNum;
        QString billDate;
        double qty = 0;
        TCurrency amount;
        TCurrency paid;
        QString userName;
        QString remark;
        int status = 0;
    };
    enum TColumn { BillNo, TableNum, BillDate, Qty, Amount, Paid, UserName, Remark };

    // status: 0 new, 1 printed, 2 paid; the paid column shows on the lists of printed and paid orders.
    explicit TOrderListModel(int status, QObject *parent = nullptr);

    // Reads the list again for the account userNo; throws TDbError.
    void reopen(const QString &userNo);
    bool isOpen() const { return open_; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

    const TRow &row(int index) const { return rows_.at(index); }
    TColumn columnKind(int column) const { return columns_.at(column); }
    int status() const { return status_; }

    // Footer sums.
    double qtySum() const;
    TCurrency amountSum() const;
    TCurrency paidSum() const;
    bool showsPaid() const { return columns_.contains(Paid); }

private:
    int status_;
    QList<TColumn> columns_;
    QList<TRow> rows_;
    bool open_ = false;
};

// Number text as the lists show quantities: "3", "2.5".
QString QtyText(double qty);
