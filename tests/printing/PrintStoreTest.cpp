// The print job with the station database: printer look-up, loading a bill, marking its dishes printed.
#include "PrintFixture.h"
#include "PrinterTransport.h"
#include "Spooler.h"
#include "dmPrintData.h"
#include "dmPrintJournal.h"
#include "dmPub.h"

#include <QCoreApplication>

#include <limits>
#include <memory>

namespace {

// Runs each test against a started data module with shop1 as the current shop; the AddPrinter,
// AddDish and Statuses helpers write and read the station's tables through it.
class PrintStoreTest : public PrintJobTest {
protected:
    void SetUp() override {
        ASSERT_EQ(dm.Start(), TDmStartResult::Ready);
        PrintJobTest::SetUp(); // the shop record after the data module has loaded its own
        // The shop whose t_Printer rows the look-ups find; shop2's printer is refused below.
        SysInfo.admin = QStringLiteral("shop1");
    }

    // Each row is a network-model printer with 'spare' as its second printer.
    void AddPrinter(const QString &userno, const QString &printName, const QString &printer, const QString &pageSize) {
        dm.Exec(QStringLiteral("insert into t_Printer(userno, PrintName, Printer, Printer2, Model, pageSize) "
                               "values(:userno, :name, :printer, 'spare', '网络模式', :pageSize)"),
                {{"userno", userno}, {"name", printName}, {"printer", printer}, {"pageSize", pageSize}});
    }

    // orderno and billno are set apart so a test can place a dish in one order and another bill;
    // cost price always equals price.
    void AddDish(int sid, const QString &orderno, const QString &billno, const QString &name, double price, int qty,
                 int status) {
        dm.Exec(QStringLiteral("insert into t_orderBody(SID, orderno, billno, foodname, unit, price, costprice, qty, "
                               "status) values(:sid, :orderno, :billno, :name, '份', :price, :price, :qty, :status)"),
                {{"sid", sid},
                 {"orderno", orderno},
                 {"billno", billno},
                 {"name", name},
                 {"price", price},
                 {"qty", qty},
                 {"status", status}});
    }

    // Rows come in SID order, not insert order, so SIDs 3, 7, 9, 12, 20 give fish, cola, soup,
    // rice and the other table.
    QList<int> Statuses() {
        QSqlQuery rows = dm.Exec(QStringLiteral("select status from t_orderBody order by SID"));
        QList<int> statuses;
        while (rows.next())
            statuses << rows.value(0).toInt();
        return statuses;
    }

    TDmConn dm;
};

// What a printer received without the status requests of the port, which are no part of the job.
QByteArray JobOnly(QByteArray received) {
    // received is taken by value, so removing every status request here leaves the caller's bytes
    // as they were.
    return received.replace(StatusRequestBytes(), QByteArray());
}

// Lists each detail line as name:status in job order, e.g. "鱼:-1" for the cancelled fish.
QStringList Names(const TPrintBase &job) {
    QStringList names;
    for (const TDetailLine &line : job.Datase())
        names << line.foodname + QLatin1Char(':') + QString::number(line.status);
    return names;
}

} // namespace

TEST_F(PrintStoreTest, SetPrinterLooksUpTheShopsPrinter) {
    AddPrinter("shop1", "订单打印机", "192.168.1.20", "80MM");
    AddPrinter("shop1", "厨房打印机01", "192.168.1.21", "56MM");
    AddPrinter("shop2", "厨房打印机02", "192.168.1.22", "56MM");

    TPrintBase job;
    // An empty name still finds a printer: here the shop's 订单打印机 row.
    ASSERT_TRUE(job.SetPrinter(QString()));
    EXPECT_EQ(job.Printer().PrintName, "订单打印机");
    EXPECT_EQ(job.Printer().Printer, "192.168.1.20");
    EXPECT_EQ(job.Printer().Model, "网络模式");
    EXPECT_EQ(job.Printer().PageSize, "80MM");

    ASSERT_TRUE(job.SetPrinter("厨房打印机01"));
    EXPECT_EQ(job.Printer().Printer, "192.168.1.21");
    EXPECT_EQ(job.Printer().PageSize, "56MM");

    // Another shop's printer, and one that is not set up at all, leave the job's printer as it was.
    EXPECT_FALSE(job.SetPrinter("厨房打印机02"));
    // After a failed look-up the address stays from the last found printer, while PrintName holds
    // the name last asked for.
    EXPECT_FALSE(job.SetPrinter("厨房打印机03"));
    EXPECT_EQ(job.Printer().Printer, "192.168.1.21");
    EXPECT_EQ(job.Printer().PrintName, "厨房打印机03");
}

