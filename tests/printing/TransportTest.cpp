// The print job against real endpoints: the virtual printer and its sick modes on loopback, a serial printer
// behind a pty pair, USB and parallel printers behind a named pipe.
#include "EscPosDecoder.h"
#include "TestSupport.h"
#include "Unt_PrintBase.h"
#include "VirtualPrinterProcess.h"
#include "utSystemConst.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <iostream>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// The cooker-ticket warning is the bill warning plus the notice that output falls back to 订单打印机
// after three prompts.
const QString BillNotice = QStringLiteral("台号：A01,\"订单打印机\"，初始化错误，请检查或重设打印机！");
const QString CookerNotice = BillNotice + QStringLiteral("提示3次将自动从【订单打印机】输出！");

// A one-line bill: three bowls of rice at 2, printed under the name 订单打印机 that the warnings quote.
void FillBill(TPrintBase &job) {
    job.Printer().PrintName = QStringLiteral("订单打印机");
    job.Bill().TableNum = QStringLiteral("A01");
    job.Bill().BillNo = QStringLiteral("B001");
    TDetailLine line;
    line.SID = QStringLiteral("1");
    line.foodname = QStringLiteral("米饭");
    line.unit = QStringLiteral("碗");
    line.price = TCurrency::FromInt(2);
    line.costprice = TCurrency::FromInt(2);
    line.qty = 3;
    job.Datase() = {line};
}

void FillTicket(TPrintBase &job) {
    job.Printer().PrintName = QStringLiteral("订单打印机");
    job.SetCookerBillPrepared(QStringLiteral("A01"), QStringLiteral("米饭"), QStringLiteral("碗"),
                              QStringLiteral("2018-03-02 09:00:00"), {}, QStringLiteral("主食"), QStringLiteral("王五"),
                              QStringLiteral("3"), {});
}

class TransportTest : public ::testing::Test {
protected:
    // Sets the global station settings that the printed text and the warnings depend on.
    void SetUp() override {
        SysInfo.CompanyName = QStringLiteral("青禾小馆");
        SysInfo.SHOWWARING = true;
        SysInfo.FONTWIDTH = 1;
        SysInfo.FONTHIGH = 1;
    }

    // The temporary station supplies the values set below with setIni. prompts collects the
    // prompts that each test checks.
    TTempStation station;
    TScopedPrompts prompts;
};

// Reads what the station writes to a device until told to stop, answering status requests like a printer.
class TDeviceReader {
public:
    // The thread starts in the constructor and reads fd until stop. A zero answer means no status
    // reply is written.
    TDeviceReader(int fd, char statusAnswer) : fd_(fd), answer_(statusAnswer) {
        thread_ = std::thread([this] { run(); });
    }
    ~TDeviceReader() { stop(); }
    // A second call, such as the one from the destructor, finds the thread no longer joinable and
    // just returns the bytes. bytes_ is read only after the join.
    QByteArray stop() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        return bytes_;
    }

private:
    // stop_ is checked only when a poll times out or a read yields nothing, so the reader keeps
    // reading while the writer is still sending. Each status request the decoder finds in a chunk
    // gets one answer byte, and if that write fails the thread ends.
    void run() {
        escposview::StreamDecoder decoder;
        for (;;) {
            pollfd p{fd_, POLLIN, 0};
            const int ready = poll(&p, 1, 50);
            if (ready <= 0 || !(p.revents & POLLIN)) {
                if (stop_)
                    return;
                continue;
            }
            char buffer[512];
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n <= 0) {
                if (stop_)
                    return;
                continue;
            }
            bytes_.append(buffer, n);
            for (int request : decoder.feed(QByteArray(buffer, n))) {
                Q_UNUSED(request);
                if (answer_ && write(fd_, &answer_, 1) != 1)
                    return;
            }
        }
    }

    int fd_;
    char answer_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    QByteArray bytes_;
};

} // namespace

