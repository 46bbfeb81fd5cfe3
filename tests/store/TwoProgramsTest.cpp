/*
 * Runs two store_writer programs against this test's station database while this process keeps its
 * own data module open. Both are started together once each prints ready. The test then checks
 * that every row and every read-and-write-back of t_system.cleanMins arrived, and that neither
 * program reported a lock.
 */
#include "StoreFixture.h"

#include <iostream>

namespace {

TEST_F(StoreTest, TwoProgramsWritingAtOnceLoseNothing) {
    ASSERT_EQ(StartDataModule(), TDmStartResult::Ready);
    // cleanMins is zeroed so that the final count equals the number of transactions. Each writer
    // puts its 500 odd-numbered rows in one each, and 2 × 500 = 1000 = rows.
    dm->Exec("update t_system set cleanMins=0");
    const int rows = 1000; // per program; half of them in read-and-write-back transactions

    TChildProgram first(BinPath("store_writer"), {QString::number(rows)}, station.path());
    TChildProgram second(BinPath("store_writer"), {QString::number(rows)}, station.path());
    ASSERT_TRUE(first.waitForOutput("ready")) << first.output().toStdString();
    ASSERT_TRUE(second.waitForOutput("ready")) << second.output().toStdString();
    // go is sent only after both programs are ready, so they write at the same time.
    for (TChildProgram *program : {&first, &second}) {
        program->process().write("go\n");
        ASSERT_TRUE(program->process().waitForBytesWritten(10000));
    }
    ASSERT_TRUE(first.process().waitForFinished(240000)) << first.output().toStdString();
    ASSERT_TRUE(second.process().waitForFinished(240000)) << second.output().toStdString();

    for (TChildProgram *program : {&first, &second}) {
        program->waitForOutput("done", std::chrono::seconds(1)); // collects what is left to read
        EXPECT_EQ(program->process().exitCode(), 0) << program->output().toStdString();
        // A lock conflict must not show up in either program's output.
        EXPECT_FALSE(program->output().contains("locked")) << program->output().toStdString();
    }
    EXPECT_EQ(Scalar("select count(*) from t_orderHead").toInt(), 2 * rows);
    EXPECT_EQ(Scalar("select count(distinct tablenum) from t_orderHead").toInt(), 2);
    // Each of the 2000 rows is expected to get its own negative SID.
    EXPECT_EQ(Scalar("select count(distinct SID) from t_orderHead where SID < 0").toInt(), 2 * rows);
    EXPECT_EQ(Scalar("select cleanMins from t_system").toInt(), rows); // every read-and-write-back counted

    // How often the writer changes from one row to the next: a figure of how much the two overlapped.
    const int turns = Scalar("select count(*) from t_orderHead a join t_orderHead b on b.id = a.id + 1 "
                             "where a.tablenum <> b.tablenum")
                          .toInt();
    std::cout << "two writers, " << rows << " rows each: the writer changed " << turns << " times\n";
}

} // namespace
