// The printer setup screens: the list, the form with its checks and ports, the test page on the printer of the
// form, and the list's upload to the cloud.
#include "CloudPrefix.h"
#include "CloudsimRun.h"
#include "IpAddressEdit.h"
#include "Spooler.h"
#include "TestSupport.h"
#include "Unt_PrintBase.h"
#include "VirtualPrinterProcess.h"
#include "dmPrinterSetup.h"
#include "dmPub.h"
#include "frm_DlgPrintAdd.h"
#include "frm_DlgPrintSetting.h"
#include "uCloudActions.h"
#include "uHTTPS.h"
#include "utSystemConst.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Caption expected on the form's own check messages; the delete question on the list uses the
// application's display name instead, so the two captions are asserted separately.
const QString Caption = QStringLiteral("提示");

// Acts on the next modal dialog of type T once it is on screen (the list opens the form with exec()).
template <typename T> void WhenDialogOpens(std::function<void(T *)> act) {
    // The timer has no parent so it outlives this call, and it must be started before the click
    // that opens the dialog, because exec() does not return until the dialog closes.
    auto *poll = new QTimer;
    poll->setInterval(10);
    // poll and act are captured by value since the lambda runs long after WhenDialogOpens has
    // returned.
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        // qobject_cast gives null for any other top modal window or for none, so the timer keeps
        // ticking every 10 ms until a T is on top.
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            // Stopped before act runs so no later tick acts a second time, then freed through
            // deleteLater from inside its own timeout.
            poll->stop();
            poll->deleteLater();
            act(dialog);
        }
    });
    poll->start();
}

// Installed printers of a spooler, the default one last in its own list.
class TListedSpooler final : public ISpooler {
public:
    // The default printer is last here, yet the driver port list in ThePortOfEachMode reads
    // Kitchen, Office, Bar: the form puts the default first and keeps the rest in order.
    QStringList printerNames() override { return {"Office", "Bar", "Kitchen"}; }
    QString defaultPrinterName() override { return "Kitchen"; }
    // Built on printerNames so the two answers cannot disagree.
    bool hasPrinter(const QString &name) override { return printerNames().contains(name); }
    // Both print calls report failure; no test here checks a job sent through the spooler.
    bool printText(const QString &, const QString &, const QString &, const QList<TSpoolerLine> &) override {
        return false;
    }
    bool printRaw(const QString &, const QString &, const QByteArray &) override { return false; }
};

// One virtual printer process serves the whole suite with three listeners (56 mm, 80 mm, and an 80
// mm one that stalls), while each test gets its own station, prompt recorder, connection and
// spooler.
class PrinterSetupTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        printers = new TVirtualPrinterProcess({QStringLiteral("56"), QStringLiteral("80"), QStringLiteral("80,stall")});
    }
    static void TearDownTestSuite() {
        delete printers;
        printers = nullptr;
    }
    void SetUp() override {
        // Checked in every test so a process that failed to start fails each test with its output
        // attached.
        ASSERT_TRUE(printers->started()) << printers->output().toStdString();
        ASSERT_EQ(dm.Start(), TDmStartResult::Ready);
        // Shop 8001 is the current shop, and the list and the name check only see that shop's
        // rows.
        SysInfo.admin = QStringLiteral("8001");
        // TearDown sets the spooler back to nullptr so nothing keeps a pointer to this fixture's
        // member after it is destroyed.
        SetSpooler(&spooler);
    }
    void TearDown() override {
        SetSpooler(nullptr);
        SysInfo.admin = QString();
    }

    // The parameters put page before brand, while TPrinterRow holds name, port, model, brand,
    // page; callers passing both positionally must follow the helper's order.
    static TPrinterSetting Printer(const QString &name, const QString &port, const QString &model = "网络模式",
                                   const QString &page = "80MM", const QString &brand = "佳博",
                                   const QString &remark = {}) {
        return TPrinterSetting{0, {name, port, model, brand, page}, remark};
    }
    // Only texts recorded as messageBox count, so warnings and busy notices never show up here.
    QStringList Messages() { return prompts->texts(QStringLiteral("messageBox")); }

    // A form shown as the list shows it.
    static std::unique_ptr<TfrmDlgPrinterAdd> OpenForm(bool isAdd, const TPrinterSetting &row = {}) {
        auto form = std::make_unique<TfrmDlgPrinterAdd>();
        form->setIsAdd(isAdd);
        if (!isAdd) {
            form->setPrintName(row.printer.PrintName);
            form->setPrinterName(row.printer.Printer);
            form->setModel(row.printer.Model);
            form->setBrand(row.printer.Brand);
            form->setPageSize(row.printer.PageSize);
            form->setRemark(row.Remark);
        }
        // open() shows the form without blocking, and processEvents lets showing and layout finish
        // so visibility and sizes are real when the test reads them.
        form->open();
        QApplication::processEvents();
        return form;
    }

    // Static inline so the suite hooks can set it without a definition outside the class.
    static inline TVirtualPrinterProcess *printers = nullptr;
    // Members are built in this order and destroyed in reverse, so the connection goes before the
    // temporary station.
    TTempStation station;
    TScopedPrompts prompts;
    TDmConn dm;
    TListedSpooler spooler;
};

