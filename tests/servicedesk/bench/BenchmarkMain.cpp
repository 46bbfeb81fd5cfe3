// servicedesk_benchmark: figures of the print service desk, not assertions.
//
//  1. Rows per second that the order sync stores and confirms for one answer of dishes and one of heads: as the
//     sync thread does it (one transaction per answer, committed with a full sync, then setsyntag) against one
//     autocommit per row. The answers come from a loopback fake cloud, so the figures are the station's own work.
//  2. The time from an order placed in cloudsim to its bill leaving the order printer, with the real programs.
//  3. The desk's resident memory and CPU while no order comes.
//  4. The longest stall of the desk window's event loop while its printers take connections and never read.
#include "DeskFigures.h"
#include "StallFigures.h"
#include "StationRig.h"
#include "SyncThroughput.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {

// Defaults for the command line. ParseOptions shows them as the options' defaults and then bounds
// what was given.
struct TOptions {
    int heads = 1000;
    int dishesPerHead = 5;
    // Each order takes its own table, so at most TStationRig::Tables().size() orders can be
    // placed.
    int orders = 12;
    int gapMs = 4300;
    // A value of 0 skips the idle sampling; ingestDishes and stallSeconds use 0 the same way.
    int idleSeconds = 60;
    int ingestDishes = 50000;
    bool skipSync = false;
    bool skipLatency = false;
    int stallSeconds = 30;
};

// Reads every option into TOptions. toInt gives 0 for a missing or non-numeric value, and qMax
// then raises it to the lower bound, for example heads becomes 1.
TOptions ParseOptions(const QCoreApplication &app) {
    TOptions options;
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Figures of the print service desk DUKAPOSVR."));
    parser.addHelpOption();
    const QCommandLineOption heads(QStringLiteral("heads"), QStringLiteral("Heads in the sync answer."),
                                   QStringLiteral("n"), QString::number(options.heads));
    const QCommandLineOption dishes(QStringLiteral("dishes-per-head"), QStringLiteral("Dishes per head."),
                                    QStringLiteral("n"), QString::number(options.dishesPerHead));
    const QCommandLineOption orders(
        QStringLiteral("orders"),
        QStringLiteral("Orders placed for the latency, one table each (at most %1).").arg(TStationRig::Tables().size()),
        QStringLiteral("n"), QString::number(options.orders));
    const QCommandLineOption gap(QStringLiteral("gap-ms"), QStringLiteral("Milliseconds between two orders."),
                                 QStringLiteral("ms"), QString::number(options.gapMs));
    const QCommandLineOption idle(QStringLiteral("idle-seconds"),
                                  QStringLiteral("Seconds of idle sampling; 0 skips it."), QStringLiteral("s"),
                                  QString::number(options.idleSeconds));
    const QCommandLineOption skipSync(QStringLiteral("skip-sync"), QStringLiteral("Skip the sync throughput."));
    const QCommandLineOption skipLatency(QStringLiteral("skip-latency"),
                                         QStringLiteral("Place no orders (the idle figures are taken after start)."));
    const QCommandLineOption ingest(QStringLiteral("ingest-dishes"),
                                    QStringLiteral("Dishes in the one large answer; 0 skips it."), QStringLiteral("n"),
                                    QString::number(options.ingestDishes));
    const QCommandLineOption stall(QStringLiteral("stall-seconds"),
                                   QStringLiteral("Seconds of the window's event loop beside never-reading printers; "
                                                  "0 skips it."),
                                   QStringLiteral("s"), QString::number(options.stallSeconds));
    parser.addOptions({heads, dishes, orders, gap, idle, skipSync, skipLatency, ingest, stall});
    // process ends the program on --help or on an unknown option.
    parser.process(app);
    options.heads = qMax(1, parser.value(heads).toInt());
    options.dishesPerHead = qMax(1, parser.value(dishes).toInt());
    // With 12 tables, --orders 100 gives 12 and --orders 0 gives 1.
    options.orders = std::clamp(parser.value(orders).toInt(), 1, int(TStationRig::Tables().size()));
    options.gapMs = qMax(0, parser.value(gap).toInt());
    options.idleSeconds = qMax(0, parser.value(idle).toInt());
    options.skipSync = parser.isSet(skipSync);
    options.ingestDishes = qMax(0, parser.value(ingest).toInt());
    options.skipLatency = parser.isSet(skipLatency);
    options.stallSeconds = qMax(0, parser.value(stall).toInt());
    return options;
}

// Flushed at once, so each figure shows while the next, often long, measurement runs.
void Print(const QString &text) {
    std::fputs(text.toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// Two decimals below 10 s and one above: 4300 ms gives "4.30 s" and 12345 ms gives "12.3 s".
QString Seconds(qint64 ms) {
    return QString::number(double(ms) / 1000.0, 'f', ms < 10000 ? 2 : 1) + QStringLiteral(" s");
}

// A negative size means unknown and prints "-"; 2048 kB prints "2.0 MiB".
QString Mib(qint64 kb) {
    return kb < 0 ? QStringLiteral("-") : QString::number(double(kb) / 1024.0, 'f', 1) + QStringLiteral(" MiB");
}

// Gives the first three fields of /proc/loadavg, which are the 1, 5 and 15 minute averages, or "?"
// when the file cannot be read.
QString LoadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2)
                                          : QStringLiteral("?");
}

