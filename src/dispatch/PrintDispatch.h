#pragma once

#include "PendingMarks.h"
#include "uCloudActions.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <functional>
#include <optional>

// What the cashier desk's bill pass for one bill hands back to the screen.
struct TDeskBillOutcome {
    int printed = 0;     // bills that reached paper
    QStringList notices; // what the staff are to be told, in order
    // The pass ended on this printer name, which is not set up: the operator is to pick a printer for it.
    QString unsetPrinter;
};

// What a print run is made of: the two print passes, and when the next head becomes due.
class IPrintPasses {
public:
    virtual ~IPrintPasses() = default;
    virtual void doPrintBill() = 0;
    virtual void doPrintCookBill() = 0;
    // When a stored head that is not due yet becomes due; nothing when none waits.
    virtual std::optional<QDateTime> nextBillDue() = 0;
};

// The print passes of the service desk: every due bill and kitchen ticket is printed on its printer, marked in the
// database and reported to the cloud. They work on the database connection of the thread that runs them.
//
// The desk is unattended, so it never waits on a screen: a bill or dish whose printer name is not set up is left
// for a later pass while the other rows still print, and the operator hears of it through a tray message and the
// log (once per printer name every few minutes, not on every pass). A printer that failed once in a pass is not
// tried again in the same pass: its other rows count as failed at once instead of each waiting out the time-out.
// Paper is never printed twice for a mark that could not be stored (see TPendingMarks). The print marks go to the
// cloud in the background, so a slow cloud never holds up the printers.
class TPrintDispatch : public IPrintPasses {
public:
    TPrintDispatch();
    // Reports still waiting are dropped; one under way ends within the cloud time-out.
    ~TPrintDispatch() override;

    // The order bill pass: heads due for a bill.
    void doPrintBill() override;
    // The cashier desk's bill pass for one bill (its added dishes): every head of the bill not marked printed,
    // whatever its age, and printed here whoever printed it before. A printer name that is not set up ends the
    // pass, to be picked on the screen; a failed print is not counted. Nothing is shown: the notices come back.
    TDeskBillOutcome doPrintBill(const QString &sBillno);
    // The kitchen pass: one ticket per due dish.
    void doPrintCookBill() override;
    std::optional<QDateTime> nextBillDue() override;

    // Marks one bill finished in the cloud ("0000000": every paid bill of the shop).
    static void NetSetFinish(const QString &billno);
    // Tells the cloud that a head or dish has been printed; the answer is not read.
    static void NetSetPrintTag(const TLoginSnapshot &login, const QString &sid, TPrintTag tag);

    // How long a printer name that is not set up stays quiet after it was reported.
    static constexpr int UnsetPrinterReportSecs = 300;

    // Waits until the reports handed to the background have been sent (for an orderly end and for tests).
    bool waitForReports(int msecs);

private:
    // One bill pass over the heads select reads: the service desk's rules, or the cashier desk's (desk given).
    void BillPass(const std::function<QList<TDueHead>(const QSqlDatabase &)> &select, TDeskBillOutcome *desk);
    void ReportUnsetPrinter(const QString &printName, const QString &billType);
    void ReportPrinted(const QString &sid, TPrintTag tag);

    QThreadPool reports_;
    QHash<QString, QDateTime> reportedUnset_;
    TPendingMarks pending_;
};
