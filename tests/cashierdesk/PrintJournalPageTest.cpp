// The print journal page, offscreen, over jobs printed on a virtual printer: the filters, the picture of the
// paper, and a copy printed again on the printer the job went to.
#include "DeskWiring.h"
#include "PrintJournalModel.h"
#include "PrintFixture.h"
#include "PrinterTransport.h"
#include "dmPrintJournal.h"
#include "dmPub.h"
#include "frm_PrintJournal.h"
#include "uMain.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>


namespace {

class PrintJournalPageTest : public PrintJobTest {
protected:
    void SetUp() override {
        PrintJobTest::SetUp();
        ASSERT_EQ(dm.Start(), TDmStartResult::Ready);
    }

    // A bill of table A01 on the 80 mm printer, a ticket of table B02 on the 56 mm one, and a ticket of table B02
    // for a printer that is not there.
    void PrintTheDay() {
        dm.Exec(QStringLiteral("insert into t_orderBody(SID, orderno, billno, foodname, unit, price, costprice, qty, "
                               "status) values(1, 'D001', 'D001', '鱼香肉丝', '份', 28, 28, 2, 0)"));
        const TReceiptShop shop{
            QStringLiteral("青禾小馆"), QStringLiteral("南宁市民族大道1号"), QStringLiteral("0771-5551234"), {}, 2, 2};
        TPrintBase bill(shop, QString());
        ASSERT_TRUE(bill.SetBillPrepared("D001", "2018-03-02 09:00:00", "A01", "56", "0", "王五", 0));
        bill.Printer() = {QStringLiteral("订单打印机"),
                          printer->address(Paper80),
                          TPrintBase::ModelNetwork,
                          {},
                          QStringLiteral("80MM")};
        ASSERT_TRUE(bill.PrintBill().printed);
        bills.append(NextJob(Paper80));

        TPrintBase ticket(shop, QString());
        ticket.SetCookerBillPrepared("B02", "凉拌木耳", "例", "2018-03-02 09:01:00", "", "冷菜", "王五", "1", "");
        ticket.Printer() = {QStringLiteral("厨房打印机01"),
                            printer->address(Paper56),
                            TPrintBase::ModelNetwork,
                            {},
                            QStringLiteral("56MM")};
        ASSERT_TRUE(ticket.PrintCookerBill().printed);
        tickets.append(NextJob(Paper56));

        ticket.Printer() = {QStringLiteral("厨房打印机02"),
                            QStringLiteral("127.0.0.1:%1").arg(FreeTcpPort()),
                            TPrintBase::ModelNetwork,
                            {},
                            QStringLiteral("56MM")};
        ASSERT_FALSE(ticket.PrintCookerBill().printed);
    }

    static QStringList Column(const TfrmPrintJournal &page, int column) {
        QStringList texts;
        for (int row = 0; row < page.rows().rowCount(); ++row)
            texts << page.rows().index(row, column).data().toString();
        return texts;
    }

    static void Choose(QComboBox *list, const QString &text) {
        const int index = list->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        list->setCurrentIndex(index);
    }

    static void Select(TfrmPrintJournal &page, int row) { page.grid->setCurrentIndex(page.rows().index(row, 0)); }

