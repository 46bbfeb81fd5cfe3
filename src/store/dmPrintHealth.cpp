#include "dmPrintHealth.h"

#include "Clock.h"
#include "dmPrintJournal.h"
#include "dmPrintQueue.h"
#include "dmPub.h"
#include "dmSql.h"
#include "dmSqlFunctions.h"
#include "utSystemConst.h"

#include <QSqlQuery>

#include <algorithm>

namespace {

// The printer of a head or dish that names none.
const QString OrderPrinter = QStringLiteral("订单打印机");

TPrinterHealth &PrinterEntry(TPrintHealth &health, const QString &printer) {
    for (TPrinterHealth &entry : health.printers)
        if (entry.printer == printer)
            return entry;
    TPrinterHealth entry;
    entry.printer = printer;
    health.printers.append(entry);
    return health.printers.last();
}

void ReadShopPrinters(const QSqlDatabase &db, const QString &admin, TPrintHealth &health) {
    QSqlQuery rows = RunSql(db, QStringLiteral("select PrintName from t_Printer where userno=:userno order by id"),
                            {{QStringLiteral("userno"), admin}});
    while (rows.next())
        PrinterEntry(health, rows.value(0).toString());
}

// The waiting rows of one kind per printer: table names the rows ("t_orderBody as a"), due says which of them wait,
// waitsFor gives the printer each waits for (:orderPrinter is the printer of a row that names none).
void ReadWaiting(const QSqlDatabase &db, const QString &table, const TSqlCondition &due, const QString &waitsFor,
                 int TPrinterHealth::*count, TPrintHealth &health) {
    QVariantMap params = due.params;
    params.insert(QStringLiteral("orderPrinter"), OrderPrinter);
    QSqlQuery rows = RunSql(
        db,
        QStringLiteral("select %1,count(*),min(arrivedate) from %2 where %3 group by 1").arg(waitsFor, table, due.sql),
        params);
    while (rows.next()) {
        TPrinterHealth &entry = PrinterEntry(health, rows.value(0).toString());
        entry.*count += rows.value(1).toInt();
        const QDateTime oldest = ParseDbDate(rows.value(2).toString());
        if (oldest.isValid() && (!entry.oldestArrival.isValid() || oldest < entry.oldestArrival))
            entry.oldestArrival = oldest;
    }
}

// Each printer's last printed and last failed job, from the print journal.
void ReadLastResults(TPrintHealth &health) {
    for (const TPrinterLastResults &results : LastResultsPerPrinter()) {
        if (results.printName.isEmpty())
            continue; // a test page of a printer not named yet
        TPrinterHealth &entry = PrinterEntry(health, results.printName);
        if (results.lastSuccess)
            entry.lastSuccess = results.lastSuccess->time;
        if (results.lastFailure) {
            entry.lastFailure = results.lastFailure->time;
            entry.lastFailureReason = results.lastFailure->reason;
        }
    }
}

std::optional<qint64> MedianToPaper(const QSqlDatabase &db) {
    // Both times are written by the station's clock in the stored form, so they compare as text and SQLite reads
    // them itself; a row that arrived before arrival times were kept has none and does not count.
    const QString today = DbDateText(QDateTime(Now().date(), QTime(0, 0)));
    QSqlQuery rows = RunSql(
        db,
        QStringLiteral("select strftime('%s',printdate)-strftime('%s',arrivedate) from t_orderHead "
                       "where printdate>=:today union all select strftime('%s',printdate)-strftime('%s',arrivedate) "
                       "from t_orderBody where printdate>=:today"),
        {{QStringLiteral("today"), today}});
    QList<qint64> waits;
    while (rows.next())
        if (!rows.value(0).isNull())
            waits.append(std::max<qint64>(0, rows.value(0).toLongLong()));
    if (waits.isEmpty())
        return std::nullopt;
    std::sort(waits.begin(), waits.end());
    const qsizetype middle = waits.size() / 2;
    // An even count takes the mean of the two middle waits, to the whole second below.
    return waits.size() % 2 ? waits.at(middle) : (waits.at(middle - 1) + waits.at(middle)) / 2;
}

} // namespace

qint64 TPrintHealth::oldestAgeSecs(const QDateTime &now) const {
    return oldestArrival.isValid() ? std::max<qint64>(0, oldestArrival.secsTo(now)) : 0;
}

QString TPrintHealth::overduePrinter(const QDateTime &now, int alertAfterSecs) const {
    return waiting() > 0 && oldestAgeSecs(now) > alertAfterSecs ? oldestPrinter : QString();
}

TPrintSwitches PrintSwitchesInForce() {
    const int mode = SysInfo.LoginModel;
    const bool printing = mode == lmCloudService || mode == lmLocalData;
    return {printing && SysInfo.AUTOPRTBILL, printing && SysInfo.AUTOPRTCOOKBILL};
}

TPrintHealth ReadPrintHealth(const QString &admin, TPrintSwitches switches) {
    const QSqlDatabase db = DmConn().connection();
    TPrintHealth health;
    ReadShopPrinters(db, admin, health);
    if (switches.bills)
        ReadWaiting(db, QStringLiteral("t_orderHead"), DueHeadCondition(),
                    QStringLiteral("coalesce(nullif(print,''),:orderPrinter)"), &TPrinterHealth::bills, health);
    if (switches.tickets) {
        // A dish held back until its bill is printed waits for the bill's printer, when its head is stored.
        const QString waitsFor =
            QStringLiteral("case when %1 then coalesce(nullif(a.print,''),:orderPrinter) else coalesce((select "
                           "coalesce(nullif(h.print,''),:orderPrinter) from t_orderHead as h where h.billno=a.billno "
                           "or h.billno=a.orderno order by h.id limit 1),nullif(a.print,''),:orderPrinter) end")
                .arg(HeadOfDishCondition(switches.bills));
        ReadWaiting(db, QStringLiteral("t_orderBody as a"), DueDishCondition(), waitsFor, &TPrinterHealth::tickets,
                    health);
    }
    for (const TPrinterHealth &entry : health.printers) {
        health.bills += entry.bills;
        health.tickets += entry.tickets;
        if (entry.oldestArrival.isValid() &&
            (!health.oldestArrival.isValid() || entry.oldestArrival < health.oldestArrival)) {
            health.oldestArrival = entry.oldestArrival;
            health.oldestPrinter = entry.printer;
        }
    }
    ReadLastResults(health);
    health.medianToPaperSecs = MedianToPaper(db);
    return health;
}
