#include "StoreFixture.h"

#include "dmPrintHealth.h"
#include "dmPrintJournal.h"
#include "dmPrintQueue.h"

namespace {

// A head as the sync stores it (arriving now), with the marks given.
struct THead {
    int sid;
    const char *print;
    int printed = 0;
    int ltag = 0;
    int syncedSecsAgo = 6;
    int billHoursAgo = 0;
};

// A dish as the sync stores it (arriving now).
struct TDish {
    int sid;
    const char *print;
    int printed = 0;
    int ltag = 0;
    int status = 0;
    int billHoursAgo = 0;
    const char *billno = "B4"; // a bill printed in the first test, not stored in the others
};

} // namespace

class PrintHealthTest : public StoreTest {
protected:
    void SetUp() override {
        ASSERT_EQ(StartDataModule(), TDmStartResult::Ready);
        for (const char *name : {"订单打印机", "厨房打印机01", "厨房打印机02"})
            dm->Exec("insert into t_Printer(userno,PrintName,Printer,Model,pageSize) "
                     "values('8001',:name,'127.0.0.1','网络模式','80MM')",
                     {{"name", name}});
    }

    void AddHead(const THead &h) {
        dm->Exec("insert into t_orderHead(SID,billno,billdate,tablenum,printed,ltag,print,syndate) values(:sid,"
                 ":billno,:billdate,'A01',:printed,:ltag,:print,:syndate)",
                 {{"sid", h.sid},
                  {"billno", QString("B%1").arg(h.sid)},
                  {"billdate", At(-h.billHoursAgo * 3600)},
                  {"printed", h.printed},
                  {"ltag", h.ltag},
                  {"print", h.print},
                  {"syndate", At(-h.syncedSecsAgo)}});
    }
    void AddDish(const TDish &d) {
        dm->Exec("insert into t_orderBody(SID,billno,orderno,billdate,foodname,print,printed,ltag,status) "
                 "values(:sid,:billno,'',:billdate,'宫保鸡丁',:print,:printed,:ltag,:status)",
                 {{"sid", d.sid},
                  {"billno", d.billno},
                  {"billdate", At(-d.billHoursAgo * 3600)},
                  {"print", d.print},
                  {"printed", d.printed},
                  {"ltag", d.ltag},
                  {"status", d.status}});
    }
    // The clock's time moved by secs, as stored.
    QString At(int secs) { return clock.clock().now().addSecs(secs).toString("yyyy-MM-dd HH:mm:ss"); }

    TPrintHealth Read(TPrintSwitches switches = {}) { return ReadPrintHealth("8001", switches); }
    static const TPrinterHealth *Printer(const TPrintHealth &health, const QString &name) {
        for (const TPrinterHealth &p : health.printers)
            if (p.printer == name)
                return &p;
        return nullptr;
    }
};

TEST_F(PrintHealthTest, WaitingRowsAreExactlyTheRowsThePassesTake) {
    const THead heads[] = {
        {1, ""},             // due, on the order printer
        {2, "订单打印机02"}, // due, on another bill printer
        {3, "", 0, 0, 5},    // synced 5 seconds ago: not due yet
        {4, "", 1, 1},       // printed
        {5, "", 0, 0, 6, 4}, // four hours old
        {6, "", 0, 1},       // printed by this desk, no new print asked for
        {7, "", 2, 1},       // printed, then added dishes: due again
    };
    for (const THead &h : heads)
        AddHead(h);
    const TDish dishes[] = {
        {11, "厨房打印机01"},             // due
        {12, "厨房打印机01"},             // due
        {13, "厨房打印机02"},             // due
        {14, "厨房打印机01", 1, 1},       // printed
        {15, "厨房打印机01", 0, 1},       // ltag set
        {16, "不打印"},                   // never printed
        {17, "厨房打印机01", 0, 0, -1},   // cancelled
        {18, "厨房打印机02", 0, 0, 0, 4}, // four hours old
    };
    for (const TDish &d : dishes)
        AddDish(d);

    const TPrintHealth health = Read();

    EXPECT_EQ(health.bills, 3);
    EXPECT_EQ(health.tickets, 3);
    EXPECT_EQ(health.bills, DueHeads(dm->connection()).size());
    EXPECT_EQ(health.tickets, DueDishes(dm->connection()).size());
    const struct {
        const char *printer;
        int bills, tickets;
    } perPrinter[] = {{"订单打印机", 2, 0}, {"订单打印机02", 1, 0}, {"厨房打印机01", 0, 2}, {"厨房打印机02", 0, 1}};
    for (const auto &p : perPrinter) {
        const TPrinterHealth *entry = Printer(health, p.printer);
        ASSERT_NE(entry, nullptr) << p.printer;
        EXPECT_EQ(entry->bills, p.bills) << p.printer;
        EXPECT_EQ(entry->tickets, p.tickets) << p.printer;
    }
    // The shop's printers in their setup order, then the one only a waiting row names.
    QStringList names;
    for (const TPrinterHealth &p : health.printers)
        names << p.printer;
    EXPECT_EQ(names, QStringList({"订单打印机", "厨房打印机01", "厨房打印机02", "订单打印机02"}));
}

