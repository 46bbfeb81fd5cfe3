#pragma once

#include "ReportTableModel.h"

#include <QList>
#include <QString>
#include <QStringList>

class QChart;

// What the chart beside a report grid shows: one bar per category.
struct TReportChartData {
    QString title;
    QString axisTitle; // under the categories: the range of the days
    QStringList categories;
    QList<double> values;
    bool horizontal = false; // long category names (dishes) read better on horizontal bars
};

// Whether a tab has a chart: sales per day, the ten best-selling dishes, the totals per waiter.
bool ReportHasChart(TReportKind kind);

// The chart of a tab from its rows, whatever their order in the grid. Sales per day has a bar for every day of
// the range, also for days without sales; the best-selling dishes add up the prices of one dish.
TReportChartData ReportChartData(const TReportTableModel &model, const TReportRange &range);

// Replaces what the chart shows.
void ShowReportChart(QChart *chart, const TReportChartData &data);
