// Runs the vprinter program and talks to it over loopback TCP as the station and the test scripts do.
#include "EscPosBytes.h"
#include "EscPosDecoder.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace escpos;
using namespace std::chrono_literals;

namespace {

constexpr int kWait = 20000; // ms; only a broken program makes a test wait this long

// Gives the first capture group of pattern in text, or an empty string when nothing matches, which
// toInt turns into 0.
QString firstMatch(const QString &text, const QString &pattern) {
    return QRegularExpression(pattern).match(text).captured(1);
}

// Gives an empty result when the file cannot be opened, so a missing file fails the comparison
// instead of stopping the test; readBytes does the same for bytes.
QString readText(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QByteArray readBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class VirtualPrinter : public ::testing::Test {
protected:
    // Starts vprinter with two listeners on ports the system picks, the second for 56 mm paper and
    // the first at the default that the output reports as 80, plus a control port. The tests read
    // all three ports from the output after the control line appears, and a port still 0 means its
    // line was missing.
    void SetUp() override {
        ASSERT_TRUE(out_.isValid());
        program_ = std::make_unique<TChildProgram>(BinPath(QStringLiteral("vprinter")),
                                                   QStringList{"--listen", "127.0.0.1:0", "--listen", "127.0.0.1:0,56",
                                                               "--out", out_.path(), "--control", "127.0.0.1:0"});
        ASSERT_TRUE(program_->waitForOutput(QStringLiteral("control 127.0.0.1:"))) << log();
        port80_ =
            firstMatch(program_->output(), QStringLiteral(R"(listening 127\.0\.0\.1:(\d+) paper=80 mode=ok)")).toInt();
        port56_ =
            firstMatch(program_->output(), QStringLiteral(R"(listening 127\.0\.0\.1:(\d+) paper=56 mode=ok)")).toInt();
        controlPort_ = firstMatch(program_->output(), QStringLiteral(R"(control 127\.0\.0\.1:(\d+))")).toInt();
        ASSERT_GT(port80_, 0) << log();
        ASSERT_GT(port56_, 0) << log();
        ASSERT_GT(controlPort_, 0) << log();
    }

    std::string log() const { return program_->output().toStdString(); }

    // Sends one line to the control port and gives its answer.
    QString control(const QString &line) {
        // A fresh connection for each line; the answer is the first line back, trimmed. Failures
        // come back as fixed texts that no expected answer equals.
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(controlPort_));
        if (!socket.waitForConnected(kWait))
            return QStringLiteral("no connection");
        socket.write((line + '\n').toUtf8());
        while (!socket.canReadLine())
            if (!socket.waitForReadyRead(kWait))
                return QStringLiteral("no answer");
        return QString::fromUtf8(socket.readLine()).trimmed();
    }

    // One job: connects, sends the bytes, reads answerBytes status answers, closes. Gives the answers.
    QByteArray print(int port, const QByteArray &bytes, int answerBytes = 0) {
        // Writes until all bytes have left or a wait times out, then waits for at least
        // answerBytes bytes; with the default 0 it reads whatever has already come. Disconnecting
        // ends the job, which the printer reports as end=closed.
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(port));
        EXPECT_TRUE(socket.waitForConnected(kWait)) << socket.errorString().toStdString();
        socket.write(bytes);
        while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(kWait)) {
        }
        while (socket.bytesAvailable() < answerBytes && socket.waitForReadyRead(kWait)) {
        }
        const QByteArray answers = socket.readAll();
        socket.disconnectFromHost();
        return answers;
    }

    // The summary line of a job, once the program printed it.
    QString jobLine(int port, int sequence) {
        // Waits for the job's summary in the program output, then captures from its start to the
        // end of that line. The parenthesis put before the escaped prefix makes the capture
        // include the prefix. Sequence numbers count from 1 on each port.
        const QString start = QStringLiteral("job port=%1 seq=%2 ").arg(port).arg(sequence);
        if (!program_->waitForOutput(start))
            return {};
        return firstMatch(program_->output(), QRegularExpression::escape(start).prepend('(') + R"([^\n]*))");
    }

    QTemporaryDir out_;
    std::unique_ptr<TChildProgram> program_;
    int port80_ = 0;
    int port56_ = 0;
    int controlPort_ = 0;
};