// Loading matches a dish whose billno or orderno is B001: the fish of order A009 and the soup of
// bill B777 both come in, the C001 dish does not, and the lines follow SID order.
TEST_F(PrintStoreTest, LoadsTheBillAndMarksItsDishesPrinted) {
    AddDish(12, "B001", "B001", "米饭", 2, 3, 0);
    AddDish(3, "A009", "B001", "鱼", 58, 1, -1);
    AddDish(7, "B002", "B001", "可乐", 5, 2, 1);
    AddDish(9, "B001", "B777", "汤", 12.5, 1, 0); // added with order B001 to another bill
    AddDish(20, "C001", "C001", "别的桌", 1, 1, 0);

    TPrintBase job;
    EXPECT_TRUE(job.SetBillPrepared("B001", "2018-03-02 09:00:00", "A01", "100", "0", "王五", 0));
    EXPECT_EQ(Names(job), QStringList({"鱼:-1", "可乐:1", "汤:0", "米饭:0"}));
    // Index 2 is the soup at SID 9, priced 12.5.
    EXPECT_EQ(job.Datase().at(2).price.toFixed2(), "12.50");
    EXPECT_EQ(job.Datase().at(3).qty, 3);
    EXPECT_EQ(job.Bill().TableNum, "A01");

    // Marks every loaded dish printed except the cancelled one; the C001 row at SID 20 is not
    // loaded and stays 0.
    job.updateDetailStatus(0);
    EXPECT_EQ(Statuses(), QList<int>({-1, 1, 1, 1, 0})); // the cancelled fish stays cancelled

    job.initValues();
    EXPECT_TRUE(job.Datase().isEmpty());
    // initValues clears the head as well as the lines, leaving Amount unset and Paid zero.
    EXPECT_TRUE(job.Bill().TableNum.isEmpty() && job.Bill().BillNo.isEmpty() && !job.Bill().Amount &&
                job.Bill().UserName.isEmpty());
    EXPECT_TRUE(job.Bill().Paid.isZero());
}