    TDmConn dm;
    QList<TVirtualPrinterProcess::TJobFiles> bills, tickets;
};

TEST_F(PrintJournalPageTest, FiltersByPrinterTableAndResult) {
    PrintTheDay();
    TfrmPrintJournal page;
    page.resize(1280, 720);
    page.refresh();

    // Each pick list is named by its label, as a screen reader reads it.
    EXPECT_EQ(page.cbxPrinter->accessibleName(), "打印机");
    EXPECT_EQ(page.cbxTable->accessibleName(), "台号");
    EXPECT_EQ(page.cbxResult->accessibleName(), "结果");
    EXPECT_GE(page.cbxPrinter->minimumHeight(), 48);
    EXPECT_EQ(page.btnReprint->text(), "重印");

    const int printerColumn = TPrintJournalModel::Printer;
    EXPECT_EQ(Column(page, printerColumn), QStringList({"厨房打印机02", "厨房打印机01", "订单打印机"}));
    EXPECT_EQ(Column(page, TPrintJournalModel::Result), QStringList({"失败：打印机连接失败", "已打印", "已打印"}));
    EXPECT_EQ(Column(page, TPrintJournalModel::Kind), QStringList({"厨房小票", "厨房小票", "账单"}));
    EXPECT_EQ(Column(page, TPrintJournalModel::Dish), QStringList({"凉拌木耳", "凉拌木耳", ""}));

    const struct {
        QString printer, table, result;
        QStringList printers;
    } cases[] = {
        {"厨房打印机01", "全部", "全部", {"厨房打印机01"}},
        {"全部", "B02", "全部", {"厨房打印机02", "厨房打印机01"}},
        {"全部", "全部", "失败", {"厨房打印机02"}},
        {"全部", "B02", "已打印", {"厨房打印机01"}},
        {"订单打印机", "B02", "全部", {}},
        {"全部", "全部", "全部", {"厨房打印机02", "厨房打印机01", "订单打印机"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.printer + " " + c.table + " " + c.result).toStdString());
        Choose(page.cbxPrinter, c.printer);
        Choose(page.cbxTable, c.table);
        Choose(page.cbxResult, c.result);
        EXPECT_EQ(Column(page, printerColumn), c.printers);
    }

    // A failed job sent nothing: no picture, nothing to print again.
    Select(page, 0);
    EXPECT_TRUE(page.picture->pixmap().isNull());
    EXPECT_EQ(page.picture->text(), "这次打印没有送出数据");
    EXPECT_FALSE(page.btnReprint->isEnabled());
    // The bill is drawn on 80 mm paper (576 dots between the margins), the ticket on 56 mm.
    Select(page, 2);
    EXPECT_EQ(page.picture->pixmap().width(), 576 + 32);
    EXPECT_TRUE(page.btnReprint->isEnabled());
    Select(page, 1);
    EXPECT_EQ(page.picture->pixmap().width(), 384 + 32);
}

TEST_F(PrintJournalPageTest, ReprintSendsACopyToTheSamePrinter) {
    PrintTheDay();
    TfrmPrintJournal page;
    page.resize(1280, 820);
    page.refresh();
    Choose(page.cbxPrinter, "订单打印机");
    Select(page, 0);
    const TPrintJobRecord original = *PrintJournalRow(page.rows().row(0).id);

    clock.clock().set(QDateTime(QDate(2018, 3, 2), QTime(9, 30, 0)));
    QSignalSpy finished(&page, &TfrmPrintJournal::reprintFinished);
    QTest::mouseClick(page.btnReprint, Qt::LeftButton);
    EXPECT_FALSE(page.btnReprint->isEnabled()) << "one copy at a time";
    ASSERT_TRUE(WaitUntil([&] { return finished.size() == 1; }));
    EXPECT_TRUE(finished.at(0).at(0).toBool());

    const auto copy = NextJob(Paper80);
    ASSERT_TRUE(copy.found);
    const QByteArray copyBytes = QByteArray(copy.bytes).replace(StatusRequestBytes(), QByteArray());
    EXPECT_TRUE(copyBytes.endsWith(original.bytes));
    ASSERT_FALSE(copy.job.lines.isEmpty());
    EXPECT_EQ(copy.job.lines[0].runs.value(0).text, "重印");

    // The copy is in the journal, on top, as a reprint of the same bill; the working window came and went.
    EXPECT_EQ(Column(page, TPrintJournalModel::Kind), QStringList({"重印", "账单"}));
    EXPECT_EQ(Column(page, TPrintJournalModel::BillNo), QStringList({"D001", "D001"}));
    const TPrintJobRecord reprint = *PrintJournalRow(page.rows().row(0).id);
    EXPECT_EQ(reprint.bytes, copyBytes);
    EXPECT_EQ(reprint.time, QDateTime(QDate(2018, 3, 2), QTime(9, 30, 0)));
    QStringList doing;
    for (const auto &call : prompts->calls())
        if (call.kind == "showDoing" || call.kind == "closeDoing")
            doing << call.kind + ":" + call.text;
    EXPECT_EQ(doing, QStringList({"showDoing:正在重印...", "closeDoing:"}));
    EXPECT_FALSE(prompts->doingShown());

    Select(page, 0);
    KeepScreen(page, QStringLiteral("print_journal"));
}

// The journal is the main window's fifth page: the four pages before it keep their places, 刷新 reads it again, and
// the order actions of the toolbar say there is no order selected.
TEST_F(PrintJournalPageTest, TheFifthPageOfTheMainWindow) {
    TfrmMain window(CashierDeskServices(), [](const QString &) { return QString(); });
    QStringList pages;
    for (int i = 0; i < window.pages()->count(); ++i)
        pages << window.pages()->tabText(i);
    EXPECT_EQ(pages, QStringList({"台桌信息", "新订单列表", "已打印订单列表", "已收款订单列表", "打印日志"}));
    auto *page = dynamic_cast<TfrmPrintJournal *>(window.pages()->widget(TfrmMain::pgJournal));
    ASSERT_TRUE(page);

    window.pages()->setCurrentIndex(TfrmMain::pgJournal);
    EXPECT_EQ(page->rows().rowCount(), 0);
    PrintTheDay();
    window.btnrefreshClick();
    EXPECT_EQ(page->rows().rowCount(), 3);

    window.btncasherClick();
    ASSERT_FALSE(prompts->calls().isEmpty());
    EXPECT_EQ(prompts->calls().last().kind, "warnMessage");
    EXPECT_EQ(prompts->calls().last().text, "没有选择数据");
}

} // namespace
