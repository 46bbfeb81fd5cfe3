/*
 * Keeps the rows of one master-data table in memory as a Qt table model and runs a small state
 * machine over them. open reads every row and enters Browse. append or edit copies a row into
 * buffer_ and enters Insert or Edit. post writes the buffer to the database and reads the stored
 * row back, and cancel discards it. While editing, value, data and setValue all go through buffer_
 * for the current row, so a grid and a form over this set see the same unsaved values. A refusal
 * by the database is logged and shown through refused, and the state stays as it was.
 */
#include "MasterDataSet.h"

#include "Prompts.h"
#include "dmSql.h"
#include "utFunctions.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QRegularExpression>

namespace {

// A typed-in or chosen value as the column keeps it; empty text is no value.
QVariant Stored(TValueKind kind, const QVariant &value) {
    // Null stays null for every kind, before any conversion is tried.
    if (value.isNull())
        return {};
    switch (kind) {
    case TValueKind::Flag:
        // Any value that converts to true, such as true or "1", is stored as 1; everything else is
        // stored as 0.
        return value.toBool() ? 1 : 0;
    case TValueKind::Date:
        // Only a QDate becomes text, at the start of its day. Other values for a date column fall
        // through to the text handling below.
        if (value.typeId() == QMetaType::QDate)
            return value.toDate().startOfDay().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        break;
    default:
        break;
    }
    const QString text = value.toString().trimmed();
    // Whitespace-only text counts as empty, so clearing a field stores null rather than spaces.
    if (text.isEmpty())
        return {};
    bool ok = false;
    switch (kind) {
    case TValueKind::Whole: {
        const qlonglong whole = text.toLongLong(&ok);
        // Text that does not parse, such as "12a", becomes null rather than 0.
        return ok ? QVariant(whole) : QVariant();
    }
    case TValueKind::Real: {
        const double real = text.toDouble(&ok);
        return ok ? QVariant(real) : QVariant();
    }
    default:
        // Text and other kinds keep the untrimmed string; the trimmed copy only decided whether
        // the value was empty.
        return value.toString();
    }
}

bool SameValue(const QVariant &a, const QVariant &b) {
    // Compares by text and nullness, so 1 and "1" are the same, while null and an empty string
    // differ.
    return a.isNull() == b.isNull() && a.toString() == b.toString();
}

} // namespace

TMasterDataSet::TMasterDataSet(TMasterTable table, QList<TGridColumn> grid, QObject *parent)
    : QAbstractTableModel(parent), table_(table), grid_(std::move(grid)) {}

TValueKind TMasterDataSet::columnKind(const QString &field) const {
    // This is a linear search over the table's columns; a field not found is treated as text.
    for (const TMasterColumn &column : MasterColumns(table_))
        if (column.name == field)
            return column.kind;
    return TValueKind::Text;
}

bool TMasterDataSet::open() {
    QList<TMasterRow> rows;
    try {
        // Rows are read before the model is reset, so a failed read leaves the shown rows and the
        // state untouched.
        rows = ReadMasterRows(table_);
    } catch (const TDbError &error) {
        WriteLog(QStringLiteral("打开数据集出错：") + error.message(), true);
        return false;
    }
    beginResetModel();
    rows_ = rows;
    // The first row becomes current, or -1 when the table is empty.
    current_ = rows_.isEmpty() ? -1 : 0;
    endResetModel();
    setState(TState::Browse);
    emit currentChanged();
    return true;
}

void TMasterDataSet::close() {
    beginResetModel();
    rows_.clear();
    current_ = -1;
    endResetModel();
    setState(TState::Closed);
    emit currentChanged();
}

bool TMasterDataSet::setCurrent(int row) {
    // dropping_ is set only inside dropCurrentRow. Views reacting to the removal may call
    // setCurrent, and ignoring them leaves current_ for dropCurrentRow to set.
    if (dropping_)
        return false; // a view following the removal of the current row
    // For an out-of-range row or the row that is already current, the result is true only in the
    // second case.
    if (row == current_ || row < 0 || row >= size())
        return row == current_;
    // A failed save keeps both the current row and the edit.
    if (editing() && !post())
        return false;
    current_ = row;
    emit currentChanged();
    return true;
}