void ReportSync(const TOptions &options) {
    const int dishes = options.heads * options.dishesPerHead;
    Print(QStringLiteral("\n1. Order sync: one answer of %1 dishes and one of %2 heads, stored and confirmed\n"
                         "   (loopback fake cloud serving generated rows; SQLite file in a temporary station folder,\n"
                         "   WAL journal, synchronous=FULL; confirmation in setsyntag requests of 300 ids)\n")
              .arg(dishes)
              .arg(options.heads));
    // Measures both ways on the same generated answers; the batched way is the one the sync thread
    // uses.
    const TSyncThroughput figures = MeasureSyncThroughput(options.heads, options.dishesPerHead);
    // The field widths line the columns up, and the width of -40 left-aligns the name of the way.
    const auto row = [](const QString &way, const QString &rows, const QString &dishes, const QString &heads,
                        const QString &total, const QString &rate) {
        return QStringLiteral("   %1 %2 %3 %4 %5 %6\n")
            .arg(way, -40)
            .arg(rows, 5)
            .arg(dishes, 8)
            .arg(heads, 8)
            .arg(total, 8)
            .arg(rate, 7);
    };
    const auto figureRow = [&row](const QString &way, const TThroughput &figure) {
        return row(way, QString::number(figure.rows), Seconds(figure.dishMs), Seconds(figure.headMs),
                   Seconds(figure.ms()), QString::number(figure.rowsPerSecond(), 'f', 0));
    };
    QString table = row(QStringLiteral("way"), QStringLiteral("rows"), QStringLiteral("dishes"),
                        QStringLiteral("heads"), QStringLiteral("total"), QStringLiteral("rows/s"));
    table += figureRow(QStringLiteral("sync thread: one transaction per answer"), figures.batched);
    table += figureRow(QStringLiteral("one autocommit transaction per row"), figures.perRow);
    // The ratio is left out when the per-row rate is 0, since dividing by it would give no figure.
    if (figures.perRow.rowsPerSecond() > 0)
        table += QStringLiteral("   batched / per row: %1 x\n")
                     .arg(figures.batched.rowsPerSecond() / figures.perRow.rowsPerSecond(), 0, 'g', 3);
    table += QStringLiteral("   one fdatasync on this disk: %1 ms (what each commit of the per-row way waits for)\n")
                 .arg(figures.syncMs, 0, 'f', 3);
    // A problem from either way is printed under the table rather than stopping the run.
    for (const TThroughput *figure : {&figures.batched, &figures.perRow})
        if (!figure->problem.isEmpty())
            table += QStringLiteral("   PROBLEM: ") + figure->problem + QLatin1Char('\n');
    Print(table);
}

void ReportIngest(int dishes) {
    Print(
        QStringLiteral("\n1b. One answer of %1 dishes taken in by the sync thread's dish step (stored and confirmed)\n")
            .arg(dishes));
    const TDishIngest figure = MeasureDishIngest(dishes);
    // The answer size and the memory growth are both turned into MB so that their ratio compares
    // like with like.
    const double answerMb = double(figure.answerBytes) / (1024.0 * 1024.0);
    const double growthMb = double(figure.peakGrowthKb) / 1024.0;
    Print(
        QStringLiteral("   rows %1   time %2   rows/s %3   answer %4 MB   peak memory growth %5 MB (%6 x the answer)\n")
            .arg(figure.rows)
            .arg(Seconds(figure.ms))
            .arg(figure.rowsPerSecond(), 0, 'f', 0)
            .arg(answerMb, 0, 'f', 1)
            .arg(growthMb, 0, 'f', 1)
            .arg(answerMb > 0 ? growthMb / answerMb : 0.0, 0, 'f', 2));
    // Other programs on the machine lengthen the wall-clock time; the CPU time is what the ingest itself costs.
    Print(QStringLiteral("   CPU time %1 (the sync step's thread %2, the fake cloud serving the rest)   rows per "
                         "CPU-second %3\n")
              .arg(Seconds(figure.processCpuMs))
              .arg(Seconds(figure.threadCpuMs))
              .arg(figure.rowsPerCpuSecond(), 0, 'f', 0));
    if (!figure.problem.isEmpty())
        Print(QStringLiteral("   PROBLEM: ") + figure.problem + QLatin1Char('\n'));
}

