#pragma once

#include "ReportTableModel.h"

#include <QList>
#include <QString>

class QPrinter;

// What frames every printed page of a report.
struct TReportPageFrame {
    QString title;     // centred at the top: shop name + "-" + tab caption + "报表"
    QString period;    // left, under the title: "统计时间：" + first day + " - " + last day
    QString printedBy; // bottom right: "打印人名：" + operator
};

// The frame of a tab's printout.
TReportPageFrame ReportPageFrame(const QString &shopName, const QString &tabCaption, const TReportRange &range,
                                 const QString &userName);

// Prints a report grid on the printer's pages: title row, the rows, the footer row, with the frame on every page.
// The columns share the width of the page in the proportions of columnWidths (the grid's widths on screen).
void PrintReport(QPrinter *printer, const TReportTableModel &model, const QList<int> &columnWidths,
                 const TReportPageFrame &frame);
