// Figures, not a test: one read of the print health (what the service desk does every 6 seconds and the cashier
// desk every 5) over the live tables of a busy day and a week of print journal.
#include "StationBenchmarkMain.h"
#include "dmPrintHealth.h"

namespace {

constexpr int Heads = 2000;        // bills of the day
constexpr int DishesPerHead = 5;   // kitchen tickets of the day: 10,000
constexpr int WaitingHeads = 50;   // the last ones still wait for paper
constexpr int JournalJobs = 84000; // a week of bills and tickets
// The first name takes no kitchen tickets. Dishes go to the other four printers, and the journal
// cycles through all five.
const char *const Printers[] = {"订单打印机", "厨房打印机01", "厨房打印机02", "厨房打印机03", "厨房打印机04"};

void FillBusyDay() {
    TDmConn &dm = DmConn();
    dm.Transaction([&] {
        for (const char *printer : Printers)
            dm.Exec("insert into t_Printer(userno,PrintName,Printer,Model,pageSize) "
                    "values('8001',:name,'127.0.0.1','网络模式','80MM')",
                    {{"name", QString::fromUtf8(printer)}});
        // Arrivals spread evenly from midnight to a minute before now, with head h at daySecs * h
        // / 2000 seconds. At 12:00:00, daySecs is 43140, so head 1000 arrives at 05:59:30 and is
        // printed 9 seconds later.
        const QDateTime start = QDateTime(QDate::currentDate(), QTime(0, 0));
        const qint64 daySecs = start.secsTo(QDateTime::currentDateTime()) - 60;
        for (int h = 0; h < Heads; ++h) {
            // The last 50 heads and their dishes stay unprinted with no print date.
            const bool waiting = h >= Heads - WaitingHeads;
            const QString billno = QStringLiteral("W%1").arg(h);
            const QString arrived = start.addSecs(daySecs * h / Heads).toString("yyyy-MM-dd HH:mm:ss");
            const QString printed = start.addSecs(daySecs * h / Heads + 9).toString("yyyy-MM-dd HH:mm:ss");
            dm.Exec("insert into t_orderHead(SID,billno,billdate,syndate,arrivedate,printed,ltag,printdate,print) "
                    "values(:sid,:billno,:at,:at,:at,:printed,:printed,:paper,'')",
                    {{"sid", h + 1},
                     {"billno", billno},
                     {"at", arrived},
                     {"printed", waiting ? 0 : 1},
                     {"paper", waiting ? QVariant() : printed}});
            // Dish SIDs (h + 1) * 10 + d stay unique because d is below 10; head 0 gives 10 to 14.
            for (int d = 0; d < DishesPerHead; ++d)
                dm.Exec("insert into t_orderBody(SID,billno,orderno,billdate,arrivedate,foodname,print,printed,ltag,"
                        "printdate) values(:sid,:billno,'',:at,:at,'宫保鸡丁',:print,:printed,:printed,:paper)",
                        {{"sid", (h + 1) * 10 + d},
                         {"billno", billno},
                         {"at", arrived},
                         {"print", QString::fromUtf8(Printers[1 + d % 4])},
                         {"printed", waiting ? 0 : 1},
                         {"paper", waiting ? QVariant() : printed}});
        }
        // Journal jobs run every 6 seconds from six days before midnight, 504000 s in all, so the
        // last one falls about 4 hours before today's midnight. Every 50th job fails, 1680 in all.
        for (int j = 0; j < JournalJobs; ++j)
            dm.Exec("insert into t_printJournal(jobtime,program,printname,kind,result,reason) "
                    "values(:at,'DUKAPOSVR',:printer,'ticket',:result,'')",
                    {{"at", start.addDays(-6).addSecs(j * 6).toString("yyyy-MM-dd HH:mm:ss")},
                     {"printer", QString::fromUtf8(Printers[j % 5])},
                     {"result", j % 50 == 0 ? 0 : 1}});
    });
}

void BM_ReadPrintHealth(benchmark::State &state) {
    for (auto _ : state) {
        // Each iteration is one full read for userno 8001, the number the printers were given.
        // DoNotOptimize keeps the result from being discarded.
        const TPrintHealth health = ReadPrintHealth(QStringLiteral("8001"), {true, true});
        benchmark::DoNotOptimize(health.bills);
    }
}
BENCHMARK(BM_ReadPrintHealth)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    // FillBusyDay runs once before any benchmark, so every iteration reads the same tables.
    return RunStationBenchmarks(argc, argv, FillBusyDay);
}