// A bill printed before shows only the dishes added since, under "【加菜】".
TEST_F(PrintStoreTest, AddedDishesBill) {
    AddDish(1, "B001", "B001", "米饭", 2, 3, 1);
    AddDish(2, "B001", "B001", "可乐", 5, 2, 0);
    AddDish(3, "B001", "B001", "鱼", 58, 1, 0);

    TPrintBase job;
    // With 2 as the last argument only dishes still at status 0 are loaded, so the rice already
    // printed is left out and the total is 2 × 5 + 58 = 68.
    ASSERT_TRUE(job.SetBillPrepared("B001", "2018-03-02 09:00:00", "A01", "129", "0", "王五", 2));
    UseNetworkPrinter(job, Paper80, "80MM");
    ASSERT_TRUE(job.PrintBillText());
    // Marking after the print turns the cola and fish to 1, so a second load finds nothing new.
    job.updateDetailStatus(0);

    const auto printed = NextJob(Paper80);
    const QStringList expected = {
        "20|[x=96 w2h2 B r0]青禾小馆【加菜】",
        "20|",
        "35|[x=192 w2h2 B r2]台号：A01",
        "35|",
        "35|[x=0 w1h1 B r2]单号：B001      点菜：王五",
        "35|[x=0 w1h1 B r2]时间：2018-03-02 09:00:00",
        "25|[x=0 w1h1 r4]------------------------------------",
        "25|[x=0 w1h1 B r2]名称               数量    单价    金额 ",
        "25|[x=0 w1h1 r4]------------------------------------",
        "25|[x=0 w1h1 B r2]可乐/份",
        "25|[x=295 w1h1 r0]2      5.00    10.00   ",
        "25|",
        "25|[x=0 w1h1 B r2]鱼/份",
        "25|[x=295 w1h1 r0]1      58.00   58.00   ",
        "25|",
        "25|[x=0 w1h1 r4]------------------------------------",
        "25|[x=0 w1h1 B r2]合计：                         ￥68.00",
        "25|",
        "45|[x=0 w1h1 r2]电话：0771-5551234  0771-5554321",
        "45|[x=0 w1h1 r2]打印：2018-03-02 09:05:03",
        "45|",
        "45|",
        "45|",
    };
    EXPECT_EQ(ReceiptLines(printed.job), expected);
    EXPECT_EQ(printed.job.cuts, 1);
    EXPECT_EQ(Statuses(), QList<int>({1, 1, 1}));

    // Nothing new since: no bill, and the notice of a printer that could not start.
    TPrintBase again;
    // Every dish is now 1, so the load fails, and printing the empty job raises a single warning
    // naming the table and the printer.
    EXPECT_FALSE(again.SetBillPrepared("B001", "2018-03-02 09:00:00", "A01", "129", "0", "王五", 2));
    again.Printer().PrintName = "订单打印机";
    UseNetworkPrinter(again, Paper80, "80MM");
    EXPECT_FALSE(again.PrintBillText());
    EXPECT_EQ(prompts->texts("warning"), QStringList{"台号：A01,\"订单打印机\"，初始化错误，请检查或重设打印机！"});
}

// Print count 1 keeps the full 80 mm bill; a page size that is neither 56 nor 80 mm prints nothing.
TEST_F(PrintStoreTest, LayoutByPrintCountAndPageSize) {
    AddDish(1, "B001", "B001", "米饭", 2, 3, 0);
    {
        TPrintBase job;
        ASSERT_TRUE(job.SetBillPrepared("B001", "", "A01", "6", "0", "王五", 1));
        UseNetworkPrinter(job, Paper80, "80MM");
        ASSERT_TRUE(job.PrintBillText());
        // With print count 1 the title has no 【加菜】 and sits at x=192 instead of x=96.
        EXPECT_EQ(ReceiptLines(NextJob(Paper80).job).value(0), "20|[x=192 w2h2 B r0]青禾小馆");
    }
    {
        TPrintBase job;
        ASSERT_TRUE(job.SetBillPrepared("B001", "", "A01", "6", "0", "王五", 0));
        UseNetworkPrinter(job, Paper80, "76MM");
        // 76MM is neither paper width, so PrintBillText returns false.
        EXPECT_FALSE(job.PrintBillText());
    }
    // This is the 76MM job: the port was opened, so the listener recorded a job, but no line
    // reached it.
    const auto printed = NextJob(Paper80);
    EXPECT_TRUE(printed.found);
    EXPECT_TRUE(printed.job.lines.isEmpty());
    EXPECT_TRUE(prompts->calls().isEmpty());
}

TEST_F(PrintStoreTest, Bill80RefusesAPaidThatIsNoNumberBeforePrinting) {
    AddDish(1, "B001", "B001", "米饭", 2, 3, 0);
    {
        TPrintBase job;
        // Loading still succeeds with abc as Paid; the error comes from the print itself.
        ASSERT_TRUE(job.SetBillPrepared("B001", "2018-03-02 09:00:00", "A01", "6", "abc", "王五", 0));
        UseNetworkPrinter(job, Paper80, QStringLiteral("80MM"));
        EXPECT_THROW(job.PrintBillText(), EConvertError);
    }
    // The port had been opened; it is closed with the job, and the printer got no line and no cut.
    const auto printed = NextJob(Paper80);
    ASSERT_TRUE(printed.found);
    EXPECT_TRUE(printed.job.lines.isEmpty());
    EXPECT_EQ(printed.job.cuts, 0);
}

