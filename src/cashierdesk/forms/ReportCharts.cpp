/*
 * Turns a report tab's rows into bar-chart data and draws it with Qt Charts. ReportChartData uses
 * Totals to group rows by a category column and sum a value column. It then either lays out one
 * bar per day of the range or ranks the categories with TakeLargest. ShowReportChart clears the
 * chart and builds one bar set, a value axis and a category axis; above kDatedBars bars it uses a
 * sparse category axis.
 */
#include "ReportCharts.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QHorizontalBarSeries>
#include <QMap>
#include <QValueAxis>

#include <algorithm>

namespace {

constexpr int kBestDishes = 10;
constexpr int kDatedBars = 16; // more bars than this get short labels and no value on each bar

int ColumnOf(const TReportTab &tab, const char *field) {
    // Field names match regardless of case; -1 when the tab has no such column.
    for (int i = 0; i < tab.columns.size(); ++i)
        if (tab.columns.at(i).field.compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Sums of one column per category column value.
QMap<QString, double> Totals(const TReportTableModel &model, const char *category, const char *value) {
    const int c = ColumnOf(model.tab(), category), v = ColumnOf(model.tab(), value);
    QMap<QString, double> totals;
    // Rows with the same category text add up: two rows for one dish with 3 and 2 give 5.
    for (int row = 0; row < model.rowCount(); ++row)
        totals[model.value(row, c).toString()] += model.value(row, v).toDouble();
    return totals;
}

// The categories by their value, largest first (names in order where equal), at most limit of them.
void TakeLargest(const QMap<QString, double> &totals, int limit, TReportChartData &data) {
    // QMap yields names in sorted order, and stable_sort keeps that order among equal values.
    // Totals a=5, b=7, c=5 rank as b, a, c.
    QList<std::pair<QString, double>> ranked(totals.keyValueBegin(), totals.keyValueEnd());
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    // mid returns every entry when limit exceeds their number.
    for (const auto &[name, value] : ranked.mid(0, limit)) {
        data.categories << (name.isEmpty() ? QStringLiteral("（无）") : name);
        data.values << value;
    }
}

} // namespace

bool ReportHasChart(TReportKind kind) {
    return kind == TReportKind::Days || kind == TReportKind::Dishes || kind == TReportKind::Waiters;
}

TReportChartData ReportChartData(const TReportTableModel &model, const TReportRange &range) {
    TReportChartData data;
    switch (model.tab().kind) {
    case TReportKind::Days: {
        data.title = QStringLiteral("每日销售合计（元）");
        const QMap<QString, double> perDay = Totals(model, "bd", "sAmount");
        // Every day from range.from to range.to is included, ends inclusive. An invalid start
        // gives no bars. Days are looked up as ISO text, and days missing from perDay get 0.
        for (QDate day = range.from; day.isValid() && day <= range.to; day = day.addDays(1)) {
            data.categories << day.toString(QStringLiteral("MM-dd"));
            data.values << perDay.value(day.toString(Qt::ISODate));
        }
        if (range.from.isValid())
            data.axisTitle = range.from.toString(Qt::ISODate) + QStringLiteral(" 至 ") + range.to.toString(Qt::ISODate);
        break;
    }
    case TReportKind::Dishes:
        data.title = QStringLiteral("销量前十的菜品（数量）");
        data.horizontal = true;
        TakeLargest(Totals(model, "foodname", "totalqty"), kBestDishes, data);
        break;
    case TReportKind::Waiters:
        data.title = QStringLiteral("点菜员合计（元）");
        // No more categories than rows can exist, so this limit keeps every waiter.
        TakeLargest(Totals(model, "username", "total"), int(model.rowCount()), data);
        break;
    default:
        break;
    }
    return data;
}

void ShowReportChart(QChart *chart, const TReportChartData &data) {
    // removeAllSeries deletes the series. Axes are removed one by one and deleted here, because
    // removeAxis hands ownership back to the caller.
    chart->removeAllSeries();
    for (QAbstractAxis *axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    chart->setTitle(data.title);
    chart->legend()->hide();

    auto *set = new QBarSet(data.title);
    QList<double> values = data.values;
    QStringList categories = data.categories;
    // A horizontal series draws its first bar at the bottom, so the largest, ranked first, ends up
    // on top after reversing.
    if (data.horizontal) { // the largest on top
        std::reverse(values.begin(), values.end());
        std::reverse(categories.begin(), categories.end());
    }
    set->append(values);
    set->setLabelColor(Qt::black);
    QFont small = chart->titleFont();
    small.setBold(false);
    small.setPointSize(10);
    set->setLabelFont(small);
    QAbstractBarSeries *series = data.horizontal ? static_cast<QAbstractBarSeries *>(new QHorizontalBarSeries)
                                                 : static_cast<QAbstractBarSeries *>(new QBarSeries);
    series->append(set);
    // Value labels show only when each bar has room, using the same threshold as the axis choice
    // below.
    series->setLabelsVisible(categories.size() <= kDatedBars);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series->setLabelsFormat(QStringLiteral("@value"));
    chart->addSeries(series);

    auto *amounts = new QValueAxis;
    const double largest = values.isEmpty() ? 0 : *std::max_element(values.cbegin(), values.cend());
    // 15% headroom above the tallest bar leaves space for the labels outside the bar end. Empty or
    // all-zero values get a 0 to 1 range, so the axis always spans something. applyNiceNumbers
    // then rounds the ends.
    amounts->setRange(0, largest > 0 ? largest * 1.15 : 1);
    amounts->applyNiceNumbers();
    amounts->setLabelFormat(QStringLiteral("%g"));
    amounts->setLabelsFont(small);

    QAbstractAxis *names = nullptr;
    if (categories.size() > kDatedBars) {
        // Too narrow a bar for its own label: about ten labels, each over its bar.
        auto *sparse = new QCategoryAxis;
        sparse->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        // The range -0.5 to n-0.5 places bar i at value i, so a label appended at i sits over its
        // bar.
        sparse->setRange(-0.5, double(categories.size()) - 0.5);
        // The step rounds up count/10: 31 days give step 4, with labels at 0, 4, …, 28, eight in
        // all.
        const qsizetype step = (categories.size() + 9) / 10;
        for (qsizetype i = 0; i < categories.size(); i += step)
            sparse->append(categories.at(i), double(i));
        names = sparse;
    } else {
        auto *all = new QBarCategoryAxis;
        all->append(categories);
        names = all;
    }
    names->setLabelsFont(small);
    if (!data.axisTitle.isEmpty()) {
        names->setTitleText(data.axisTitle);
        names->setTitleFont(small);
    }
    // The categories go on the left for horizontal bars and at the bottom for vertical ones, and
    // the values take the other side. Both axes are added to the chart before the series attaches
    // to them.
    chart->addAxis(names, data.horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    chart->addAxis(amounts, data.horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    series->attachAxis(names);
    series->attachAxis(amounts);
}
