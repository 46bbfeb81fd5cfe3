#pragma once

#include "ReportColumns.h"

#include <QAbstractTableModel>
#include <QStringList>

// The rows of one report tab as its grid shows them: the tab's columns, formatted cells, an in-memory sort and
// the footer row. Empty and closed until the first query of the tab.
class TReportTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TReportTableModel(const TReportTab &tab, QObject *parent = nullptr);

    const TReportTab &tab() const { return tab_; }

    // The result of a query: the model is open from now on.
    void setRows(const TReportRows &rows);
    // No rows and closed again (a failed query).
    void close();
    bool isOpen() const { return open_; }

    // The value of a cell by the tab's column, as stored.
    QVariant value(int row, int column) const;
    // What the footer row shows under each column.
    QStringList footerTexts() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Sorts the rows in memory by one column; does nothing while the model is closed.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    bool isNumberColumn(int column) const;

    TReportTab tab_;
    QList<QVariantList> rows_; // one value per tab column
    bool open_ = false;
};
