#pragma once

#include "CloudsimRun.h"
#include "DeskServices.h"
#include "TestSupport.h"
#include "dmPub.h"

#include <QElapsedTimer>
#include <QTimer>

#include <memory>

class QWidget;

// A cashier desk on a temporary station, logged in to the demo shop of a cloud simulator in the cloud service
// mode, as the login would leave it; the service desk is not kept running.
class TDeskRig {
public:
    // cloudTimeoutMs: connect + transfer time-out of one cloud request.
    explicit TDeskRig(const QString &loginUrl, const QString &syncUrl, int cloudTimeoutMs = 10000);
    TDeskServices services() const;

private:
    TTempStation station_;
    TScopedPrompts prompts_;
    TDmConn dm_;
};

// A 10 ms timer on the screen's thread from its making on: the longest gap between two of its ticks beyond the
// 10 ms is the longest stall of the event loop meanwhile.
class TStallProbe {
public:
    TStallProbe();
    qint64 worstMs() const { return worst_; }
    qint64 elapsedMs() const { return clock_.elapsed(); }

private:
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 worst_ = 0;
    QTimer timer_;
};

// Writes a picture of window to file and prints the file's name (or why it could not be written).
void SaveScreen(QWidget &window, const QString &file);
