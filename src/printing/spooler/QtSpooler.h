#pragma once

#include "Spooler.h"

// The system's spooler through Qt's printing support (CUPS on Linux): text pages are drawn on the printer,
// raw jobs go through the spooler's "lp" command unchanged.
class TQtSpooler final : public ISpooler {
public:
    QStringList printerNames() override;
    QString defaultPrinterName() override;
    bool hasPrinter(const QString &name) override;
    bool printText(const QString &printer, const QString &title, const QString &fontFamily,
                   const QList<TSpoolerLine> &lines) override;
    bool printRaw(const QString &printer, const QString &title, const QByteArray &bytes) override;
};
