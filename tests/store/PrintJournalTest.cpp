// The print journal: rows as recorded, the screen's filters, the last result per printer, pruning, and a job
// whose row cannot be written at once.
#include "StoreFixture.h"

#include "dmPrintJournal.h"

#include <QSqlDatabase>

namespace {

// Fixture whose tests all work on a started station database, with a builder for a fully filled
// journal row and a helper that reduces rows to their tables.
class PrintJournalTest : public StoreTest {
protected:
    // Every journal call below reads and writes the started station database, so a start that is
    // not Ready stops the test before any of them.
    void SetUp() override { ASSERT_EQ(StartDataModule(), TDmStartResult::Ready); }

    // Builds a job with every field set, so a round trip can check each one. The table names the
    // row in assertions and also feeds billNo (B plus the table) and the tail of the bytes. A
    // failed job gets a fixed reason and a printed one gets none.
    static TPrintJobRecord Job(const QString &time, const QString &printName, const QString &table, bool printed,
                               TPrintJobKind kind = TPrintJobKind::Bill) {
        TPrintJobRecord job;
        job.time = QDateTime::fromString(time, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        job.program = QStringLiteral("DUKAPOSVR");
        job.printName = printName;
        job.model = QStringLiteral("网络模式");
        job.address = QStringLiteral("127.0.0.1:9101");
        job.pageSize = QStringLiteral("80MM");
        job.billNo = QStringLiteral("B") + table;
        job.tableNum = table;
        job.kind = kind;
        // Fixed leading bytes followed by the table's UTF-8 text give each job its own payload.
        job.bytes = QByteArray("\x1b@\x1c&") + table.toUtf8();
        job.printed = printed;
        job.reason = printed ? QString() : QStringLiteral("打印机连接失败");
        job.durationMs = 12;
        return job;
    }

    // Keeps the rows' order, so one list comparison checks both which rows a query returned and
    // the order they came back in.
    static QStringList Tables(const QList<TPrintJobRecord> &rows) {
        QStringList tables;
        for (const TPrintJobRecord &row : rows)
            tables << row.tableNum;
        return tables;
    }
};

TEST_F(PrintJournalTest, ARecordedJobComesBackWhole) {
    TPrintJobRecord ticket = Job("2018-03-02 09:01:02", "厨房打印机01", "A01", false, TPrintJobKind::KitchenTicket);
    ticket.dish = QStringLiteral("鱼香肉丝");
    ticket.content = TPrintJobContent::SpoolerText;
    // The explicit length of 9 keeps the leading zero byte, which the C-string constructor would
    // stop at. The byte comparison below then shows that the payload is stored as binary.
    ticket.bytes = QByteArray("\x00\xff binary", 9);
    RecordPrintJob(ticket);

    // An empty filter lists every row. The list form drops the payload, and the read of a single
    // row by id brings it back.
    const QList<TPrintJobRecord> rows = PrintJournalRows({});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].bytes.isEmpty()) << "the list leaves the bytes out";
    const std::optional<TPrintJobRecord> row = PrintJournalRow(rows[0].id);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->time, ticket.time);
    EXPECT_EQ(row->program, "DUKAPOSVR");
    EXPECT_EQ(row->printName, "厨房打印机01");
    EXPECT_EQ(row->model, "网络模式");
    EXPECT_EQ(row->address, "127.0.0.1:9101");
    EXPECT_EQ(row->pageSize, "80MM");
    EXPECT_EQ(row->billNo, "BA01");
    EXPECT_EQ(row->tableNum, "A01");
    EXPECT_EQ(row->kind, TPrintJobKind::KitchenTicket);
    EXPECT_EQ(row->dish, "鱼香肉丝");
    EXPECT_EQ(row->content, TPrintJobContent::SpoolerText);
    EXPECT_EQ(row->bytes, ticket.bytes);
    EXPECT_FALSE(row->printed);
    EXPECT_EQ(row->reason, "打印机连接失败");
    EXPECT_EQ(row->durationMs, 12);
    // The id one past the only row finds nothing, so a missing id gives an empty optional rather
    // than a default row.
    EXPECT_FALSE(PrintJournalRow(rows[0].id + 1));
}

TEST_F(PrintJournalTest, KindsKeepTheirWordsAndCaptions) {
    const struct {
        TPrintJobKind kind;
        const char *code;
        const char *caption;
    } cases[] = {
        {TPrintJobKind::Bill, "bill", "账单"},
        {TPrintJobKind::AddedDishes, "added", "加菜单"},
        {TPrintJobKind::KitchenTicket, "ticket", "厨房小票"},
        {TPrintJobKind::TestPage, "test", "测试页"},
        {TPrintJobKind::SpoolerJob, "spooler", "驱动打印"},
        {TPrintJobKind::Reprint, "reprint", "重印"},
    };
    // Each kind maps to a stored code, back from that code to the same kind, and to its screen
    // caption. The round trip would catch two kinds that share a code.
    for (const auto &c : cases) {
        EXPECT_EQ(PrintJobKindCode(c.kind), c.code);
        EXPECT_EQ(PrintJobKindOfCode(c.code), c.kind);
        EXPECT_EQ(PrintJobKindCaption(c.kind), QString::fromUtf8(c.caption));
    }
    // A code that no kind uses gives an empty result rather than some default kind.
    EXPECT_FALSE(PrintJobKindOfCode("unknown"));
}

