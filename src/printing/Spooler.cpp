/*
 * Holds the process-wide spooler, by default one that knows no printer and refuses every job, and
 * converts a spooler page to and from the journal's text form, e.g. the line "合计" at 8 points
 * becomes "8\t合计\n".
 */
#include "Spooler.h"

namespace {

// What a station has before a program installs the platform's spooler: no installed printer.
class TNoSpooler final : public ISpooler {
public:
    QStringList printerNames() override { return {}; }
    bool hasPrinter(const QString &) override { return false; }
    bool printText(const QString &, const QString &, const QString &, const QList<TSpoolerLine> &) override {
        return false;
    }
    bool printRaw(const QString &, const QString &, const QByteArray &) override { return false; }
};

TNoSpooler noSpooler;
ISpooler *installed = &noSpooler;

} // namespace

ISpooler &Spooler() {
    return *installed;
}

void SetSpooler(ISpooler *spooler) {
    installed = spooler ? spooler : &noSpooler;
}

QByteArray SpoolerPageBytes(const QList<TSpoolerLine> &lines) {
    QByteArray bytes;
    for (const TSpoolerLine &line : lines) {
        QString text = line.text;
        // Line breaks in a text become blanks so each line stays one record; a tab survives
        // because reading splits at the first tab.
        text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
        bytes += QByteArray::number(line.pointSize) + '\t' + text.toUtf8() + '\n';
    }
    return bytes;
}

QList<TSpoolerLine> SpoolerPageLines(const QByteArray &bytes) {
    QList<TSpoolerLine> lines;
    // Pieces without a tab, such as the empty one after the last newline, are skipped; a size that
    // is not a number reads as 0.
    for (const QByteArray &line : bytes.split('\n')) {
        const qsizetype tab = line.indexOf('\t');
        if (tab < 0)
            continue;
        lines.append({QString::fromUtf8(line.mid(tab + 1)), line.left(tab).toInt()});
    }
    return lines;
}
