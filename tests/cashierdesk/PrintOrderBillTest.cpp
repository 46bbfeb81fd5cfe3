/*
 * Drives the order-bill print dialog against two simulated network printers and a scripted printer
 * picker. Each test checks what a button prints, which printer gets the receipt, and what is left
 * in the local and cloud order tables. The printer bank starts once for the suite. Each SetUp
 * registers both printers in t_Printer, places a cloud order for table A03 with two dishes, keeps
 * the lines' SIDs and snapshots both job counters into seen. NextJob and NothingPrinted measure
 * against those snapshots, so only jobs caused by the current test are ever looked at.
 */
#include "OrderMaintenanceFixture.h"

#include "OrderSheet.h"
#include "PrinterBank.h"
#include "PrinterPicker.h"
#include "frm_DlgPrintOrderBill.h"

#include <QFile>
#include <QPushButton>
#include <QTableView>
#include <QtTest/QTest>

namespace {
// Indexes into the printer bank and into seen: OrderPrinter is 0 and KitchenPrinter is 1, which
// matches the order of the widths given to TPrinterBank.
enum { OrderPrinter, KitchenPrinter };
} // namespace

// The print dialog with the demo shop's order printer (80 mm) and one kitchen printer (56 mm) on vprinter, and a
// scripted printer picker.
class PrintOrderBillTest : public OrderMaintenanceTest {
protected:
    // One bank is shared by every test of the suite; its printer 0 is 80 wide and printer 1 is 56
    // wide, matching the 80MM and 56MM page sizes registered in SetUp.
    static void SetUpTestSuite() { printers = new TPrinterBank({QStringLiteral("80"), QStringLiteral("56")}); }
    static void TearDownTestSuite() {
        delete printers;
        printers = nullptr;
    }

    void SetUp() override {
        OrderMaintenanceTest::SetUp();
        // Ends the test early when the simulated printers did not start, and shows the bank's
        // output.
        ASSERT_TRUE(printers->started()) << printers->output().toStdString();
        // Puts the order printer back to accepting jobs, because the bank is shared and a previous
        // test may have left it refusing.
        printers->setMode(OrderPrinter, QStringLiteral("ok"));
        SysInfo.CompanyName = QStringLiteral("青禾川菜馆");
        // Registers both printers for user 8001 in network mode, each with its bank address and
        // paper size; Choice builds answers with the same values, so a picked printer matches its
        // t_Printer row.
        for (const auto &[name, printer] : {std::pair{QStringLiteral("订单打印机"), int(OrderPrinter)},
                                            std::pair{QStringLiteral("厨房打印机01"), int(KitchenPrinter)}})
            dm->Exec(
                QStringLiteral("insert into t_Printer(userno,PrintName,Printer,Model,pageSize) "
                               "values('8001',:n,:a,'网络模式',:p)"),
                {{QStringLiteral("n"), name},
                 {QStringLiteral("a"), printers->address(printer)},
                 {QStringLiteral("p"), printer == OrderPrinter ? QStringLiteral("80MM") : QStringLiteral("56MM")}});
        // Sends every printer choice to the scripted picker; TearDown unhooks it before the base
        // fixture is torn down.
        SetPrinterPicker(&picker);
        // Two lines: dish 1011 with a note, and dish 1001 with quantity 2; the tests treat
        // sids.at(0) as the noted dish and sids.at(1) as the second line.
        billNo = CloudOrder(QStringLiteral("A03"), {Dish(1011, 1, QStringLiteral("少辣")), Dish(1001, 2)});
        ASSERT_FALSE(billNo.isEmpty());
        sids = LocalLines(billNo, QStringLiteral("SID")).split(QLatin1Char(','));
        // Snapshot of each printer's job count, so later checks ignore jobs printed before this
        // test.
        for (int printer : {int(OrderPrinter), int(KitchenPrinter)})
            seen[printer] = printers->jobCount(printer);
    }
    void TearDown() override {
        SetPrinterPicker(nullptr);
        OrderMaintenanceTest::TearDown();
    }

    // Picker answer for one of the two printers, with the same name, address, mode and page size
    // as its row in t_Printer.
    TPrinterChoice Choice(int printer) const {
        return {true,
                printer == OrderPrinter ? QStringLiteral("订单打印机") : QStringLiteral("厨房打印机01"),
                printers->address(printer),
                QStringLiteral("网络模式"),
                QString(),
                printer == OrderPrinter ? QStringLiteral("80MM") : QStringLiteral("56MM")};
    }