TEST_F(VirtualPrinter, WritesEachJobAsTextPictureAndBytes) {
    // The bill plus one status request, answered with one byte. The summary then gives the byte,
    // line, status and unknown counts, whether a cut came, and how the job ended.
    const QByteArray bill = sampleBill() + status(4);
    EXPECT_EQ(print(port80_, bill, 1), bytes({0x12}));
    const escposview::Job expected = escposview::decode(bill);

    const QString line = jobLine(port80_, 1);
    EXPECT_TRUE(line.contains(QStringLiteral("bytes=%1 lines=%2 cut=yes status=1 unknown=0 end=closed")
                                  .arg(bill.size())
                                  .arg(expected.lines.size())))
        << line.toStdString();
    const QString txt = firstMatch(line, QStringLiteral(R"(file=(\S+))"));
    // Each job's files share one base name: the port, a four-digit sequence and three groups of
    // digits. Beside the .txt lie .bin and .png with the raw bytes and the picture.
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^%1-0001-\d{8}-\d{6}-\d{3}\.txt$)").arg(port80_))
                    .match(QFileInfo(txt).fileName())
                    .hasMatch())
        << txt.toStdString();
    const QString base = txt.chopped(4);
    EXPECT_EQ(readText(txt), escposview::toText(expected) + '\n');
    EXPECT_EQ(readBytes(base + ".bin"), bill);
    const QImage picture(base + ".png");
    // The 80 mm picture matches a render 576 dots wide, and the 56 mm one a render 384 dots wide.
    EXPECT_EQ(picture.size(), escposview::render(expected, 576).size());

    print(port56_, bill, 1);
    const QString narrow = firstMatch(jobLine(port56_, 1), QStringLiteral(R"(file=(\S+)\.txt)"));
    EXPECT_EQ(QImage(narrow + ".png").size(), escposview::render(expected, 384).size());

    // A control byte inside the text counts as one unknown byte and is reported on its own output
    // line with the job's port and sequence.
    print(port80_, "a" + bytes({0x07}) + "b" + feed());
    EXPECT_TRUE(jobLine(port80_, 2).contains("unknown=1")) << log();
    EXPECT_TRUE(program_->waitForOutput(QStringLiteral("unknown port=%1 seq=2 byte 1: 07 control byte").arg(port80_)))
        << log();
}

TEST_F(VirtualPrinter, AnswersStatusRequestsAsItsModeSays) {
    // Four status requests, one for each status number; each is answered with one byte whose value
    // depends on the port's mode.
    const QByteArray requests = status(1) + status(2) + status(3) + status(4);
    EXPECT_EQ(print(port80_, requests, 4), bytes({0x12, 0x12, 0x12, 0x12}));
    EXPECT_EQ(control(QStringLiteral("%1 nopaper").arg(port80_)), QStringLiteral("ok %1 nopaper").arg(port80_));
    // Off line, stopped by paper end, no error, paper end on the roll sensor.
    EXPECT_EQ(print(port80_, requests, 4), bytes({0x1A, 0x32, 0x12, 0x72}));
    EXPECT_EQ(print(port56_, requests, 4), bytes({0x12, 0x12, 0x12, 0x12})) << "the other printer still has paper";
    // The summary counts the four requests of the second job on that port.
    EXPECT_TRUE(jobLine(port80_, 2).contains("status=4")) << log();
}

TEST_F(VirtualPrinter, RefusingPrinterRefusesUntilSwitchedBack) {
    // In refuse mode the port rejects connections outright. Back in ok mode it accepts again, and
    // the refused attempt uses up no sequence number.
    EXPECT_EQ(control(QStringLiteral("%1 refuse").arg(port80_)), QStringLiteral("ok %1 refuse").arg(port80_));
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port80_));
    EXPECT_FALSE(socket.waitForConnected(kWait));
    EXPECT_EQ(socket.error(), QAbstractSocket::ConnectionRefusedError);

    EXPECT_EQ(control(QStringLiteral("%1 ok").arg(port80_)), QStringLiteral("ok %1 ok").arg(port80_));
    print(port80_, sampleBill());
    EXPECT_TRUE(jobLine(port80_, 1).contains("cut=yes")) << log();
}