// Money goes from the head row to the paper as the fixed-point amount it is: a million received is printed in
// full, and a head whose money is no number is refused on its own, as bad data, not as a printer failure.
TEST_F(PrintStoreTest, HeadMoneyReachesTheBillExactly) {
    AddDish(1, "B001", "B001", "宴席", 1000000, 1, 0);
    // Row 1 holds a million as amount and paid; row 2 holds the text abc as its amount.
    dm.Exec(QStringLiteral("insert into t_orderHead(SID, billno, billdate, tablenum, amount, paid, username, printed) "
                           "values(1, 'B001', '2018-03-02 09:00:00', 'A01', 1000000, 1000000, '王五', 0), "
                           "(2, 'B002', '2018-03-02 09:00:00', 'A02', 'abc', 0, '王五', 0)"));
    // Reads the head row of one SID; each SID asked for here has a row, so next() lands on it.
    const auto head = [&](int sid) {
        QSqlQuery row = dm.Exec(QStringLiteral("select billno, BillDate, tablenum, amount, paid, username, printed "
                                               "from t_orderHead where SID=:sid"),
                                {{QStringLiteral("sid"), sid}});
        row.next();
        return row.record();
    };

    QString problem;
    // problem receives the reason when a row is refused; row 1 must be accepted.
    const std::optional<TBill> bill = BillOfHeadRow(head(1), &problem);
    ASSERT_TRUE(bill) << problem.toStdString();
    EXPECT_EQ(bill->Paid.toFixed2(), "1000000.00");
    EXPECT_EQ(bill->Amount->toShortest(), "1000000");

    TPrintBase job;
    ASSERT_TRUE(job.SetBillPrepared(*bill));
    UseNetworkPrinter(job, Paper80, "80MM");
    const TPrintOutcome outcome = job.PrintBill();
    EXPECT_TRUE(outcome.printed);
    EXPECT_TRUE(outcome.notices.isEmpty() && outcome.badData.isEmpty());
    const QStringList lines = ReceiptLines(NextJob(Paper80).job);
    // The detail line prints price and amount with thousands separators and no gap between them,
    // 1,000,000.00 twice, while the total and the money received have none.
    EXPECT_TRUE(lines.contains("25|[x=295 w1h1 r0]1      1,000,000.001,000,000.00")) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("25|[x=0 w1h1 B r2]合计：                         ￥1000000.00"));
    EXPECT_TRUE(lines.contains("25|[x=0 w1h2 B r5]收款：1000000.00"));

    // The amount abc refuses row 2, and the reason names both the bill and the bad text.
    EXPECT_FALSE(BillOfHeadRow(head(2), &problem));
    EXPECT_TRUE(problem.contains("B002") && problem.contains("abc")) << problem.toStdString();
}

// A bill with a bad amount received stops on its own: the outcome blames the bill, not the printer.
TEST_F(PrintStoreTest, ABadPaidIsTheBillsFaultNotThePrinters) {
    AddDish(1, "B001", "B001", "米饭", 2, 3, 0);
    TPrintBase job;
    // Paid is the text 1e+06, which the print refuses as bad data instead of reading it as a
    // million.
    ASSERT_TRUE(job.SetBillPrepared("B001", "", "A01", "6", "1e+06", "王五", 0));
    UseNetworkPrinter(job, Paper80, "80MM");
    const TPrintOutcome outcome = job.PrintBill();
    EXPECT_FALSE(outcome.printed);
    // The fault is reported in badData, not as a printer failure.
    EXPECT_FALSE(outcome.printerFailed);
    EXPECT_TRUE(outcome.notices.isEmpty());
    EXPECT_TRUE(outcome.badData.contains("1e+06")) << outcome.badData.toStdString();
    EXPECT_TRUE(prompts->calls().isEmpty());
    job.initValues();
    // The listener got no lines for the refused bill.
    EXPECT_TRUE(NextJob(Paper80).job.lines.isEmpty());
}

