#include "PrintPassRunner.h"

#include "utFunctions.h"

#include <exception>

TPrintPassRunner::TPrintPassRunner(QObject *parent) : QObject(parent) {
    worker_.setMaxThreadCount(1);
    worker_.setExpiryTimeout(-1);
}

TPrintPassRunner::~TPrintPassRunner() {
    next_ = nullptr;
    worker_.waitForDone();
}

void TPrintPassRunner::request(TWork work) {
    if (running_) {
        next_ = std::move(work);
        return;
    }
    Start(std::move(work));
}

void TPrintPassRunner::Start(TWork work) {
    running_ = true;
    emit started();
    worker_.start([this, work = std::move(work)] {
        QElapsedTimer elapsed;
        elapsed.start();
        std::optional<QDateTime> nextDue;
        try {
            nextDue = work();
        } catch (const std::exception &e) {
            // A run that fails outside the passes' own handling is logged; the next run starts afresh.
            WriteLog(QString::fromUtf8(e.what()), true);
        }
        const qint64 ms = elapsed.elapsed();
        const QDateTime due = nextDue.value_or(QDateTime());
        QMetaObject::invokeMethod(
            this, [this, ms, due] { Done(ms, due); }, Qt::QueuedConnection);
    });
}

void TPrintPassRunner::Done(qint64 elapsedMs, const QDateTime &nextDue) {
    running_ = false;
    emit finished(elapsedMs, nextDue);
    // The run that was asked for meanwhile follows, unless whoever heard of the end has started one already.
    if (next_ && !running_) {
        TWork work = std::move(next_);
        next_ = nullptr;
        Start(std::move(work));
    }
}