TEST_F(PrintJournalTest, FiltersByPrinterTableAndResultNewestFirst) {
    RecordPrintJob(Job("2018-03-02 08:00:00", "订单打印机", "A01", true));
    RecordPrintJob(Job("2018-03-02 08:10:00", "厨房打印机01", "A01", false));
    RecordPrintJob(Job("2018-03-02 08:20:00", "订单打印机", "B02", false));
    RecordPrintJob(Job("2018-03-02 08:30:00", "厨房打印机01", "B02", true));

    // The filter fields are, in order, printer name, table, printed result and a row limit, and an
    // empty field does not narrow. The four rows run from 08:00 to 08:30 and come back newest
    // first: the empty filter gives B02 (08:30), B02 (08:20), A01 (08:10), A01 (08:00). A limit of
    // 1 keeps only the 08:30 row.
    const struct {
        TPrintJournalFilter filter;
        QStringList tables;
    } cases[] = {
        {{}, {"B02", "B02", "A01", "A01"}},
        {{QStringLiteral("订单打印机"), {}, {}}, {"B02", "A01"}},
        {{{}, QStringLiteral("A01"), {}}, {"A01", "A01"}},
        {{{}, {}, false}, {"B02", "A01"}},
        {{QStringLiteral("厨房打印机01"), QStringLiteral("B02"), true}, {"B02"}},
        {{QStringLiteral("厨房打印机01"), QStringLiteral("B02"), false}, {}},
        {{QStringLiteral("订单打印机' or '1'='1"), {}, {}}, {}},
        {{{}, {}, {}, 1}, {"B02"}},
    };
    // The printer name that carries a quote and an always-true clause must match no row, so the
    // filter value is compared as a literal name and never becomes part of the SQL.
    for (const auto &c : cases)
        EXPECT_EQ(Tables(PrintJournalRows(c.filter)), c.tables) << c.filter.printName.toStdString();
    // Both lists hold each value once, in ascending order, and not in the order the jobs were
    // recorded.
    EXPECT_EQ(PrintJournalPrinters(), QStringList({"厨房打印机01", "订单打印机"}));
    EXPECT_EQ(PrintJournalTables(), QStringList({"A01", "B02"}));
}

TEST_F(PrintJournalTest, LastSuccessAndLastFailurePerPrinter) {
    RecordPrintJob(Job("2018-03-02 08:00:00", "订单打印机", "A01", true));
    RecordPrintJob(Job("2018-03-02 08:05:00", "订单打印机", "A02", false));
    RecordPrintJob(Job("2018-03-02 08:09:00", "订单打印机", "A03", true));
    RecordPrintJob(Job("2018-03-02 08:07:00", "厨房打印机01", "A04", false));

    // One entry per printer that has journal rows, ordered by name. Each entry holds that
    // printer's newest successful row and its newest failed row, or nothing for either.
    const QList<TPrinterLastResults> results = LastResultsPerPrinter();
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[0].printName, "厨房打印机01");
    // The kitchen printer has only a failure, so its lastSuccess is empty rather than a blank row.
    EXPECT_FALSE(results[0].lastSuccess);
    ASSERT_TRUE(results[0].lastFailure);
    EXPECT_EQ(results[0].lastFailure->tableNum, "A04");
    EXPECT_EQ(results[0].lastFailure->reason, "打印机连接失败");
    EXPECT_EQ(results[1].printName, "订单打印机");
    ASSERT_TRUE(results[1].lastSuccess);
    // A03 at 08:09 beats A01 at 08:00 as the newest success, so the choice goes by time.
    EXPECT_EQ(results[1].lastSuccess->tableNum, "A03");
    ASSERT_TRUE(results[1].lastFailure);
    EXPECT_EQ(results[1].lastFailure->tableNum, "A02");
}

TEST_F(PrintJournalTest, PruningKeepsTheDaysThatTheLogsKeep) {
    // Today is 2018-03-02: five whole days back is 02-25, which stays, as a log file of that day would.
    RecordPrintJob(Job("2018-02-24 23:59:59", "订单打印机", "old", true));
    RecordPrintJob(Job("2018-02-25 00:00:00", "订单打印机", "kept1", true));
    RecordPrintJob(Job("2018-03-02 09:00:00", "订单打印机", "kept2", true));

    // Keeping 5 days while today is 2018-03-02 puts the cutoff at the start of 02-25. The row one
    // second before that midnight goes and the row at exactly 00:00:00 stays, so one row is
    // removed.
    EXPECT_EQ(PrunePrintJournal(5), 1);
    // The survivors come back newest first.
    EXPECT_EQ(Tables(PrintJournalRows({})), QStringList({"kept2", "kept1"}));
}

TEST_F(PrintJournalTest, AJobThatCannotBeWrittenAtOnceIsKeptForTheNext) {
    // Another program holds the write lock longer than a job may wait.
    QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other-program"));
    other.setDatabaseName(TDmConn::DatabaseFile());
    ASSERT_TRUE(other.open());
    RunSql(other, QStringLiteral("BEGIN IMMEDIATE"));

    RecordPrintJob(Job("2018-03-02 09:00:00", "订单打印机", "A01", false));
    // While the lock is still held, writing the kept jobs reports failure.
    EXPECT_FALSE(WriteKeptPrintJobs());

    // The connection is committed, closed and its handle cleared before the name is removed. Qt's
    // removeDatabase warns about a name that a live QSqlDatabase still references.
    RunSql(other, QStringLiteral("COMMIT"));
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("other-program"));

    // Once the lock is gone, recording the next job leaves both rows stored, with A02 at 09:01
    // listed before the kept A01 at 09:00.
    RecordPrintJob(Job("2018-03-02 09:01:00", "订单打印机", "A02", true));
    EXPECT_EQ(Tables(PrintJournalRows({})), QStringList({"A02", "A01"}));
    // Nothing is left in memory, so writing the kept jobs now succeeds.
    EXPECT_TRUE(WriteKeptPrintJobs());
}

} // namespace
