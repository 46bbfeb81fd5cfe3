/*
 * Loads today's order heads of one status for one account and serves them to a table view, with
 * sums for the list footer. The constructor fixes the column set from the status. reopen replaces
 * all rows in one model reset and marks the list open, and sort does nothing until that has
 * happened once. The helper Value gives each column's raw value: sort compares these, and data
 * shows them as text for every column except the three number columns, which it formats and
 * right-aligns.
 */
#include "OrderListModel.h"

#include "dmPub.h"

#include <QSqlQuery>

#include <algorithm>

namespace {

// Titles in the order of TOrderListModel::TColumn.
const QString kColumnTitles[] = {QStringLiteral("订单号"), QStringLiteral("台号"), QStringLiteral("订单日期"),
                                 QStringLiteral("数量"),   QStringLiteral("合计"), QStringLiteral("已收款"),
                                 QStringLiteral("点菜员"), QStringLiteral("备注")};

// The row's value of a column as it sorts: texts, the quantity, money in its smallest units.
QVariant Value(const TOrderListModel::TRow &row, TOrderListModel::TColumn column) {
    // Money columns give units() so that sorting compares whole numbers, not grouped display text.
    switch (column) {
    case TOrderListModel::BillNo:
        return row.billNo;
    case TOrderListModel::TableNum:
        return row.tableNum;
    case TOrderListModel::BillDate:
        return row.billDate;
    case TOrderListModel::Qty:
        return row.qty;
    case TOrderListModel::Amount:
        return row.amount.units();
    case TOrderListModel::Paid:
        return row.paid.units();
    case TOrderListModel::UserName:
        return row.userName;
    case TOrderListModel::Remark:
        return row.remark;
    }
    // Reached only for a value outside the enum; the invalid QVariant then compares as empty.
    return {};
}

} // namespace

QString QtyText(double qty) {
    // The 'g' format with 12 significant digits drops trailing zeros: 3.0 gives "3" and 2.5 gives
    // "2.5". 0.1 + 0.2 still prints "0.3", because 12 digits cut off the binary error.
    return QString::number(qty, 'g', 12);
}

// Status 0 gives seven columns; status 1 or more adds Paid after Amount, for eight.
TOrderListModel::TOrderListModel(int status, QObject *parent) : QAbstractTableModel(parent), status_(status) {
    columns_ = {BillNo, TableNum, BillDate, Qty, Amount};
    if (status >= 1)
        columns_.append(Paid);
    columns_.append({UserName, Remark});
}

void TOrderListModel::reopen(const QString &userNo) {
    // Keeps heads dated today (a zero-day difference from now) of this list's status where the
    // account is either admin or userno, with newest id first. :userno is bound once and used
    // twice.
    static const QString sql = QStringLiteral(
        "SELECT id, billno, tablenum, billdate, qty, amount, paid, username, remark, status FROM t_orderHead "
        "WHERE datediff('d', now(), billdate) = 0 AND status = :status AND (admin = :userno OR userno = :userno) "
        "ORDER BY id DESC");
    // Rows are gathered in a local list first, so if the query throws, the shown rows and the open
    // flag stay as they were.
    QList<TRow> fresh;
    QSqlQuery query = DmConn().Exec(sql, {{QStringLiteral("status"), status_}, {QStringLiteral("userno"), userNo}});
    while (query.next()) {
        TRow row;
        row.id = query.value(0).toLongLong();
        row.billNo = query.value(1).toString();
        row.tableNum = query.value(2).toString();
        row.billDate = query.value(3).toString();
        row.qty = query.value(4).toDouble();
        row.amount = TCurrency::FromDouble(query.value(5).toDouble());
        row.paid = TCurrency::FromDouble(query.value(6).toDouble());
        row.userName = query.value(7).toString();
        row.remark = query.value(8).toString();
        row.status = query.value(9).toInt();
        fresh.append(row);
    }
    // The reset makes attached views drop their old indexes and read the row count again.
    beginResetModel();
    rows_ = fresh;
    open_ = true;
    endResetModel();
}

int TOrderListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int TOrderListModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant TOrderListModel::data(const QModelIndex &index, int role) const {
    // Only the row is checked; the column comes from the view and is within columns_.
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const TRow &row = rows_.at(index.row());
    const TColumn column = columns_.at(index.column());
    // Alignment is answered for every role-less check, before the display-role filter below.
    if (role == Qt::TextAlignmentRole)
        return column == Qty || column == Amount || column == Paid ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                                   : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    // Accessible text repeats the display text, so screen readers hear the formatted numbers.
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    switch (column) {
    case Qty:
        return QtyText(row.qty);
    case Amount:
        return row.amount.toGrouped2();
    case Paid:
        return row.paid.toGrouped2();
    default:
        return Value(row, column);
    }
}

QVariant TOrderListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section >= columns_.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    // columns_ holds enum values, which index kColumnTitles directly. With status 0, section 5 is
    // UserName (value 6), so it gets title 6.
    return kColumnTitles[columns_.at(section)];
}

void TOrderListModel::sort(int column, Qt::SortOrder order) {
    // Ignored before the first reopen and for sections outside the column list.
    if (!open_ || column < 0 || column >= columns_.size())
        return;
    const TColumn kind = columns_.at(column);
    emit layoutAboutToBeChanged();
    // A stable sort keeps the query's id-descending order among equal keys. Sorted by table, two
    // orders of one table stay newest first.
    std::stable_sort(rows_.begin(), rows_.end(), [&](const TRow &a, const TRow &b) {
        const QVariant left = Value(a, kind);
        const QVariant right = Value(b, kind);
        const auto ordering = QVariant::compare(left, right);
        // Descending swaps the test instead of negating it, so equal keys compare false both ways,
        // as stable_sort requires.
        return order == Qt::AscendingOrder ? ordering < 0 : ordering > 0;
    });
    emit layoutChanged();
}

// Summed over every row in the list, whatever the sort order.
double TOrderListModel::qtySum() const {
    double sum = 0;
    for (const TRow &row : rows_)
        sum += row.qty;
    return sum;
}

TCurrency TOrderListModel::amountSum() const {
    TCurrency sum;
    for (const TRow &row : rows_)
        sum += row.amount;
    return sum;
}

TCurrency TOrderListModel::paidSum() const {
    TCurrency sum;
    for (const TRow &row : rows_)
        sum += row.paid;
    return sum;
}