const QVariantMap &TMasterDataSet::currentValues() const {
    static const QVariantMap none;
    if (editing())
        return buffer_.values;
    return current_ >= 0 && current_ < size() ? rows_.at(current_).values : none;
}

QVariant TMasterDataSet::value(const QString &field) const {
    return currentValues().value(field);
}

void TMasterDataSet::setValue(const QString &field, const QVariant &value) {
    if (!editing())
        return;
    // The value is converted before it is compared, so a value that is unchanged once converted
    // emits no dataChanged. The contains check still records a null for a field not yet in the
    // buffer.
    const QVariant stored = Stored(columnKind(field), value);
    if (SameValue(buffer_.values.value(field), stored) && buffer_.values.contains(field))
        return;
    buffer_.values.insert(field, stored);
    // Only the row's cells are repainted; currentChanged is not emitted here.
    emitRowChanged(current_);
}

void TMasterDataSet::append() {
    // On a closed set, or when saving the pending row fails, nothing is appended.
    if (state_ == TState::Closed || (editing() && !post()))
        return;
    // The key stays 0 until post's insert returns the real one.
    buffer_ = TMasterRow{0, {}};
    const QVariantMap defaults = newRow ? newRow() : QVariantMap();
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
        buffer_.values.insert(it.key(), Stored(columnKind(it.key()), it.value()));
    beginInsertRows({}, size(), size());
    rows_.append(buffer_);
    endInsertRows();
    current_ = size() - 1;
    setState(TState::Insert);
    emit currentChanged();
}

void TMasterDataSet::edit() {
    // Editing starts only from Browse with a current row. The buffer is a copy, so a cancel leaves
    // rows_ as it was.
    if (state_ != TState::Browse || current_ < 0)
        return;
    buffer_ = rows_.at(current_);
    setState(TState::Edit);
    emitRowChanged(current_);
}

bool TMasterDataSet::post() {
    if (!editing())
        return true;
    QVariantMap values = buffer_.values;
    // beforePost gets a copy and may change it; what it leaves is what gets saved. If the save
    // then fails, buffer_ still holds the values as typed.
    if (beforePost && !beforePost(values))
        return false;
    std::optional<TMasterRow> stored;
    try {
        if (state_ == TState::Insert)
            buffer_.key = InsertMasterRow(table_, values);
        else
            UpdateMasterRow(table_, buffer_.key, values);
        // As stored: a value left empty on a new row shows the table's default.
        stored = ReadMasterRow(table_, buffer_.key);
    } catch (const TDbError &error) {
        refused(QStringLiteral("保存数据出错："), error.message());
        return false;
    }
    // The values read back replace the buffer, so the database's defaults and conversions show. If
    // no row comes back, the values that were sent are kept.
    buffer_.values = stored ? stored->values : values;
    // current_ is still the edited row, because setCurrent and append save before they move.
    rows_[current_] = buffer_;
    setState(TState::Browse);
    emitRowChanged(current_);
    emit currentChanged();
    return true;
}

void TMasterDataSet::cancel() {
    if (!editing())
        return;
    // An inserted row exists only in rows_, so it is removed. For an edited row, leaving the edit
    // state is enough to drop the buffer.
    if (state_ == TState::Insert)
        dropCurrentRow();
    setState(TState::Browse);
    // Repaints the row so it shows the stored values instead of the buffer.
    emitRowChanged(current_);
    emit currentChanged();
}

bool TMasterDataSet::remove() {
    if (state_ == TState::Insert) {
        // An inserted row has no database row to delete.
        cancel();
        return true;
    }
    if (current_ < 0 || state_ == TState::Closed)
        return false;
    try {
        DeleteMasterRow(table_, rows_.at(current_).key);
    } catch (const TDbError &error) {
        refused(QStringLiteral("删除数据出错："), error.message());
        return false;
    }
    dropCurrentRow();
    setState(TState::Browse);
    emit currentChanged();
    return true;
}