// Every job lands in the print journal with the bytes the printer got, or with the reason it failed.
TEST_F(PrintStoreTest, JobsAreRecordedWithTheirBytesOrTheirReason) {
    AddDish(1, "J001", "J001", "米饭", 2, 3, 0);
    TPrintBase bill;
    ASSERT_TRUE(bill.SetBillPrepared("J001", "2018-03-02 09:00:00", "J01", "6", "0", "王五", 0));
    UseNetworkPrinter(bill, Paper80, "80MM");
    ASSERT_TRUE(bill.PrintBill().printed);
    // The status requests of the port are removed, leaving only the job bytes the journal is
    // expected to hold.
    const QByteArray billBytes = JobOnly(NextJob(Paper80).bytes);

    TPrintBase ticket;
    ticket.SetCookerBillPrepared("J02", "鱼香肉丝", "份", "2018-03-02 09:00:00", "", "张师傅", "王五", "1", "");
    // The ticket's bill number and printer name are set by hand; its journal row carries both.
    ticket.Ticket().BillNo = QStringLiteral("J002");
    UseNetworkPrinter(ticket, Paper56, "56MM");
    ticket.Printer().PrintName = QStringLiteral("厨房打印机01");
    ASSERT_TRUE(ticket.PrintCookerBill().printed);
    const QByteArray ticketBytes = JobOnly(NextJob(Paper56).bytes);

    TPrintBase dead;
    dead.SetCookerBillPrepared("J03", "宫保鸡丁", "份", "", "", "", "", "1", "");
    // Port 1 on the local host is expected to refuse the connection, giving the reason 打印机连接失败 and
    // no bytes.
    dead.Printer() = {QStringLiteral("厨房打印机02"),
                      QStringLiteral("127.0.0.1:1"),
                      TPrintBase::ModelNetwork,
                      {},
                      QStringLiteral("56MM")};
    EXPECT_FALSE(dead.PrintCookerBill().printed);

    TPrintBase test;
    UseNetworkPrinter(test, Paper56, "56MM");
    EXPECT_EQ(test.PrintTestPage(false).printed, true);
    const QByteArray testBytes = JobOnly(NextJob(Paper56).bytes);

    // Rows come newest first, so the expected list runs from the test page back to the bill.
    const QList<TPrintJobRecord> rows = PrintJournalRows({});
    ASSERT_EQ(rows.size(), 4);
    const struct {
        TPrintJobKind kind;
        QString printName, table, billNo, dish, reason;
        bool printed;
        QByteArray bytes;
    } expected[] = {
        {TPrintJobKind::TestPage, "订单打印机", "", "", "", "", true, testBytes},
        {TPrintJobKind::KitchenTicket, "厨房打印机02", "J03", "", "宫保鸡丁", "打印机连接失败", false, {}},
        {TPrintJobKind::KitchenTicket, "厨房打印机01", "J02", "J002", "鱼香肉丝", "", true, ticketBytes},
        {TPrintJobKind::Bill, "订单打印机", "J01", "J001", "", "", true, billBytes},
    };
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        // Each record is checked as read back by its id.
        const std::optional<TPrintJobRecord> row = PrintJournalRow(rows[i].id);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->kind, expected[i].kind);
        EXPECT_EQ(row->printName, expected[i].printName);
        EXPECT_EQ(row->model, TPrintBase::ModelNetwork);
        EXPECT_EQ(row->tableNum, expected[i].table);
        EXPECT_EQ(row->billNo, expected[i].billNo);
        EXPECT_EQ(row->dish, expected[i].dish);
        EXPECT_EQ(row->printed, expected[i].printed);
        EXPECT_EQ(row->reason, expected[i].reason);
        // Every job carries the fixture clock's time.
        EXPECT_EQ(row->time, QDateTime(QDate(2018, 3, 2), QTime(9, 5, 3)));
        EXPECT_EQ(row->program, QCoreApplication::applicationName());
        EXPECT_EQ(row->content, TPrintJobContent::EscPos);
        EXPECT_FALSE(expected[i].printed && expected[i].bytes.isEmpty()) << "the printer got nothing";
        EXPECT_EQ(row->bytes, expected[i].bytes);
    }
    // The failed ticket keeps the address it tried.
    EXPECT_EQ(PrintJournalRow(rows[1].id)->address, "127.0.0.1:1");
}

