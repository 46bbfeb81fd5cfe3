/*
 * Tests the print dispatch against three vprinter listeners on loopback, a temporary station
 * database, a fake cloud and a clock that stands still. Each test stores orders with AddOrder,
 * moves the clock and calls Tick, which runs the bill pass and then the kitchen pass and waits for
 * their cloud reports. It then reads each new job back with NextReceipt and checks the print marks
 * in the database and the setprinttag queries the fake cloud recorded. seenJobs holds, per
 * printer, how many jobs have been consumed, so a JobCount equal to it means nothing new was
 * printed.
 */
#include "PrintDispatch.h"
#include "FakeCloud.h"
#include "TestSupport.h"
#include "VirtualPrinterProcess.h"
#include "dmPrintQueue.h"
#include "dmPub.h"
#include "utSystemConst.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {
// Indexes into the listener order given to the vprinter process below: 0 is the order printer, 1
// and 2 the kitchen printers.
enum { OrderPrinter, Kitchen1, Kitchen2 };
}

// A station whose three printers are vprinter listeners: the order printer (80 mm) and two kitchen printers
// (80 mm and 56 mm). The clock stands still until a test moves it.
class PrintDispatchTest : public ::testing::Test {
protected:
    // One process serves the whole suite, so each listener's job numbers keep growing from test to
    // test; SetUp therefore records a baseline for each printer.
    static void SetUpTestSuite() { printers = new TVirtualPrinterProcess({"80", "80", "56"}); }
    static void TearDownTestSuite() {
        delete printers;
        printers = nullptr;
    }

    void SetUp() override {
        // Fails every test with the program's output when not every listener got a port.
        ASSERT_TRUE(printers->started()) << printers->output().toStdString();
        ASSERT_EQ(dm.Start(), TDmStartResult::Ready);
        SysInfo.Url = cloud.syncUrl();
        SysInfo.admin = "8001";
        SysInfo.CompanyName = "青禾小馆";
        SysInfo.AUTOPRTBILL = true;
        SysInfo.AUTOPRTCOOKBILL = true;
        SysInfo.SHOWWARING = true;
        // Each printer's address is its listener, and its pageSize matches that listener's paper
        // width (80, 80, 56).
        AddPrinter("订单打印机", printers->address(OrderPrinter), "80MM");
        AddPrinter("厨房打印机01", printers->address(Kitchen1), "80MM");
        AddPrinter("厨房打印机02", printers->address(Kitchen2), "56MM");
        // Jobs left by earlier tests count as already seen, so NextReceipt asks for the first job
        // this test causes.
        for (int i = 0; i < 3; ++i)
            seenJobs[i] = JobCount(i);
    }

    void AddPrinter(const QString &name, const QString &address, const QString &page) {
        dm.Exec("insert into t_Printer(userno,PrintName,Printer,Model,pageSize) values('8001',:n,:a,'网络模式',:p)",
                {{"n", name}, {"a", address}, {"p", page}});
    }

    // An order as the sync stores it: the head now, with four dishes: one never printed, one with a wish for
    // the first kitchen printer, one for the second, one cancelled.
    void AddOrder(int sid, const QString &billno) {
        // billdate and syndate are stored as now(); the tests below treat the bill as due 6
        // seconds after syndate.
        dm.Exec("insert into t_orderHead(SID,billno,billdate,ordertime,userno,username,admin,tablenum,amount,qty,"
                "discount,paid,dib,status,printed,print,remark,syndate) values(:sid,:billno,now(),'叫上','8001','小王',"
                "'8001','A01',96.5,4,0,0,0,0,0,'','',now())",
                {{"sid", sid}, {"billno", billno}});
        // Dish SIDs follow the head's: for sid 100 they are 1001 to 1004, and 1004 is the
        // cancelled one (status -1).
        const struct {
            int sid;
            const char *name, *print, *hobby;
            int status;
        } dishes[] = {{sid * 10 + 1, "米饭", "不打印", "", 0},
                      {sid * 10 + 2, "宫保鸡丁", "厨房打印机01", "少辣", 0},
                      {sid * 10 + 3, "酸辣汤", "厨房打印机02", "", 0},
                      {sid * 10 + 4, "鱼香肉丝", "厨房打印机01", "", -1}};
        for (const auto &d : dishes)
            dm.Exec("insert into t_orderBody(SID,billno,orderno,tablenum,billdate,foodno,foodname,unit,admin,price,"
                    "costprice,qty,discount,hobby,userno,username,print,printed,status) values(:sid,:billno,'','A01',"
                    "now(),1,:name,'份','8001',24.5,24.5,1,0,:hobby,'8001','小王',:print,0,:status)",
                    {{"sid", d.sid},
                     {"billno", billno},
                     {"name", d.name},
                     {"hobby", d.hobby},
                     {"print", d.print},
                     {"status", d.status}});
    }

