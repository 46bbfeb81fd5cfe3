// Places ten thousand orders on an in-process cloudsim while a station-like client syncs every thousand
// orders, checks that what the client holds matches the cloud's state, and prints how long it took.
#include "CloudServer.h"
#include "DemoShop.h"
#include "StationClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <sstream>

namespace {

// Orders placed in one run.
constexpr int kOrders = 10000;
// Sync period in orders; with 10000 orders the loop syncs ten times.
constexpr int kSyncEvery = 1000;

// The station's copy, keyed by row id; a row fetched again overwrites its earlier version instead
// of adding a second one.
struct TLocalCopy {
    std::map<qint64, QJsonObject> heads;
    std::map<qint64, QJsonObject> dishes;
};

// Row counts and fetch times of one sync, kept so the run can report its largest answer.
struct TSyncFigures {
    qsizetype dishRows = 0;
    qsizetype headRows = 0;
    qint64 dishMs = 0;
    qint64 headMs = 0;
};

// Joins the rows' ids with commas, for example ids 3, 4 and 9 give "3,4,9"; an empty array gives
// an empty string.
QString Ids(const QJsonArray &rows) {
    QStringList ids;
    for (const QJsonValue row : rows)
        ids << QString::number(row.toObject().value(QLatin1String("id")).toInteger());
    return ids.join(QLatin1Char(','));
}

// One cycle of the station's order sync: dishes, then heads, each stored and confirmed.
TSyncFigures SyncOnce(TStationClient &station, TLocalCopy &copy) {
    TSyncFigures figures;
    QElapsedTimer clock;
    clock.start();
    // maxid=0 asks for dish rows with no lower id bound.
    const QJsonArray dishes = Rows(station.get(QStringLiteral("getorderbody&uid=8001&maxid=0")));
    // Read before the rows are stored and confirmed, so the figure covers only the fetch.
    figures.dishMs = clock.elapsed();
    for (const QJsonValue row : dishes)
        copy.dishes[row.toObject().value(QLatin1String("id")).toInteger()] = row.toObject();
    // Rows are stored before setsyntag confirms their ids: h=B confirms the dish rows and h=H the
    // heads.
    station.get(QStringLiteral("setsyntag&uid=8001&h=B&il=") + Ids(dishes));
    clock.restart();
    const QJsonArray heads = Rows(station.get(QStringLiteral("getorders&uid=8001")));
    figures.headMs = clock.elapsed();
    for (const QJsonValue row : heads)
        copy.heads[row.toObject().value(QLatin1String("id")).toInteger()] = row.toObject();
    station.get(QStringLiteral("setsyntag&uid=8001&h=H&il=") + Ids(heads));
    figures.dishRows = dishes.size();
    figures.headRows = heads.size();
    return figures;
}

// Every head of the copy equals the cloud's, every dish too, and each head's amount is the sum of its dishes.
QStringList Inconsistencies(const TLocalCopy &copy, const QJsonObject &state, qint64 dishesPlaced) {
    QStringList problems;
    const QJsonArray heads = state.value(QLatin1String("orders")).toArray();
    const QJsonArray dishes = state.value(QLatin1String("dishes")).toArray();
    // The dish count must agree three ways: placed by the loop, held by the cloud and held by the
    // copy.
    if (qint64(copy.dishes.size()) != dishesPlaced || dishes.size() != dishesPlaced)
        problems << QStringLiteral("dish rows: placed %1, cloud %2, station %3")
                        .arg(dishesPlaced)
                        .arg(dishes.size())
                        .arg(copy.dishes.size());
    if (copy.heads.size() != size_t(heads.size()))
        problems << QStringLiteral("heads: cloud %1, station %2").arg(heads.size()).arg(copy.heads.size());
    // The sum of price times qty for each bill, taken from the cloud's dishes.
    std::map<QString, double> billSums;
    for (const QJsonValue value : dishes) {
        const QJsonObject dish = value.toObject();
        const auto held = copy.dishes.find(dish.value(QLatin1String("id")).toInteger());
        if (held == copy.dishes.end() ||
            held->second.value(QLatin1String("status")) != dish.value(QLatin1String("status")))
            problems << QStringLiteral("dish %1 differs").arg(dish.value(QLatin1String("id")).toInteger());
        // Dishes with status -1 add nothing; a price of 12.5 and a qty of 2 add 25 to their bill.
        if (dish.value(QLatin1String("status")).toInt() != -1)
            billSums[dish.value(QLatin1String("billno")).toString()] +=
                dish.value(QLatin1String("price")).toDouble() * dish.value(QLatin1String("qty")).toDouble();
    }
    for (const QJsonValue value : heads) {
        const QJsonObject head = value.toObject();
        const auto held = copy.heads.find(head.value(QLatin1String("id")).toInteger());
        // When the copy lacks the head entirely, one problem is reported for each of the five
        // members.
        for (const char *member : {"amount", "paid", "status", "isok", "qty"}) {
            if (held == copy.heads.end() ||
                held->second.value(QLatin1String(member)) != head.value(QLatin1String(member)))
                problems << QStringLiteral("head %1 differs in %2")
                                .arg(head.value(QLatin1String("billno")).toString(), QLatin1String(member));
        }
        // The tolerance 0.005 absorbs floating-point rounding. A bill with no counted dishes reads
        // as sum 0 here, so its amount must be about 0.
        if (std::abs(billSums[head.value(QLatin1String("billno")).toString()] -
                     head.value(QLatin1String("amount")).toDouble()) > 0.005)
            problems << QStringLiteral("bill %1: amount is not the sum of its dishes")
                            .arg(head.value(QLatin1String("billno")).toString());
    }
    // Only the first 20 problems are kept for the report.
    return problems.mid(0, 20);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // An optional first argument names a database file; without it the cloud state lives in
    // memory.
    const QString dbFile = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(":memory:");
    std::ostringstream discarded;
    // The request log writes into a stream that is never read, so nothing is printed.
    TRequestLog log(discarded);
    TStateThread state([&dbFile] {
        auto cloud = std::make_unique<TCloudState>(dbFile, SystemClock(), TRelease());
        // The demo shop is seeded in one transaction while the state is built.
        cloud->db.transaction([&] { SeedDemoShop(*cloud, QStringLiteral("8888")); });
        return cloud;
    });
    TFaultPlan faults;
    TServerConfig config;
    // Port 0 lets the server take any free port; start() returns the port it got.
    config.port = 0;
    TCloudServer server(state, faults, log, config);
    const int port = server.start();
    TStationClient station(port, QStringLiteral("8001"));
    const QStringList tables = state.call([](TCloudState &cloud) { return cloud.menu.roomNames(kDemoShop); });

    // The fixed seed 7 makes every run place the same orders, tables and payments.
    std::mt19937 random(7);
    // pick(n) is uniform over 0..n-1; pick(5) gives 0..4, so an order has 1 to 5 dishes.
    const auto pick = [&random](int size) { return std::uniform_int_distribution<int>(0, size - 1)(random); };
    TLocalCopy copy;
    qint64 dishesPlaced = 0;
    qint64 placeMs = 0;
    TSyncFigures largest;
    QElapsedTimer clock;
    for (int order = 1; order <= kOrders; ++order) {
        QJsonArray dishes;
        for (int i = 0, count = 1 + pick(5); i < count; ++i)
            dishes.append(QJsonObject{{"foodno", 1001 + pick(41)}, {"qty", 1 + pick(3)}});
        clock.restart();
        const QJsonObject placed =
            Admin(port, "/admin/order", {{"table", tables[pick(int(tables.size()))]}, {"dishes", dishes}});
        // Only the admin order call counts toward the placing time.
        placeMs += clock.elapsed();
        // The first refused order ends the run with exit code 1.
        if (placed.value(QLatin1String("success")).toString() != QLatin1String("1")) {
            std::fprintf(stderr, "order %d refused: %s\n", order,
                         qPrintable(placed.value(QLatin1String("msg")).toString()));
            return 1;
        }
        dishesPlaced += dishes.size();
        // A third of the bills are paid in full and their tables released, so new bills keep starting.
        const QString bill = placed.value(QLatin1String("data")).toObject().value(QLatin1String("billno")).toString();
        // One chance in three; the paid amount 100000 is chosen to cover any bill.
        if (pick(3) == 0) {
            station.get(QStringLiteral("setpaid&uid=8001&sid=%1&paid=100000&nno=&paytype=casher&admin=8001").arg(bill));
            station.get(QStringLiteral("setfinish&billno=%1&uid=8001").arg(bill));
        }
        if (order % kSyncEvery == 0) {
            const TSyncFigures figures = SyncOnce(station, copy);
            // The sync with the most dish rows is kept as the largest.
            if (figures.dishRows > largest.dishRows)
                largest = figures;
        }
    }
    // One last sync so the copy takes in whatever changed after the loop's final sync, before it
    // is compared.
    SyncOnce(station, copy);
    clock.restart();
    // The whole state of shop 8001, timed on its own.
    const QJsonObject cloud = Admin(port, "/admin/state?shop=8001").value(QLatin1String("data")).toObject();
    const qint64 stateMs = clock.elapsed();
    const QStringList problems = Inconsistencies(copy, cloud, dishesPlaced);

    std::printf("orders placed: %d (%lld dish rows, %zu bills) in %lld ms, %.0f orders/s\n", kOrders,
                static_cast<long long>(dishesPlaced), copy.heads.size(), static_cast<long long>(placeMs),
                kOrders * 1000.0 / double(std::max<qint64>(placeMs, 1)));
    std::printf("largest sync answer: getorderbody %lld rows in %lld ms, getorders %lld rows in %lld ms\n",
                static_cast<long long>(largest.dishRows), static_cast<long long>(largest.dishMs),
                static_cast<long long>(largest.headRows), static_cast<long long>(largest.headMs));
    std::printf("whole state (%lld dish rows) in %lld ms\n",
                static_cast<long long>(cloud.value(QLatin1String("dishes")).toArray().size()),
                static_cast<long long>(stateMs));
    std::printf("consistency: %s\n", problems.isEmpty() ? "station copy equals the cloud" : "FAILED");
    for (const QString &problem : problems)
        std::printf("  %s\n", qPrintable(problem));
    server.stop();
    // The exit code is 0 only when no inconsistency was found.
    return problems.isEmpty() ? 0 : 1;
}
