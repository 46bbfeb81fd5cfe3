#pragma once

#include "CloudServer.h"
#include "CloudState.h"
#include "FaultPlan.h"

#include <vector>

struct TCloudOptions {
    TServerConfig server;
    QString dbFile = QStringLiteral(":memory:");
    bool seedDemo = false;
    QString demoPassword = QStringLiteral("8888");
    int demoOrdersEvery = 0; // seconds; 0 = none
    TRelease release;
    std::vector<TFaultRule> faults;
};

// Parses the server's command line (arguments[0] is the program). Throws std::invalid_argument with a text
// for the user; prints the help and ends the process for --help.
TCloudOptions ParseServerOptions(const QStringList &arguments);
