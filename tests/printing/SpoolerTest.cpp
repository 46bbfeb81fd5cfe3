// Spooler printing through real CUPS queues: raw queues that pass the job on to a loopback receiver (the PDF that
// Qt made, read back with pdftotext; the receipt bytes of a test page, read by the virtual printer), and a
// cups-pdf queue that turns the job into a PDF file as a PDF printer would.
#include "PrintFixture.h"
#include "QtSpooler.h"
#include "frm_DlgPrintAdd.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QMutex>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryFile>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Takes jobs on a loopback port the way a raw network printer does: one connection per job, read to the end.
class TJobReceiver {
public:
    // Binds to loopback with port 0 so the system picks a free port, which getsockname reads back.
    // The listening thread starts only after port_ is set.
    TJobReceiver() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(fd_, reinterpret_cast<sockaddr *>(&address), length);
        listen(fd_, 4);
        getsockname(fd_, reinterpret_cast<sockaddr *>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    // stop_ is seen within one 50 ms poll interval, so the join returns soon after the connection
    // being read, if any, reaches its end.
    ~TJobReceiver() {
        stop_ = true;
        thread_.join();
        close(fd_);
    }
    int port() const { return port_; }
    // Waits for job number n (from 1).
    QByteArray job(int n) {
        // Numbers count every non-empty job since the receiver started, across the whole suite. If
        // job n has not come within the 60 s wait, bytes stays empty.
        QByteArray bytes;
        WaitUntil(
            [&] {
                QMutexLocker lock(&mutex_);
                bytes = jobs_.value(n - 1);
                return jobs_.size() >= n;
            },
            std::chrono::seconds(60));
        return bytes;
    }

private:
    // The 50 ms poll timeout keeps the loop checking stop_. Each accepted connection is read until
    // the sender closes it, so one connection is one job.
    void run() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0)
                continue;
            const int connection = accept(fd_, nullptr, nullptr);
            QByteArray bytes;
            char buffer[4096];
            for (ssize_t n; (n = read(connection, buffer, sizeof buffer)) > 0;)
                bytes.append(buffer, n);
            close(connection);
            if (bytes.isEmpty()) // the spooler looking whether the printer is there
                continue;
            QMutexLocker lock(&mutex_);
            jobs_.append(bytes);
        }
    }

    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    QMutex mutex_;
    QList<QByteArray> jobs_;
};

QString Script() {
    return SourcePath(QStringLiteral("tests/printing/cups-queue.sh"));
}

// Lines without their blanks (pdftotext guesses blanks from the gaps between glyphs), empty lines dropped.
QStringList Simplified(const QStringList &lines) {
    QStringList result;
    for (QString line : lines)
        if (!line.remove(QLatin1Char(' ')).remove(QLatin1Char('\f')).isEmpty())
            result << line;
    return result;
}

// Writes the PDF to a temporary file and reads its text with pdftotext in layout mode, sent to
// standard output. An empty list means the file could not be opened.
QStringList PdfText(const QByteArray &pdf) {
    QTemporaryFile file;
    if (!file.open())
        return {};
    file.write(pdf);
    file.flush();
    return Simplified(
        RunProgram(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file.fileName(), QStringLiteral("-")})
            .split('\n'));
}

// Price texts are parsed with TCurrency::Parse and dereferenced, so only valid amounts may be
// passed.
TDetailLine Dish(const QString &name, const char *price, const char *costprice, int qty, int status,
                 const QString &hobby = {}) {
    TDetailLine line;
    line.foodname = name;
    line.unit = QStringLiteral("份");
    line.price = *TCurrency::Parse(price);
    line.costprice = *TCurrency::Parse(costprice);
    line.qty = qty;
    line.status = status;
    line.hobby = hobby;
    return line;
}

class SpoolerTest : public PrintJobTest {
protected:
    // Creates three CUPS queues whose names carry the process id, so parallel runs do not share
    // queues: a raw queue to the loopback receiver, a raw queue to the virtual printer's 56 mm
    // listener, and a cups-pdf queue with its driver file. The first queue that fails sets
    // skipReason and ends setup, so every test of the suite is skipped. The scheduler pid printed
    // by the script is kept for teardown.
    static void SetUpTestSuite() {
        PrintJobTest::SetUpTestSuite();
        receiver = new TJobReceiver;
        const QString suffix = QString::number(QCoreApplication::applicationPid());
        queues = {{QStringLiteral("dukapo-pdf-") + suffix,
                   QStringLiteral("socket://127.0.0.1:%1").arg(receiver->port()), QString()},
                  {QStringLiteral("dukapo-raw-") + suffix, QStringLiteral("socket://") + printer->address(Paper56),
                   QString()},
                  {QStringLiteral("dukapo-cupspdf-") + suffix, QStringLiteral("cups-pdf:/"),
                   QStringLiteral("lsb/usr/cups-pdf/CUPS-PDF_opt.ppd")}};
        for (const QStringList &queue : std::as_const(queues)) {
            int exitCode = 0;
            const QString output = RunProgram(Script(), QStringList{QStringLiteral("up")} + queue, &exitCode);
            if (exitCode != 0) {
                skipReason = QStringLiteral("CUPS cannot run here: ") + output.trimmed();
                return;
            }
            if (const auto pid = QRegularExpression(QStringLiteral("pid=(\\d+)")).match(output); pid.hasMatch())
                schedulerPid = pid.captured(1);
        }
    }
    // The scheduler pid is passed only with the last queue's down call, after the other queues are
    // removed.
    static void TearDownTestSuite() {
        for (const QStringList &queue : std::as_const(queues))
            RunProgram(Script(),
                       {QStringLiteral("down"), queue.at(0), queue == queues.last() ? schedulerPid : QString()});
        delete receiver;
        PrintJobTest::TearDownTestSuite();
    }

