#pragma once

#include "Accounts.h"
#include "CloudDb.h"
#include "Menu.h"
#include "OrderBook.h"

// The release of the station that the version action offers.
struct TRelease {
    QString version = QStringLiteral("1.3.1.87");
    QString notes = QStringLiteral("修复已知问题，提升稳定性。");
};

// Everything the cloud keeps, on one database connection. It lives on the state thread.
class TCloudState {
public:
    TCloudState(const QString &dbFile, TCloudClock clock, TRelease release);

    const TCloudClock clock;
    TCloudDb db;
    TAccounts accounts;
    TMenu menu;
    TOrderBook orders;
    const TRelease release;
};