TEST_F(PrintHealthTest, ADishHeldBackForItsBillWaitsForTheBillsPrinter) {
    // The sync stores the dishes of a cycle before their head; the bill printer does not print.
    AddDish({11, "厨房打印机01", 0, 0, 0, 0, "B1"});
    clock.clock().advance(1);
    AddHead({1, "订单打印机02"});
    dm->Exec("insert into t_orderBody(SID,billno,orderno,billdate,foodname,print) "
             "values(12,'B9','',now(),'米饭','厨房打印机02')"); // no head stored yet
    clock.clock().advance(100);
    const struct {
        const char *what;
        TPrintSwitches switches;
        QString oldestPrinter;
        const char *printer;
        int tickets;
    } cases[] = {
        {"bill first", {true, true}, "订单打印机02", "订单打印机02", 1},
        {"tickets without bills", {false, true}, "厨房打印机01", "厨房打印机01", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const TPrintHealth health = Read(c.switches);
        EXPECT_EQ(health.tickets, 2);
        EXPECT_EQ(health.oldestPrinter, c.oldestPrinter);
        ASSERT_NE(Printer(health, c.printer), nullptr);
        EXPECT_EQ(Printer(health, c.printer)->tickets, c.tickets);
        EXPECT_EQ(Printer(health, "厨房打印机02")->tickets, 1); // no head to wait for: its own printer
    }
    // Its bill printed, the dish waits for its own printer.
    StoreBillPrinted(dm->connection(), {"1", "B1", false, {}});
    const TPrintHealth health = Read();
    EXPECT_EQ(health.oldestPrinter, "厨房打印机01");
    EXPECT_EQ(Printer(health, "订单打印机02"), nullptr); // not a shop printer, and nothing waits for it any more
}

TEST_F(PrintHealthTest, OnlyThePassesThatPrintHaveWaitingRows) {
    AddHead({1, ""});
    AddDish({11, "厨房打印机01"});
    const struct {
        TPrintSwitches switches;
        int bills, tickets;
    } cases[] = {{{true, true}, 1, 1}, {{true, false}, 1, 0}, {{false, true}, 0, 1}, {{false, false}, 0, 0}};
    for (const auto &c : cases) {
        const TPrintHealth health = Read(c.switches);
        EXPECT_EQ(health.bills, c.bills) << c.switches.bills << c.switches.tickets;
        EXPECT_EQ(health.tickets, c.tickets) << c.switches.bills << c.switches.tickets;
    }
}

TEST_F(PrintHealthTest, TheOldestAgeCountsFromArrivalAndIsOverdueOnlyPastTheLimit) {
    EXPECT_FALSE(Read().oldestArrival.isValid());
    EXPECT_EQ(Read().overduePrinter(clock.clock().now(), 0), "");

    AddDish({11, "厨房打印机02"}); // arrives at 09:05:03
    clock.clock().advance(20);
    AddHead({1, ""}); // arrives at 09:05:23
    clock.clock().advance(40);

    const TPrintHealth health = Read();
    const QDateTime now = clock.clock().now();
    EXPECT_EQ(health.oldestAgeSecs(now), 60);
    EXPECT_EQ(health.oldestPrinter, "厨房打印机02");
    EXPECT_EQ(Printer(health, "订单打印机")->oldestArrival, StartTime().addSecs(20));
    EXPECT_EQ(health.overduePrinter(now, 60), "");
    EXPECT_EQ(health.overduePrinter(now, 59), "厨房打印机02");

    // Its ticket printed, the bill is the oldest left.
    StoreTicketPrinted(dm->connection(), "11");
    const TPrintHealth after = Read();
    EXPECT_EQ(after.oldestAgeSecs(now), 40);
    EXPECT_EQ(after.overduePrinter(now, 39), "订单打印机");
}

TEST_F(PrintHealthTest, ABillAskedForAgainWaitsFromTheRequestNotFromTheOrder) {
    AddHead({1, "", 1, 1});
    clock.clock().advance(600);
    // The sync stores the added dishes' request: printed 2.
    dm->Exec("update t_orderHead set printed=2, syndate=now() where SID=1");
    clock.clock().advance(10);

    const TPrintHealth health = Read();
    EXPECT_EQ(health.bills, 1);
    EXPECT_EQ(health.oldestAgeSecs(clock.clock().now()), 10);
}

TEST_F(PrintHealthTest, EachPrinterItsLastSuccessAndLastFailureFromTheJournal) {
    auto job = [](const char *time, const QString &printer, bool printed) {
        TPrintJobRecord record;
        record.time = QDateTime::fromString(time, "yyyy-MM-dd HH:mm:ss");
        record.program = "DUKAPOSVR";
        record.printName = printer;
        record.printed = printed;
        record.reason = printed ? QString() : QStringLiteral("打印机没有响应");
        return record;
    };
    RecordPrintJob(job("2018-03-02 08:00:00", "订单打印机", true));
    RecordPrintJob(job("2018-03-02 08:02:00", "订单打印机", false));
    RecordPrintJob(job("2018-03-02 08:03:00", "订单打印机", true));
    RecordPrintJob(job("2018-03-02 08:05:00", "厨房打印机02", false));
    RecordPrintJob(job("2018-03-02 08:06:00", "厨房打印机09", true)); // not one of the shop's printers
    RecordPrintJob(job("2018-03-02 08:07:00", "", false));            // a test page of a printer not named yet

    const TPrintHealth health = Read();

    const struct {
        const char *printer;
        const char *success, *failure;
    } cases[] = {{"订单打印机", "2018-03-02 08:03:00", "2018-03-02 08:02:00"},
                 {"厨房打印机01", "", ""},
                 {"厨房打印机02", "", "2018-03-02 08:05:00"},
                 {"厨房打印机09", "2018-03-02 08:06:00", ""}};
    QStringList names;
    for (const TPrinterHealth &p : health.printers)
        names << p.printer;
    EXPECT_EQ(names, QStringList({"订单打印机", "厨房打印机01", "厨房打印机02", "厨房打印机09"}));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.printer);
        const TPrinterHealth *p = Printer(health, c.printer);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->lastSuccess.toString("yyyy-MM-dd HH:mm:ss"), c.success);
        EXPECT_EQ(p->lastFailure.toString("yyyy-MM-dd HH:mm:ss"), c.failure);
        EXPECT_EQ(p->lastFailureReason, *c.failure ? "打印机没有响应" : "");
    }
}

TEST_F(PrintHealthTest, TheDaysMedianFromArrivalToPaper) {
    EXPECT_FALSE(Read().medianToPaperSecs.has_value());

    // Yesterday's paper does not count.
    clock.clock().set(StartTime().addDays(-1));
    AddHead({1, ""});
    clock.clock().advance(500);
    StoreBillPrinted(dm->connection(), {"1", "B1", false, {}});

    clock.clock().set(StartTime());
    AddHead({2, ""});
    AddDish({21, "厨房打印机01"});
    AddDish({22, "厨房打印机01"});
    clock.clock().advance(8);
    StoreBillPrinted(dm->connection(), {"2", "B2", false, {}}); // 8 s
    clock.clock().advance(4);
    StoreTicketPrinted(dm->connection(), "21"); // 12 s
    EXPECT_EQ(Read().medianToPaperSecs, 10);    // an even count: the mean of the middle two
    clock.clock().advance(30);
    StoreTicketPrinted(dm->connection(), "22"); // 42 s
    EXPECT_EQ(Read().medianToPaperSecs, 12);
}
