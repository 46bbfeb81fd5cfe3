/*
 * Extends the ordering fixture with a running cloud simulator that the station is pointed at.
 * Orders placed there are copied into the local tables the way the order sync stores them, with
 * the cloud's ids as SID. CloudOrder places an order, reads the simulator's whole state and
 * inserts that bill's head and dish rows locally. CloudDish and LocalLines then let a test compare
 * the cloud's copy and the local copy of the same line.
 */
#pragma once

#include "OrderingFixture.h"
#include "dmOrderRows.h"

#include <QJsonArray>
#include <QJsonObject>

#include <deque>

// The demo shop in cloudsim, logged in in the cloud service mode; orders placed there are stored here as the
// order sync stores them (the cloud's ids as SID).
class OrderMaintenanceTest : public OrderingTest {
protected:
    void SetUp() override {
        OrderingTest::SetUp();
        // The simulator must be running before UseCloud, which needs its sync URL; the cloud
        // service login mode then replaces the base fixture's lmLocalData.
        ASSERT_TRUE(cloudsim.start());
        UseCloud(cloudsim.syncUrl());
        SysInfo.LoginModel = lmCloudService;
    }

    // Places the order in the cloud and stores it here; its bill number.
    QString CloudOrder(const QString &table, const QJsonArray &dishes) {
        // Only the bill number comes from the placing call; every other field comes from the full
        // state, which holds all orders and dishes, so rows of other bills are skipped below.
        const QString billNo = cloudsim.placeOrder(table, dishes).value(QStringLiteral("billno")).toString();
        const QJsonObject state = cloudsim.state();
        TOrderRowStore store(dm->connection(), QDateTime::currentDateTime());
        // A deque keeps each earlier string at its address when emplace_back adds one, so the
        // QStringViews handed to the store stay valid; a vector could reallocate and leave them
        // dangling.
        std::deque<QString> texts; // the views below look into these
        for (const QJsonValue &value : state.value(QStringLiteral("orders")).toArray()) {
            const QJsonObject row = value.toObject();
            if (row.value(QStringLiteral("billno")).toString() != billNo)
                continue;
            const auto text = [&](const char *key) { return QStringView(texts.emplace_back(Text(row, key))); };
            store.InsertHead({Id(row), text("billno"), text("billdate"), text("ordertime"), text("userno"),
                              text("username"), text("admin"), text("tablenum"), Number(row, "amount"),
                              Number(row, "qty"), Whole(row, "discount"), text("payway"), text("cardno"),
                              Number(row, "paid"), Number(row, "dib"), Whole(row, "status"), Whole(row, "printed"),
                              text("print"), text("remark")});
        }
        for (const QJsonValue &value : state.value(QStringLiteral("dishes")).toArray()) {
            const QJsonObject row = value.toObject();
            if (row.value(QStringLiteral("billno")).toString() != billNo)
                continue;
            const auto text = [&](const char *key) { return QStringView(texts.emplace_back(Text(row, key))); };
            store.InsertDish({Id(row),
                              text("orderno"),
                              text("billno"),
                              text("tablenum"),
                              text("billdate"),
                              Whole(row, "foodno"),
                              text("foodname"),
                              text("unit"),
                              text("admin"),
                              Number(row, "price"),
                              Number(row, "costprice"),
                              Whole(row, "qty"),
                              Whole(row, "discount"),
                              text("hobby"),
                              text("image"),
                              text("userno"),
                              text("username"),
                              text("cooker"),
                              text("cookerno"),
                              text("print"),
                              Whole(row, "printed"),
                              Whole(row, "status"),
                              text("remark")});
        }
        // Returned even when no row matched; callers check that it is not empty.
        return billNo;
    }

    QJsonObject CloudDish(const QString &sid) {
        // The dish row in the current cloud state whose id equals sid read as a number.
        return CloudRow(cloudsim.state(), QStringLiteral("dishes"), sid.toLongLong());
    }

    // One column of the local dish rows of a bill, in SID order, joined by ",".
    QString LocalLines(const QString &billNo, const QString &column) {
        // The column name is spliced into the SQL text while the bill number is bound as a
        // parameter; with no matching rows the result is an empty string. The tests expect
        // quantities 1 and 2 to read "1.0,2.0".
        return Scalar(QStringLiteral("select group_concat(v, ',') from (select %1 as v from t_orderBody where "
                                     "billno=:b order by SID)")
                          .arg(column),
                      {{QStringLiteral("b"), billNo}})
            .toString();
    }

    TCloudsimRun cloudsim;

private:
    // Goes through QVariant so numeric JSON values come back as text too.
    static QString Text(const QJsonObject &row, const char *key) {
        return row.value(QLatin1String(key)).toVariant().toString();
    }
    // A missing or non-numeric field reads 0.
    static double Number(const QJsonObject &row, const char *key) { return row.value(QLatin1String(key)).toDouble(); }
    // Goes through QVariant so both JSON numbers and numeric strings convert.
    static qint64 Whole(const QJsonObject &row, const char *key) {
        return row.value(QLatin1String(key)).toVariant().toLongLong();
    }
    static qint64 Id(const QJsonObject &row) { return Whole(row, "id"); }
};
