#pragma once

#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

// Runs work on a thread of its own and hands its result to done on the thread of receiver (the screen's thread),
// so that the screen never waits for the network, a printer or a long disk job. When receiver is gone by then,
// done is not called. work must not throw and must not touch widgets.
template <typename Result>
void RunOffScreen(QObject *receiver, std::function<Result()> work, std::function<void(Result)> done) {
    auto result = std::make_shared<std::optional<Result>>();
    QThread *thread = QThread::create([work = std::move(work), result] { result->emplace(work()); });
    QObject::connect(thread, &QThread::finished, receiver, [done = std::move(done), result] {
        if (result->has_value())
            done(std::move(**result));
    });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

// Runs work on a worker and returns its result; meanwhile the screen's thread keeps turning in a local event loop
// (the working window stays drawn) and screen, when given, takes no input.
template <typename Result> Result WaitOffScreen(QWidget *screen, std::function<Result()> work) {
    QEventLoop loop;
    std::optional<Result> result;
    const QPointer<QWidget> held = screen;
    const bool wasEnabled = screen && screen->isEnabled();
    if (screen)
        screen->setEnabled(false);
    RunOffScreen<Result>(&loop, std::move(work), [&](Result value) {
        result.emplace(std::move(value));
        loop.quit();
    });
    loop.exec();
    if (held)
        held->setEnabled(wasEnabled);
    return std::move(*result);
}

// Runs call on the thread of receiver (the screen's thread), from a worker; receiver must outlive the worker.
inline void PostToScreen(QObject *receiver, std::function<void()> call) {
    QMetaObject::invokeMethod(receiver, std::move(call), Qt::QueuedConnection);
}
