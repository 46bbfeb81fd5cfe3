/*
 * Gives every test a fresh station database with the demo shop 8001 signed in, in local data mode,
 * with prompts scripted. SetUp builds the connection and the session fields. UseCloud can then
 * point the station at a cloud, Scalar reads single values, and AddDish adds menu entries with one
 * or more portions.
 */
#pragma once

#include "CloudPrefix.h"
#include "CloudsimRun.h"
#include "TestSupport.h"
#include "dmPub.h"
#include "utSystemConst.h"

#include <QSqlQuery>
#include <QVariant>

#include <gtest/gtest.h>
#include <memory>

// A fresh station with its database, logged in to the demo shop 8001 in a run mode, with scripted prompts.
class OrderingTest : public ::testing::Test {
protected:
    void SetUp() override {
        dm = std::make_unique<TDmConn>();
        // Every test stops here unless the database starts Ready.
        ASSERT_EQ(dm->Start(), TDmStartResult::Ready);
        SysInfo.UserCode = QStringLiteral("8001");
        SysInfo.UserName = QStringLiteral("店长");
        SysInfo.admin = QStringLiteral("8001");
        SysInfo.UUID = QStringLiteral("6f9619ff-8b86-d011-b42d-00c04fc964ff");
        SysInfo.LoginModel = lmLocalData;
        SysInfo.SHOWWARING = true;
    }
    // Closes the database connection before the station and prompts members are destroyed.
    void TearDown() override { dm.reset(); }

    // Points the station at a cloud and signs the prefix, as a login does.
    void UseCloud(const QString &syncUrl, int timeoutMs = 10000) {
        // Both settings are written before MakeCloudUrls, which builds on them; the timeout
        // defaults to 10 seconds.
        station.setIni(QStringLiteral("cloud/sync_url"), syncUrl);
        station.setIni(QStringLiteral("cloud/timeout_ms"), timeoutMs);
        MakeCloudUrls();
        SysInfo.SHOWWARING = true;
    }

    QVariant Scalar(const QString &sql, const QVariantMap &params = {}) {
        QSqlQuery query = dm->Exec(sql, params);
        // First column of the first row, or an invalid QVariant when the query returns no row.
        return query.next() ? query.value(0) : QVariant();
    }

    // A dish of the shop: portions as (unit, price) pairs.
    void AddDish(qint64 sid, const QString &name, const QString &py, qint64 typeNo,
                 const QList<QPair<QString, double>> &portions, bool cookway = false, const QString &image = {}) {
        // volume is one less than the number of portions, so a single portion gives 0.
        QVariantMap values{{QStringLiteral("sid"), sid},
                           {QStringLiteral("name"), name},
                           {QStringLiteral("py"), py},
                           {QStringLiteral("type"), typeNo},
                           {QStringLiteral("volume"), int(portions.size()) - 1},
                           {QStringLiteral("cookway"), cookway ? 1 : 0},
                           {QStringLiteral("image"), image},
                           {QStringLiteral("url"), QStringLiteral("http://img/%1.jpg").arg(sid)}};
        QStringList columns, placeholders;
        // The first portion fills unit and price, and later ones get suffixes from 2: three
        // portions give unit, price, unit2, price2, unit3, price3, with volume 2.
        for (int k = 0; k < portions.size(); ++k) {
            const QString suffix = k == 0 ? QString() : QString::number(k + 1);
            columns << QStringLiteral("unit") + suffix << QStringLiteral("price") + suffix;
            placeholders << QStringLiteral(":unit") + suffix << QStringLiteral(":price") + suffix;
            values.insert(QStringLiteral("unit") + suffix, portions.at(k).first);
            values.insert(QStringLiteral("price") + suffix, portions.at(k).second);
        }
        // Discount 100, the cook and the printer are fixed for every dish, and the portion columns
        // and placeholders close both lists.
        dm->Exec(QStringLiteral("insert into t_book (SID,userno,foodname,py,typeno,volume,cookway,image,imageURL,"
                                "discount,cooker,print,%1) values (:sid,'8001',:name,:py,:type,:volume,:cookway,"
                                ":image,:url,100,'王师傅','厨房打印机01',%2)")
                     .arg(columns.join(QLatin1Char(',')), placeholders.join(QLatin1Char(','))),
                 values);
    }

    TTempStation station;
    TScopedPrompts prompts;
    std::unique_ptr<TDmConn> dm;
};
