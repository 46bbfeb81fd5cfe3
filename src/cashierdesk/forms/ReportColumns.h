#pragma once

#include "dmReports.h"

#include <QList>
#include <QString>
#include <QVariant>

// What the footer row shows under a column.
enum class TReportFooter {
    None,
    Caption, // "合计："
    Count,   // number of rows
    Sum,     // sum of the column, in the column's format
};

// How a cell shows its value.
enum class TReportFormat {
    Plain, // as stored; numbers without trailing zeros
    Money, // #,##0.00
};

struct TReportColumn {
    QString field; // the statement's field name
    QString title;
    TReportFooter footer = TReportFooter::None;
    TReportFormat format = TReportFormat::Plain;
};

// One tab of the report window: its report, caption and grid columns.
struct TReportTab {
    TReportKind kind;
    QString caption;
    QList<TReportColumn> columns;
};

// The five tabs in their order.
const QList<TReportTab> &ReportTabs();
const TReportTab &ReportTab(TReportKind kind);

// A value as a cell shows it.
QString FormatReportValue(const QVariant &value, TReportFormat format);
