#pragma once

#include "dmMasterEdit.h"

#include <QAbstractTableModel>

#include <functional>

// A text shown in a pick list and the value stored for it.
struct TPick {
    QString text;
    QVariant value;
};

// A column of an editor's grid: the table column, its title and, for a pick list, the texts it offers.
struct TGridColumn {
    QString field;
    QString title;
    QList<TPick> picks;
};

// The rows of one master-data table as an editor works on them, like a data set of a form: closed, browsing, or
// one row being edited or inserted. Values of the row being edited live in a buffer until it is saved; a save or
// delete that the database refuses shows the database's message (and is logged) and leaves everything as it was,
// the row still being edited. The grid shows the display text of every cell (pick lists by their text).
class TMasterDataSet : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class TState { Closed, Browse, Edit, Insert };

    TMasterDataSet(TMasterTable table, QList<TGridColumn> grid, QObject *parent = nullptr);

    // Defaults of a new row.
    std::function<QVariantMap()> newRow;
    // Asked before a row is saved, with the values to be saved; false abandons the save (the row stays edited).
    std::function<bool(QVariantMap &values)> beforePost;
    // The grid's cells of the edited row can be typed into (editors without a form).
    void setEditableInGrid(bool editable) { editableInGrid_ = editable; }

    // Reads the rows; false (nothing read, the set stays closed) when the database refuses.
    bool open();
    void close();

    TState state() const { return state_; }
    bool editing() const { return state_ == TState::Edit || state_ == TState::Insert; }
    int current() const { return current_; }
    int size() const { return int(rows_.size()); }
    // Moves to a row; a row being edited is saved first, and when that fails the set stays where it was.
    bool setCurrent(int row);

    // A value of the current row (of the buffer while it is edited); null when there is no current row.
    QVariant value(const QString &field) const;
    // Changes a value of the row being edited (typed text is turned into the column's kind); nothing otherwise.
    void setValue(const QString &field, const QVariant &value);

    void append();
    void edit();
    // Saves the edited row; false when it stays edited (refused by beforePost or by the database).
    bool post();
    void cancel();
    // Deletes the current row (an inserted row is just dropped); false when the database refused.
    bool remove();
    // Closes and opens again, staying on the same row where it is still there.
    bool refresh();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const TGridColumn &gridColumn(int column) const { return grid_.at(column); }
    // The text a value is shown as in a column (a pick list's text, "是"/"否" for a switch, a date as yyyy-MM-dd).
    QString displayText(const QString &field, const QVariant &value, const QList<TPick> &picks = {}) const;
    TValueKind columnKind(const QString &field) const;

signals:
    void stateChanged();
    // Another row became current, or the current row was saved, dropped or read again (not on setValue: a form
    // being typed into keeps what it shows).
    void currentChanged();

private:
    const QVariantMap &currentValues() const;
    void setState(TState state);
    // Takes the current row out of the list (not out of the table).
    void dropCurrentRow();
    void emitRowChanged(int row);
    // Shows and logs a statement the database refused.
    void refused(const QString &what, const QString &message);

    TMasterTable table_;
    QList<TGridColumn> grid_;
    QList<TMasterRow> rows_;
    TMasterRow buffer_;
    int current_ = -1;
    TState state_ = TState::Closed;
    bool editableInGrid_ = false;
    bool dropping_ = false;
};
