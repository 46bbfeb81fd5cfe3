#pragma once

#include "CloudState.h"

#include <QJsonObject>

#include <random>

// The demo shop: account 8001 (owner) with the given password, a waiter account 8002 of the companion app
// (cannot log in), three areas with 30 rooms and tables, six dish types with 41 dishes, three network
// printers at 127.0.0.1:9101..9103. Returns false when the shop is there already (a kept database).
bool SeedDemoShop(TCloudState &state, const QString &password);

inline const QString kDemoShop = QStringLiteral("8001");

// A plausible order of the companion app for a random table of the shop, as a request of PlaceAppOrder.
QJsonObject RandomAppOrder(TCloudState &state, const QString &shop, std::mt19937 &random);
