/*
 * Turns a decoded job into text: a tagged dump of every run for inspection, a plain line that pads
 * runs out to their character columns, and the width of a run in dots.
 */
#include "EscPosDecoder.h"

#include "CharCells.h"

namespace escposview {

namespace {

QString runText(const TextRun &run) {
    // Example: a bold run at x=24 scaled 2 wide and 1 high with text AB gives "[x=24 w2h1 B]AB";
    // without bold the tag is empty.
    return QStringLiteral("[x=%1 w%2h%3%4]%5")
        .arg(run.x)
        .arg(run.widthScale)
        .arg(run.heightScale)
        .arg(run.bold ? QStringLiteral(" B") : QString(), run.text);
}

int columns(const QString &text) {
    int n = 0;
    // Double-byte characters fill two cells, so "A" followed by one double-byte character counts
    // 3.
    for (QChar c : text)
        n += cells::isDoubleByte(c) ? 2 : 1;
    return n;
}

} // namespace

QStringList textLines(const Job &job) {
    QStringList lines;
    lines.reserve(job.lines.size());
    for (const Line &line : job.lines) {
        QString text;
        for (const TextRun &run : line.runs)
            text += runText(run);
        lines.append(text);
    }
    return lines;
}

QString toText(const Job &job) {
    return textLines(job).join(QLatin1Char('\n'));
}

QString plainText(const Line &line) {
    QString text;
    int column = 0;
    for (const TextRun &run : line.runs) {
        const int start = run.x / cells::kSingleWidth;
        // A run that starts left of the text already written gets no padding and is appended right
        // after it.
        if (start > column) {
            text += QString(start - column, QLatin1Char(' '));
            column = start;
        }
        text += run.text;
        column += columns(run.text);
    }
    return text;
}

int textWidth(const TextRun &run) {
    int width = 0;
    for (QChar c : run.text)
        width += cells::advance(cells::isDoubleByte(c), run.widthScale, run.rightSpacing);
    return width;
}

} // namespace escposview
