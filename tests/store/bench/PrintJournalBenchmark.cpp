// Figures, not a test: what the print journal costs a print (one job recorded, as the print job does after every
// bill and ticket) and what the journal page reads (the newest 500 rows of a week, one row with its bytes).
#include "StationBenchmarkMain.h"
#include "dmPrintJournal.h"

namespace {

constexpr int WeekOfJobs = 84000; // bills and tickets of a busy week

TPrintJobRecord Ticket(const QDateTime &when) {
    TPrintJobRecord job;
    job.time = when;
    job.program = QStringLiteral("DUKAPOSVR");
    job.printName = QStringLiteral("厨房打印机01");
    job.model = QStringLiteral("网络模式");
    job.address = QStringLiteral("192.168.1.21");
    job.pageSize = QStringLiteral("80MM");
    job.billNo = QStringLiteral("C2612101230001234");
    job.tableNum = QStringLiteral("A01");
    job.kind = TPrintJobKind::KitchenTicket;
    job.dish = QStringLiteral("宫保鸡丁");
    job.bytes = QByteArray(320, 'x'); // a kitchen ticket's bytes
    job.printed = true;
    job.durationMs = 40;
    return job;
}

void FillWeek() {
    const QDateTime start = QDateTime::currentDateTime().addDays(-7);
    DmConn().Transaction([&] {
        for (int j = 0; j < WeekOfJobs; ++j) {
            TPrintJobRecord job = Ticket(start.addSecs(j * 7));
            DmConn().Exec("insert into t_printJournal(jobtime,program,printname,kind,tablenum,bytes,result) "
                          "values(:at,'DUKAPOSVR',:printer,'ticket',:table,:bytes,1)",
                          {{"at", job.time.toString("yyyy-MM-dd HH:mm:ss")},
                           {"printer", QStringLiteral("厨房打印机0%1").arg(j % 4 + 1)},
                           {"table", QStringLiteral("A%1").arg(j % 30)},
                           {"bytes", job.bytes}});
        }
    });
}

void BM_RecordOneJob(benchmark::State &state) {
    const TPrintJobRecord job = Ticket(QDateTime::currentDateTime());
    for (auto _ : state)
        RecordPrintJob(job);
}
BENCHMARK(BM_RecordOneJob)->Unit(benchmark::kMillisecond);

void BM_PageRows(benchmark::State &state) {
    TPrintJournalFilter filter;
    filter.printName = state.range(0) ? QStringLiteral("厨房打印机02") : QString();
    for (auto _ : state)
        benchmark::DoNotOptimize(PrintJournalRows(filter).size());
}
BENCHMARK(BM_PageRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_OneRowWithBytes(benchmark::State &state) {
    const qint64 id = PrintJournalRows({}).first().id;
    for (auto _ : state)
        benchmark::DoNotOptimize(PrintJournalRow(id));
}
BENCHMARK(BM_OneRowWithBytes)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    return RunStationBenchmarks(argc, argv, FillWeek);
}
