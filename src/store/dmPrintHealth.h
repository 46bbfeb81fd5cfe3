#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// How printing goes, read from the station database for the screens: what waits for paper and since when (the rows'
// arrivedate), how each printer fared last (the print journal), and how long the day's paper took from the order's
// arrival (arrivedate to the printdate mark of each bill and ticket). It only reads (a few small statements; a
// reader never waits for the other program's writes). Errors are TDbError.

// Which passes print (run mode and print switches): rows wait for paper only where their pass runs.
struct TPrintSwitches {
    bool bills = true;
    bool tickets = true;
};

// One printer: what waits for it and how it fared last. A dish whose ticket is held back until its bill is printed
// waits for the bill's printer: that is the printer to look at.
struct TPrinterHealth {
    QString printer;         // the shop's name of the printer
    int bills = 0;           // heads waiting for their bill on it
    int tickets = 0;         // dishes waiting for their kitchen ticket on it, or for their bill on it
    QDateTime oldestArrival; // of its oldest waiting row; invalid when nothing waits
    QDateTime lastSuccess;   // its last printed job; invalid when the journal has none
    QDateTime lastFailure;   // its last failed job
    QString lastFailureReason;
};

struct TPrintHealth {
    int bills = 0;           // heads waiting for their bill: exactly the heads the bill pass takes
    int tickets = 0;         // dishes waiting for their ticket: exactly the dishes the kitchen pass takes
    QDateTime oldestArrival; // when the oldest waiting row arrived; invalid when nothing waits
    QString oldestPrinter;   // the printer it waits for
    // The shop's printers in their setup order, then any other printer named by a waiting row or a print.
    QList<TPrinterHealth> printers;
    // Median over today's bills and kitchen tickets of the seconds from arrival to paper; none before the first.
    std::optional<qint64> medianToPaperSecs;

    int waiting() const { return bills + tickets; }
    // Seconds the oldest waiting row has waited at now; 0 when nothing waits.
    qint64 oldestAgeSecs(const QDateTime &now) const;
    // The printer whose row has waited longer than alertAfterSecs at now; empty when none has.
    QString overduePrinter(const QDateTime &now, int alertAfterSecs) const;
};

// The passes that the login in force prints with: in the cloud service and local data modes, as the print
// switches say.
TPrintSwitches PrintSwitchesInForce();

// Reads the health of the shop admin's printing (its printers from t_Printer), on the calling thread's connection.
TPrintHealth ReadPrintHealth(const QString &admin, TPrintSwitches switches);
