#pragma once

#include "TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QMutex>
#include <QTimer>

#include <atomic>
#include <functional>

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
