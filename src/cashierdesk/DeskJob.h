#pragma once

#include <QObject>
#include <QString>

#include <functional>

// Runs work (a cloud request, anything that may wait) on a pool thread and hands its result to done on the
// thread of context, unless context is gone by then. The screen's thread goes on meanwhile.
void RunOffScreen(QObject *context, std::function<QString()> work, std::function<void(const QString &)> done);
