#pragma once

#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <functional>
#include <memory>

// What the room refresh worker leaves for the board: the latest answer, a status line and the failures in a row.
// The worker writes it, the refresh tick takes it; both only under its lock.
class TRoomStatusSlot {
public:
    struct TTaken {
        QString answer;     // empty when nothing usable is waiting
        QString statusText; // for the status pane, empty when nothing is to be said
        int failureCount = 0;
    };

    // A finished request: its answer replaces whatever was waiting. An empty answer counts as a failure.
    void put(const QString &answer);
    // The tick's share: answer and status text are taken (the slot is empty afterwards), the count is read.
    TTaken take();
    int failureCount() const;
    // Requests finished so far (answers put, good or not).
    qint64 delivered() const;

    // From this count of failures in a row on, the status bar shows the network as faulty.
    static constexpr int FaultyFrom = 6;

private:
    mutable QMutex mutex_;
    QString answer_;
    QString statusText_;
    int failureCount_ = 0;
    qint64 delivered_ = 0;
};

// The room refresh worker: one long-lived thread that fetches the room states when the board asks, so that the
// screen's thread never waits for the cloud. While one request is under way, further asks only replace the request
// to make next; a dead cloud therefore costs one request at a time, never a pile of them.
// The worker ends by itself after stop(); nobody waits for a request that hangs on the network.
class TRefreshRoomThread : public QThread {
    Q_OBJECT
public:
    using TFetch = std::function<QString(const QString &url)>;

    // fetch: one HTTP GET returning the answer text, "" on failure (HttpGet).
    TRefreshRoomThread(std::shared_ptr<TRoomStatusSlot> slot, TFetch fetch);
    ~TRefreshRoomThread() override;

    // Asks for the answer of url (built by the caller from its login: the worker never reads SysInfo).
    void request(const QString &url);
    // Asks the worker to end after the request under way; the thread object deletes itself once it has ended.
    void stopAndRelease();

protected:
    void run() override;

private:
    const std::shared_ptr<TRoomStatusSlot> slot_;
    const TFetch fetch_;
    QMutex mutex_;
    QWaitCondition wake_;
    QString pendingUrl_;
    bool stopRequested_ = false;
};