TEST_F(PrinterSetupTest, TheFormOffersTheFixedListsAndStartsOnANetworkPrinter) {
    auto form = OpenForm(true);
    EXPECT_EQ(form->windowTitle(), "打印机添加");
    QStringList names;
    for (int i = 0; i < form->cbxName->count(); ++i)
        names << form->cbxName->itemText(i);
    // Sixteen entries: an empty one, five order printers, then ten kitchen printers, in this fixed
    // order.
    EXPECT_EQ(names, QStringList({"", "订单打印机", "订单打印机02", "订单打印机03", "订单打印机04", "订单打印机05",
                                  "厨房打印机01", "厨房打印机02", "厨房打印机03", "厨房打印机04", "厨房打印机05",
                                  "厨房打印机06", "厨房打印机07", "厨房打印机08", "厨房打印机09", "厨房打印机10"}));
    EXPECT_TRUE(form->cbxName->isEnabled());
    EXPECT_EQ(form->cbxModel->currentText(), "网络模式");
    EXPECT_EQ(form->cbxBrand->currentText(), "佳博");
    // An add form starts on 56MM; the helper's 80MM default matters only for stored rows.
    EXPECT_EQ(form->cbxPageSize->currentText(), "56MM");
    EXPECT_TRUE(form->edtIP->isVisible());
    EXPECT_FALSE(form->cbxPort->isVisible());
    // An IP edit with nothing typed reads back as four zero parts.
    EXPECT_EQ(form->edtIP->text(), "0.0.0.0");
    // Fields are named by their labels.
    EXPECT_EQ(form->edtIP->part(0)->accessibleName(), "IP地址 1");
    // The label's buddy is the first part, so the label's shortcut focuses it.
    EXPECT_EQ(form->labIP->buddy(), form->edtIP->part(0));
    // Each of the three buttons is at least 48 pixels high.
    for (QPushButton *button : {form->btnTest, form->btnOK, form->btnCancel})
        EXPECT_GE(button->height(), 48) << button->text().toStdString();
}

