/*
 * Shows a list of recorded print jobs as a flat table model, one row per job and one column per
 * TColumn. Cells give text for display and accessibility, and the result cell of a failed job also
 * gets its own text colour.
 */
#include "PrintJournalModel.h"

#include <QColor>

void TPrintJournalModel::setRows(QList<TPrintJobRecord> rows) {
    // The whole list is swapped between the reset calls, so attached views drop their old rows and
    // read the new ones.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int TPrintJournalModel::rowCount(const QModelIndex &parent) const {
    // A flat table: no item has children, so only the invalid root reports rows.
    return parent.isValid() ? 0 : int(rows_.size());
}

int TPrintJournalModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QString TPrintJournalModel::ResultText(const TPrintJobRecord &row) {
    // A job that failed with reason "超时" reads "失败：超时".
    return row.printed ? QStringLiteral("已打印") : QStringLiteral("失败：") + row.reason;
}

QVariant TPrintJournalModel::data(const QModelIndex &index, int role) const {
    // Guards against an index left over from before a setRows reset.
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const TPrintJobRecord &row = rows_.at(index.row());
    // Checked before the role filter below, since that filter returns nothing for the foreground
    // role.
    if (role == Qt::ForegroundRole && index.column() == Result && !row.printed)
        return QColor(0xC0, 0x10, 0x10);
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    switch (TColumn(index.column())) {
    case Time:
        return row.time.toString(QStringLiteral("MM-dd HH:mm:ss"));
    case Printer:
        return row.printName;
    case Kind:
        return PrintJobKindCaption(row.kind);
    case Table:
        return row.tableNum;
    case BillNo:
        return row.billNo;
    case Dish:
        return row.dish;
    case Result:
        return ResultText(row);
    case Duration:
        // A job that took 250 ms reads "250 毫秒".
        return QStringLiteral("%1 毫秒").arg(row.durationMs);
    case Program:
        return row.program;
    case Model:
        return row.model;
    case Address:
        return row.address;
    case ColumnCount:
        break;
    }
    return {};
}

QVariant TPrintJournalModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // One title per TColumn in enum order; the ColumnCount-sized array keeps titles and columns
    // the same count.
    static const char *const titles[ColumnCount] = {"时间", "打印机", "类别", "台号",     "单号", "菜品",
                                                    "结果", "用时",   "程序", "连接方式", "地址"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(titles[section]) : QVariant();
}