    // Skips before the base setup when the queues could not be made. Otherwise it routes printing
    // through this test's spooler until TearDown clears it.
    void SetUp() override {
        if (!skipReason.isEmpty())
            GTEST_SKIP() << skipReason.toStdString();
        PrintJobTest::SetUp();
        SetSpooler(&spooler);
    }
    void TearDown() override { SetSpooler(nullptr); }

    // The indexes follow the order of queues in SetUpTestSuite.
    static QString PdfQueue() { return queues.at(0).at(0); }
    static QString RawQueue() { return queues.at(1).at(0); }
    static QString CupsPdfQueue() { return queues.at(2).at(0); }

    // The bill uses the driver model, so it goes to the named spooler queue. The five dishes cover
    // a note, a zero price, status -1, a plain line and a name too long for its column.
    static void FillBill(TPrintBase &job, const QString &printer) {
        job.Printer() = {QStringLiteral("订单打印机"), printer, TPrintBase::ModelDriver, {}, {}};
        job.Bill().TableNum = QStringLiteral("A01");
        job.Bill().BillNo = QStringLiteral("B001");
        job.Bill().UserName = QStringLiteral("王五");
        job.Bill().BillDateTime = QStringLiteral("2018-03-02 09:00:00");
        job.Bill().Amount = TCurrency::Parse("2518");
        job.Datase() = {
            Dish(QStringLiteral("红烧肉"), "1234.5", "1234.5", 2, 1, QStringLiteral("少辣")),
            Dish(QStringLiteral("青菜"), "0", "12", 1, 0),
            Dish(QStringLiteral("鱼"), "58", "58", 1, -1),
            Dish(QStringLiteral("米饭"), "12.5", "12.5", 2, 0),
            Dish(QStringLiteral("葱油拌面加大份量超值家庭欢乐餐"), "12", "12", 1, 0),
        };
    }

    // These are shared by all tests of the suite, so job numbers on the receiver keep counting
    // across tests.
    static inline TJobReceiver *receiver = nullptr;
    static inline QList<QStringList> queues; // name, device, model
    static inline QString skipReason, schedulerPid;
    TQtSpooler spooler;
};

} // namespace

TEST_F(SpoolerTest, BillAndTicketAsText) {
    // Jobs 1 and 2 below assume that no earlier test in the suite printed to this queue.
    ASSERT_TRUE(spooler.hasPrinter(PdfQueue()));
    {
        TPrintBase job;
        FillBill(job, PdfQueue());
        ASSERT_TRUE(job.PrintBillText());
    }
    // The text is compared with blanks removed on both sides. The first dish shows that number
    // columns are never cut: price 1234.5 and amount 2 × 1234.5 = 2,469.00 run together, while the
    // long name is cut to fit.
    EXPECT_EQ(PdfText(receiver->job(1)), Simplified({
                                             "青禾小馆订单",
                                             "台号：A01",
                                             "点 菜 员：王五",
                                             "订单时间：2018-03-02 09:00:00",
                                             "--------------------------------",
                                             "名称       数量    单价     金额",
                                             "--------------------------------",
                                             "红烧肉(少辣)      2     1234.52,469.00",
                                             "青菜【赠送】【优惠】1     0     0.00  ",
                                             "鱼【取消】        1     58    58.00 ",
                                             "米饭              2     12.5  25.00 ",
                                             "葱油拌面加大份1     12    12.00 ",
                                             "--------------------------------",
                                             "合计：         ￥2518",
                                             "地址：南宁市民族大道1号",
                                             "电话：0771-5551234",
                                             "################################",
                                             "----------- 欢迎光临 ----------",
                                             "################################",
                                         }));
    {
        TPrintBase job;
        job.Printer() = {{}, PdfQueue(), TPrintBase::ModelDriver, {}, {}};
        job.SetCookerBillPrepared(QStringLiteral("VIP豪华大包厢"), QStringLiteral("宫保鸡丁"), QStringLiteral("份"),
                                  QStringLiteral("2018-03-02 09:01:00"), QStringLiteral("叫上"), QStringLiteral("热菜"),
                                  QStringLiteral("王五"), QStringLiteral("2"), QStringLiteral("不要花生"));
        ASSERT_TRUE(job.PrintCookerBillText());
    }
    EXPECT_EQ(PdfText(receiver->job(2)), Simplified({
                                             "菜名宫保鸡丁",
                                             "台号：VIP豪华大包厢",
                                             "数量：2 份   热菜    ",
                                             "日期：2018-03-02 09:01:00",
                                             "---------x------x-------",
                                         }));
    EXPECT_TRUE(prompts->calls().isEmpty());
}