TEST_F(PrinterSetupTest, ThePortOfEachMode) {
    struct TCase {
        QString model;
        bool ipShown;
        bool listShown;
        QStringList ports;
        QString port; // what the form hands back
    };
    // Every case opens a fresh add form, so one mode's list never carries over into the next case.
    const QList<TCase> cases = {
        {"网络模式", true, false, {}, "192.168.1.20"},
        {"驱动模式", false, true, {"Kitchen", "Office", "Bar"}, "Kitchen"},
        {"并口模式", false, true, {"LPT1", "LPT2"}, "LPT1"},
        {"串口模式",
         false,
         true,
         {"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8", "COM9", "COM10"},
         "COM1"},
        {"USB模式", false, false, {}, ""},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.model.toStdString());
        auto form = OpenForm(true);
        form->cbxName->setCurrentText("订单打印机");
        form->cbxModel->setCurrentText(c.model);
        // The address is typed in every mode; only network mode hands it back, the list modes hand
        // back the list's current item and USB hands back nothing.
        form->edtIP->setText("192.168.1.20");
        EXPECT_EQ(form->edtIP->isVisible(), c.ipShown);
        EXPECT_EQ(form->labIP->isVisible(), c.ipShown);
        EXPECT_EQ(form->cbxPort->isVisible(), c.listShown);
        EXPECT_EQ(form->labPort->isVisible(), c.listShown);
        QStringList ports;
        for (int i = 0; i < form->cbxPort->count(); ++i)
            ports << form->cbxPort->itemText(i);
        EXPECT_EQ(ports, c.ports);
        QTest::mouseClick(form->btnOK, Qt::LeftButton);
        // The form was shown with open(), so its result is read after the click rather than
        // returned by exec().
        EXPECT_EQ(form->result(), QDialog::Accepted);
        EXPECT_EQ(form->PrinterName(), c.port);
        EXPECT_EQ(form->Model(), c.model);
    }
}

TEST_F(PrinterSetupTest, ANetworkAddressKeepsItsPortAndTheBoxesTakeTypedDigits) {
    // A stored port of the form address:port is split at the colon between the IP edit and the TCP
    // port edit.
    auto form = OpenForm(false, Printer("订单打印机", "127.0.0.1:9101"));
    KeepScreen(*form, "printer-form");
    EXPECT_EQ(form->edtIP->text(), "127.0.0.1");
    EXPECT_EQ(form->edtTcpPort->text(), "9101");
    // Typing moves on after three digits and at a "."; a number above 255 is not taken.
    form->edtIP->setText({});
    form->edtIP->part(0)->setFocus();
    // Trace: "10" then "." goes to part two; "255" fills it and moves on; "39" is taken, the "4"
    // would make 394 and is refused, "." moves on; "99" is taken and the last "9" refused, giving
    // 10.255.39.99.
    for (const char *typed :
         {"10.", "255", "394", ".", "999"}) // 394 and 999 are too large: their last digit is refused
        QTest::keyClicks(QApplication::focusWidget(), typed);
    EXPECT_EQ(form->edtIP->text(), "10.255.39.99");
    // With the TCP port empty the form hands back the bare address, with no colon part.
    form->edtTcpPort->setText({});
    QTest::mouseClick(form->btnOK, Qt::LeftButton);
    EXPECT_EQ(form->PrinterName(), "10.255.39.99");
}

TEST_F(PrinterSetupTest, TheChecksOfTheFormInTheirOrder) {
    // A stored row in shop 8001 makes this kitchen name a used one.
    AddPrinter("8001", Printer("厨房打印机01", "192.168.1.21"));
    {
        SCOPED_TRACE("a name the shop uses");
        auto form = OpenForm(true);
        form->cbxName->setCurrentText("厨房打印机01");
        QTest::mouseClick(form->btnOK, Qt::LeftButton);
        // A failed check keeps the form open and reports through a message box carrying the form's
        // caption.
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(Messages(), QStringList{"该打印机名称已使用!"});
        EXPECT_EQ(prompts->calls().last().caption, Caption);
    }
    struct TCase {
        QString name, brand, page, message;
    };
    // The checks run name, then brand, then page width, and only the first failure is shown: with
    // all three empty only the empty-name message appears.
    for (const TCase &c : QList<TCase>{{"", "佳博", "80MM", "该打印机名称不能为空!"},
                                       {"订单打印机", "", "80MM", "请选择打印机品牌!"},
                                       {"订单打印机", "佳博", "", "请选择页宽!"},
                                       {"", "", "", "该打印机名称不能为空!"}}) {
        SCOPED_TRACE(c.message.toStdString());
        // Cleared per case because Messages returns every message recorded so far.
        prompts->clear();
        // Only a stored row can hold an empty brand or page width; its name list is fixed.
        auto form = OpenForm(false, Printer(c.name, "192.168.1.30", "网络模式", c.page, c.brand));
        QTest::mouseClick(form->btnOK, Qt::LeftButton);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(Messages(), QStringList{c.message});
    }
}