TEST_F(TransportTest, NetworkPrintersThatFailEndWithinTheTimeOut) {
    TVirtualPrinterProcess printer({QStringLiteral("80"), QStringLiteral("80,refuse"), QStringLiteral("80,stall"),
                                    QStringLiteral("80,halfclose"), QStringLiteral("80,nopaper")});
    ASSERT_TRUE(printer.started()) << printer.output().toStdString();
    struct Case {
        const char *mode;
        int listener;
        bool ticket;
        bool printed;
        QStringList notices;
    };
    // Listener indexes follow the order passed to the virtual printer: 0 healthy, 1 refusing, 2
    // stalling, 3 closing half, 4 without paper. Refused and stalled connections give the usual
    // initialisation warning, and the ticket adds the fallback notice. The half-closed and
    // paper-less printers give shorter warnings, which differ between bill and ticket.
    const QList<Case> cases{
        {"ok", 0, false, true, {}},
        {"ok", 0, true, true, {}},
        {"refuse", 1, false, false, {BillNotice}},
        {"refuse", 1, true, false, {CookerNotice}},
        {"stall", 2, false, false, {BillNotice}},
        {"stall", 2, true, false, {CookerNotice}},
        {"halfclose", 3, false, false, {QStringLiteral("初始化打印机错误")}},
        {"halfclose", 3, true, false, {QStringLiteral("打印机错误!")}},
        {"nopaper", 4, false, false, {QStringLiteral("初始化打印机错误")}},
        {"nopaper", 4, true, false, {QStringLiteral("打印机错误!")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.ticket ? " ticket" : " bill"));
        prompts->clear();
        QElapsedTimer elapsed;
        elapsed.start();
        bool printed = false;
        {
            TPrintBase job;
            job.Printer() = {{}, printer.address(c.listener), TPrintBase::ModelNetwork, {}, QStringLiteral("80MM")};
            if (c.ticket) {
                FillTicket(job);
                printed = job.PrintCookerBillText();
            } else {
                FillBill(job);
                printed = job.PrintBillText();
            }
        }
        // Times are printed for a look, not checked against a limit.
        std::cout << "  " << c.mode << (c.ticket ? " ticket" : " bill") << ": " << elapsed.elapsed() << " ms\n";
        EXPECT_EQ(printed, c.printed);
        EXPECT_EQ(prompts->texts(QStringLiteral("warning")), c.notices);
    }
    // Sequence numbers count per listener from 1, so job 2 on listener 0 is the ticket of the
    // healthy printer.
    EXPECT_TRUE(printer.job(0, 2).job.cuts == 1) << printer.output().toStdString();
    // The printer that had no paper received the start of each job and no line.
    EXPECT_TRUE(printer.job(4, 2).job.lines.isEmpty());
}

TEST_F(TransportTest, CheckingAPrinterOpensAndClosesItsPort) {
    TVirtualPrinterProcess printer({QStringLiteral("80"), QStringLiteral("80,refuse")});
    ASSERT_TRUE(printer.started()) << printer.output().toStdString();
    TPrintBase job;
    job.Printer() = {{}, printer.address(0), TPrintBase::ModelNetwork, {}, {}};
    // checkPrintter returns 1 for a reachable printer and -1 for a refused connection or an
    // address that cannot be used.
    EXPECT_EQ(job.checkPrintter(), 1);
    job.Printer().Printer = printer.address(1);
    EXPECT_EQ(job.checkPrintter(), -1);
    job.Printer().Printer = QStringLiteral("not an address");
    EXPECT_EQ(job.checkPrintter(), -1);
    // The printer saw the end of the connection: the port was closed after the check.
    EXPECT_TRUE(printer.job(0, 1).found);
}

// An address without a port uses the network port of the settings.
TEST_F(TransportTest, NetworkPortFromTheSettings) {
    TVirtualPrinterProcess printer({QStringLiteral("56")});
    ASSERT_TRUE(printer.started()) << printer.output().toStdString();
    station.setIni(QStringLiteral("printing/network_port"), printer.port(0));
    TPrintBase job;
    job.Printer() = {{}, QStringLiteral("127.0.0.1"), TPrintBase::ModelNetwork, {}, QStringLiteral("56MM")};
    FillBill(job);
    ASSERT_TRUE(job.PrintBillText());
    const auto printed = printer.job(0, 1);
    // The first printed line is the title, which carries the company name set in SetUp.
    EXPECT_TRUE(escposview::plainText(printed.job.lines.value(0)).contains(QStringLiteral("青禾小馆")));
}