// A PDF printer with its driver: the bill comes out as a one-page PDF file.
TEST_F(SpoolerTest, BillOnAPdfPrinter) {
    // The script prints the cups-pdf output folder. Files already there are listed first so that
    // only a new one counts.
    const QString folder = RunProgram(Script(), {QStringLiteral("pdfdir")}).trimmed();
    const QStringList before = QDir(folder).entryList({QStringLiteral("*.pdf")});
    {
        TPrintBase job;
        FillBill(job, CupsPdfQueue());
        ASSERT_TRUE(job.PrintBillText());
    }
    // cups-pdf writes the file in place: it is complete once it reads as a one-page PDF.
    QString pdf;
    WaitUntil(
        [&] {
            // A new PDF is recognised by the bill number and table number in its name.
            for (const QString &name : QDir(folder).entryList({QStringLiteral("*.pdf")}))
                if (!before.contains(name) && name.contains(QStringLiteral("B001A01")))
                    pdf = folder + QLatin1Char('/') + name;
            return !pdf.isEmpty() && RunProgram(QStringLiteral("pdfinfo"), {pdf})
                                         .contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")));
        },
        std::chrono::seconds(60));
    // The outcome of the wait is not used, so the result is checked here.
    ASSERT_FALSE(pdf.isEmpty()) << "no new PDF in " << folder.toStdString();
    EXPECT_TRUE(
        RunProgram(QStringLiteral("pdfinfo"), {pdf}).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
    QFile::remove(pdf);
}

// A receipt printer installed in the spooler takes the test page's receipt bytes unchanged.
TEST_F(SpoolerTest, TestPageThroughARawQueue) {
    TPrintBase job;
    job.Printer() = {{}, RawQueue(), TPrintBase::ModelDriver, {}, {}};
    // NetPrintTest56 returns 1 when the test page was sent. NextJob reads it from the virtual
    // printer's 56 mm listener, to which the raw queue passes the bytes.
    EXPECT_EQ(job.NetPrintTest56(), 1);
    const auto printed = NextJob(Paper56);
    // The line reads as ReceiptLines writes it: line spacing 50, then a run at x 5, double width
    // and height, bold, and no right spacing.
    EXPECT_EQ(ReceiptLines(printed.job).value(0), "50|[x=5 w2h2 B r0]打印机测试-56MM");
    EXPECT_EQ(printed.job.cuts, 1);
}

// "测试打印机" of the printer form on a printer of "驱动模式": the installed queue is offered as its port and takes the
// test page of the chosen width, off the screen's thread.
TEST_F(SpoolerTest, TheFormTestsAnInstalledPrinter) {
    TfrmDlgPrinterAdd form;
    form.setIsAdd(true);
    // processEvents lets the events queued by open run before the combo boxes are set.
    form.open();
    QCoreApplication::processEvents();
    form.cbxModel->setCurrentText(QStringLiteral("驱动模式"));
    ASSERT_GE(form.cbxPort->findText(RawQueue()), 0);
    form.cbxPort->setCurrentText(RawQueue());
    form.cbxPageSize->setCurrentText(QStringLiteral("56MM"));
    // The spy is made before the click so the signal cannot be missed. wait runs the event loop
    // for up to 60 s, and the signal's first argument is the success flag.
    QSignalSpy finished(&form, &TfrmDlgPrinterAdd::testFinished);
    QTest::mouseClick(form.btnTest, Qt::LeftButton);
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_TRUE(finished.first().first().toBool());
    const auto printed = NextJob(Paper56);
    EXPECT_EQ(ReceiptLines(printed.job).value(0), "50|[x=5 w2h2 B r0]打印机测试-56MM");
    EXPECT_EQ(prompts->texts(QStringLiteral("warning")), QStringList{});
}

TEST_F(SpoolerTest, PrinterThatIsNotInstalled) {
    TPrintBase job;
    // The queue does not exist in the spooler, so both print calls fail and each shows the same
    // initialisation warning once.
    FillBill(job, PdfQueue() + QStringLiteral("-missing"));
    EXPECT_FALSE(job.PrintBillText());
    EXPECT_FALSE(job.DreivePrint56());
    EXPECT_EQ(prompts->texts(QStringLiteral("warning")),
              QStringList(2, QStringLiteral("台号：A01,\"订单打印机\"，初始化错误，请检查或重设打印机！")));
}