    // Waits 200 ms first so a job still arriving is counted, then counts the "job port=P " lines
    // in the process output; the trailing space keeps one port from matching another that begins
    // with its digits.
    static int JobCount(int printer) {
        WaitUntil([] { return false; }, std::chrono::milliseconds(200));
        return int(printers->output().count(QString("job port=%1 ").arg(printers->port(printer))));
    }
    // Waits for the next job of the printer and returns its printed texts, one entry per line.
    QStringList NextReceipt(int printer) {
        // Pre-increment: job numbers start at 1, so the first call of a test asks for baseline +
        // 1.
        const auto files = printers->job(printer, ++seenJobs[printer]);
        QStringList texts;
        for (const auto &line : files.job.lines) {
            QString text;
            for (const auto &run : line.runs)
                text += run.text;
            // Runs are joined and trimmed, so filtering for a dish name or table does not depend
            // on spacing or layout.
            texts << text.trimmed();
        }
        return texts;
    }
    // Gives the first column of the first row, or a null QVariant when the query yields no row.
    QVariant Value(const QString &sql) {
        QSqlQuery q = dm.Exec(sql);
        return q.next() ? q.value(0) : QVariant();
    }
    // The bill pass runs before the kitchen pass, so tickets of a bill printed in this tick can go
    // out in the same tick.
    void Tick() {
        dispatch.doPrintBill();
        dispatch.doPrintCookBill();
        ASSERT_TRUE(dispatch.waitForReports(20000));
    }

    // static inline gives one shared pointer for the suite, set and cleared by the suite hooks.
    static inline TVirtualPrinterProcess *printers = nullptr;
    int seenJobs[3] = {};
    TTempStation station;
    TScopedPrompts prompts;
    // Fixed at 09:05:03; advance(n) moves it n seconds.
    TScopedClock clock{QDateTime(QDate(2018, 3, 2), QTime(9, 5, 3))};
    TDmConn dm;
    TFakeCloud cloud;
    TPrintDispatch dispatch;
};

// Five seconds after the sync nothing prints; one more second and the bill prints, followed by a
// ticket for each printable dish; a third tick prints nothing.
TEST_F(PrintDispatchTest, ABillSixSecondsAfterItsSyncThenOneTicketPerDish) {
    AddOrder(100, "B100");
    clock.clock().advance(5);
    Tick();
    // An unchanged count equal to seenJobs means no new job reached that printer.
    EXPECT_EQ(JobCount(OrderPrinter), seenJobs[OrderPrinter]); // synced 5 s ago: not yet due
    EXPECT_EQ(JobCount(Kitchen1), seenJobs[Kitchen1]);         // its bill first

    clock.clock().advance(1);
    Tick();
    const QStringList bill = NextReceipt(OrderPrinter);
    EXPECT_TRUE(bill.filter("宫保鸡丁").size() == 1) << bill.join("\n").toStdString();
    EXPECT_TRUE(bill.filter("A01").size() >= 1) << bill.join("\n").toStdString();
    // The concatenation reads printed, ltag and status in that order, so "111" means all three are
    // 1.
    EXPECT_EQ(Value("select printed || ltag || status from t_orderHead where SID=100").toString(), "111");
    // Three of the four dishes are set to status 1; the cancelled one keeps -1.
    EXPECT_EQ(Value("select count(*) from t_orderBody where billno='B100' and status=1").toInt(), 3);
    EXPECT_EQ(Value("select status from t_orderBody where SID=1004").toInt(), -1); // cancelled stays cancelled
    EXPECT_TRUE(cloud.requests("setprinttag").contains("setprinttag&sid=100&printed=1&type=head"));

    // The kitchen pass of the same tick finds the bill printed and lets the tickets through.
    const QStringList chicken = NextReceipt(Kitchen1);
    EXPECT_EQ(chicken.filter("宫保鸡丁").size(), 1) << chicken.join("\n").toStdString();
    EXPECT_EQ(chicken.filter("少辣").size(), 1) << chicken.join("\n").toStdString();
    EXPECT_EQ(NextReceipt(Kitchen2).filter("酸辣汤").size(), 1);
    // Two dishes name 厨房打印机01, but only the live one produced a ticket.
    EXPECT_EQ(JobCount(Kitchen1), seenJobs[Kitchen1]); // nothing for the cancelled dish
    EXPECT_EQ(Value("select count(*) from t_orderBody where billno='B100' and printed=1 and ltag=1").toInt(), 2);
    EXPECT_TRUE(cloud.requests("setprinttag").contains("setprinttag&sid=1002&printed=1&type=body"));
    EXPECT_TRUE(cloud.requests("setprinttag").contains("setprinttag&sid=1003&printed=1&type=body"));

    // Nothing is printed twice.
    Tick();
    for (int p : {OrderPrinter, Kitchen1, Kitchen2})
        EXPECT_EQ(JobCount(p), seenJobs[p]);
}

