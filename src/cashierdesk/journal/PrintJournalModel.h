#pragma once

#include "dmPrintJournal.h"

#include <QAbstractTableModel>
#include <QList>

// The rows of the print journal as the journal page lists them, newest first. Read-only.
class TPrintJournalModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TColumn { Time, Printer, Kind, Table, BillNo, Dish, Result, Duration, Program, Model, Address, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void setRows(QList<TPrintJobRecord> rows);
    const TPrintJobRecord &row(int index) const { return rows_.at(index); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // What the result column says: "已打印", or "失败：" and the reason.
    static QString ResultText(const TPrintJobRecord &row);

private:
    QList<TPrintJobRecord> rows_;
};
