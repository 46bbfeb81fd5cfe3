/*
 * Builds basket lines from dish picks, turns a list of lines into the setorder form, and keeps the
 * basket as a read-only table model. append, removeLine and clear each wrap their change in the
 * begin/end notifications views need and then emit totalsChanged, so footers re-read totalQty and
 * totalAmount.
 */
#include "BasketModel.h"

#include "uCloudActions.h"

TBasketLine MakePick(const TDish &dish, int portion, const QString &hobby) {
    // The portion index is clamped to the dish's portions: with 3 portions, 7 becomes 2 and -1
    // becomes 0, so a dish with one portion always sells portion 0.
    const TDishPortion &chosen = dish.portions.value(qBound(0, portion, int(dish.portions.size()) - 1));
    TBasketLine line;
    // Name "Noodles" with unit "bowl" gives "Noodles/bowl".
    line.foodname = dish.foodname + QLatin1Char('/') + chosen.unit;
    line.price = chosen.price;
    line.foodno = dish.sid;
    line.discount = dish.discount;
    line.cooker = dish.cooker;
    line.print = dish.print;
    line.image = dish.imageURL;
    line.hobby = hobby;
    return line;
}

QString BasketOrderForm(const TLoginSnapshot &login, const QString &tableNum, const QString &billPrinter,
                        const QList<TBasketLine> &lines) {
    // Quantities and amounts are summed for the order head, while each form line keeps its own
    // price and quantity as text.
    int qty = 0;
    TCurrency amount;
    QList<TSetOrderLine> formLines;
    for (const TBasketLine &line : lines) {
        qty += line.qty;
        amount += line.amount();
        formLines.append({QString::number(line.foodno), line.foodname, line.price.toShortest(),
                          QString::number(line.qty), line.image, line.hobby, line.print, line.cooker});
    }
    return SetOrderBody(login, {tableNum, QString::number(qty), amount.toShortest(), billPrinter}, formLines);
}

int TBasketModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(lines_.size());
}

int TBasketModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TBasketModel::data(const QModelIndex &index, int role) const {
    // Rows past the end give no data.
    if (!index.isValid() || index.row() >= lines_.size())
        return {};
    const TBasketLine &line = lines_.at(index.row());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        switch (index.column()) {
        case ColName:
            // The preparation, when there is one, follows the name in parentheses.
            return line.hobby.isEmpty() ? line.foodname : line.foodname + QStringLiteral(" (") + line.hobby + ')';
        case ColQty:
            return QString::number(line.qty);
        case ColAmount:
            return line.amount().toFixed2();
        }
    }
    // Quantity and amount are right-aligned; the name stays left-aligned.
    if (role == Qt::TextAlignmentRole && index.column() != ColName)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant TBasketModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case ColName:
        return QStringLiteral("名称");
    case ColQty:
        return QStringLiteral("数量");
    case ColAmount:
        return QStringLiteral("金额");
    }
    return {};
}

void TBasketModel::append(const TBasketLine &line) {
    // New lines always go at the end.
    beginInsertRows({}, int(lines_.size()), int(lines_.size()));
    lines_.append(line);
    endInsertRows();
    emit totalsChanged();
}

void TBasketModel::removeLine(int row) {
    // An out-of-range row is ignored without a signal.
    if (row < 0 || row >= lines_.size())
        return;
    beginRemoveRows({}, row, row);
    lines_.removeAt(row);
    endRemoveRows();
    emit totalsChanged();
}

void TBasketModel::clear() {
    beginResetModel();
    lines_.clear();
    endResetModel();
    emit totalsChanged();
}

int TBasketModel::totalQty() const {
    int sum = 0;
    for (const TBasketLine &line : lines_)
        sum += line.qty;
    return sum;
}

TCurrency TBasketModel::totalAmount() const {
    TCurrency sum;
    for (const TBasketLine &line : lines_)
        sum += line.amount();
    return sum;
}