TEST_F(PrinterSetupTest, AUsedNameIsRefusedForTheSameShopAndTakenForAnother) {
    AddPrinter("8001", Printer("厨房打印机01", "192.168.1.21"));
    // The same name is tried in the shop that has it and in a shop that does not.
    for (const QString &shop : {QStringLiteral("8001"), QStringLiteral("8002")}) {
        SCOPED_TRACE(shop.toStdString());
        // The admin code decides which shop's rows the list loads and checks names against.
        SysInfo.admin = shop;
        prompts->clear();
        TfrmDlgPrintSetting list;
        list.open();
        // Queued before the Add click, since the list opens the form with exec() and the click
        // returns only once the form closes.
        WhenDialogOpens<TfrmDlgPrinterAdd>([](TfrmDlgPrinterAdd *form) {
            form->cbxName->setCurrentText("厨房打印机01");
            form->edtIP->setText("192.168.1.40");
            QTest::mouseClick(form->btnOK, Qt::LeftButton);
            // A refused OK leaves the form up; Cancel closes it so exec() returns and the test
            // goes on.
            if (form->isVisible())
                QTest::mouseClick(form->btnCancel, Qt::LeftButton);
        });
        QTest::mouseClick(list.btnAdd, Qt::LeftButton);
        const bool sameShop = shop == "8001";
        EXPECT_EQ(Messages(), sameShop ? QStringList{"该打印机名称已使用!"} : QStringList{});
        // Each list shows only its own shop: 8001 keeps its single stored row, 8002 holds only the
        // row just added.
        EXPECT_EQ(list.model()->rowCount(), 1);
        // In 8001 the stored port is untouched; in 8002 the new row carries the address typed in
        // the form.
        EXPECT_EQ(ShopPrinters(shop).first().printer.Printer, sameShop ? "192.168.1.21" : "192.168.1.40");
    }
}