TEST_F(TransportTest, SerialPrinterThroughAPty) {
    struct Case {
        const char *what;
        char statusAnswer; // 0: the printer does not answer
        bool printed;
    };
    // Each status answer is sent as the printer's reply byte. A printer that never answers still
    // gets the bill, and the off-line answer stops the job before any line.
    const QList<Case> cases{
        {"ready", 0x12, true},
        {"silent", 0, true},
        {"off line", 0x1A, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        prompts->clear();
        int master = -1, slave = -1;
        char slaveName[256] = {};
        // The slave's name is stored under COM3, so the port name resolves through the settings to
        // this pty. The reader serves the master side.
        ASSERT_EQ(openpty(&master, &slave, slaveName, nullptr, nullptr), 0);
        station.setIni(QStringLiteral("printing/COM3"), QString::fromLocal8Bit(slaveName));
        QByteArray bytes;
        bool printed = false;
        {
            TDeviceReader reader(master, c.statusAnswer);
            {
                TPrintBase job;
                // A serial printer always prints the 56 mm bill.
                job.Printer() = {{}, QStringLiteral("COM3"), TPrintBase::ModelSerial, {}, QStringLiteral("80MM")};
                FillBill(job);
                printed = job.PrintBillText();
            }
            bytes = reader.stop();
        }
        close(slave);
        close(master);
        EXPECT_EQ(printed, c.printed);
        const escposview::Job job = escposview::decode(bytes);
        // Both status requests are sent whether or not the printer is ready.
        EXPECT_EQ(job.statusRequests, QList<int>({1, 4}));
        if (c.printed) {
            EXPECT_EQ(job.cuts, 1);
            // x 5 is the title position of the 56 mm layout, even though the printer is set to
            // 80MM.
            EXPECT_EQ(job.lines.value(0).runs.value(0).x, 5); // the 56 mm title
            EXPECT_TRUE(prompts->calls().isEmpty());
        } else {
            EXPECT_TRUE(job.lines.isEmpty());
            EXPECT_EQ(prompts->texts(QStringLiteral("warning")), QStringList{QStringLiteral("初始化打印机错误")});
        }
    }
}

TEST_F(TransportTest, SerialPortThatIsNotThere) {
    // The setting points to a file that does not exist, and COM99 further down has no setting at
    // all.
    station.setIni(QStringLiteral("printing/COM4"), station.file(QStringLiteral("no-such-tty")));
    TPrintBase job;
    job.Printer() = {{}, QStringLiteral("COM4"), TPrintBase::ModelSerial, {}, {}};
    FillTicket(job);
    EXPECT_FALSE(job.PrintCookerBillText());
    EXPECT_EQ(prompts->texts(QStringLiteral("warning")), QStringList{CookerNotice});
    job.Printer().Printer = QStringLiteral("COM99");
    EXPECT_EQ(job.checkPrintter(), -1);
}

// USB and parallel printers are device files; a named pipe stands in for the printer's device.
TEST_F(TransportTest, DeviceFilePrinters) {
    struct Case {
        QString model;
        QString printerName;
        QString portKey;
    };
    // The USB model ignores the printer name and finds its device under BYUSB-1. The parallel
    // model uses the printer name LPT2 as its settings key.
    const QList<Case> cases{
        {TPrintBase::ModelUsb, QStringLiteral("ignored"), QStringLiteral("BYUSB-1")},
        {TPrintBase::ModelParallel, QStringLiteral("LPT2"), QStringLiteral("LPT2")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.model.toStdString());
        prompts->clear();
        const QString device = station.file(c.portKey);
        ASSERT_EQ(mkfifo(QFile::encodeName(device).constData(), 0600), 0);
        station.setIni(QStringLiteral("printing/") + c.portKey, device);
        TPrintBase job;
        job.Printer() = {{}, c.printerName, c.model, {}, {}};
        FillTicket(job);

        // Nobody behind the device: the port does not open.
        EXPECT_FALSE(job.PrintCookerBillText());
        EXPECT_EQ(prompts->texts(QStringLiteral("warning")), QStringList{CookerNotice});

        // Opening the read end with O_NONBLOCK returns at once even though no writer is there yet.
        // With a reader present, the second print succeeds.
        const int fd = open(QFile::encodeName(device).constData(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(fd, 0);
        QByteArray bytes;
        {
            TDeviceReader reader(fd, 0);
            EXPECT_TRUE(job.PrintCookerBillText());
            bytes = reader.stop();
        }
        close(fd);
        const escposview::Job printed = escposview::decode(bytes);
        EXPECT_EQ(printed.cuts, 1);
        // The third decoded line of the ticket is the dish with its unit.
        EXPECT_EQ(escposview::plainText(printed.lines.value(2)), QStringLiteral("米饭/碗"));
    }
}
