/*
 * Hands out the clock in force: the installed IClock if one is set, otherwise a process-wide
 * TSystemClock. The pointer is swapped atomically, stored with release and loaded with acquire.
 */
#include "Clock.h"

#include <atomic>

namespace {
TSystemClock systemClock;
std::atomic<IClock *> installedClock{nullptr};
} // namespace

IClock &Clock() {
    IClock *clock = installedClock.load(std::memory_order_acquire);
    return clock ? *clock : systemClock;
}

void SetClock(IClock *clock) {
    installedClock.store(clock, std::memory_order_release);
}

QDateTime Now() {
    return Clock().now();
}