TEST_F(PrinterSetupTest, AddStoresGprinterAndEditStoresTheChosenBrand) {
    TfrmDlgPrintSetting list;
    list.open();
    // Lets the list load its rows and lay out before its banner and grid are read.
    QApplication::processEvents();
    EXPECT_EQ(list.labBanner->text(),
              "        设置打印机信息，打印机要正确设置才能正常打印，厨房打印机如果错误，将自动由订单打印机输出！");
    // The brand picked here is not what gets stored: the row below holds a fixed brand value,
    // while an edit later stores the brand picked.
    WhenDialogOpens<TfrmDlgPrinterAdd>([](TfrmDlgPrinterAdd *form) {
        form->cbxName->setCurrentText("订单打印机");
        form->cbxBrand->setCurrentText("爱普生");
        form->cbxPageSize->setCurrentText("80MM");
        form->edtIP->setText("192.168.1.50");
        form->edtRemark->setText("前台");
        QTest::mouseClick(form->btnOK, Qt::LeftButton);
    });
    QTest::mouseClick(list.btnAdd, Qt::LeftButton);
    QList<TPrinterSetting> rows = ShopPrinters("8001");
    ASSERT_EQ(rows.size(), 1);
    // TPrinterRow compares fields in the order name, port, model, brand, page.
    EXPECT_EQ(rows.first().printer, (TPrinterRow{"订单打印机", "192.168.1.50", "网络模式", "gprinter", "80MM"}));
    EXPECT_EQ(rows.first().Remark, "前台");

    // The grid shows the row in the columns of the list.
    QStringList header, cells;
    // Header and cells are read over every column; the grid puts brand before mode and mode before
    // port, unlike the row's own field order.
    for (int c = 0; c < list.model()->columnCount(); ++c) {
        header << list.model()->headerData(c, Qt::Horizontal).toString();
        cells << list.model()->index(0, c).data().toString();
    }
    EXPECT_EQ(header, QStringList({"打印机名称", "打印机品牌", "打印模式", "打印机端口", "页宽", "备注"}));
    EXPECT_EQ(cells, QStringList({"订单打印机", "gprinter", "网络模式", "192.168.1.50", "80MM", "前台"}));

    // A double click on the row edits it: the stored values are shown, the name cannot change.
    WhenDialogOpens<TfrmDlgPrinterAdd>([](TfrmDlgPrinterAdd *form) {
        EXPECT_FALSE(form->isAdd());
        EXPECT_FALSE(form->cbxName->isEnabled());
        EXPECT_EQ(form->cbxName->currentText(), "订单打印机");
        EXPECT_EQ(form->cbxBrand->currentText(), "gprinter");
        EXPECT_EQ(form->edtIP->text(), "192.168.1.50");
        form->cbxBrand->setCurrentText("芯烨");
        QTest::mouseClick(form->btnOK, Qt::LeftButton);
    });
    // A single click first selects the row, then the double click on the same cell opens it for
    // editing.
    const QRect cell = list.grdPrinter->visualRect(list.model()->index(0, 2));
    QTest::mouseClick(list.grdPrinter->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(list.grdPrinter->viewport(), Qt::LeftButton, {}, cell.center());
    rows = ShopPrinters("8001");
    EXPECT_EQ(rows.first().printer.Brand, "芯烨");
    // After an accepted edit the grid reloads, so the brand column shows the new value.
    EXPECT_EQ(list.model()->index(0, 1).data().toString(), "芯烨");

    // Cancelled edits change nothing.
    WhenDialogOpens<TfrmDlgPrinterAdd>([](TfrmDlgPrinterAdd *form) {
        form->cbxBrand->setCurrentText("其它");
        QTest::mouseClick(form->btnCancel, Qt::LeftButton);
    });
    // The Edit button opens the row still selected from the click above.
    QTest::mouseClick(list.btnEdit, Qt::LeftButton);
    EXPECT_EQ(ShopPrinters("8001").first().printer.Brand, "芯烨");
}

TEST_F(PrinterSetupTest, DeleteAsksFirstAndNoKeepsTheRow) {
    AddPrinter("8001", Printer("订单打印机", "192.168.1.20"));
    AddPrinter("8001", Printer("厨房打印机01", "192.168.1.21"));
    TfrmDlgPrintSetting list;
    list.open();
    // Selects the kitchen printer, so a confirmed delete leaves only the order printer.
    list.grdPrinter->selectRow(1);
    // The recorder answers the next question with No; the question itself is still recorded with
    // its text, caption and flags.
    prompts->setNextAnswer(MsgBox::IdNo);
    QTest::mouseClick(list.btnDelete, Qt::LeftButton);
    ASSERT_EQ(prompts->calls().size(), 1);
    EXPECT_EQ(prompts->calls().first().text, "真的要删除设置吗？");
    EXPECT_EQ(prompts->calls().first().caption, QApplication::applicationDisplayName());
    // DefButton2 makes No the default answer.
    EXPECT_EQ(prompts->calls().first().flags, MsgBox::YesNo | MsgBox::IconQuestion | MsgBox::DefButton2);
    EXPECT_EQ(ShopPrinters("8001").size(), 2);
    prompts->setNextAnswer(MsgBox::IdYes);
    QTest::mouseClick(list.btnDelete, Qt::LeftButton);
    ASSERT_EQ(ShopPrinters("8001").size(), 1);
    EXPECT_EQ(ShopPrinters("8001").first().printer.PrintName, "订单打印机");
    // The grid drops the deleted row as well as the table.
    EXPECT_EQ(list.model()->rowCount(), 1);
}

// Test pages: the width chosen in the form, on the printer of the form; a printer that takes nothing is told after
// the port's time-out, while the screen goes on painting.
TEST_F(PrinterSetupTest, TheTestPageOfTheChosenWidth) {
    // listener picks the virtual printer: 0 is the 56 mm one, 1 the 80 mm one.
    struct TCase {
        int listener;
        QString page;
        QString title;
    };
    for (const TCase &c : {TCase{0, "56MM", "打印机测试-56MM"}, TCase{1, "80MM", "打印机测试-80MM"}}) {
        SCOPED_TRACE(c.page.toStdString());
        auto form = OpenForm(true);
        form->cbxPageSize->setCurrentText(c.page);
        form->edtIP->setText("127.0.0.1");
        form->edtTcpPort->setText(QString::number(printers->port(c.listener)));
        // The spy is made before the click so an early emission is not missed.
        QSignalSpy finished(form.get(), &TfrmDlgPrinterAdd::testFinished);
        QTest::mouseClick(form->btnTest, Qt::LeftButton);
        // The click returns while the test page is still under way, so the form reports it is
        // testing.
        EXPECT_TRUE(form->testing());
        ASSERT_TRUE(finished.wait(20000));
        // The first argument of the first emission tells whether the test page went through.
        EXPECT_TRUE(finished.first().first().toBool());
        const TVirtualPrinterProcess::TJobFiles job = printers->job(c.listener, 1);
        ASSERT_TRUE(job.found);
        // The chosen width reaches the printer: the received receipt carries the title for that
        // width.
        EXPECT_TRUE(ReceiptLines(job.job).join('\n').contains(c.title));
        EXPECT_EQ(prompts->texts("warning"), QStringList{});
        // Exactly one busy notice was shown, and it is hidden again once the test ends.
        EXPECT_EQ(prompts->texts("showDoing"), QStringList{"正在打印测试页..."});
        EXPECT_FALSE(prompts->doingShown());
        // Cleared so the next case's prompt lists start empty.
        prompts->clear();
    }
}

TEST_F(PrinterSetupTest, ADeadPrinterIsToldAfterItsTimeOutWhileTheScreenPaints) {
    struct TCase {
        QString name;
        int port;
    };
    // refused uses a free port where nothing listens, so the connection fails at once; stalled
    // uses the third listener, which takes nothing, so the port's time-out has to run out.
    for (const TCase &c : {TCase{"refused", FreeTcpPort()}, TCase{"stalled", printers->port(2)}}) {
        SCOPED_TRACE(c.name.toStdString());
        prompts->clear();
        auto form = OpenForm(true);
        form->cbxPageSize->setCurrentText("80MM");
        form->edtIP->setText("127.0.0.1");
        form->edtTcpPort->setText(QString::number(c.port));
        // A 20 ms timer counts turns of the event loop while the test page runs.
        int ticks = 0;
        QTimer paint;
        QObject::connect(&paint, &QTimer::timeout, [&] { ++ticks; });
        paint.start(20);
        QSignalSpy finished(form.get(), &TfrmDlgPrinterAdd::testFinished);
        QTest::mouseClick(form->btnTest, Qt::LeftButton);
        // Nothing closes the form while the test runs.
        EXPECT_FALSE(form->btnCancel->isEnabled());
        QTest::keyClick(form.get(), Qt::Key_Escape);
        EXPECT_TRUE(form->isVisible());
        ASSERT_TRUE(finished.wait(20000));
        EXPECT_FALSE(finished.first().first().toBool());
        // The job has no printer name: the notice starts with a blank.
        EXPECT_EQ(prompts->texts("warning"), QStringList{" 初始化错误，不能继续打印！"});
        EXPECT_FALSE(prompts->doingShown());
        // More than 20 ticks of 20 ms means the loop ran for over 400 ms during the wait, so the
        // time-out did not hold up the GUI thread.
        if (c.name == "stalled") // the port waited for its time-out and the event loop turned meanwhile
            EXPECT_GT(ticks, 20);
        // Cancel is enabled again once the test has finished.
        EXPECT_TRUE(form->btnCancel->isEnabled());
    }
}

} // namespace