TEST_F(VirtualPrinter, StallingPrinterAcceptsAndNeverReads) {
    // Writes 1 MB chunks until a write makes no progress for two seconds; at most 256 chunks are
    // tried.
    EXPECT_EQ(control(QStringLiteral("%1 stall").arg(port80_)), QStringLiteral("ok %1 stall").arg(port80_));
    QTcpSocket writer;
    writer.connectToHost(QHostAddress::LocalHost, quint16(port80_));
    ASSERT_TRUE(writer.waitForConnected(kWait));
    const QByteArray chunk(1 << 20, 'x');
    bool stuck = false;
    for (int i = 0; i < 256 && !stuck; ++i) { // far more than the connection's buffers hold
        writer.write(chunk);
        while (writer.bytesToWrite() > 0 && !stuck)
            stuck = !writer.waitForBytesWritten(2000);
    }
    EXPECT_TRUE(stuck) << "256 MB went into a printer that does not read";

    // A second connection is accepted too, but its status request gets no answer, and the program
    // reports holding both connections.
    QTcpSocket asker;
    asker.connectToHost(QHostAddress::LocalHost, quint16(port80_));
    ASSERT_TRUE(asker.waitForConnected(kWait));
    asker.write(status(1));
    EXPECT_FALSE(asker.waitForReadyRead(1000)) << "a stalled printer answered a status request";
    EXPECT_TRUE(program_->waitForOutput(QStringLiteral("stall port=%1 holding 2 connections").arg(port80_))) << log();

    // Back to health, the printer lets the stalled connections go.
    EXPECT_EQ(control(QStringLiteral("%1 ok").arg(port80_)), QStringLiteral("ok %1 ok").arg(port80_));
    EXPECT_TRUE(asker.state() == QAbstractSocket::UnconnectedState || asker.waitForDisconnected(kWait));
    EXPECT_TRUE(writer.state() == QAbstractSocket::UnconnectedState || writer.waitForDisconnected(kWait));
}

TEST_F(VirtualPrinter, HalfClosingPrinterHangsUpInTheMiddleOfTheJob) {
    // In halfclose mode the printer reads part of the job and hangs up. bytes=16 equals the bill's
    // opening commands (4 + 4 + 2 + 3 + 3), so the status request at the end is never answered.
    EXPECT_EQ(control(QStringLiteral("%1 halfclose").arg(port80_)), QStringLiteral("ok %1 halfclose").arg(port80_));
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port80_));
    ASSERT_TRUE(socket.waitForConnected(kWait));
    socket.write(sampleBill() + status(4));
    EXPECT_TRUE(socket.state() == QAbstractSocket::UnconnectedState || socket.waitForDisconnected(kWait));
    EXPECT_TRUE(socket.readAll().isEmpty()) << "the status request was never read";
    const QString line = jobLine(port80_, 1);
    EXPECT_TRUE(line.contains("bytes=16 ")) << line.toStdString();
    EXPECT_TRUE(line.contains("end=halfclose")) << line.toStdString();
}

TEST_F(VirtualPrinter, ControlAnswersEveryLine) {
    // The exchanges run in order against one program, so each list shows the modes set by the
    // lines before it. An unknown port, an unknown mode and a line of the wrong shape each get an
    // error answer.
    const QString p80 = QString::number(port80_), p56 = QString::number(port56_);
    const std::pair<QString, QString> exchanges[] = {
        {"list", QStringLiteral("ok %1=ok %2=ok").arg(p80, p56)},
        {p56 + " stall", "ok " + p56 + " stall"},
        {"list", QStringLiteral("ok %1=ok %2=stall").arg(p80, p56)},
        {"all nopaper", "ok all nopaper"},
        {"list", QStringLiteral("ok %1=nopaper %2=nopaper").arg(p80, p56)},
        {"9 stall", "error no printer on port 9"},
        {p80 + " sleep", "error unknown mode sleep"},
        {"hello", R"(error expected "PORT MODE", "all MODE" or "list")"},
    };
    for (const auto &[line, answer] : exchanges)
        EXPECT_EQ(control(line), answer) << line.toStdString();
}

