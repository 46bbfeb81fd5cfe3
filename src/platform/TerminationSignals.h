#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM and SIGINT turned into a Qt signal on the main thread, so that a program asked to end by the system
// (a shutdown, a service manager, kill) runs its own orderly stop instead of dying mid-write.
// One instance per program.
class TTerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TTerminationSignals(QObject *parent = nullptr);
    ~TTerminationSignals() override;

signals:
    void received();

private:
    QSocketNotifier *notifier_ = nullptr;
};
