/*
 * A table model over order lines whose visible columns come from the caller's list, so every
 * column index is mapped through columns_ to a TColumn. Price and Qty cells become editable only
 * while editing_ is set. setData checks the value, marks the row in changed_, and emits
 * dataChanged for the row and footerChanged. TOrderLinesFooter is a one-row model with the same
 * columns that reads each cell from footer() and repaints on footerChanged. setLines replaces all
 * rows and forgets earlier changes.
 */
#include "OrderLinesModel.h"

namespace {

bool IsNumberColumn(TOrderLinesModel::TColumn column) {
    return column == TOrderLinesModel::Price || column == TOrderLinesModel::Qty || column == TOrderLinesModel::Amount;
}

// The average of the prices, to the cent.
QString AveragePrice(const QList<TOrderLine> &lines) {
    // Without lines there is no average, and the cell stays blank.
    if (lines.isEmpty())
        return QString();
    qint64 units = 0;
    for (const TOrderLine &line : lines)
        units += line.price.units();
    const qint64 count = lines.size();
    const qint64 half = count / 2;
    // Rounds half away from zero in units: 100 and 101 sum to 201, so (201 + 1) / 2 = 101; -201
    // gives (-201 - 1) / 2 = -101.
    const qint64 average = units >= 0 ? (units + half) / count : (units - half) / count;
    return TCurrency::FromUnits(average).toFixed2();
}

} // namespace

TOrderLinesModel::TOrderLinesModel(QList<TColumn> columns, QObject *parent)
    : QAbstractTableModel(parent), columns_(std::move(columns)) {}

QString TOrderLinesModel::Caption(TColumn column) {
    switch (column) {
    case BillDate:
        return QStringLiteral("订单日期");
    case FoodName:
        return QStringLiteral("名称");
    case Unit:
        return QStringLiteral("单位");
    case Price:
        return QStringLiteral("单价");
    case Qty:
        return QStringLiteral("数量");
    case Amount:
        return QStringLiteral("合计");
    case Hobby:
        return QStringLiteral("偏好");
    case Cooker:
        return QStringLiteral("厨师");
    case Operator:
        return QStringLiteral("点菜员");
    case Deleted:
        return QStringLiteral("删除");
    case Remark:
        return QStringLiteral("备注");
    }
    return QString();
}

void TOrderLinesModel::setLines(QList<TOrderLine> lines) {
    beginResetModel();
    lines_ = std::move(lines);
    // New rows start with no edits recorded.
    changed_.clear();
    endResetModel();
    emit footerChanged();
}

int TOrderLinesModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(lines_.size());
}

int TOrderLinesModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant TOrderLinesModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= lines_.size())
        return {};
    const TColumn column = columns_.at(index.column());
    // Alignment is answered for any role value before row data is read.
    if (role == Qt::TextAlignmentRole)
        return alignment(index.column());
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::AccessibleTextRole)
        return {};
    const TOrderLine &line = lines_.at(index.row());
    switch (column) {
    case BillDate:
        return line.billdate;
    case FoodName:
        return line.foodname;
    case Unit:
        return line.unit;
    case Price:
        // The editor starts from the shortest form of the price, the view shows two decimals.
        return role == Qt::EditRole ? line.price.toShortest() : line.price.toFixed2();
    case Qty:
        return QString::number(line.qty);
    case Amount:
        return line.amount().toGrouped2();
    case Hobby:
        return line.hobby;
    case Cooker:
        return line.cooker;
    case Operator:
        return line.username;
    case Deleted:
        return line.deleted() ? QStringLiteral("是") : QString();
    case Remark:
        return line.remark;
    }
    return {};
}

Qt::ItemFlags TOrderLinesModel::flags(const QModelIndex &index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Only Price and Qty columns, and only while editing_ is set.
    if (editing_ && index.isValid() && (columns_.at(index.column()) == Price || columns_.at(index.column()) == Qty))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool TOrderLinesModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    // Going through flags means any cell that is not editable refuses the value.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    TOrderLine &line = lines_[index.row()];
    const QString text = value.toString().trimmed();
    if (columns_.at(index.column()) == Price) {
        const std::optional<TCurrency> price = TCurrency::Parse(text);
        if (!price || *price < TCurrency() || price->units() % 100 != 0 || *price >= TCurrency::FromInt(1000000))
            return false; // whole cents, not negative, a price a dish can have
        // The same price is accepted without marking the row changed or signalling.
        if (*price == line.price)
            return true;
        line.price = *price;
    } else {
        bool whole = false;
        const int qty = text.toInt(&whole);
        // Quantities must be whole numbers from 1 to 9999; "0" and "2.5" are refused.
        if (!whole || qty < 1 || qty > 9999)
            return false;
        if (qty == line.qty)
            return true;
        line.qty = qty;
    }
    // changed_ collects the edited rows until the next setLines.
    changed_.insert(index.row());
    // The whole row is repainted, since the amount depends on both price and quantity.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    emit footerChanged();
    return true;
}

QVariant TOrderLinesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Sections outside the chosen columns fall back to the base header.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columns_.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return Caption(columns_.at(section));
}

QVariant TOrderLinesModel::alignment(int column) const {
    // Bounds-checked because the footer passes its own column indices.
    const bool number = column >= 0 && column < columns_.size() && IsNumberColumn(columns_.at(column));
    return QVariant::fromValue(number ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
}

QString TOrderLinesModel::footer(int column) const {
    if (column < 0 || column >= columns_.size())
        return QString();
    switch (columns_.at(column)) {
    case BillDate:
        return QStringLiteral("合计：");
    case FoodName:
        // Under the name column the footer shows the number of lines.
        return QString::number(lines_.size());
    case Price:
        return AveragePrice(lines_);
    case Qty: {
        // Summed in 64 bits.
        qint64 qty = 0;
        for (const TOrderLine &line : lines_)
            qty += line.qty;
        return QString::number(qty);
    }
    case Amount: {
        TCurrency sum;
        for (const TOrderLine &line : lines_)
            sum += line.amount();
        return sum.toGrouped2();
    }
    default:
        return QString();
    }
}

TOrderLinesFooter::TOrderLinesFooter(TOrderLinesModel *lines) : QAbstractTableModel(lines), lines_(lines) {
    // The check keeps index(0, -1) from being built when there are no columns.
    connect(lines, &TOrderLinesModel::footerChanged, this, [this] {
        if (lines_->columnCount() > 0)
            emit dataChanged(index(0, 0), index(0, lines_->columnCount() - 1));
    });
}

int TOrderLinesFooter::rowCount(const QModelIndex &parent) const {
    // Always one row, the totals row.
    return parent.isValid() ? 0 : 1;
}

int TOrderLinesFooter::columnCount(const QModelIndex &parent) const {
    // Follows the line model, so both tables have the same columns.
    return parent.isValid() ? 0 : lines_->columnCount();
}

QVariant TOrderLinesFooter::data(const QModelIndex &index, int role) const {
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return lines_->footer(index.column());
    if (role == Qt::TextAlignmentRole)
        return lines_->alignment(index.column());
    return {};
}
