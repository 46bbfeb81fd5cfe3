/*
 * Measures a running station rig in two ways: the time from placing an order to its bill leaving
 * the order printer, and the desk process's memory and CPU while it sits idle. Both functions move
 * the rig forward only through PollUntil and PollFor. These call rig.poll() on every check, so
 * bill times and job counts stay current, and every time is read from rig.now().
 * MeasureOrderToBill places all orders first and then waits for their bills. MeasureIdle first
 * waits for the printers to go quiet, then samples /proc once a second.
 */
#include "DeskFigures.h"

#include "ProcessStats.h"
#include "StationRig.h"

#include <chrono>

namespace {

using namespace std::chrono_literals;

// Lets the rig read its programs until pred holds or the time is up.
bool PollUntil(TStationRig &rig, const std::function<bool()> &pred, std::chrono::milliseconds timeout) {
    // Each check polls the rig before testing pred, so pred judges what the programs reported up
    // to that moment.
    return WaitUntil(
        [&] {
            rig.poll();
            return pred();
        },
        timeout);
}

void PollFor(TStationRig &rig, qint64 ms) {
    // A deadline already past, as MeasureIdle passes when a sample came late, gives a zero wait
    // rather than a negative one.
    ms = qMax<qint64>(ms, 0);
    const qint64 until = rig.now() + ms;
    // The timeout is a second longer than the wait, so the wait ends on the clock predicate rather
    // than on the timeout.
    PollUntil(
        rig, [&] { return rig.now() >= until; }, std::chrono::milliseconds(ms + 1000));
}

} // namespace

TLatencyFigures MeasureOrderToBill(TStationRig &rig, int orders, int gapMs) {
    struct TPlaced {
        QString billNo;
        qint64 at;
    };
    const QStringList tables = TStationRig::Tables();
    QList<TPlaced> placed;
    TLatencyFigures figures;
    // Tables are taken in turn: with the 30 tables of Tables(), order 31 (i = 30) goes back to
    // A01.
    for (int i = 0; i < orders; ++i) {
        if (i > 0)
            PollFor(rig, gapMs);
        // The start time is taken before placeOrder, so each latency includes the order's POST.
        const qint64 at = rig.now();
        QString why;
        const QString billNo = rig.placeOrder(tables[i % tables.size()], &why);
        if (billNo.isEmpty())
            figures.problems << QStringLiteral("order at %1 refused: %2").arg(tables[i % tables.size()], why);
        else
            placed.append({billNo, at});
    }
    // Only accepted orders count, and ms can end up shorter than placed when bills never print.
    figures.placed = int(placed.size());
    // The wait's result is not checked: the loop below reports every bill still missing after it.
    PollUntil(
        rig,
        [&] {
            for (const TPlaced &order : placed)
                if (!rig.billPrintedAt(order.billNo))
                    return false;
            return true;
        },
        60s);
    for (const TPlaced &order : placed) {
        if (const auto printed = rig.billPrintedAt(order.billNo))
            figures.ms << *printed - order.at;
        else
            figures.problems << QStringLiteral("bill %1 never came out of the order printer").arg(order.billNo);
    }
    return figures;
}

TIdleFigures MeasureIdle(TStationRig &rig, int seconds) {
    TIdleFigures figures;
    // Kitchen tickets may follow their bill by a tick: idle starts when the printers have been quiet for longer.
    constexpr qint64 quietMs = 8000;
    // Waits until the last finished job is at least 8 s old, or for at most a minute.
    PollUntil(
        rig, [&] { return rig.now() - rig.lastJobAt() >= quietMs; }, 60s);
    const qint64 pid = rig.deskPid();
    const int jobsBefore = rig.jobs();
    const int cyclesBefore = rig.syncCycles();
    const qint64 startMs = rig.now();
    const TProcessSample first = SampleProcess(pid);
    figures.residentStartKb = figures.residentMaxKb = first.residentKb;
    TProcessSample last = first;
    for (int second = 1; second <= seconds; ++second) {
        // Each sample aims at startMs plus whole seconds, so one late sample does not push the
        // later ones back.
        PollFor(rig, startMs + second * 1000 - rig.now());
        last = SampleProcess(pid);
        figures.residentMaxKb = qMax(figures.residentMaxKb, last.residentKb);
    }
    // The real elapsed time, not the requested seconds, is the divisor for the CPU figure.
    figures.seconds = double(rig.now() - startMs) / 1000.0;
    figures.residentEndKb = last.residentKb;
    figures.syncCycles = rig.syncCycles() - cyclesBefore;
    figures.jobs = rig.jobs() - jobsBefore;
    // A cpuTicks of -1 on either sample means /proc no longer had the process.
    if (first.cpuTicks < 0 || last.cpuTicks < 0 || !rig.deskRuns())
        figures.problem = QStringLiteral("the desk is gone");
    else if (figures.seconds > 0)
        figures.cpuPercent = 100.0 * double(last.cpuTicks - first.cpuTicks) / CpuTicksPerSecond() / figures.seconds;
    return figures;
}
