/*
 * A mutex-guarded slot carries room-state answers from one worker thread to the refresh tick.
 * request stores only the latest URL and wakes the worker; run waits, takes the URL, fetches
 * outside the lock and puts the answer in the slot. stopAndRelease sets the stop flag and arranges
 * the thread's self-deletion.
 */
#include "UnitRefreshRoomThread.h"

#include "uHTTPS.h"
#include "utFunctions.h"

#include <exception>

namespace {
const QString kFailureText = QStringLiteral("获取台桌状态出错..");
}

// Each put bumps delivered; an empty answer adds a failure and sets the failure text, while a
// non-empty one resets the count but leaves earlier text for take.
void TRoomStatusSlot::put(const QString &answer) {
    QMutexLocker lock(&mutex_);
    ++delivered_;
    answer_ = answer;
    if (answer.isEmpty()) {
        ++failureCount_;
        statusText_ = kFailureText;
    } else {
        failureCount_ = 0;
    }
}

TRoomStatusSlot::TTaken TRoomStatusSlot::take() {
    QMutexLocker lock(&mutex_);
    return {std::exchange(answer_, QString()), std::exchange(statusText_, QString()), failureCount_};
}

qint64 TRoomStatusSlot::delivered() const {
    QMutexLocker lock(&mutex_);
    return delivered_;
}

int TRoomStatusSlot::failureCount() const {
    QMutexLocker lock(&mutex_);
    return failureCount_;
}

TRefreshRoomThread::TRefreshRoomThread(std::shared_ptr<TRoomStatusSlot> slot, TFetch fetch)
    : slot_(std::move(slot)), fetch_(std::move(fetch)) {
    setObjectName(QStringLiteral("TRefreshRoomThread"));
}

TRefreshRoomThread::~TRefreshRoomThread() = default;

void TRefreshRoomThread::request(const QString &url) {
    QMutexLocker lock(&mutex_);
    pendingUrl_ = url;
    wake_.wakeOne();
}

void TRefreshRoomThread::stopAndRelease() {
    // Connected before the flag is set, so a thread that ends right after waking still deletes
    // itself.
    connect(this, &QThread::finished, this, &QObject::deleteLater);
    QMutexLocker lock(&mutex_);
    stopRequested_ = true;
    wake_.wakeOne();
    if (!isRunning() && !isFinished())
        deleteLater(); // never started
}

void TRefreshRoomThread::run() {
    for (;;) {
        QString url;
        {
            QMutexLocker lock(&mutex_);
            // The loop absorbs spurious wakeups; stop is checked first, so a pending URL is
            // dropped once stop is asked.
            while (pendingUrl_.isEmpty() && !stopRequested_)
                wake_.wait(&mutex_);
            if (stopRequested_)
                return;
            url = std::exchange(pendingUrl_, QString());
        }
        QString answer;
        try {
            // An exception leaves answer empty, so the put below counts it as a failure.
            answer = fetch_(url);
        } catch (const std::exception &error) {
            WriteLog(QStringLiteral("线程内获取房间状态错误：") + QString::fromUtf8(error.what()) + RedactSecrets(url),
                     true);
        }
        slot_->put(answer);
    }
}
