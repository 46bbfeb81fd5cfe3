#include "EscPosDecoder.h"

#include "CharCells.h"

#include <QFontDatabase>
#include <QPainter>

namespace escposview {

namespace {

constexpr int kMargin = 16;             // grey border around the paper, in dots
constexpr int kDefaultLineSpacing = 30; // feed of a line when no ESC 3 was given
const QColor kPaper(Qt::white);
const QColor kBorder(0xD0, 0xD0, 0xD0);
const QColor kInk(0x20, 0x20, 0x20);
const QColor kCut(0xD0, 0x20, 0x20);

struct Glyph {
    int x = 0;
    QChar character;
    bool doubleByte = false;
    int widthScale = 1;
    int heightScale = 1;
    bool bold = false;
};

// One strip of print: a line, or the continuation of a line that ran past the right edge.
struct Row {
    QList<Glyph> glyphs;
    int height = 0;  // tallest character
    int advance = 0; // paper fed after it
};

QList<Row> layoutLine(const Line &line, int paperDots) {
    QList<Row> rows(1);
    for (const TextRun &run : line.runs) {
        int x = run.x;
        for (QChar c : run.text) {
            const bool doubleByte = cells::isDoubleByte(c);
            const int ink = (doubleByte ? cells::kDoubleWidth : cells::kSingleWidth) * run.widthScale;
            const int advance = cells::advance(doubleByte, run.widthScale, run.rightSpacing);
            if (x + ink > paperDots && !rows.last().glyphs.isEmpty()) {
                if (c == QLatin1Char(' ')) {
                    x += advance;
                    continue;
                }
                rows.append(Row());
                x = 0;
            }
            rows.last().glyphs.append({x, c, doubleByte, run.widthScale, run.heightScale, run.bold});
            rows.last().height = qMax(rows.last().height, cells::kHeight * run.heightScale);
            x += advance;
        }
    }
    const int spacing = line.lineSpacing < 0 ? kDefaultLineSpacing : line.lineSpacing;
    for (Row &row : rows)
        row.advance = qMax(spacing, row.height);
    return rows;
}

// The CJK font of the system, loaded from its file so that the picture does not depend on font configuration.
QFont receiptFont() {
    static const QString family = [] {
        const int id =
            QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        for (const QString &f : families)
            if (f.contains(QLatin1String("Mono")))
                return f;
        return families.value(0);
    }();
    QFont font = family.isEmpty() ? QFont() : QFont(family);
    font.setPixelSize(cells::kHeight - 2);
    return font;
}

void drawGlyph(QPainter &painter, const Glyph &glyph, int rowTop, int rowHeight) {
    const int cellWidth = glyph.doubleByte ? cells::kDoubleWidth : cells::kSingleWidth;
    painter.save();
    painter.translate(kMargin + glyph.x, rowTop + rowHeight - cells::kHeight * glyph.heightScale);
    painter.scale(glyph.widthScale, glyph.heightScale);
    const QString text(glyph.character);
    painter.drawText(QRectF(0, 0, cellWidth, cells::kHeight), Qt::AlignCenter, text);
    if (glyph.bold) // the printer emphasises by striking each dot a second time one dot further right
        painter.drawText(QRectF(1, 0, cellWidth, cells::kHeight), Qt::AlignCenter, text);
    painter.restore();
}

} // namespace

QImage render(const Job &job, int paperDots) {
    QList<QList<Row>> lines;
    QList<int> lineTops; // top of every line, and the end of the last one
    int y = kMargin;
    for (const Line &line : job.lines) {
        lineTops.append(y);
        lines.append(layoutLine(line, paperDots));
        for (const Row &row : lines.last())
            y += row.advance;
    }
    lineTops.append(y);

    QImage image(paperDots + 2 * kMargin, y + kMargin, QImage::Format_RGB32);
    image.fill(kBorder);
    QPainter painter(&image);
    painter.fillRect(kMargin, 0, paperDots, image.height(), kPaper);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(receiptFont());
    painter.setPen(kInk);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        int top = lineTops[i];
        for (const Row &row : lines[i]) {
            for (const Glyph &glyph : row.glyphs)
                drawGlyph(painter, glyph, top, row.height);
            top += row.advance;
        }
    }
    painter.setPen(QPen(kCut, 2, Qt::DashLine));
    for (int after : job.cutAfterLines) {
        const int cutY = lineTops.value(after, y);
        painter.drawLine(0, cutY, image.width(), cutY);
    }
    return image;
}

} // namespace escposview
