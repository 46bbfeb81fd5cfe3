#pragma once

#include "CloudsimRun.h"
#include "PrinterBank.h"
#include "StationRun.h"

#include <QElapsedTimer>
#include <QHash>

#include <optional>

// A station as it runs in a shop, made of the real programs on loopback: cloudsim with the demo shop, virtual
// printers for the shop's three printers, a station folder logged in to the demo shop and the print service desk
// DUKAPOSVR. It times what the printers and the cloud report. Everything stops when the rig goes, the desk first.
class TStationRig {
public:
    TStationRig();
    TStationRig(const TStationRig &) = delete;
    TStationRig &operator=(const TStationRig &) = delete;

    // Starts the programs and waits for the desk's first sync request; the empty text when it came, else why not.
    QString start();

    // Milliseconds since the rig was made: the time base of every figure below.
    qint64 now() const { return clock_.elapsed(); }

    // Places an order of the companion app at the table (three dishes: two for the hot kitchen, one for the cold
    // one); the bill number, or the empty text with the reason in why.
    QString placeOrder(const QString &table, QString *why);

    // Reads what the programs printed since the last look; call it often, the times of the bills depend on it.
    void poll();
    // When the bill with that number came out of the order printer.
    std::optional<qint64> billPrintedAt(const QString &billNo) const {
        const auto found = bills_.constFind(billNo);
        return found == bills_.cend() ? std::nullopt : std::optional<qint64>(*found);
    }
    // Jobs (bills and kitchen tickets) that any printer finished, and when the last one did.
    int jobs() const { return jobs_; }
    qint64 lastJobAt() const { return lastJobAt_; }
    // Sync cycles of the desk as the cloud saw them (getorders requests).
    int syncCycles() const { return syncCycles_; }

    qint64 deskPid() const { return station_.deskPid(); }
    bool deskRuns() const { return station_.deskRunning(); }

    // The demo shop's tables, in the cloud's order.
    static QStringList Tables();

private:
    QElapsedTimer clock_;
    // Declared in the order they start; they stop in the reverse one.
    TCloudsimRun cloud_;
    TPrinterBank printers_{{QStringLiteral("80"), QStringLiteral("80"), QStringLiteral("56")}};
    TStationRun station_{cloud_};
    qsizetype billsRead_ = 0;
    QHash<QString, qint64> bills_;
    int jobs_ = 0;
    qint64 lastJobAt_ = 0;
    int syncCycles_ = 0;
};