// The list's "确定" tells the cloud every printer of the shop; values travel percent-encoded as UTF-8.
class PrinterUploadTest : public PrinterSetupTest {
protected:
    void SetUp() override {
        // The base setup runs first so the database, shop and spooler are ready before the cloud
        // is set up.
        PrinterSetupTest::SetUp();
        ASSERT_TRUE(cloud.start());
        // The login and sync addresses and the 3-second time-out go into the station settings
        // before MakeCloudUrls reads them.
        station.setIni("cloud/login_url", cloud.loginUrl());
        station.setIni("cloud/sync_url", cloud.syncUrl());
        station.setIni("cloud/timeout_ms", 3000);
        // The user code matches the admin shop, so the upload is for the shop whose rows the list
        // shows.
        SysInfo.UserCode = "8001";
        MakeCloudUrls();
    }
    void TearDown() override {
        SysInfo.UserCode = QString();
        // Undone in the reverse order of SetUp.
        PrinterSetupTest::TearDown();
    }
    // The shop's printers as the cloud holds them: name -> "printer|model|pagesize|brand".
    QMap<QString, QString> CloudPrinters() {
        // Reads the shop's printers back through the cloud with the current login; the rows sit
        // under "data".
        const QJsonObject answer =
            QJsonDocument::fromJson(HttpGet(GetPrinterRequest(CurrentLogin())).toUtf8()).object();
        QMap<QString, QString> printers;
        for (const QJsonValue &row : answer.value("data").toArray()) {
            const QJsonObject o = row.toObject();
            // Keyed by printname, so a later row with the same name replaces an earlier one.
            printers.insert(o.value("printname").toString(),
                            QStringList{o.value("printer").toString(), o.value("model").toString(),
                                        o.value("pagesize").toString(), o.value("brand").toString()}
                                .join('|'));
        }
        return printers;
    }

