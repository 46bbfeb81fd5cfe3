#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// One line of a spooler page: the text and the point size of the font it is written in.
struct TSpoolerLine {
    QString text;
    int pointSize = 0;
    bool operator==(const TSpoolerLine &) const = default;
};

// The system's printer spooler: the installed printers, plain text pages and raw jobs.
// The real one draws through the platform's printing support (a separate library, so that this one needs no
// graphics); until a program installs it, the station knows no installed printer.
class ISpooler {
public:
    virtual ~ISpooler() = default;
    virtual QStringList printerNames() = 0;
    // The system's default printer; empty when there is none.
    virtual QString defaultPrinterName() { return {}; }
    // True when a printer of exactly this name (case counts) is installed.
    virtual bool hasPrinter(const QString &name) = 0;
    // One job: the lines one below the other in the given font family, continued on a new page when one is full.
    // False when the job could not be handed to the spooler.
    virtual bool printText(const QString &printer, const QString &title, const QString &fontFamily,
                           const QList<TSpoolerLine> &lines) = 0;
    // One job of printer bytes passed through unchanged.
    virtual bool printRaw(const QString &printer, const QString &title, const QByteArray &bytes) = 0;
};

// The spooler in force.
ISpooler &Spooler();
// Installs a spooler (not owned); nullptr puts back the one without printers.
void SetSpooler(ISpooler *spooler);

// A spooler page as the print journal keeps it (UTF-8, one line each: its point size, a tab, the text) and back.
QByteArray SpoolerPageBytes(const QList<TSpoolerLine> &lines);
QList<TSpoolerLine> SpoolerPageLines(const QByteArray &bytes);
