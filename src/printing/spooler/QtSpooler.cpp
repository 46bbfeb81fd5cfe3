/*
 * Hands jobs to the system's printers through Qt. Printer names and the default come from
 * QPrinterInfo; text jobs are painted line by line onto a QPrinter, each line with its own point
 * size; raw jobs are piped unchanged into the spooler's lp command. Each failure is logged through
 * WriteLog and returned as false.
 */
#include "QtSpooler.h"

#include "utFunctions.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>

namespace {

// Applied separately to the start of lp and to its finish, so a raw job can take up to twice this
// long.
constexpr int RawJobTimeoutMs = 10000;

} // namespace

QStringList TQtSpooler::printerNames() {
    return QPrinterInfo::availablePrinterNames();
}

QString TQtSpooler::defaultPrinterName() {
    return QPrinterInfo::defaultPrinterName();
}

bool TQtSpooler::hasPrinter(const QString &name) {
    return printerNames().contains(name, Qt::CaseSensitive);
}

bool TQtSpooler::printText(const QString &printerName, const QString &title, const QString &fontFamily,
                           const QList<TSpoolerLine> &lines) {
    QPrinter printer(QPrinterInfo::printerInfo(printerName), QPrinter::HighResolution);
    printer.setDocName(title);
    QPainter painter;
    if (!painter.begin(&printer)) {
        WriteLog(QStringLiteral("驱动打印机错误：不能开始打印 ") + printerName, true);
        return false;
    }
    // The page height is in the printer's own pixels, the same units the printer-bound font
    // metrics below use.
    const int pageHeight = printer.pageLayout().paintRectPixels(printer.resolution()).height();
    int top = 0;
    for (const TSpoolerLine &line : lines) {
        QFont font(fontFamily);
        font.setPointSize(line.pointSize);
        painter.setFont(font);
        const QFontMetrics metrics(font, &printer);
        // A line breaks to a new page only when the page already holds text, so a line taller than
        // a whole page still prints on a page of its own.
        if (top > 0 && top + metrics.height() > pageHeight) {
            printer.newPage();
            top = 0;
        }
        painter.drawText(0, top + metrics.ascent(), line.text);
        top += metrics.height();
    }
    // The job is only finished when end() succeeds, so a failure here is reported as a failed
    // print.
    if (!painter.end()) {
        WriteLog(QStringLiteral("驱动打印机错误：打印失败 ") + printerName, true);
        return false;
    }
    return true;
}

bool TQtSpooler::printRaw(const QString &printer, const QString &title, const QByteArray &bytes) {
    QProcess lp;
    lp.start(QStringLiteral("lp"),
             {QStringLiteral("-d"), printer, QStringLiteral("-t"), title, QStringLiteral("-o"), QStringLiteral("raw")});
    if (!lp.waitForStarted(RawJobTimeoutMs)) {
        WriteLog(QStringLiteral("驱动打印机错误：") + lp.errorString(), true);
        return false;
    }
    // Closing the write channel marks the end of the input for lp; it cannot finish without this.
    lp.write(bytes);
    lp.closeWriteChannel();
    // Success needs all three: lp finished within the timeout, exited normally, and returned code
    // 0.
    if (!lp.waitForFinished(RawJobTimeoutMs) || lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0) {
        WriteLog(QStringLiteral("驱动打印机错误：") + printer + QLatin1Char(' ') +
                     QString::fromLocal8Bit(lp.readAllStandardError()),
                 true);
        // Stops an lp that is still running after the timeout and waits briefly for it to exit.
        lp.kill();
        lp.waitForFinished(1000);
        return false;
    }
    return true;
}