    // The next receipt of the printer.
    TPrintedJob NextJob(int printer) {
        // Waits for one job more than seen so far and returns that job. If it never comes, an
        // empty TPrintedJob is returned, so the checks on it fail instead of indexing out of
        // range. Example: seen at 3 becomes 4, and jobs.at(3) is returned.
        const QList<TPrintedJob> jobs = printers->waitForJobs(printer, ++seen[printer]);
        return jobs.size() >= seen[printer] ? jobs.at(seen[printer] - 1) : TPrintedJob();
    }
    bool NothingPrinted() {
        // The condition is never true, so WaitUntil simply waits 300 ms, which gives a late job
        // time to arrive before the counts are compared.
        WaitUntil([] { return false; }, std::chrono::milliseconds(300));
        return printers->jobCount(OrderPrinter) == seen[OrderPrinter] &&
               printers->jobCount(KitchenPrinter) == seen[KitchenPrinter];
    }

    // Presses the button; the screen's thread is not held while the work runs.
    void Press(TfrmDlgPrintOrderBill &dialog, QPushButton *button) {
        QTest::mouseClick(button, Qt::LeftButton);
        // Returns once the dialog is no longer busy, or after at most 30 seconds.
        WaitUntil([&] { return !dialog.busy(); }, std::chrono::seconds(30));
    }

    static void KeepReceipt(const TPrintedJob &job, const QString &name) {
        // The receipt picture is copied only when DUKAPO_KEEP_SCREENS names a folder; the old file
        // is removed first because QFile::copy does not overwrite an existing file.
        const QString folder = qEnvironmentVariable("DUKAPO_KEEP_SCREENS");
        if (!folder.isEmpty()) {
            QFile::remove(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
            QFile::copy(job.picture, folder + QLatin1Char('/') + name + QStringLiteral(".png"));
        }
    }

    static inline TPrinterBank *printers = nullptr;
    TScriptedPrinterPicker picker;
    QString billNo;
    QStringList sids;
    // Jobs already accounted for, one entry per printer index; SetUp fills it and NextJob advances
    // it.
    int seen[2] = {};
};

TEST_F(PrintOrderBillTest, TheBillHoldsTheLinesAsShownDeletedOnesTooAndTheAmountsShown) {
    // Cancels the second line and records 20 as paid, so the bill must still list the cancelled
    // line and show the paid amount.
    dm->Exec(QStringLiteral("update t_orderBody set status=-1 where SID=:s"), {{QStringLiteral("s"), sids.at(1)}});
    dm->Exec(QStringLiteral("update t_orderHead set paid=20 where billno=:b"), {{QStringLiteral("b"), billNo}});
    TfrmDlgPrintOrderBill dialog(billNo, QStringLiteral("小王"));
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("打印订单"));
    EXPECT_EQ(dialog.sheet()->paidText(), QStringLiteral("20.00"));
    // Both lines stay in the grid, the cancelled one included.
    EXPECT_EQ(dialog.sheet()->grid()->model()->rowCount(), 2);
    KeepScreen(dialog, QStringLiteral("print_dialog"));
    picker.setNextChoice(Choice(OrderPrinter));

    // Clicks directly rather than through Press, so the busy state and the progress prompt can be
    // seen while the print is still running.
    QTest::mouseClick(dialog.printButton(), Qt::LeftButton);
    EXPECT_TRUE(dialog.busy()) << "the click returns while the bill prints";
    EXPECT_TRUE(prompts->doingShown());
    EXPECT_EQ(prompts->doingText(), QStringLiteral("正在打印..."));
    ASSERT_TRUE(WaitUntil([&] { return !dialog.busy(); }, std::chrono::seconds(30)));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    // Exactly one picker request, of the order print type and with no bill type.
    ASSERT_EQ(picker.requests().size(), 1);
    EXPECT_EQ(picker.requests().first().PrintType, QStringLiteral("订单"));
    EXPECT_EQ(picker.requests().first().BillType, QString());

