#pragma once

#include <QList>
#include <QStringList>

class TStationRig;

struct TLatencyFigures {
    int placed = 0;
    QList<qint64> ms;     // from the order's POST to its bill leaving the order printer, one per printed bill
    QStringList problems; // refused orders and bills that never came
};

// Places the orders a gap apart, one table each, and waits up to a minute after the last one for every bill.
TLatencyFigures MeasureOrderToBill(TStationRig &rig, int orders, int gapMs);

struct TIdleFigures {
    double seconds = 0;
    qint64 residentStartKb = -1;
    qint64 residentEndKb = -1;
    qint64 residentMaxKb = -1;
    double cpuPercent = 0; // of one core
    int syncCycles = 0;    // getorders requests the cloud saw meanwhile
    int jobs = 0;          // receipts printed meanwhile
    QString problem;
};

// Waits until no printer has finished a job for longer than a print tick, then samples the desk's process once a
// second for the given time while no order comes.
TIdleFigures MeasureIdle(TStationRig &rig, int seconds);
