#pragma once

#include "TestSupport.h"
#include "dmPub.h"
#include "utSystemConst.h"

#include <QApplication>
#include <QDialog>
#include <QMutex>
#include <QTimer>

#include <QSqlQuery>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

// The cloud as the refresh worker sees it in a test: every request gets the answer set last.
class TRecordedCloud {
public:
    void setAnswer(const QString &answer) {
        QMutexLocker lock(&mutex_);
        answer_ = answer;
    }
    QString fetch(const QString &url) {
        QMutexLocker lock(&mutex_);
        lastUrl_ = url;
        ++served_;
        return answer_;
    }
    QString lastUrl() {
        QMutexLocker lock(&mutex_);
        return lastUrl_;
    }
    int served() const { return served_; }

private:
    QMutex mutex_;
    QString answer_;
    QString lastUrl_;
    std::atomic<int> served_{0};
};

// Answers the next modal dialog of type T that opens (a chooser, the About box) by acting on it.
template <typename T> void WhenDialogOpens(std::function<void(T *)> act) {
    auto *poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            act(dialog);
        }
    });
    poll->start();
}

// A station of shop 8001 with its data module, scripted prompts and a fixed clock.
class TDeskStationTest : public ::testing::Test {
protected:
    void SetUp() override {
        dm = std::make_unique<TDmConn>();
        ASSERT_EQ(dm->Start(), TDmStartResult::Ready);
        SysInfo.admin = "8001";
        SysInfo.UserCode = "8001";
    }
    void TearDown() override {
        SysInfo.admin = "";
        SysInfo.UserCode = "";
        SysInfo.wlog = 0;
    }
    // The first value of a query.
    int Count(const QString &sql) {
        QSqlQuery query = dm->Exec(sql);
        return query.next() ? query.value(0).toInt() : -1;
    }
    QString Log() const { return QString::fromUtf8(station.readFile("Logs/" + Now().toString("yyyy-MM-dd") + ".txt")); }

    TTempStation station;
    TScopedPrompts prompts;
    TScopedClock clock{QDateTime(QDate(2018, 3, 2), QTime(9, 5, 3))};
    std::unique_ptr<TDmConn> dm;
};
