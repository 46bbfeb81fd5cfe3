#pragma once

#include <QObject>
#include <QSocketNotifier>

namespace vprinter {

// Turns SIGTERM and SIGINT into a signal of the event loop, so that the program stops between two events.
class StopSignals : public QObject {
    Q_OBJECT
public:
    explicit StopSignals(QObject *parent = nullptr);
    ~StopSignals() override;

signals:
    void stopRequested(int signalNumber);

private:
    QSocketNotifier *notifier_ = nullptr;
};

} // namespace vprinter
