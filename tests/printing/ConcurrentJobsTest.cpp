// Print jobs at the same time: each owns its port, so neither touches the other's connection.
#include "PrintFixture.h"

#include <thread>

namespace {

// Gives each table its own bill number, B- plus the table, so table A01 yields B-A01 and its
// receipt carries 单号：B-A01; the twelve detail lines are the same for every table, line i with
// price i and quantity i.
void FillBill(TPrintBase &job, const QString &table) {
    job.Bill().TableNum = table;
    job.Bill().BillNo = QStringLiteral("B-") + table;
    job.Bill().UserName = QStringLiteral("王五");
    job.Bill().BillDateTime = QStringLiteral("2018-03-02 09:00:00");
    for (int i = 1; i <= 12; ++i) {
        TDetailLine line;
        line.SID = QString::number(i);
        line.foodname = QStringLiteral("菜%1").arg(i);
        line.unit = QStringLiteral("份");
        line.price = TCurrency::FromInt(i);
        line.costprice = line.price;
        line.qty = i;
        job.Datase().append(line);
    }
}

} // namespace

TEST_F(PrintJobTest, TwoJobsOnTwoThreadsPrintTwoWholeReceipts) {
    struct Printer {
        int listener;
        QString pageSize;
        QString table;
    };
    const Printer printers[2] = {{Paper80, QStringLiteral("80MM"), QStringLiteral("A01")},
                                 {Paper56, QStringLiteral("56MM"), QStringLiteral("B02")}};
    // Builds a new job per call, so the two threads never share a TPrintBase; only the outcome of
    // PrintBill is handed back.
    const auto print = [](const Printer &p) {
        TPrintBase job;
        FillBill(job, p.table);
        UseNetworkPrinter(job, p.listener, p.pageSize);
        return job.PrintBill();
    };

    // Each bill alone first: what a whole receipt looks like.
    QStringList alone[2];
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(print(printers[i]).printed);
        alone[i] = ReceiptLines(NextJob(printers[i].listener).job);
        ASSERT_EQ(alone[i].filter(QStringLiteral("单号：B-") + printers[i].table).size(), 1);
    }

    // Then both printers at once, several bills each.
    constexpr int Rounds = 4;
    // Each thread writes only its own row of printed, and the rows are read after both joins, so
    // no lock is needed.
    bool printed[2][Rounds] = {};
    std::thread threads[2];
    for (int i = 0; i < 2; ++i)
        threads[i] = std::thread([&, i] {
            for (int round = 0; round < Rounds; ++round)
                printed[i][round] = print(printers[i]).printed;
        });
    for (std::thread &thread : threads)
        thread.join();

    for (int i = 0; i < 2; ++i)
        for (int round = 0; round < Rounds; ++round) {
            SCOPED_TRACE(printers[i].pageSize.toStdString() + " round " + std::to_string(round));
            EXPECT_TRUE(printed[i][round]);
            // NextJob hands out each listener's jobs in arrival order, so every round must match
            // the receipt printed alone, with a single cut.
            const auto received = NextJob(printers[i].listener);
            ASSERT_TRUE(received.found);
            EXPECT_EQ(ReceiptLines(received.job), alone[i]);
            EXPECT_EQ(received.job.cuts, 1);
            EXPECT_TRUE(received.job.initialized && received.job.unknown.isEmpty());
        }
    EXPECT_TRUE(prompts->calls().isEmpty());
}
