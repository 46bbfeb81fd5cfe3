#pragma once

#include <QMutex>

// The service desk's one process-wide lock and the count it guards: print ticks since the order sync last began
// a cycle. The print tick holds the lock through its print passes; the sync thread takes it only to reset the
// count, so a new cycle never begins while a pass prints.
class TSyncWatchdog {
public:
    QMutex lock;
    int count = 0; // guarded by lock

    // Called by the sync thread at the start of every cycle.
    void cycleBegins() {
        QMutexLocker hold(&lock);
        count = 0;
    }
};