    TCloudsimRun cloud;
};

TEST_F(PrinterUploadTest, OkSendsEveryPrinterToTheCloudThenCloses) {
    // A port with a colon, a driver name with spaces and an ampersand that must survive
    // percent-encoding, and another shop's row that must not be sent.
    AddPrinter("8001", Printer("订单打印机", "127.0.0.1:9201", "网络模式", "80MM", "gprinter"));
    AddPrinter("8001", Printer("厨房打印机03", "Star TSP 100 & Co", "驱动模式", "56MM", "爱普生"));
    AddPrinter("8002", Printer("厨房打印机04", "COM2", "串口模式", "56MM", "佳博")); // another shop's
    TfrmDlgPrintSetting list;
    list.open();
    QApplication::processEvents();
    KeepScreen(list, "printer-list");
    // OK uploads first, then closes the list as accepted.
    QTest::mouseClick(list.btnOK, Qt::LeftButton);
    EXPECT_FALSE(list.isVisible());
    EXPECT_EQ(list.result(), QDialog::Accepted);
    // One busy notice is shown during the upload and hidden afterwards.
    EXPECT_EQ(prompts->texts("showDoing"), QStringList{"正在上传打印机设置..."});
    EXPECT_FALSE(prompts->doingShown());
    const QMap<QString, QString> inCloud = CloudPrinters();
    EXPECT_EQ(inCloud.value("订单打印机"), "127.0.0.1:9201|网络模式|80MM|gprinter");
    EXPECT_EQ(inCloud.value("厨房打印机03"), "Star TSP 100 & Co|驱动模式|56MM|爱普生");
    EXPECT_FALSE(inCloud.contains("厨房打印机04"));
}