// A copy is the original's bytes under a header "重印" with the time of the copy, and is recorded as a reprint.
TEST_F(PrintStoreTest, ReprintIsTheOriginalUnderACopyHeader) {
    AddDish(1, "R001", "R001", "可乐", 5, 2, 0);
    TPrintBase bill;
    ASSERT_TRUE(bill.SetBillPrepared("R001", "2018-03-02 09:00:00", "R01", "10", "0", "王五", 0));
    UseNetworkPrinter(bill, Paper56, "56MM");
    ASSERT_TRUE(bill.PrintBill().printed);
    NextJob(Paper56);
    const TPrintJobRecord original = *PrintJournalRow(PrintJournalRows({}).first().id);

    // The clock moves on, so the copy header shows 10:11:12 and not the original's time.
    clock.clock().set(QDateTime(QDate(2018, 3, 2), QTime(10, 11, 12)));
    TPrintBase copy;
    // The copy goes to the same 56 mm printer as the original.
    copy.Printer() = bill.Printer();
    ASSERT_TRUE(copy.PrintCopy(original).printed);
    const auto received = NextJob(Paper56);

    const TPrintJobRecord reprint = *PrintJournalRow(PrintJournalRows({}).first().id);
    EXPECT_EQ(reprint.kind, TPrintJobKind::Reprint);
    EXPECT_EQ(reprint.billNo, "R001");
    EXPECT_EQ(reprint.tableNum, "R01");
    EXPECT_TRUE(reprint.printed);
    EXPECT_EQ(JobOnly(received.bytes), reprint.bytes);
    // The reprint is the header followed by the original bytes unchanged, so cutting the
    // original's length off the end leaves only the header.
    ASSERT_TRUE(reprint.bytes.endsWith(original.bytes));
    const QStringList header = ReceiptLines(escposview::decode(reprint.bytes.chopped(original.bytes.size())));
    ASSERT_GE(header.size(), 2);
    EXPECT_TRUE(header[0].endsWith("]重印")) << header[0].toStdString();
    EXPECT_TRUE(header[1].endsWith("]重印时间：2018-03-02 10:11:12")) << header[1].toStdString();
    // Past the header lines, the printer receives what the original printed.
    EXPECT_EQ(ReceiptLines(received.job).mid(header.size()), ReceiptLines(escposview::decode(original.bytes)));
}

// A spooler with one installed printer that keeps the pages it was given.
class TPageSpooler final : public ISpooler {
public:
    QStringList printerNames() override { return {QStringLiteral("前台打印机")}; }
    bool hasPrinter(const QString &name) override { return name == QStringLiteral("前台打印机"); }
    bool printText(const QString &, const QString &, const QString &, const QList<TSpoolerLine> &lines) override {
        pages.append(lines);
        return true;
    }
    bool printRaw(const QString &, const QString &, const QByteArray &) override { return false; }
    QList<QList<TSpoolerLine>> pages;
};

