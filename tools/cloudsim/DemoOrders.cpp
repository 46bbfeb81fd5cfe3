/*
 * Runs one background thread that, every everySeconds_, places a random app order for the default
 * shop on the state thread and logs the result. The destructor sets stopping_ under the mutex and
 * notifies, which ends the wait at once rather than after the interval, then joins.
 */
#include "DemoOrders.h"

#include "AdminApi.h"
#include "DemoShop.h"

#include <chrono>

// thread_ is the last member, so the thread starts only after the mutex, flag and settings it
// reads exist.
TDemoOrders::TDemoOrders(TStateThread &state, TRequestLog &log, QString imageBase, int everySeconds)
    : state_(state), log_(log), imageBase_(std::move(imageBase)), everySeconds_(everySeconds),
      thread_([this] { run(); }) {}

TDemoOrders::~TDemoOrders() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void TDemoOrders::run() {
    std::mt19937 random{std::random_device{}()};
    std::unique_lock lock(mutex_);
    // wait_for returns true only once stopping_ is set, so each timeout places one order; the lock
    // is dropped while placing so the destructor never waits on it.
    while (!wake_.wait_for(lock, std::chrono::seconds(everySeconds_), [this] { return stopping_; })) {
        lock.unlock();
        placeOne(random);
        lock.lock();
    }
}

void TDemoOrders::placeOne(std::mt19937 &random) {
    // Failures are logged and swallowed so one refused order does not end the thread.
    try {
        const QJsonObject placed = state_.call([&](TCloudState &state) {
            return PlaceAppOrder(state, RandomAppOrder(state, DefaultShop(state), random), imageBase_);
        });
        log_.write(QStringLiteral("demo-order shop=%1 ok table=%2 bill=%3%4")
                       .arg(placed.value(QLatin1String("shop")).toString(),
                            placed.value(QLatin1String("table")).toString(),
                            placed.value(QLatin1String("billno")).toString(),
                            placed.value(QLatin1String("added")).toBool() ? QStringLiteral(" added") : QString()));
    } catch (const std::exception &error) {
        log_.write(QStringLiteral("demo-order refused ") + QString::fromUtf8(error.what()));
    }
}
