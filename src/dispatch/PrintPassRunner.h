#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QThreadPool>

#include <functional>
#include <optional>

// Runs print passes on a worker thread of their own, so that the thread that asks (a window's) never waits on a
// printer, the database or the cloud. One run at a time: a run asked for while one is under way (a timer tick, a
// wake, a click in the nested event loop of a notice) is never started inside or beside it; it follows once the
// current run has ended, and several such asks make one run.
//
// The worker thread lives as long as the runner, so the passes keep one database connection.
class TPrintPassRunner : public QObject {
    Q_OBJECT
public:
    // One run: the passes, then when the next stored row becomes due (nothing when none waits).
    using TWork = std::function<std::optional<QDateTime>()>;

    explicit TPrintPassRunner(QObject *parent = nullptr);
    // Waits for a run under way (it ends within the printers' time-outs); a run that was to follow is dropped.
    ~TPrintPassRunner() override;

    // Starts work on the worker now, or after the run under way (replacing a run that was already to follow).
    void request(TWork work);
    // A run is under way.
    bool busy() const { return running_; }

signals:
    // On the runner's thread, when a run begins and when it has ended.
    void started();
    void finished(qint64 elapsedMs, const QDateTime &nextDue);

private:
    void Start(TWork work);
    void Done(qint64 elapsedMs, const QDateTime &nextDue);

    QThreadPool worker_;
    bool running_ = false;
    TWork next_;
};
