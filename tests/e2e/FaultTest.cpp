// The service desk under a sick cloud and sick printers: slow answers past the time-out, HTTP 500, pages that are
// not JSON, dropped connections, a printer that takes the connection and never reads, and the desk killed in the
// middle of a sync cycle. Every order still comes out, each bill once, and the desk keeps answering.
#include "CloudsimRun.h"
#include "PrinterBank.h"
#include "StationRun.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// An order of the companion app: one dish for each kitchen printer.
struct TPlacedOrder {
    QString table;
    QString billNo;
    qint64 hotDish = 0; // 宫保鸡丁, 厨房打印机01
};

// Dish names as the tickets carry them; the 56 mm ticket prints large and wraps its lines.
const QString kHotTicket = QStringLiteral("宫保鸡丁");
const QString kColdTicket = QStringLiteral("拍黄瓜");

bool IsTicketFor(const TPrintedJob &job, const TPlacedOrder &order, const QString &dish) {
    return !job.isBill() && job.has(order.table) && job.has(dish);
}

int CountJobs(const QList<TPrintedJob> &jobs, const std::function<bool(const TPrintedJob &)> &match) {
    return int(std::count_if(jobs.begin(), jobs.end(), match));
}

} // namespace

class E2eFaultTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(StartShop(cloud, printers, station), QString()); }

    TPlacedOrder Place(const QString &table) {
        const QJsonObject answer = cloud.placeOrder(table, {Dish(1007), Dish(1001)}, QStringLiteral("叫上"));
        TPlacedOrder order{table, answer.value("billno").toString(),
                           answer.value("dishIds").toArray().at(0).toInteger()};
        EXPECT_FALSE(order.billNo.isEmpty()) << table.toStdString();
        if (!order.billNo.isEmpty())
            placed << order;
        return order;
    }

    // The order's bill and both tickets are out (the hot one perhaps by way of the order printer).
    bool PrintedOut(const TPlacedOrder &order) {
        const auto orderPrinter = printers.jobs(OrderPrinter);
        const auto hot = printers.jobs(Kitchen1);
        const auto cold = printers.jobs(Kitchen2);
        const auto bill = [&](const TPrintedJob &job) { return job.billNo() == order.billNo; };
        const auto hotTicket = [&](const TPrintedJob &job) { return IsTicketFor(job, order, kHotTicket); };
        const auto coldTicket = [&](const TPrintedJob &job) { return IsTicketFor(job, order, kColdTicket); };
        return CountJobs(orderPrinter, bill) >= 1 &&
               CountJobs(hot, hotTicket) + CountJobs(orderPrinter, hotTicket) >= 1 && CountJobs(cold, coldTicket) >= 1;
    }

    void ExpectPrintedOut(const TPlacedOrder &order, std::chrono::seconds within = 90s) {
        EXPECT_TRUE(WaitUntil([&] { return PrintedOut(order); }, within))
            << order.table.toStdString() << " " << order.billNo.toStdString() << "\n"
            << station.deskOutput().right(3000).toStdString() << "\n"
            << printers.output().right(3000).toStdString();
    }

    // The desk's requests that the cloud answered with the fault since the mark (a delayed answer is logged with
    // its delay).
    int FaultsSeen(const QJsonObject &fault, qsizetype mark) const {
        const QString kind = fault["kind"].toString();
        return cloud.logCount(kind == "delay" ? QStringLiteral("delayed=%1ms").arg(fault["ms"].toInt())
                                              : QStringLiteral("fault ") + kind,
                              mark);
    }

    TCloudsimRun cloud;
    TPrinterBank printers{{"80", "80", "56"}};
    // A short time-out, so that a slow cloud costs each request two seconds.
    TStationRun station{cloud, 2000};
    QList<TPlacedOrder> placed;
};

