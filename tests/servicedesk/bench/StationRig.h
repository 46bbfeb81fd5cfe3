#pragma once

#include "TestSupport.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// A station as it runs in a shop, made of the real programs on loopback: cloudsim with the demo shop, one vprinter
// program listening for the shop's three printers, a station folder logged in to the demo shop with station_login
// (its printers moved to the vprinter ports), a stand-in process named DUKAPO by which the desk knows that the
// cashier desk runs, and the print service desk DUKAPOSVR. Everything stops when the rig goes.
class TStationRig {
public:
    TStationRig();
    ~TStationRig();
    TStationRig(const TStationRig &) = delete;
    TStationRig &operator=(const TStationRig &) = delete;

    // Starts the programs and waits for the desk's first sync request; the empty text when it came, else why not.
    QString start();

    // Milliseconds since the rig was made: the time base of every figure below.
    qint64 now() const { return clock_.elapsed(); }

    // Places an order of the companion app at the table (three dishes: two for the hot kitchen, one for the cold
    // one); the bill number, or the empty text with the cloud's answer in why.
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

    qint64 deskPid() { return desk_ ? desk_->process().processId() : 0; }
    bool deskRuns() { return desk_ && desk_->process().state() == QProcess::Running; }

    // The demo shop's tables, in the cloud's order.
    static QStringList Tables();

private:
    QString login();
    void readPrinterLine(const QString &line);

    QElapsedTimer clock_;
    QTemporaryDir work_;
    std::unique_ptr<TTempStation> station_;
    int cloudPort_ = 0;
    QList<int> printerPorts_; // 订单打印机, 厨房打印机01, 厨房打印机02
    std::unique_ptr<TChildProgram> cloud_;
    std::unique_ptr<TChildProgram> printers_;
    std::unique_ptr<TChildProgram> standIn_;
    std::unique_ptr<TChildProgram> desk_;
    qsizetype printerOutputRead_ = 0;
    qsizetype cloudOutputRead_ = 0;
    QHash<QString, qint64> bills_;
    int jobs_ = 0;
    qint64 lastJobAt_ = 0;
    int syncCycles_ = 0;
};
