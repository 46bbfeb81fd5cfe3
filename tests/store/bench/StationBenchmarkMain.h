#pragma once

#include "StationSettings.h"
#include "dmPub.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <functional>

// The main of a store benchmark: a fresh station folder with its database, filled by fill, then the registered
// benchmarks. Exit 1 when the database cannot be opened.
inline int RunStationBenchmarks(int argc, char **argv, const std::function<void()> &fill) {
    QCoreApplication app(argc, argv);
    QTemporaryDir station;
    qputenv("DUKAPO_HOME", station.path().toUtf8());
    ReloadSettings();
    TDmConn dm;
    if (dm.Start() != TDmStartResult::Ready)
        return 1;
    fill();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
