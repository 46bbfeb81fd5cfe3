#pragma once

#include "OrderingFixture.h"
#include "dmOrderRows.h"

#include <QJsonArray>
#include <QJsonObject>

// The demo shop in cloudsim, logged in in the cloud service mode; orders placed there are stored here as the
// order sync stores them (the cloud's ids as SID).
class OrderMaintenanceTest : public OrderingTest {
protected:
    void SetUp() override {
        OrderingTest::SetUp();
        ASSERT_TRUE(cloudsim.start());
        UseCloud(cloudsim.syncUrl());
        SysInfo.LoginModel = lmCloudService;
    }

    // Places the order in the cloud and stores it here; its bill number.
    QString CloudOrder(const QString &table, const QJsonArray &dishes) {
        const QString billNo = cloudsim.placeOrder(table, dishes).value(QStringLiteral("billno")).toString();
        const QJsonObject state = cloudsim.state();
        TOrderRowStore store(dm->connection());
        for (const QJsonValue &row : state.value(QStringLiteral("orders")).toArray())
            if (row[QStringLiteral("billno")].toString() == billNo)
                store.InsertHead(Values(row.toObject(), HeadColumns()));
        for (const QJsonValue &row : state.value(QStringLiteral("dishes")).toArray())
            if (row[QStringLiteral("billno")].toString() == billNo)
                store.InsertDish(Values(row.toObject(), DishColumns()));
        return billNo;
    }

    QJsonObject CloudDish(const QString &sid) {
        return CloudRow(cloudsim.state(), QStringLiteral("dishes"), sid.toLongLong());
    }

    // One column of the local dish rows of a bill, in SID order, joined by ",".
    QString LocalLines(const QString &billNo, const QString &column) {
        return Scalar(QStringLiteral("select group_concat(v, ',') from (select %1 as v from t_orderBody where "
                                     "billno=:b order by SID)")
                          .arg(column),
                      {{QStringLiteral("b"), billNo}})
            .toString();
    }

    TCloudsimRun cloudsim;

private:
    static QStringList HeadColumns() {
        return QStringLiteral("billno billdate ordertime userno username admin tablenum amount qty discount payway "
                              "cardno paid dib status printed print remark")
            .split(QLatin1Char(' '));
    }
    static QStringList DishColumns() {
        return QStringLiteral("orderno billno tablenum billdate foodno foodname unit admin price costprice qty "
                              "discount hobby image userno username cooker cookerno print printed status remark")
            .split(QLatin1Char(' '));
    }
    static QVariantMap Values(const QJsonObject &row, const QStringList &columns) {
        QVariantMap values{{QStringLiteral("SID"), row.value(QStringLiteral("id")).toVariant()}};
        for (const QString &column : columns)
            values.insert(column, row.value(column).toVariant());
        return values;
    }
};