void ReportLatency(const TLatencyFigures &figures, const TOptions &options) {
    // A sorted copy gives the median, min and max, while figures.ms keeps the order placed for the
    // list printed below.
    QList<qint64> ms = figures.ms;
    std::sort(ms.begin(), ms.end());
    QString text = QStringLiteral("\n2. Order placed in cloudsim to its bill leaving the order printer "
                                  "(%1 orders, %2 ms apart)\n")
                       .arg(options.orders)
                       .arg(options.gapMs);
    if (!ms.isEmpty()) {
        // An odd count takes the middle value and an even count averages the two middle ones. For
        // example, 5000, 6000, 7000 and 9000 ms give a median of 6500.
        const qint64 median = ms.size() % 2 ? ms[ms.size() / 2] : (ms[ms.size() / 2 - 1] + ms[ms.size() / 2]) / 2;
        // Counts times measured against orders placed, so bills that never left the printer show
        // as a shortfall.
        text += QStringLiteral("   bills printed %1 of %2   median %3   min %4   max %5\n")
                    .arg(ms.size())
                    .arg(figures.placed)
                    .arg(Seconds(median), Seconds(ms.first()), Seconds(ms.last()));
        QStringList each;
        for (qint64 one : figures.ms)
            each << QString::number(double(one) / 1000.0, 'f', 1);
        text += QStringLiteral("   each, in order placed (s): ") + each.join(QLatin1Char(' ')) + QLatin1Char('\n');
    }
    text += QStringLiteral(
        "   The order waits for the sync thread's next fetch (cycle: three requests, then a 3 s pause), is stored\n"
        "   with syndate = now and becomes due when syndate is 6 whole seconds old; the desk wakes its passes at\n"
        "   that moment instead of waiting for the next 6 s print tick: about 0-3 s + 5-6 s, so 5 to 10 s.\n");
    // Each problem the measurement met gets a line of its own after the figures.
    for (const QString &problem : figures.problems)
        text += QStringLiteral("   PROBLEM: ") + problem + QLatin1Char('\n');
    Print(text);
}

void ReportIdle(const TIdleFigures &figures) {
    QString text =
        QStringLiteral("\n3. DUKAPOSVR idle for %1 s (no orders; the sync cycles and the print tick go on)\n")
            .arg(figures.seconds, 0, 'f', 0);
    text += QStringLiteral("   resident memory: start %1   end %2   max %3\n")
                .arg(Mib(figures.residentStartKb), Mib(figures.residentEndKb), Mib(figures.residentMaxKb));
    // Sync cycles and receipts counted during the sampling show what the desk did while it was
    // meant to be idle.
    text += QStringLiteral("   CPU: %1 % of one core   (sync cycles meanwhile: %2, receipts printed: %3)\n")
                .arg(figures.cpuPercent, 0, 'f', 2)
                .arg(figures.syncCycles)
                .arg(figures.jobs);
    if (!figures.problem.isEmpty())
        text += QStringLiteral("   PROBLEM: ") + figures.problem + QLatin1Char('\n');
    Print(text);
}

void ReportStall(const TStallFigures &figures) {
    QString text =
        QStringLiteral("\n4. The desk's window beside three printers that take the connection and never read "
                       "(%1 s, due bills and tickets waiting)\n")
            .arg(figures.seconds, 0, 'f', 0);
    // The longest stall says how long the window stopped answering while the printers never read.
    text += QStringLiteral("   longest stall of the window's event loop: %1 ms   (print runs ended meanwhile: %2)\n")
                .arg(figures.longestStallMs)
                .arg(figures.printRuns);
    if (!figures.problem.isEmpty())
        text += QStringLiteral("   PROBLEM: ") + figures.problem + QLatin1Char('\n');
    Print(text);
}

// Starts the station of real programs, places the orders and samples the idle desk.
bool RunDesk(const TOptions &options) {
    TStationRig rig;
    // start returns an empty text on success; otherwise the text says why the station could not
    // start.
    if (const QString why = rig.start(); !why.isEmpty()) {
        Print(QStringLiteral("\nThe station did not start: ") + why + QLatin1Char('\n'));
        return false;
    }
    // The latency runs before the idle sampling, so the idle figures are taken after the orders
    // have been printed.
    if (!options.skipLatency)
        ReportLatency(MeasureOrderToBill(rig, options.orders, options.gapMs), options);
    if (options.idleSeconds > 0)
        ReportIdle(MeasureIdle(rig, options.idleSeconds));
    return true;
}

} // namespace

// The sync, ingest and stall figures need no station. The real programs start only when latency or
// idle figures are wanted, and a failed start gives exit code 1.
int main(int argc, char **argv) {
    // The desk runs headless, as on a till whose screen nobody watches.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The programs of the station lie beside this one unless told otherwise.
    if (qEnvironmentVariableIsEmpty("DUKAPO_BIN"))
        qputenv("DUKAPO_BIN", QCoreApplication::applicationDirPath().toUtf8());
    const TOptions options = ParseOptions(app);

    Print(QStringLiteral("servicedesk_benchmark: %1 cores, load average %2 at start\n")
              .arg(QThread::idealThreadCount())
              .arg(LoadAverage()));
    if (!options.skipSync)
        ReportSync(options);
    if (options.ingestDishes > 0)
        ReportIngest(options.ingestDishes);
    if (options.stallSeconds > 0)
        ReportStall(MeasureWindowStall(options.stallSeconds));
    if (!options.skipLatency || options.idleSeconds > 0)
        return RunDesk(options) ? 0 : 1;
    return 0;
}
