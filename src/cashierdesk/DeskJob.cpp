/*
 * Runs work on the global thread pool, then, if context still exists, queues done with the result
 * onto context's thread.
 */
#include "DeskJob.h"

#include <QPointer>
#include <QThreadPool>

void RunOffScreen(QObject *context, std::function<QString()> work, std::function<void(const QString &)> done) {
    QPointer<QObject> receiver(context);
    QThreadPool::globalInstance()->start([receiver, work = std::move(work), done = std::move(done)] {
        const QString result = work();
        if (receiver)
            QMetaObject::invokeMethod(
                receiver, [done, result] { done(result); }, Qt::QueuedConnection);
    });
}
