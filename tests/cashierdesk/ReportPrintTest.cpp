// Printing a report: the pages a print preview would send, with their frame on every page (read back from a PDF
// with pdftotext), and the whole path from "打印" through the preview and the print dialog to a real CUPS queue
// that hands the job to a network printer on a loopback port.
#include "ReportDialog.h"
#include "ReportPrinter.h"
#include "utSystemConst.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QTimer>
#include <QToolBar>

namespace {

// The text of one page (0 = all) without blanks: pdftotext guesses blanks from the gaps between glyphs.
QString PdfText(const QString &file, int page = 0) {
    QStringList arguments{QStringLiteral("-layout")};
    if (page > 0)
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    return RunProgram(QStringLiteral("pdftotext"), arguments << file << QStringLiteral("-")).remove(QLatin1Char(' '));
}

int PdfPages(const QString &file) {
    const auto match =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(RunProgram(QStringLiteral("pdfinfo"), {file}));
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

QString PdfText(const QByteArray &pdf) {
    QTemporaryFile file;
    if (!file.open())
        return {};
    file.write(pdf);
    file.flush();
    return PdfText(file.fileName());
}

// Takes jobs on a loopback port as a raw network printer does: one connection per job, read to its end.
class TLoopbackPrinter {
public:
    TLoopbackPrinter() {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead,
                                 [this, socket] { open_[socket] += socket->readAll(); });
                QObject::connect(socket, &QTcpSocket::disconnected, [this, socket] {
                    const QByteArray job = open_.take(socket) + socket->readAll();
                    if (!job.isEmpty()) // the spooler also connects just to see whether the printer is there
                        jobs << job;
                    socket->deleteLater();
                });
            }
        });
    }
    quint16 port() const { return server_.serverPort(); }
    QList<QByteArray> jobs;

private:
    QTcpServer server_;
    QHash<QTcpSocket *, QByteArray> open_;
};

QString Script() {
    return SourcePath(QStringLiteral("tests/printing/cups-queue.sh"));
}

class ReportPrintTest : public ReportDialogTest {
protected:
    void SetUp() override {
        ReportDialogTest::SetUp();
        SysInfo.CompanyName = QStringLiteral("青禾川菜馆");
        SysInfo.UserName = QStringLiteral("李收银");
    }
};

} // namespace

// Sixty days of sales (with four of the fixture: 64 rows, 67 dishes, 262.00) fill more than one page: every page has
// the title, the period and the printer's name; the last one ends with the footer row.
TEST_F(ReportPrintTest, EveryPageCarriesTheFrame) {
    for (int day = 0; day < 60; ++day)
        Dish("t_saveBody", "M", qPrintable(QDate(2016, 1, 1).addDays(day).toString(Qt::ISODate) + " 12:00:00"),
             QStringLiteral("米饭"), 2, 1);
    chooseHistory(QDate(2016, 1, 1), QDate(2016, 4, 30));
    query(TReportKind::Days);

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("report.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    QList<int> widths{200, 100, 100};
    PrintReport(&printer, *dialog->model(TReportKind::Days), widths,
                ReportPageFrame(SysInfo.CompanyName, QStringLiteral("营业统计"),
                                TReportRange::History(QDate(2016, 1, 1), QDate(2016, 4, 30)), SysInfo.UserName));

    const int pages = PdfPages(file);
    ASSERT_GE(pages, 2);
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        const QString text = PdfText(file, page);
        EXPECT_TRUE(text.contains(QStringLiteral("青禾川菜馆-营业统计报表"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("统计时间：2016-01-01-2016-04-30")));
        EXPECT_TRUE(text.contains(QStringLiteral("日期销售数量销售合计")));
        EXPECT_TRUE(text.contains(QStringLiteral("打印人名：李收银")));
    }
    const QString all = PdfText(file);
    EXPECT_TRUE(all.contains(QStringLiteral("2016-01-01")));
    EXPECT_TRUE(all.contains(QStringLiteral("2016-04-30")));
    EXPECT_TRUE(PdfText(file, pages).contains(QStringLiteral("合计：67262.00"))) << PdfText(file, pages).toStdString();
}

// "打印" opens the preview; its print button and the print dialog send the page to a CUPS PDF printer.
TEST_F(ReportPrintTest, PrintThroughThePreviewReachesACupsQueue) {
    const QString queue = QStringLiteral("dukapo-report-%1").arg(QCoreApplication::applicationPid());
    int exitCode = 0;
    TLoopbackPrinter printer;
    const QString up =
        RunProgram(Script(), {QStringLiteral("up"), queue, QStringLiteral("socket://127.0.0.1:%1").arg(printer.port())},
                   &exitCode);
    if (exitCode != 0)
        GTEST_SKIP() << "CUPS cannot run here: " << up.toStdString();
    const auto scheduler = QRegularExpression(QStringLiteral("pid=(\\d+)")).match(up);

    chooseHistory(QDate(2016, 4, 1), QDate(2016, 4, 30));
    query(TReportKind::Dishes);

    // The cashier's hands: in the preview, choose the printer and press its print button; accept the print dialog.
    QString previewTitle, dialogPrinter;
    QTimer::singleShot(500, [&] {
        auto *preview = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
        if (!preview)
            return;
        previewTitle = preview->windowTitle();
        preview->printer()->setPrinterName(queue);
        QTimer::singleShot(500, [&] {
            if (auto *print = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget())) {
                dialogPrinter = print->printer()->printerName();
                print->accept();
            }
        });
        for (QAction *action : preview->findChild<QToolBar *>()->actions())
            if (action->text() == QStringLiteral("Print"))
                action->trigger();
        if (preview->isVisible()) // the print dialog did not finish the preview
            preview->reject();
    });
    QTest::mouseClick(button(QStringLiteral("打印")), Qt::LeftButton);
    EXPECT_EQ(previewTitle, "打印预览");
    EXPECT_EQ(dialogPrinter, queue);

    WaitUntil([&] { return !printer.jobs.isEmpty(); }, std::chrono::seconds(60));
    RunProgram(Script(), {QStringLiteral("down"), queue, scheduler.hasMatch() ? scheduler.captured(1) : QString()});
    ASSERT_EQ(printer.jobs.size(), 1);
    const QString text = PdfText(printer.jobs.first());
    EXPECT_TRUE(text.contains(QStringLiteral("青禾川菜馆-单品统计报表"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("统计时间：2016-04-01-2016-04-30")));
    EXPECT_TRUE(text.contains(QStringLiteral("菜名单价数量合计")));
    EXPECT_TRUE(text.contains(QStringLiteral("鱼香肉丝28384.00")));
    EXPECT_TRUE(text.contains(QStringLiteral("合计：6114.00")));
    EXPECT_TRUE(text.contains(QStringLiteral("打印人名：李收银")));
}