// Setting printed to 2 with a fresh syndate asks for the bill again; six seconds later the order
// printer shows only the added dish, and printed returns to 1.
TEST_F(PrintDispatchTest, AddedDishesPrintAgainAfterTheSyncAsksForIt) {
    AddOrder(200, "B200");
    clock.clock().advance(6);
    Tick();
    NextReceipt(OrderPrinter);
    // The sync stores an added dish and asks for the bill again (printed 2).
    dm.Exec("insert into t_orderBody(SID,billno,orderno,tablenum,billdate,foodno,foodname,unit,admin,price,costprice,"
            "qty,discount,hobby,userno,username,print,printed,status) values(2005,'B200','O201','A01',now(),1,"
            "'可乐','瓶','8001',5,5,2,0,'','8001','小王','不打印',0,0)");
    dm.Exec("update t_orderHead set printed=2, syndate=now() where SID=200");
    clock.clock().advance(6);
    Tick();
    const QStringList added = NextReceipt(OrderPrinter);
    EXPECT_EQ(added.filter("可乐").size(), 1) << added.join("\n").toStdString();
    EXPECT_EQ(added.filter("宫保鸡丁").size(), 0) << added.join("\n").toStdString();
    EXPECT_EQ(Value("select printed from t_orderHead where SID=200").toInt(), 1);
}

// 厨房打印机02 points at a free port where nothing listens, so each tick adds one to the dish's
// printerror; the bill itself prints on the first tick.
TEST_F(PrintDispatchTest, ADeadKitchenPrinterFailsThreeTimesThenTheOrderPrinterTakesTheTicket) {
    dm.Exec("update t_Printer set Printer=:a where PrintName='厨房打印机02'",
            {{"a", QString("127.0.0.1:%1").arg(FreeTcpPort())}});
    AddOrder(300, "B300");
    clock.clock().advance(6);
    for (int failures = 1; failures <= 3; ++failures) {
        Tick();
        EXPECT_EQ(Value("select printerror from t_orderBody where SID=3003").toInt(), failures);
    }
    NextReceipt(OrderPrinter);
    EXPECT_EQ(prompts->texts("warning").filter("提示3次将自动从【订单打印机】输出！").size(), 3);
    // The fourth tick warns a fourth time and prints the ticket on the order printer, naming the
    // printer that failed.
    Tick();
    EXPECT_EQ(prompts->texts("warning").filter("提示3次将自动从【订单打印机】输出！").size(), 4);
    const QStringList ticket = NextReceipt(OrderPrinter);
    EXPECT_EQ(ticket.filter("酸辣汤").size(), 1) << ticket.join("\n").toStdString();
    EXPECT_EQ(ticket.filter("厨房打印机02 设置错误").size(), 1) << ticket.join("\n").toStdString();
    EXPECT_EQ(Value("select printed || ltag from t_orderBody where SID=3003").toString(), "11");
    EXPECT_TRUE(cloud.requests("setprinttag").contains("setprinttag&sid=3003&printed=1&type=body"));

    // The cloud sends the dish again (its confirmation was lost) with its own printed 0: no second ticket.
    dm.Exec("update t_orderBody set printed=0 where SID=3003");
    Tick();
    EXPECT_EQ(JobCount(OrderPrinter), seenJobs[OrderPrinter]);
}

// Head 400 names a printer that is not set up and is the older bill; head 401 still prints. The
// notice comes once, and 400 prints once its printer exists.
TEST_F(PrintDispatchTest, APrinterNameNotSetUpHoldsOnlyItsOwnRows) {
    AddOrder(400, "B400");
    AddOrder(401, "B401");
    dm.Exec("update t_orderHead set print='吧台打印机' where SID=400");
    dm.Exec("update t_orderHead set billdate=datetime(billdate, '-1 minute') where SID=400"); // the older bill
    clock.clock().advance(6);
    Tick();
    const QStringList bill = NextReceipt(OrderPrinter);
    EXPECT_EQ(Value("select printed from t_orderHead where SID=401").toInt(), 1);
    EXPECT_EQ(Value("select printed from t_orderHead where SID=400").toInt(), 0);
    EXPECT_EQ(prompts->texts("notify").size(), 1);
    EXPECT_TRUE(prompts->texts("notify").value(0).contains("吧台打印机"));
    Tick(); // reported once, not on every tick
    EXPECT_EQ(prompts->texts("notify").size(), 1);

    AddPrinter("吧台打印机", printers->address(OrderPrinter), "80MM");
    Tick();
    EXPECT_EQ(Value("select printed from t_orderHead where SID=400").toInt(), 1);
}

