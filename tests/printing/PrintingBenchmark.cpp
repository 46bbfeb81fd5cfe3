// Bytes and build time of the receipts that a busy station prints most: a 30-line 80 mm bill and a kitchen ticket.
// The transport keeps the bytes in memory, so the figures are the station's own work, not the printer's.
#include "PrinterTransport.h"
#include "Unt_PrintBase.h"
#include "utSystemConst.h"

#include <benchmark/benchmark.h>

namespace {

// Written when a memory transport is destroyed and read by ReportBytes, so it holds the byte count
// of the last transport to go.
qint64 lastJobBytes = 0;

class TMemoryTransport final : public IPrinterTransport {
public:
    // Hands its byte count to lastJobBytes when it is destroyed.
    ~TMemoryTransport() override { lastJobBytes = bytes_; }
    // Counts the bytes without keeping them and never fails.
    bool write(const QByteArray &bytes) override {
        bytes_ += bytes.size();
        return true;
    }
    TPrinterState state() override { return TPrinterState::Ready; }
    bool finish() override { return true; }

private:
    qint64 bytes_ = 0;
};

// Gives the receipt header its shop fields and a double font width and height, then makes every
// port request, whatever it asks for, open a fresh memory transport.
void Setup() {
    SysInfo.CompanyName = QStringLiteral("青禾小馆");
    SysInfo.Address = QStringLiteral("南宁市民族大道1号");
    SysInfo.Tel = QStringLiteral("0771-5551234");
    SysInfo.Fax = QStringLiteral("0771-5554321");
    SysInfo.FONTWIDTH = 2;
    SysInfo.FONTHIGH = 2;
    SetTransportOpener([](const TPortRequest &) { return std::make_unique<TMemoryTransport>(); });
}

void ReportBytes(benchmark::State &state) {
    state.counters["bytes"] = double(lastJobBytes);
    // At 9600 baud with ten bits per byte on the line, 960 bytes go out per second: a 4800-byte
    // job takes 5 seconds.
    state.counters["seconds_at_9600_baud"] = double(lastJobBytes) / 960.0;
}

void Bill(benchmark::State &state, const QString &pageSize) {
    Setup();
    QList<TDetailLine> lines;
    // Built once, outside the timed loop: prices rise by 12500 units a line, quantities cycle 1,
    // 2, 3, and every fourth line (8 of the 30) carries a note.
    for (int i = 0; i < 30; ++i) {
        TDetailLine line;
        line.SID = QString::number(i);
        line.foodname = QStringLiteral("招牌菜%1").arg(i);
        line.unit = QStringLiteral("份");
        line.price = TCurrency::FromUnits(100000 + i * 12500);
        line.costprice = line.price;
        line.qty = 1 + i % 3;
        line.hobby = i % 4 == 0 ? QStringLiteral("少辣") : QString();
        lines << line;
    }
    for (auto _ : state) {
        // A new job in every iteration, so setting up a job is part of the measured time.
        TPrintBase job;
        job.Printer() = {{}, QStringLiteral("127.0.0.1"), TPrintBase::ModelNetwork, {}, pageSize};
        job.Bill().TableNum = QStringLiteral("A01");
        job.Bill().BillNo = QStringLiteral("C180302090503");
        job.Bill().UserName = QStringLiteral("王五");
        job.Bill().BillDateTime = QStringLiteral("2018-03-02 09:05:03");
        job.Bill().Paid = TCurrency::FromInt(1000);
        job.Datase() = lines;
        // DoNotOptimize keeps the built text from being discarded unused.
        benchmark::DoNotOptimize(job.PrintBillText());
    }
    ReportBytes(state);
}

void Ticket(benchmark::State &state, const QString &pageSize) {
    Setup();
    for (auto _ : state) {
        TPrintBase job;
        job.Printer() = {{}, QStringLiteral("127.0.0.1"), TPrintBase::ModelNetwork, {}, pageSize};
        job.SetCookerBillPrepared(QStringLiteral("A01"), QStringLiteral("宫保鸡丁"), QStringLiteral("份"),
                                  QStringLiteral("2018-03-02 09:01:00"), QStringLiteral("叫上"), QStringLiteral("热菜"),
                                  QStringLiteral("王五"), QStringLiteral("2"), QStringLiteral("不要花生"));
        benchmark::DoNotOptimize(job.PrintCookerBillText());
    }
    ReportBytes(state);
}

// Each benchmark passes one of the two page widths to the shared bill or ticket body.
void Bill80With30Lines(benchmark::State &state) {
    Bill(state, QStringLiteral("80MM"));
}
void Bill56With30Lines(benchmark::State &state) {
    Bill(state, QStringLiteral("56MM"));
}
void KitchenTicket80(benchmark::State &state) {
    Ticket(state, QStringLiteral("80MM"));
}
void KitchenTicket56(benchmark::State &state) {
    Ticket(state, QStringLiteral("56MM"));
}

} // namespace

// BENCHMARK registers each function, and BENCHMARK_MAIN supplies the program's main.
BENCHMARK(Bill80With30Lines);
BENCHMARK(Bill56With30Lines);
BENCHMARK(KitchenTicket80);
BENCHMARK(KitchenTicket56);
BENCHMARK_MAIN();
