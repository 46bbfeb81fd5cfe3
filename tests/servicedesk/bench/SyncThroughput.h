#pragma once

#include <QString>

// Rows of one answer of dishes and one of heads, stored in the station database and confirmed to the cloud.
struct TThroughput {
    int rows = 0;      // stored and confirmed
    qint64 dishMs = 0; // the answer of dishes: fetched, stored, confirmed
    qint64 headMs = 0; // the answer of heads
    QString problem;   // empty when every row was stored and confirmed

    qint64 ms() const { return dishMs + headMs; }
    double rowsPerSecond() const { return ms() > 0 ? rows * 1000.0 / double(ms()) : 0.0; }
};

struct TSyncThroughput {
    TThroughput batched; // the sync thread's own steps: one durable transaction per answer, then setsyntag
    TThroughput perRow;  // the same statements, each row committed on its own
    double syncMs = 0;   // one fdatasync of a small write in the folder of the station files: what a commit waits for
};

// One large answer of dishes as the sync thread takes it in.
struct TDishIngest {
    int rows = 0;            // stored and confirmed
    qint64 ms = 0;           // fetched, stored, confirmed
    qint64 processCpuMs = 0; // user and system time of the whole process meanwhile (the fake cloud's thread too)
    qint64 threadCpuMs = 0;  // user and system time of the thread that ran the sync step
    qint64 answerBytes = 0;  // the answer's size
    qint64 peakGrowthKb = 0; // the process's peak resident memory during the run, above where it stood before
    QString problem;

    double rowsPerSecond() const { return ms > 0 ? rows * 1000.0 / double(ms) : 0.0; }
    double rowsPerCpuSecond() const { return processCpuMs > 0 ? rows * 1000.0 / double(processCpuMs) : 0.0; }
};
// Serves one answer of dishes rows from a loopback fake cloud and lets the sync thread's dish step store and confirm
// it on a fresh station database file (full sync on commit).
TDishIngest MeasureDishIngest(int dishes);

// Serves an answer of heads x dishesPerHead dishes and one of heads from a loopback fake cloud and measures both
// ways of storing them, each on a fresh station database file with a full sync on every commit.
TSyncThroughput MeasureSyncThroughput(int heads, int dishesPerHead);
