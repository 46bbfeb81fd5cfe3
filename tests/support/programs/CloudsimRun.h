#pragma once

#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <memory>

// The cloud simulator with the demo shop on a fixed loopback port, so that it can be stopped and started again
// where the station expects it. Orders, faults and the state go through its admin interface.
class TCloudsimRun {
public:
    // dbFile empty: the state lives in memory and goes with the program.
    explicit TCloudsimRun(const QString &dbFile = {});

    bool start();
    // SIGTERM; true when it ended.
    bool stop();
    bool running() const;

    int port() const { return port_; }
    QString loginUrl() const;
    QString syncUrl() const;

    // Places an order as the companion app would; the answer's data (billno, orderno, dishIds), empty on refusal.
    QJsonObject placeOrder(const QString &table, const QJsonArray &dishes, const QString &serving = QString());
    bool setFault(const QJsonObject &rule);
    bool clearFaults();
    // The demo shop's orders, dishes and payments as the cloud holds them.
    QJsonObject state();

    // Everything the program printed, over all its starts; a mark is a position in it.
    QString log() const;
    qsizetype logMark() const { return log().size(); }
    int logCount(const QString &text, qsizetype fromMark = 0) const;

private:
    QJsonObject admin(const QString &path, const QJsonObject &body, bool post);

    int port_;
    QString dbFile_;
    QString earlierLog_;
    std::unique_ptr<TChildProgram> program_;
};

// One dish line of an app order: menu number, quantity and cooking wish.
QJsonObject Dish(int foodNo, int qty = 1, const QString &wish = QString());

// A row of the cloud state's "orders" or "dishes" by its id (empty when absent).
QJsonObject CloudRow(const QJsonObject &state, const QString &table, qint64 id);
// The head of a bill in the cloud state (empty when absent).
QJsonObject CloudHead(const QJsonObject &state, const QString &billNo);
