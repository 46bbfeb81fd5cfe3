#pragma once

#include "TestSupport.h"

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QVariantMap>

#include <memory>

class TCloudsimRun;
class TPrinterBank;

// Printers of the demo shop as a TPrinterBank of three listeners holds them.
enum TShopPrinter { OrderPrinter, Kitchen1, Kitchen2 };

// A station folder of its own with the real programs on it: the login of the demo shop, the shop's printers
// pointed at virtual printers, a stand-in process named DUKAPO (by which the service desk knows that the cashier
// desk runs) and the service desk DUKAPOSVR. The test reads the station database beside them.
class TStationRun {
public:
    explicit TStationRun(const TCloudsimRun &cloud, int cloudTimeoutMs = 5000);
    ~TStationRun();

    QString home() const { return dir_.path(); }

    // The station's login to the demo shop in a run mode, as the cashier desk's login writes it; then the shop's
    // printers are routed to the bank's listeners: 订单打印机 to OrderPrinter, 厨房打印机01/02 to Kitchen1/2.
    // Empty when it worked, else what went wrong.
    QString logIn(const TPrinterBank &printers, int mode = 0);

    bool startDesk();
    void killDesk(); // SIGKILL, whatever it is doing
    // SIGTERM; true when the desk ended within ten seconds.
    bool terminateDesk();
    bool deskRunning() const;
    qint64 deskPid() const;
    QString deskOutput() const;

    // Rows of a query on the station database, each column by name.
    QList<QVariantMap> rows(const QString &sql, const QVariantMap &params = {});
    QVariant value(const QString &sql, const QVariantMap &params = {});

private:
    QTemporaryDir dir_;
    QString connection_;
    std::unique_ptr<TChildProgram> cashierStandIn_;
    std::unique_ptr<TChildProgram> desk_;
    QString earlierDeskOutput_;
};

// Starts the cloud, checks the printers, logs the station in to the run mode and starts its desk: a shop at work.
// The empty text when all of it worked, else what did not.
QString StartShop(TCloudsimRun &cloud, const TPrinterBank &printers, TStationRun &station, int mode = 0);