TEST_F(VirtualPrinter, TakesManyConnectionsAtOnce) {
    // More peers at once than the printer keeps open: the rest wait in the backlog until jobs end.
    constexpr int kClients = 300;
    std::vector<std::unique_ptr<QTcpSocket>> clients;
    // All connections are opened first; then each writes one small job, and all disconnect.
    for (int i = 0; i < kClients; ++i) {
        clients.push_back(std::make_unique<QTcpSocket>());
        clients.back()->connectToHost(QHostAddress::LocalHost, quint16(port56_));
    }
    for (auto &client : clients) {
        ASSERT_TRUE(client->waitForConnected(kWait)) << client->errorString().toStdString();
        client->write(init() + textOut(QStringLiteral("菜"), 0) + feed() + cut());
        client->waitForBytesWritten(kWait);
    }
    for (auto &client : clients)
        client->disconnectFromHost();
    const QString needle = QStringLiteral("job port=%1 ").arg(port56_);
    // Passes when the output holds 300 job lines for the 56 mm port within two minutes, with 300
    // pictures written and no error.
    EXPECT_TRUE(WaitUntil([&] { return program_->output().count(needle) == kClients; }, 120s))
        << program_->output().count(needle) << " jobs";
    EXPECT_EQ(QDir(out_.path()).entryList({"*.png"}).size(), kClients);
    EXPECT_FALSE(program_->output().contains("error"));
}

TEST_F(VirtualPrinter, StopsCleanlyOnSigtermAndKeepsTheJobUnderWay) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port80_));
    ASSERT_TRUE(socket.waitForConnected(kWait));
    socket.write(textOut("unfinished", 0) + status(1)); // the answer shows that the printer has read the text
    ASSERT_TRUE(socket.waitForReadyRead(kWait));

    // After terminate the program must exit normally with code 0. It closes the open job with
    // end=stopped and saves the text it had read.
    ASSERT_TRUE(program_->terminate());
    EXPECT_EQ(program_->process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program_->process().exitCode(), 0);
    const QString line = jobLine(port80_, 1);
    EXPECT_TRUE(line.contains("end=stopped")) << log();
    const QString txt = firstMatch(line, QStringLiteral(R"(file=(\S+))"));
    EXPECT_EQ(readText(txt), "[x=0 w1h1]unfinished\n");
    EXPECT_TRUE(program_->output().endsWith("stopped\n")) << log();
}

TEST(VirtualPrinterStart, WrongCommandLinesEndWithTheReason) {
    // A server on a port the system picked keeps that port taken, so one case can ask vprinter to
    // listen on it.
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    const QString takenAddress = QStringLiteral("127.0.0.1:%1").arg(taken.serverPort());
    QTemporaryDir out;
    // Wrong arguments end with exit code 2 and a reason, and a port that cannot be listened on
    // ends with 1.
    const struct {
        QStringList arguments;
        int exitCode;
        QString reason;
    } cases[] = {
        {{"--listen", "nonsense", "--out", out.path()}, 2, "bad listener nonsense"},
        {{"--listen", "127.0.0.1:0,57", "--out", out.path()}, 2, "bad paper width in 127.0.0.1:0,57"},
        {{"--listen", "127.0.0.1:0", "--sick", "sleepy", "--out", out.path()}, 2, "bad mode sleepy"},
        {{"--listen", "127.0.0.1:0"}, 2, "no --out given"},
        {{"--out", out.path()}, 2, "no --listen given"},
        {{"--listen", takenAddress, "--out", out.path()}, 1, "cannot listen on " + takenAddress},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        TChildProgram program(BinPath(QStringLiteral("vprinter")), c.arguments);
        ASSERT_TRUE(program.process().waitForFinished(kWait));
        EXPECT_EQ(program.process().exitCode(), c.exitCode);
        EXPECT_TRUE(program.output().contains(c.reason)) << program.output().toStdString();
    }
}

TEST(VirtualPrinterStart, ListenerAndSickModeFromTheCommandLine) {
    // --paper and --sick set the default paper and mode for listeners that name none; a third
    // field in --listen sets that listener's own mode, here refuse on an 80 mm listener.
    QTemporaryDir out;
    TChildProgram program(BinPath(QStringLiteral("vprinter")),
                          {"--paper", "56", "--sick", "nopaper", "--listen", "127.0.0.1:0", "--listen",
                           "127.0.0.1:0,80,refuse", "--out", out.path()});
    EXPECT_TRUE(program.waitForOutput(QStringLiteral("paper=80 mode=refuse"))) << program.output().toStdString();
    EXPECT_TRUE(program.output().contains(QStringLiteral("paper=56 mode=nopaper"))) << program.output().toStdString();
    // The refusing listener's port is read from its output line, and a connection to it must be
    // rejected.
    const int refusing = firstMatch(program.output(), QStringLiteral(R"(:(\d+) paper=80 mode=refuse)")).toInt();
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(refusing));
    EXPECT_FALSE(socket.waitForConnected(kWait));
    EXPECT_EQ(socket.error(), QAbstractSocket::ConnectionRefusedError);
}

} // namespace