// A page for a printer of the system's spooler is recorded as its lines, and its copy is those lines under the
// header; a spooler printer that is not installed fails with the reason.
TEST_F(PrintStoreTest, SpoolerPagesAreRecordedAsTheirLines) {
    TPageSpooler spooler;
    // The spooler is installed globally, so it is removed again at the end of the test.
    SetSpooler(&spooler);
    AddDish(1, "S001", "S001", "米饭", 2, 3, 0);
    TPrintBase bill;
    ASSERT_TRUE(bill.SetBillPrepared("S001", "2018-03-02 09:00:00", "S01", "6", "0", "王五", 0));
    bill.Printer() = {QStringLiteral("前台"), QStringLiteral("前台打印机"), TPrintBase::ModelDriver, {}, {}};
    ASSERT_TRUE(bill.PrintBill().printed);
    // The name is now one the spooler does not have, so the second print fails with the reason
    // 没有安装这台打印机.
    bill.Printer().Printer = QStringLiteral("没有的打印机");
    EXPECT_FALSE(bill.PrintBill().printed);

    const QList<TPrintJobRecord> rows = PrintJournalRows({});
    // Newest first: the failed page is rows[0], the printed one rows[1].
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].kind, TPrintJobKind::SpoolerJob);
    EXPECT_FALSE(rows[0].printed);
    EXPECT_EQ(rows[0].reason, "没有安装这台打印机");
    const TPrintJobRecord page = *PrintJournalRow(rows[1].id);
    EXPECT_EQ(page.kind, TPrintJobKind::SpoolerJob);
    EXPECT_EQ(page.content, TPrintJobContent::SpoolerText);
    EXPECT_TRUE(page.printed);
    ASSERT_EQ(spooler.pages.size(), 1);
    // The stored bytes decode back to exactly the lines the spooler was given.
    EXPECT_EQ(SpoolerPageLines(page.bytes), spooler.pages[0]);

    TPrintBase copy;
    copy.Printer() = {QStringLiteral("前台"), QStringLiteral("前台打印机"), TPrintBase::ModelDriver, {}, {}};
    ASSERT_TRUE(copy.PrintCopy(page).printed);
    ASSERT_EQ(spooler.pages.size(), 2);
    const QList<TSpoolerLine> expected =
        QList<TSpoolerLine>{{"重印", 11}, {"重印时间：2018-03-02 09:05:03", 8}} + spooler.pages[0];
    EXPECT_EQ(spooler.pages[1], expected);
    const TPrintJobRecord reprint = *PrintJournalRow(PrintJournalRows({}).first().id);
    EXPECT_EQ(reprint.kind, TPrintJobKind::Reprint);
    EXPECT_EQ(reprint.content, TPrintJobContent::SpoolerText);
    EXPECT_EQ(SpoolerPageLines(reprint.bytes), expected);
    SetSpooler(nullptr);
}

// Money columns as SQLite hands them over, read exactly or refused; never through a double's text.
TEST(PrintData, MoneyColumns) {
    struct Case {
        QVariant value;
        std::optional<QString> fixed2; // nothing: refused
    };
    // Null and empty text read as zero; 0.1 + 0.2 reads as 0.30 though the double is not exactly
    // 0.3; integers and numeric text are taken exactly; non-numeric text, infinity, NaN and values
    // too large, such as 1e300 or the largest qlonglong, are refused.
    const QList<Case> cases{
        {QVariant(), "0.00"},
        {QVariant(QString()), "0.00"},
        {QVariant(12.5), "12.50"},
        {QVariant(1000000.0), "1000000.00"},
        {QVariant(0.1 + 0.2), "0.30"},
        {QVariant(qlonglong(3)), "3.00"},
        {QVariant(QStringLiteral("1234.5")), "1234.50"},
        {QVariant(QStringLiteral("abc")), std::nullopt},
        {QVariant(std::numeric_limits<double>::infinity()), std::nullopt},
        {QVariant(std::numeric_limits<double>::quiet_NaN()), std::nullopt},
        {QVariant(1e300), std::nullopt},
        {QVariant(std::numeric_limits<qlonglong>::max()), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        const std::optional<TCurrency> money = CurrencyColumn(c.value);
        // A refusal must match a case with no expected text, and the reverse.
        ASSERT_EQ(money.has_value(), c.fixed2.has_value());
        if (money)
            EXPECT_EQ(money->toFixed2(), *c.fixed2);
    }
}
