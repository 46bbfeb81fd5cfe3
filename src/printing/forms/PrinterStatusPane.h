#pragma once

#include "UnitPrinterStatusThread.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>

class QLabel;

// The printer pane of the status bar: shows how the shop's printers were found, with the ready or the error
// picture, and checks them again on demand and every few minutes (a printer that fails during service shows here).
// The checks run on TPrinterStatusThread, one at a time; the screen never waits for a printer. A check that ends
// in an error leaves the pane as it was.
class TPrinterStatusPane : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::minutes kRecheckEvery{3};

    // Attaches to pane (as its child: it goes with the pane). pictureFolder holds printer_ready.png and
    // printer_error.png.
    TPrinterStatusPane(QLabel *pane, const QString &pictureFolder,
                       std::chrono::milliseconds recheckEvery = kRecheckEvery);

    // The pane's monitor, made on first use.
    static TPrinterStatusPane *of(QLabel *pane, const QString &pictureFolder);

    // Starts a check for the shop of the login in force; asked for while one runs, it follows that one.
    void check();
    bool checking() const { return bool(running_); }
    void show(const TPrinterStatus &status);
    QLabel *picture() const { return picture_; }

signals:
    // A check ended and the pane shows its result.
    void shown(const TPrinterStatus &status);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *pane_;
    QLabel *picture_;
    QString pictureFolder_;
    QTimer recheck_;
    QPointer<TPrinterStatusThread> running_;
    bool again_ = false;
};
