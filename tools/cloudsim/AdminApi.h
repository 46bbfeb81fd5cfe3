#pragma once

#include "CloudState.h"

#include <QJsonObject>

// What the tests and the demo do to the cloud from outside the station: place orders as the companion app
// would, read the whole order state, add shops and accounts. Requests and results are JSON objects;
// refusals throw TRefusal.

// {"shop":"8001","table":"A01","waiter":"8002","serving":"叫上"|"18:30"|"","remark":"...",
//  "dishes":[{"foodno":1001,"qty":2,"portion":1,"wish":"加辣"}]}; shop, waiter, serving, remark, portion
// (1 = the first), qty (1) and wish may be left out.
// Result: {"billno","orderno","added","dishIds":[...]}.
QJsonObject PlaceAppOrder(TCloudState &state, const QJsonObject &request, const QString &imageBase);

// {"orders":[...],"dishes":[...],"payments":[...]} of one shop ("" = all).
QJsonObject OrderState(TCloudState &state, const QString &shop);

// {"shop":"8101","userno":"8101","username":"...","password":"...","nickname":"..."}: a new shop when the
// shop does not exist (its owner account must then be userno = shop), else one more account of the shop.
QJsonObject AddAccount(TCloudState &state, const QJsonObject &request);

// The shop that requests without a shop member are about: the first one created.
QString DefaultShop(TCloudState &state);
