#pragma once

#include <QString>

struct TStallFigures {
    double seconds = 0;
    qint64 longestStallMs = -1; // longest time the window's event loop did not come round, beyond its 5 ms timer
    int printRuns = 0;          // print runs that ended meanwhile (status pane "打印加载完成")
    QString problem;
};

// The service desk's window with the real print passes in this process, on a station whose three printers take
// the connection and never read: how long its event loop stalls while the passes wait out the printers.
TStallFigures MeasureWindowStall(int seconds);
