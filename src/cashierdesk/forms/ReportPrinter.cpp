/*
 * Builds the text that frames a printed report, and prints a TReportTableModel as a ruled grid
 * across the printer's pages. PrintReport measures the page once and derives the column edges from
 * the on-screen widths. It then draws the rows one by one. A startPage closure repaints the title,
 * period, printer's name and grid title row on every new page. The footer row from footerTexts
 * comes last, on a fresh page when it would not fit.
 */
#include "ReportPrinter.h"

#include <QPainter>
#include <QPrinter>

#include <numeric>

namespace {

constexpr double kMarginMm = 12;
const QColor kTitleRowColour(0xdd, 0xe6, 0xf4);
const QColor kFooterRowColour(0xf4, 0xee, 0xd8);

// The vertical layout of each page in device pixels, measured once in PrintReport; data rows fill
// the space from top plus one line down to bottom.
struct TPageGeometry {
    QRectF page;   // printable area inside the margins, device pixels
    double line;   // height of one grid line
    double top;    // first grid line, under the title and period
    double bottom; // last pixel for grid lines, above the page footer
};

QFont Font(const QFont &base, double points, bool bold) {
    QFont font(base);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// x holds the n+1 column edges of n cells, so texts and alignments are read by cell index, and a
// missing entry gives an empty text or no alignment. An invalid colour, as QColor() gives, leaves
// the row unfilled.
void DrawRow(QPainter &painter, double y, double height, const QList<double> &x, const QStringList &texts,
             const QList<Qt::Alignment> &alignments, const QColor &background) {
    if (background.isValid())
        painter.fillRect(QRectF(x.first(), y, x.last() - x.first(), height), background);
    const double pad = height * 0.15;
    for (int c = 0; c + 1 < x.size(); ++c) {
        const QRectF cell(x.at(c), y, x.at(c + 1) - x.at(c), height);
        painter.drawRect(cell);
        // Text wider than the cell less both paddings ends in an ellipsis; with a 60-pixel line
        // the padding is 9 pixels on each side.
        const QString text =
            painter.fontMetrics().elidedText(texts.value(c), Qt::ElideRight, int(cell.width() - 2 * pad));
        painter.drawText(cell.adjusted(pad, 0, -pad, 0), int(alignments.value(c) | Qt::AlignVCenter), text);
    }
}

} // namespace

TReportPageFrame ReportPageFrame(const QString &shopName, const QString &tabCaption, const TReportRange &range,
                                 const QString &userName) {
    const QString form = QStringLiteral("yyyy-MM-dd");
    return {shopName + QLatin1Char('-') + tabCaption + QStringLiteral("报表"),
            QStringLiteral("统计时间：") + range.from.toString(form) + QStringLiteral(" - ") + range.to.toString(form),
            QStringLiteral("打印人名：") + userName};
}

void PrintReport(QPrinter *printer, const TReportTableModel &model, const QList<int> &columnWidths,
                 const TReportPageFrame &frame) {
    printer->setPageMargins(QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter);
    printer->setDocName(frame.title);
    QPainter painter(printer);
    if (!painter.isActive())
        return;
    const QFont base = painter.font();
    const QFont titleFont = Font(base, 15, true), textFont = Font(base, 10, false), boldFont = Font(base, 10, true);

    TPageGeometry geometry;
    // The paint rect's size in device pixels, placed at 0,0, is the area that every later position
    // is measured against.
    geometry.page = QRectF(QPointF(0, 0), printer->pageLayout().paintRectPixels(printer->resolution()).size());
    painter.setFont(textFont);
    geometry.line = painter.fontMetrics().height() * 1.6;
    painter.setFont(titleFont);
    const double titleHeight = painter.fontMetrics().height() * 1.4;
    // The grid starts one and a half lines under the title: one line for the period and half a
    // line of space. The bottom keeps the same one and a half lines free for the printer's name.
    geometry.top = titleHeight + geometry.line * 1.5;
    geometry.bottom = geometry.page.height() - geometry.line * 1.5;

    // Column edges: the page width shared in the proportions of the grid on screen.
    const int columns = model.columnCount();
    QList<double> x{0};
    // With on-screen widths 100 and 300 on a 2000-pixel page, the edges are 0, 500 and 2000;
    // widths that add up to zero give each column an equal share.
    const double total = std::accumulate(columnWidths.cbegin(), columnWidths.cbegin() + columns, 0.0);
    for (int c = 0; c < columns; ++c)
        x << x.last() + geometry.page.width() * (total > 0 ? columnWidths.value(c) / total : 1.0 / columns);

    QStringList titles;
    QList<Qt::Alignment> alignments;
    for (int c = 0; c < columns; ++c) {
        titles << model.headerData(c, Qt::Horizontal).toString();
        // Each column takes its alignment from the first row's TextAlignmentRole, keeping only the
        // horizontal bits; with no rows the value is 0 and the text draws from the left.
        alignments << Qt::Alignment(model.data(model.index(0, c), Qt::TextAlignmentRole).toInt() &
                                    Qt::AlignHorizontal_Mask);
    }

    // Paints the frame and the centred title row on the current page, then returns the y of the
    // first data row with the text font set for the rows.
    const auto startPage = [&] {
        painter.setPen(QPen(Qt::black, 0));
        painter.setFont(titleFont);
        painter.drawText(QRectF(0, 0, geometry.page.width(), titleHeight), Qt::AlignCenter, frame.title);
        painter.setFont(textFont);
        painter.drawText(QRectF(0, titleHeight, geometry.page.width(), geometry.line), Qt::AlignLeft | Qt::AlignVCenter,
                         frame.period);
        painter.drawText(QRectF(0, geometry.bottom, geometry.page.width(), geometry.page.height() - geometry.bottom),
                         Qt::AlignRight | Qt::AlignBottom, frame.printedBy);
        painter.setFont(boldFont);
        DrawRow(painter, geometry.top, geometry.line, x, titles, QList<Qt::Alignment>(columns, Qt::AlignHCenter),
                kTitleRowColour);
        painter.setFont(textFont);
        return geometry.top + geometry.line;
    };

    double y = startPage();
    for (int row = 0; row < model.rowCount(); ++row) {
        if (y + geometry.line > geometry.bottom) {
            printer->newPage();
            y = startPage();
        }
        QStringList texts;
        for (int c = 0; c < columns; ++c)
            texts << model.data(model.index(row, c)).toString();
        DrawRow(painter, y, geometry.line, x, texts, alignments, QColor());
        y += geometry.line;
    }
    // The footer row needs one more line; when the last data row filled the page, it goes alone
    // onto a new page under the repeated frame and title row.
    if (y + geometry.line > geometry.bottom) {
        printer->newPage();
        y = startPage();
    }
    painter.setFont(boldFont);
    DrawRow(painter, y, geometry.line, x, model.footerTexts(), alignments, kFooterRowColour);
}
