#pragma once

#include "UnitPrinterStatusThread.h"
#include "dmPrintHealthReader.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <optional>

class QLabel;

// The printer pane of the status bar: shows how the shop's printers were found, with the ready or the error
// picture, and checks them again on demand and every few minutes (a printer that fails during service shows here).
// The checks run on TPrinterStatusThread, one at a time; the screen never waits for a printer. A check that ends
// in an error leaves the pane as it was.
//
// It also looks into the store every few seconds (on a TPrintHealthReader) for a bill or kitchen ticket that has
// waited for paper longer than printing/alert_after_s: while one waits, the pane is in its error state with that
// printer's name, whatever the checks found; once it is printed, the pane shows the last check again.
class TPrinterStatusPane : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::minutes kRecheckEvery{3};
    static constexpr std::chrono::seconds kLookForWaitingEvery{5};

    // Attaches to pane (as its child: it goes with the pane). pictureFolder holds printer_ready.png and
    // printer_error.png.
    TPrinterStatusPane(QLabel *pane, const QString &pictureFolder,
                       std::chrono::milliseconds recheckEvery = kRecheckEvery,
                       std::chrono::milliseconds lookForWaitingEvery = kLookForWaitingEvery);

    // The pane's monitor, made on first use.
    static TPrinterStatusPane *of(QLabel *pane, const QString &pictureFolder);

    // Starts a check for the shop of the login in force; asked for while one runs, it follows that one.
    void check();
    bool checking() const { return bool(running_); }
    // The result of a check: shown unless a row waits too long.
    void show(const TPrinterStatus &status);
    // Looks for rows that have waited too long (on the reader), for the shop and the passes of the login in force.
    void lookForWaiting();
    // The printer whose row waits too long, as the last look found it; empty when none does.
    QString overduePrinter() const { return overduePrinter_; }
    QLabel *picture() const { return picture_; }

signals:
    // A check ended (the pane shows its result unless a row waits too long).
    void shown(const TPrinterStatus &status);
    // A look for waiting rows ended.
    void waitingLooked(const QString &overduePrinter);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ShowWaiting(const TPrintHealth &health);
    void Display(const TPrinterStatus &status);

    QLabel *pane_;
    QLabel *picture_;
    QString pictureFolder_;
    const QString initialText_;
    std::optional<TPrinterStatus> checked_; // the last check's result
    QString overduePrinter_;
    QTimer recheck_;
    QTimer lookForWaiting_;
    TPrintHealthReader waitingReader_;
    QPointer<TPrinterStatusThread> running_;
    bool again_ = false;
};