    const TPrintedJob bill = NextJob(OrderPrinter);
    KeepReceipt(bill, QStringLiteral("print_dialog_bill"));
    EXPECT_EQ(bill.billNo(), billNo) << bill.text().toStdString();
    EXPECT_TRUE(bill.has(QStringLiteral("台号：A03"))) << bill.text().toStdString();
    EXPECT_TRUE(bill.has(QStringLiteral("点菜：小王"))) << bill.text().toStdString();
    EXPECT_TRUE(bill.has(QStringLiteral("少辣"))) << bill.text().toStdString();
    // Only the one cancelled line carries the cancel mark.
    EXPECT_EQ(bill.lines.filter(QStringLiteral("【取消】")).size(), 1) << bill.text().toStdString();
    EXPECT_TRUE(bill.has(QStringLiteral("收款：20.00"))) << bill.text().toStdString();
    EXPECT_TRUE(bill.has(QStringLiteral("48.00"))) << bill.text().toStdString();
    // The dialog's print marks nothing: the main window reports it.
    EXPECT_EQ(LocalLines(billNo, QStringLiteral("status")), QStringLiteral("0,-1"));
}

TEST_F(PrintOrderBillTest, NoPrinterOrADeadOneKeepsTheBillUnprinted) {
    // With no choice scripted, the dialog stays open and shows no warning. With the order printer
    // refusing, it closes with IdNo and warns. Neither case prints anything.
    const struct {
        const char *name;
        std::function<void()> arrange;
        bool open;   // the dialog stays open
        bool toldOf; // a notice tells of the printer
    } cases[] = {
        {"no printer picked", [] {}, true, false},
        {"the printer refuses",
         [&] {
             // Changes the shared bank; the next test's SetUp sets the mode back to ok.
             ASSERT_TRUE(printers->setMode(OrderPrinter, QStringLiteral("refuse")));
             picker.setNextChoice(Choice(OrderPrinter));
         },
         false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the prompts so that each case's warnings are counted on their own.
        prompts->clear();
        c.arrange();
        TfrmDlgPrintOrderBill dialog(billNo, QStringLiteral("小王"));
        dialog.show();
        Press(dialog, dialog.printButton());
        EXPECT_EQ(dialog.isVisible(), c.open);
        if (!c.open) {
            EXPECT_EQ(dialog.result(), MsgBox::IdNo);
        }
        EXPECT_EQ(!prompts->texts(QStringLiteral("warning")).isEmpty(), c.toldOf)
            << prompts->texts(QStringLiteral("warning")).join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(NothingPrinted());
    }
}

TEST_F(PrintOrderBillTest, AnOrderWithoutLinesYetIsStillSyncing) {
    // With every local line deleted, the order reads as still syncing: one message box, no picker
    // request, and the dialog stays open.
    dm->Exec(QStringLiteral("delete from t_orderBody"));
    TfrmDlgPrintOrderBill dialog(billNo, QStringLiteral("小王"));
    dialog.show();
    Press(dialog, dialog.printButton());
    const auto calls = prompts->calls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls.first().kind, QStringLiteral("messageBox"));
    EXPECT_EQ(calls.first().text, QStringLiteral("数据还在同步中，请稍候再试.."));
    EXPECT_EQ(calls.first().caption, QStringLiteral("提示"));
    EXPECT_TRUE(picker.requests().isEmpty());
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(PrintOrderBillTest, AKitchenTicketPrintedAgainIsReportedToTheCloud) {
    TfrmDlgPrintOrderBill dialog(billNo, QStringLiteral("小王"));
    dialog.show();
    QTableView *grid = dialog.sheet()->grid();
    // A double click on the line, or the button for the selected line.
    const struct {
        const char *name;
        int row;
        std::function<void()> act;
    } ways[] = {
        {"double click", 0,
         [&] {
             const QRect cell = grid->visualRect(grid->model()->index(0, 0));
             // Both clicks land on the centre of row 0's first cell, in viewport coordinates.
             QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
             QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
         }},
        {"补打厨房单", 1,
         [&] {
             grid->selectRow(1);
             QTest::mouseClick(dialog.ticketButton(), Qt::LeftButton);
         }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        // Each way scripts its own kitchen-printer answer before it acts.
        picker.setNextChoice(Choice(KitchenPrinter));
        way.act();
        // Waits until the picker has been asked and the dialog's work has ended.
        ASSERT_TRUE(WaitUntil([&] { return !picker.requests().isEmpty() && !dialog.busy(); }));
        EXPECT_EQ(picker.requests().last().PrintType, QString());
        EXPECT_EQ(picker.requests().last().BillType, QString());
        const TPrintedJob ticket = NextJob(KitchenPrinter);
        // Only row 0's ticket is checked for its dish name; row 1 is given an empty string.
        EXPECT_TRUE(ticket.has(way.row == 0 ? QStringLiteral("水煮") : QString())) << ticket.text().toStdString();
        EXPECT_TRUE(ticket.has(QStringLiteral("A03"))) << ticket.text().toStdString();
        if (way.row == 0) {
            EXPECT_TRUE(ticket.has(QStringLiteral("少辣"))) << ticket.text().toStdString();
        }
        // Polls the cloud copy of the line until its printed flag reads 1.
        EXPECT_TRUE(
            WaitUntil([&] { return CloudDish(sids.at(way.row)).value(QStringLiteral("printed")).toInt() == 1; }));
        EXPECT_TRUE(dialog.isVisible());
    }
}

TEST_F(PrintOrderBillTest, TheAddedDishesBillPrintsOnlyWhatIsNew) {
    TfrmDlgPrintOrderBill dialog(billNo, QStringLiteral("小王"));
    dialog.show();
    dm->Exec(QStringLiteral("update t_orderBody set status=1"));
    // Every line is at status 1, so nothing is new: the press gives one warning and prints
    // nothing.
    Press(dialog, dialog.addedButton());
    EXPECT_EQ(prompts->texts(QStringLiteral("warnMessage")), QStringList{QStringLiteral("没有要打印的加菜清单")});
    EXPECT_TRUE(NothingPrinted());

    // One dish added after the bill was printed, as the order sync stores it.
    dm->Exec(QStringLiteral("update t_orderBody set status=0 where SID=:s"), {{QStringLiteral("s"), sids.at(1)}});
    dm->Exec(QStringLiteral("update t_orderHead set printed=2, ltag=1 where billno=:b"),
             {{QStringLiteral("b"), billNo}});
    Press(dialog, dialog.addedButton());
    const TPrintedJob added = NextJob(OrderPrinter);
    EXPECT_TRUE(added.has(QStringLiteral("【加菜】"))) << added.text().toStdString();
    EXPECT_EQ(added.billNo(), billNo) << added.text().toStdString();
    EXPECT_FALSE(added.has(QStringLiteral("水煮牛肉"))) << "the dish printed before is not on it\n"
                                                        << added.text().toStdString();
    // Joins the head's printed, status and ltag fields as one text, e.g. "1/1/1".
    EXPECT_EQ(Scalar(QStringLiteral("select printed||'/'||status||'/'||ltag from t_orderHead where billno=:b"),
                     {{QStringLiteral("b"), billNo}})
                  .toString(),
              QStringLiteral("1/1/1"));
    EXPECT_EQ(LocalLines(billNo, QStringLiteral("status")), QStringLiteral("1,1"));
    EXPECT_EQ(CloudHead(cloudsim.state(), billNo).value(QStringLiteral("printed")).toInt(), 1);
    EXPECT_EQ(dialog.sheet()->grid()->model()->rowCount(), 2);
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(PrintOrderBillTest, AnAddedDishesBillForAPrinterNotSetUpAsksForOne) {
    // The order names a printer with no t_Printer row. The first press only asks the picker, with
    // the order printer as the hint, and stores a row under that name. The second press then
    // prints the whole bill, because nothing was printed before, and leaves printed 1 and ltag 0.
    dm->Exec(QStringLiteral("update t_orderHead set print='前台打印机' where billno=:b"),
             {{QStringLiteral("b"), billNo}});
    TfrmDlgPrintOrderBill dialog(billNo, QStringLiteral("小王"));
    dialog.show();
    picker.setNextChoice(Choice(OrderPrinter));
    Press(dialog, dialog.addedButton());
    ASSERT_EQ(picker.requests().size(), 1);
    EXPECT_EQ(picker.requests().first().PrinterHint, QStringLiteral("订单打印机"));
    EXPECT_EQ(picker.requests().first().BillType, QString());
    EXPECT_TRUE(NothingPrinted());
    EXPECT_TRUE(Scalar(QStringLiteral("select billno||'/'||Printer||'/'||pageSize from t_Printer where "
                                      "PrintName='前台打印机'"))
                    .toString()
                    .startsWith(QStringLiteral("P")));

    // The next press prints it on the printer picked.
    Press(dialog, dialog.addedButton());
    const TPrintedJob bill = NextJob(OrderPrinter);
    EXPECT_EQ(bill.billNo(), billNo) << bill.text().toStdString();
    EXPECT_TRUE(bill.has(QStringLiteral("水煮牛肉"))) << "never printed before: the whole bill\n"
                                                      << bill.text().toStdString();
    EXPECT_EQ(Scalar(QStringLiteral("select printed||'/'||ltag from t_orderHead where billno=:b"),
                     {{QStringLiteral("b"), billNo}})
                  .toString(),
              QStringLiteral("1/0"));
}
