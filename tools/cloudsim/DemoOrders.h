#pragma once

#include "RequestLog.h"
#include "StateThread.h"

#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>

// Places a plausible random order of the companion app for the first shop every few seconds, until it goes.
class TDemoOrders {
public:
    TDemoOrders(TStateThread &state, TRequestLog &log, QString imageBase, int everySeconds);
    ~TDemoOrders();
    TDemoOrders(const TDemoOrders &) = delete;
    TDemoOrders &operator=(const TDemoOrders &) = delete;

private:
    void run();
    void placeOne(std::mt19937 &random);

    TStateThread &state_;
    TRequestLog &log_;
    const QString imageBase_;
    const int everySeconds_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};
