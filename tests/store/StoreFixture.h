#pragma once

#include "TestSupport.h"
#include "dmPub.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QStringList>

#include <gtest/gtest.h>
#include <memory>

// A fresh station folder, scripted answers and a clock standing at 2018-03-02 09:05:03.
class StoreTest : public ::testing::Test {
protected:
    static QDateTime StartTime() { return QDateTime(QDate(2018, 3, 2), QTime(9, 5, 3)); }

    // Makes the program's data module and runs its start-up.
    TDmStartResult StartDataModule() {
        dm.reset();
        dm = std::make_unique<TDmConn>();
        return dm->Start();
    }
    void StopDataModule() { dm.reset(); }

    // First column of the first row.
    QVariant Scalar(const QString &sql, const QVariantMap &params = {}) {
        QSqlQuery query = dm->Exec(sql, params);
        return query.next() ? query.value(0) : QVariant();
    }

    // The statement that created a table, as the file keeps it.
    QString TableSql(const QString &table) {
        return Scalar(QStringLiteral("select sql from sqlite_master where type='table' and name=:name"),
                      {{QStringLiteral("name"), table}})
            .toString();
    }

    TTempStation station;
    TScopedPrompts prompts;
    TScopedClock clock{StartTime()};
    std::unique_ptr<TDmConn> dm;
};
