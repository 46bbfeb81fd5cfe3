/*
 * Drives the rig's programs. start launches the shop through StartShop and waits for the desk's
 * first getorders request. placeOrder posts a fixed three-dish order through the cloud simulator.
 * poll turns what the printers and the cloud report into the counters and bill times the getters
 * return. Bill and job times are stamped with clock_ when poll sees them, so their precision
 * depends on how often poll runs.
 */
#include "StationRig.h"

#include <QCoreApplication>
#include <QJsonArray>

TStationRig::TStationRig() {
    clock_.start();
}

QStringList TStationRig::Tables() {
    QStringList tables;
    // The number is padded to two digits with '0': A01 to A12, and T01 to T10 below.
    for (int i = 1; i <= 12; ++i)
        tables << QStringLiteral("A%1").arg(i, 2, 10, QLatin1Char('0'));
    tables << QStringList{QStringLiteral("牡丹厅"), QStringLiteral("芙蓉厅"), QStringLiteral("兰花厅"),
                          QStringLiteral("梅花厅"), QStringLiteral("竹韵厅"), QStringLiteral("菊香厅"),
                          QStringLiteral("荷花厅"), QStringLiteral("桂花厅")};
    for (int i = 1; i <= 10; ++i)
        tables << QStringLiteral("T%1").arg(i, 2, 10, QLatin1Char('0'));
    return tables;
}

QString TStationRig::start() {
    if (const QString why = StartShop(cloud_, printers_, station_); !why.isEmpty())
        return why;
    // Ends on the first sync request or as soon as the desk has exited. Either way, a dead desk or
    // a timeout returns the last 2000 characters of its output.
    if (!WaitUntil(
            [&] {
                poll();
                return syncCycles_ > 0 || !deskRuns();
            },
            std::chrono::seconds(60)) ||
        !deskRuns())
        return QStringLiteral("the desk made no sync request:\n") + station_.deskOutput().right(2000);
    return {};
}

QString TStationRig::placeOrder(const QString &table, QString *why) {
    const QJsonObject order = cloud_.placeOrder(
        table, {Dish(1007), Dish(1024, 1, QStringLiteral("少辣")), Dish(1033, 2)}, QStringLiteral("叫上"));
    const QString billNo = order.value(QLatin1String("billno")).toString();
    if (billNo.isEmpty())
        *why = QStringLiteral("the cloud refused it:\n") + cloud_.log().right(500);
    return billNo;
}

void TStationRig::poll() {
    QCoreApplication::processEvents();
    // The total over the three printers is what counts: lastJobAt_ moves only when that total
    // grows.
    const int jobs = printers_.jobCount(OrderPrinter) + printers_.jobCount(Kitchen1) + printers_.jobCount(Kitchen2);
    if (jobs > jobs_) {
        jobs_ = jobs;
        lastJobAt_ = now();
    }
    const QList<TPrintedJob> printed = printers_.jobs(OrderPrinter);
    // billsRead_ remembers how far the order printer's list has been read, so each job is looked
    // at once. Jobs without a bill number are skipped, and a bill seen again keeps its first time.
    for (; billsRead_ < printed.size(); ++billsRead_)
        if (const QString billNo = printed[billsRead_].billNo(); !billNo.isEmpty() && !bills_.contains(billNo))
            bills_.insert(billNo, now());
    // The count is recomputed from the whole cloud log on every poll, not added to.
    syncCycles_ = cloud_.logCount(QStringLiteral(" getorders shop="));
}
