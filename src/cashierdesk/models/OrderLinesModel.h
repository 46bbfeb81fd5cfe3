#pragma once

#include "dmOrderMaintenance.h"

#include <QAbstractTableModel>
#include <QList>
#include <QSet>

// The dish lines of one order as the order view, the order edit and the print dialog show them, with a footer
// row: "合计：", the number of lines, the average price, the total quantity and the total amount.
// Read-only until editing is switched on; then the price and the quantity of a line can be changed, and the lines
// changed since they were last stored are remembered.
class TOrderLinesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TColumn { BillDate, FoodName, Unit, Price, Qty, Amount, Hobby, Cooker, Operator, Deleted, Remark };

    explicit TOrderLinesModel(QList<TColumn> columns, QObject *parent = nullptr);

    void setLines(QList<TOrderLine> lines);
    const QList<TOrderLine> &lines() const { return lines_; }
    const TOrderLine &line(int row) const { return lines_.at(row); }

    void setEditing(bool on) { editing_ = on; }
    bool editing() const { return editing_; }
    // The line was changed and not stored since; forget clears the mark once it is stored.
    bool changed(int row) const { return changed_.contains(row); }
    void forget(int row) { changed_.remove(row); }

    TColumn columnKind(int column) const { return columns_.at(column); }
    int column(TColumn kind) const { return int(columns_.indexOf(kind)); }
    // The footer text under a column ("" under most).
    QString footer(int column) const;
    // Numbers to the right, texts to the left.
    QVariant alignment(int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    static QString Caption(TColumn column);

signals:
    void footerChanged();

private:
    QList<TColumn> columns_;
    QList<TOrderLine> lines_;
    QSet<int> changed_;
    bool editing_ = false;
};

// The footer of a lines model as a table of one row, so that it lines up under the grid's columns.
class TOrderLinesFooter : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TOrderLinesFooter(TOrderLinesModel *lines);
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    TOrderLinesModel *lines_;
};