bool TMasterDataSet::refresh() {
    const qint64 key = current_ >= 0 && current_ < size() ? rows_.at(current_).key : 0;
    // If open fails afterwards, the set remains closed and empty.
    close();
    if (!open())
        return false;
    // open made row 0 current, so when no row has the remembered key the first row stays current.
    for (int row = 0; row < size(); ++row)
        if (rows_.at(row).key == key)
            setCurrent(row);
    return true;
}

void TMasterDataSet::dropCurrentRow() {
    const int row = current_;
    dropping_ = true;
    // After the removal the same index names the next row, or the new last row. Example: removing
    // index 4 of five rows gives min(4, 3) = 3. An emptied list gives -1.
    beginRemoveRows({}, row, row);
    rows_.removeAt(row);
    endRemoveRows();
    dropping_ = false;
    current_ = std::min(row, size() - 1);
}

void TMasterDataSet::setState(TState state) {
    // Only an actual change emits stateChanged.
    if (state == state_)
        return;
    state_ = state;
    emit stateChanged();
}

void TMasterDataSet::emitRowChanged(int row) {
    // Nothing is emitted for -1 or for an index past the end, such as after the last row was
    // dropped.
    if (row >= 0 && row < size())
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void TMasterDataSet::refused(const QString &what, const QString &message) {
    // The log gets the prefix and the message; the message box shows only the message.
    WriteLog(what + message, true);
    ShowMsgBox(message, QGuiApplication::applicationDisplayName(), MsgBox::OK);
}

QString TMasterDataSet::displayText(const QString &field, const QVariant &value, const QList<TPick> &picks) const {
    // Pick lists are checked first with SameValue, so a pick whose value is null can give an empty
    // cell a text.
    for (const TPick &pick : picks)
        if (SameValue(pick.value, value))
            return pick.text;
    if (value.isNull())
        return {};
    switch (columnKind(field)) {
    case TValueKind::Flag:
        return value.toInt() != 0 ? QStringLiteral("是") : QStringLiteral("否");
    case TValueKind::Date:
        // Dates are stored as "yyyy-MM-dd HH:mm:ss" text, so the first 10 characters are the date.
        return value.toString().left(10);
    case TValueKind::Real:
        // Two decimals are formatted, then trailing zeros and a bare point are stripped: 12.50
        // becomes "12.5" and 3.00 becomes "3".
        return QString::number(value.toDouble(), 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
    default:
        return value.toString();
    }
}

int TMasterDataSet::rowCount(const QModelIndex &parent) const {
    // The table is flat, so any valid parent has no rows.
    return parent.isValid() ? 0 : size();
}

int TMasterDataSet::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(grid_.size());
}

QVariant TMasterDataSet::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= size())
        return {};
    // Every text role gets the display text. An editor therefore opens on the shown text, which
    // setData maps back through the picks.
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::AccessibleTextRole)
        return {};
    const TGridColumn &column = grid_.at(index.column());
    // While editing, the current row shows the buffer and the other rows show their stored values.
    const QVariantMap &values = editing() && index.row() == current_ ? buffer_.values : rows_.at(index.row()).values;
    return displayText(column.field, values.value(column.field), column.picks);
}

bool TMasterDataSet::setData(const QModelIndex &index, const QVariant &value, int role) {
    // Editable only as flags allows: the current row, while editing, with grid editing turned on.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const TGridColumn &column = grid_.at(index.column());
    QVariant stored = value;
    // A pick text is translated back to its stored value, and with duplicate texts the last match
    // wins. Unmatched text goes to setValue and is converted by the column's kind.
    for (const TPick &pick : column.picks)
        if (pick.text == value.toString())
            stored = pick.value;
    setValue(column.field, stored);
    // Returns true even when setValue found nothing to change.
    return true;
}

Qt::ItemFlags TMasterDataSet::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (editableInGrid_ && editing() && index.row() == current_)
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant TMasterDataSet::headerData(int section, Qt::Orientation orientation, int role) const {
    // Titles come from the grid columns; everything else falls back to the base class.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columnCount())
        return grid_.at(section).title;
    return QAbstractTableModel::headerData(section, orientation, role);
}
