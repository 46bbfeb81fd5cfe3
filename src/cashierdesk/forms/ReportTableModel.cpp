/*
 * Holds one report tab's rows in the tab's column order and shows them through Qt's model
 * interface. setRows maps the query result's fields onto the tab's columns by name and opens the
 * model, and close empties it again. data formats each cell by its column's format and aligns
 * numeric columns right. footerTexts computes the footer from the stored values, and sort reorders
 * rows_ in place, so value and data follow the sorted order.
 */
#include "ReportTableModel.h"

#include <QCollator>

#include <algorithm>

namespace {

bool IsNumber(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

// Empty values first, numbers by their value, texts in the order of the machine's language.
int Compare(const QVariant &a, const QVariant &b, const QCollator &collator) {
    // Empty values come before all others: a null a against a set b gives 0 - 1 = -1, and two
    // nulls compare equal.
    if (a.isNull() || b.isNull())
        return int(b.isNull()) - int(a.isNull());
    // Values compare by number only when both sides have a number type; a number against a text,
    // or two texts, go to the collator as strings.
    if (IsNumber(a) && IsNumber(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    return collator.compare(a.toString(), b.toString());
}

} // namespace

TReportTableModel::TReportTableModel(const TReportTab &tab, QObject *parent) : QAbstractTableModel(parent), tab_(tab) {}

void TReportTableModel::setRows(const TReportRows &rows) {
    // Matching ignores case and takes the first field that matches: tab columns total and name
    // against fields NAME, x, TOTAL give source 2, 0.
    QList<int> source; // field of the result for each column of the tab, -1 when the result has none
    for (const TReportColumn &column : tab_.columns) {
        int found = -1;
        for (int i = 0; i < rows.fields.size() && found < 0; ++i)
            if (rows.fields.at(i).compare(column.field, Qt::CaseInsensitive) == 0)
                found = i;
        source << found;
    }
    beginResetModel();
    rows_.clear();
    rows_.reserve(rows.rows.size());
    for (const QVariantList &row : rows.rows) {
        QVariantList cells;
        for (int i : std::as_const(source))
            cells << (i >= 0 ? row.value(i) : QVariant());
        rows_ << cells;
    }
    open_ = true;
    endResetModel();
}

void TReportTableModel::close() {
    beginResetModel();
    rows_.clear();
    open_ = false;
    endResetModel();
}

QVariant TReportTableModel::value(int row, int column) const {
    return rows_.value(row).value(column);
}

QStringList TReportTableModel::footerTexts() const {
    QStringList texts;
    for (int c = 0; c < tab_.columns.size(); ++c) {
        const TReportColumn &column = tab_.columns.at(c);
        switch (column.footer) {
        case TReportFooter::None:
            texts << QString();
            break;
        case TReportFooter::Caption:
            texts << QStringLiteral("合计：");
            break;
        case TReportFooter::Count:
            texts << QString::number(rows_.size());
            break;
        case TReportFooter::Sum: {
            double sum = 0;
            for (const QVariantList &row : rows_)
                sum += row.at(c).toDouble();
            texts << FormatReportValue(sum, column.format);
            break;
        }
        }
    }
    return texts;
}

int TReportTableModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int TReportTableModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(tab_.columns.size());
}

bool TReportTableModel::isNumberColumn(int column) const {
    const TReportColumn &shown = tab_.columns.at(column);
    // A column counts as numeric when its footer sums it, it is a money column, or the first row's
    // value in it has a number type; later rows are not checked.
    return shown.footer == TReportFooter::Sum || shown.format == TReportFormat::Money ||
           (!rows_.isEmpty() && IsNumber(rows_.first().at(column)));
}

QVariant TReportTableModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size() || index.column() >= tab_.columns.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return FormatReportValue(rows_.at(index.row()).at(index.column()), tab_.columns.at(index.column()).format);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignVCenter |
                                   (isNumberColumn(index.column()) ? Qt::AlignRight : Qt::AlignLeft));
    return {};
}

QVariant TReportTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= tab_.columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return tab_.columns.at(section).title;
    return QAbstractTableModel::headerData(section, orientation, role);
}

void TReportTableModel::sort(int column, Qt::SortOrder order) {
    if (!open_ || column < 0 || column >= tab_.columns.size())
        return;
    QCollator collator;
    // Numeric mode compares runs of digits inside texts by value, so 台2 comes before 台10.
    collator.setNumericMode(true);
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The stable sort keeps rows with equal keys in their current order. Descending only reverses
    // the comparison, so null cells then go last.
    std::stable_sort(rows_.begin(), rows_.end(), [&](const QVariantList &a, const QVariantList &b) {
        const int c = Compare(a.at(column), b.at(column), collator);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