TEST_F(E2eFaultTest, EveryOrderComesOutOnceWhateverTheCloudAndThePrintersDo) {
    // The cloud: each kind of fault for the next requests of the desk, while an order waits to be fetched.
    const QList<QJsonObject> faults{
        {{"kind", "delay"}, {"ms", 4000}, {"next", 3}},
        {{"kind", "http500"}, {"next", 4}},
        {{"kind", "nonjson"}, {"next", 4}},
        {{"kind", "close"}, {"next", 4}},
    };
    int table = 3;
    for (const QJsonObject &fault : faults) {
        const QString kind = fault["kind"].toString();
        SCOPED_TRACE(kind.toStdString());
        const qsizetype mark = cloud.logMark();
        ASSERT_TRUE(cloud.setFault(fault));
        const TPlacedOrder order = Place(QStringLiteral("A%1").arg(table++, 2, 10, QLatin1Char('0')));
        ExpectPrintedOut(order);
        EXPECT_EQ(FaultsSeen(fault, mark), fault["next"].toInt()) << cloud.log().mid(mark).toStdString();
    }

    // A cloud that fails a share of everything, setsyntag and setprinttag included, over several orders.
    {
        SCOPED_TRACE("mixed");
        const qsizetype mark = cloud.logMark();
        const QJsonObject http500{{"kind", "http500"}, {"share", 0.2}};
        const QJsonObject close{{"kind", "close"}, {"share", 0.2}};
        ASSERT_TRUE(cloud.setFault(http500));
        ASSERT_TRUE(cloud.setFault(close));
        QList<TPlacedOrder> orders;
        for (int i = 0; i < 3; ++i)
            orders << Place(QStringLiteral("A%1").arg(table++, 2, 10, QLatin1Char('0')));
        for (const TPlacedOrder &order : orders)
            ExpectPrintedOut(order);
        ASSERT_TRUE(cloud.clearFaults());
        EXPECT_GT(FaultsSeen(http500, mark) + FaultsSeen(close, mark), 0);
    }

    // A kitchen printer that takes the connection and never reads: the ticket fails, the tick goes on, and the
    // ticket comes out once the printer reads again.
    {
        SCOPED_TRACE("stalled printer");
        ASSERT_TRUE(printers.setMode(Kitchen1, "stall"));
        const TPlacedOrder order = Place(QStringLiteral("A%1").arg(table++, 2, 10, QLatin1Char('0')));
        const QVariantMap dish{{"sid", order.hotDish}};
        EXPECT_TRUE(WaitUntil(
            [&] { return station.value("select printerror from t_orderBody where SID=:sid", dish).toInt() >= 1; }, 60s))
            << station.deskOutput().right(3000).toStdString();
        // The bill and the other kitchen's ticket did not wait for the sick printer.
        EXPECT_TRUE(WaitUntil(
            [&] {
                return CountJobs(printers.jobs(OrderPrinter),
                                 [&](const TPrintedJob &job) { return job.billNo() == order.billNo; }) == 1 &&
                       CountJobs(printers.jobs(Kitchen2),
                                 [&](const TPrintedJob &job) { return IsTicketFor(job, order, kColdTicket); }) == 1;
            },
            30s));
        ASSERT_TRUE(printers.setMode(Kitchen1, "ok"));
        ExpectPrintedOut(order);
    }

    // The desk killed while it stores and confirms a fetched order, then started again.
    {
        SCOPED_TRACE("killed desk");
        const qsizetype mark = cloud.logMark();
        const TPlacedOrder order = Place(QStringLiteral("A%1").arg(table++, 2, 10, QLatin1Char('0')));
        ASSERT_TRUE(WaitUntil(
            [&] { return cloud.logCount(QStringLiteral("getorderbody shop=8001 ok rows=2"), mark) > 0; }, 30s))
            << cloud.log().mid(mark).toStdString();
        station.killDesk();
        ASSERT_FALSE(station.deskRunning());
        ASSERT_TRUE(station.startDesk());
        ExpectPrintedOut(order);
    }

    // Every order: its bill exactly once, each kitchen dish on paper, the station's marks set.
    const auto orderPrinter = printers.jobs(OrderPrinter);
    const auto hot = printers.jobs(Kitchen1);
    const auto cold = printers.jobs(Kitchen2);
    for (const TPlacedOrder &order : placed) {
        SCOPED_TRACE(order.table.toStdString());
        EXPECT_EQ(CountJobs(orderPrinter, [&](const TPrintedJob &job) { return job.billNo() == order.billNo; }), 1);
        EXPECT_GE(
            CountJobs(hot, [&](const TPrintedJob &job) { return IsTicketFor(job, order, kHotTicket); }) +
                CountJobs(orderPrinter, [&](const TPrintedJob &job) { return IsTicketFor(job, order, kHotTicket); }),
            1);
        EXPECT_GE(CountJobs(cold, [&](const TPrintedJob &job) { return IsTicketFor(job, order, kColdTicket); }), 1);
        // The head's mark of the desk (a head sent again after its print asks for added dishes with printed 2).
        EXPECT_EQ(station.value("select ltag from t_orderHead where billno=:b", {{"b", order.billNo}}).toInt(), 1);
        // Marked printed: ltag for a ticket of its own printer, printed for one that came out of the order printer.
        // A dish that the cloud sends again (its confirmation lost) takes the cloud's printed value, which lags
        // while the print report is on its way or lost; ltag keeps it from a second ticket.
        EXPECT_EQ(station
                      .value("select count(*) from t_orderBody where billno=:b and (ltag=1 or printed=1)",
                             {{"b", order.billNo}})
                      .toInt(),
                  2);
    }
    EXPECT_EQ(placed.size(), 9);
    EXPECT_TRUE(station.terminateDesk()) << "the desk did not end on SIGTERM";
}
