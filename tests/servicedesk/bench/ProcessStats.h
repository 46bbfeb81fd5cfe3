#pragma once

#include <QtGlobal>

// What /proc tells of a running process.
struct TProcessSample {
    qint64 residentKb = -1; // VmRSS; -1 when the process is gone
    qint64 cpuTicks = -1;   // user + system time in clock ticks; -1 when the process is gone
};

TProcessSample SampleProcess(qint64 pid);
// Clock ticks of cpuTicks per second.
double CpuTicksPerSecond();