TEST_F(PrintDispatchTest, ABillDueWhileAnotherProgramHoldsTheWriteLockIsPrintedOnce) {
    AddOrder(500, "B500");
    clock.clock().advance(6);
    // The child takes the database write lock with BEGIN IMMEDIATE and holds it 2500 ms; waiting
    // for "locked" makes sure the lock is held before Tick runs.
    TChildProgram other(BinPath("db_lock_holder"), {station.file("Data/kdb.db"), "2500"});
    ASSERT_TRUE(other.waitForOutput("locked")) << other.output().toStdString();
    Tick(); // the marks wait for the lock instead of failing
    ASSERT_TRUE(other.process().waitForFinished(20000));
    EXPECT_EQ(other.process().exitCode(), 0);
    NextReceipt(OrderPrinter);
    EXPECT_EQ(Value("select printed || ltag || status from t_orderHead where SID=500").toString(), "111");
    Tick();
    EXPECT_EQ(JobCount(OrderPrinter), seenJobs[OrderPrinter]);
}

// Triggers abort every update of printed on both tables, so paper comes out but no mark is stored.
TEST_F(PrintDispatchTest, PaperWhoseMarkCannotBeStoredIsNotPrintedAgainAndItsMarkFollowsLater) {
    AddOrder(600, "B600");
    clock.clock().advance(6);
    // The disk refuses the print marks for a while.
    for (const char *table : {"t_orderHead", "t_orderBody"})
        dm.Exec(QString("create trigger refuse_%1 before update of printed on %1 begin "
                        "select raise(abort, 'database or disk is full'); end")
                    .arg(table));
    Tick();
    NextReceipt(OrderPrinter);
    NextReceipt(Kitchen1); // the bill reached paper: its tickets follow although its mark is not stored
    NextReceipt(Kitchen2);
    EXPECT_EQ(Value("select printed from t_orderHead where SID=600").toInt(), 0);
    // Two more ticks with the marks still refused print nothing again.
    Tick();
    Tick();
    for (int p : {OrderPrinter, Kitchen1, Kitchen2})
        EXPECT_EQ(JobCount(p), seenJobs[p]) << "printer " << p;

    for (const char *table : {"t_orderHead", "t_orderBody"})
        dm.Exec(QString("drop trigger refuse_%1").arg(table));
    // After the triggers are dropped, one tick stores all marks without printing anything new.
    Tick();
    EXPECT_EQ(Value("select printed || ltag || status from t_orderHead where SID=600").toString(), "111");
    EXPECT_EQ(Value("select count(*) from t_orderBody where billno='B600' and printed=1 and ltag=1").toInt(), 2);
    EXPECT_EQ(Value("select count(*) from t_orderBody where billno='B600' and status=1").toInt(), 3);
    for (int p : {OrderPrinter, Kitchen1, Kitchen2})
        EXPECT_EQ(JobCount(p), seenJobs[p]) << "printer " << p;
}

TEST_F(PrintDispatchTest, ABillWithABadValueDoesNotHoldBackTheOtherBillsOfItsPrinter) {
    AddOrder(700, "B700");
    AddOrder(701, "B701");
    // paid holds text that is no number, and the bill is made a minute older so it comes first.
    dm.Exec("update t_orderHead set paid='一百', billdate=datetime(billdate, '-1 minute') where SID=700");
    clock.clock().advance(6);
    Tick();
    const QStringList bill = NextReceipt(OrderPrinter);
    EXPECT_EQ(bill.filter("B701").size(), 1) << bill.join("\n").toStdString();
    EXPECT_EQ(Value("select printed || errortag from t_orderHead where SID=700").toString(), "01");
    EXPECT_EQ(Value("select printed from t_orderHead where SID=701").toInt(), 1);
}

// With no head stored there is no due time. The head synced at 09:05:03 is due at 09:05:09: after
// 2 s that is now + 4 s; at 6 s it is due now and no later time is named.
TEST_F(PrintDispatchTest, TheNextHeadDueIsSixSecondsAfterItsSync) {
    EXPECT_FALSE(dispatch.nextBillDue().has_value());
    AddOrder(800, "B800");
    clock.clock().advance(2);
    EXPECT_EQ(dispatch.nextBillDue(), clock.clock().now().addSecs(4));
    clock.clock().advance(4); // due now: nothing waits any more
    EXPECT_FALSE(dispatch.nextBillDue().has_value());
}
