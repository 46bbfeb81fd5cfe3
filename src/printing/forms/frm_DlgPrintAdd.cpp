/*
 * Builds the add or edit dialog for one printer and moves values between its plain string
 * properties and its controls. setVisible calls FormShow when the window appears, which loads the
 * properties into the lists and then lets cbxModelChange choose which port controls show and
 * refill the port list; setPortText must follow that refill. btnOKClick validates and copies the
 * controls back into the properties before accept(), and btnTestClick prints a test page off the
 * UI thread with the buttons and reject() held until it ends.
 */
#include "frm_DlgPrintAdd.h"

#include "IpAddressEdit.h"
#include "OffScreen.h"
#include "OnScreenKeypad.h"
#include "Prompts.h"
#include "Spooler.h"
#include "Unt_PrintBase.h"
#include "dmPrinterSetup.h"
#include "utFunctions.h"
#include "utSystemConst.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

const QString Page56 = QStringLiteral("56MM");
const QString Caption = QStringLiteral("提示");
constexpr int RowHeight = 48;

QStringList KitchenPrinterNames() {
    QStringList names;
    for (int i = 1; i <= 10; ++i)
        names << QStringLiteral("厨房打印机%1").arg(i, 2, 10, QLatin1Char('0'));
    return names;
}

// Selects text in the list; a value that is not offered (a printer from the cloud, an uninstalled spooler printer,
// the brand given on add) is added, so that editing other fields never changes it.
void SelectOrAdd(QComboBox *list, const QString &text) {
    // findText runs again after adding, so the index points at the entry just appended.
    if (list->findText(text) < 0)
        list->addItem(text);
    list->setCurrentIndex(list->findText(text));
}

// The ports offered for a connection mode.
QStringList PortsOf(const QString &model) {
    if (model == TPrintBase::ModelDriver) {
        ISpooler &spooler = Spooler();
        QStringList printers = spooler.printerNames();
        const QString standard = spooler.defaultPrinterName();
        // The default printer, when installed, moves to the front so it is the first choice: [A,
        // B, C] with default B becomes [B, A, C].
        if (printers.removeAll(standard) > 0)
            printers.prepend(standard);
        return printers;
    }
    if (model == TPrintBase::ModelParallel)
        return {QStringLiteral("LPT1"), QStringLiteral("LPT2")};
    if (model == TPrintBase::ModelSerial) {
        QStringList ports;
        for (int i = 1; i <= 10; ++i)
            ports << QStringLiteral("COM%1").arg(i);
        return ports;
    }
    // Network and USB take no port from the list, so it stays empty for them.
    return {};
}

} // namespace

QStringList TfrmDlgPrinterAdd::PrinterNames() {
    // Sixteen names: one empty, five order printers and ten kitchen printers; the empty first
    // entry is what an add starts with.
    return QStringList{QString(),
                       QStringLiteral("订单打印机"),
                       QStringLiteral("订单打印机02"),
                       QStringLiteral("订单打印机03"),
                       QStringLiteral("订单打印机04"),
                       QStringLiteral("订单打印机05")} +
           KitchenPrinterNames();
}

QStringList TfrmDlgPrinterAdd::Models() {
    return {TPrintBase::ModelNetwork, TPrintBase::ModelDriver, TPrintBase::ModelParallel, TPrintBase::ModelSerial,
            TPrintBase::ModelUsb};
}

QStringList TfrmDlgPrinterAdd::Brands() {
    return {QStringLiteral("佳博"), QStringLiteral("芯烨"), QStringLiteral("爱普生"), QStringLiteral("其它")};
}

TfrmDlgPrinterAdd::TfrmDlgPrinterAdd(QWidget *parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("打印机添加"));
    setModal(true);
    QFont big = font();
    big.setPointSize(14);
    setFont(big);

    auto makeList = [this](const char *name, const QStringList &items) {
        auto *list = new QComboBox(this);
        list->setObjectName(QLatin1String(name));
        list->addItems(items);
        list->setMinimumHeight(RowHeight);
        list->setMinimumWidth(260);
        return list;
    };
    cbxName = makeList("cbxName", PrinterNames());
    cbxModel = makeList("cbxModel", Models());
    cbxBrand = makeList("cbxBrand", Brands());
    cbxPageSize = makeList("cbxPageSize", {Page56, QStringLiteral("80MM")});
    cbxPort = makeList("cbxPort", {});
    edtIP = new TIpAddressEdit(this);
    edtTcpPort = new QLineEdit(this);
    edtTcpPort->setObjectName(QStringLiteral("edtTcpPort"));
    // Accepts 1..65535 with no leading zero, or empty; an empty port is left out of PortText
    // rather than filled with the 9100 placeholder.
    edtTcpPort->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("([1-9][0-9]{0,3}|[1-5][0-9]{4}|6[0-4][0-9]{3}|65[0-4][0-9]{2}|655[0-2][0-9]|"
                                          "6553[0-5])?")),
        this));
    edtTcpPort->setFixedSize(110, RowHeight);
    edtTcpPort->setPlaceholderText(QString::number(9100));
    edtRemark = new QLineEdit(this);
    edtRemark->setObjectName(QStringLiteral("edtRemark"));
    edtRemark->setMinimumHeight(RowHeight);

    auto *form = new QFormLayout;
    form->setVerticalSpacing(8);
    form->addRow(QStringLiteral("打印机名称："), cbxName);
    form->addRow(QStringLiteral("打印模式："), cbxModel);
    form->addRow(QStringLiteral("打印机品牌："), cbxBrand);
    form->addRow(QStringLiteral("页宽："), cbxPageSize);
    labPort = new QLabel(QStringLiteral("打印机："), this);
    form->addRow(labPort, cbxPort);
    labIP = new QLabel(QStringLiteral("IP地址："), this);
    form->addRow(labIP, edtIP);
    labTcpPort = new QLabel(QStringLiteral("端口："), this);
    form->addRow(labTcpPort, edtTcpPort);
    form->addRow(QStringLiteral("备注："), edtRemark);
    labIP->setBuddy(edtIP->part(0));
    // Named again after its label, so the four boxes read as IP地址 1 to IP地址 4.
    edtIP->setAccessibleName(QStringLiteral("IP地址"));

    keypad = new TOnScreenKeypad(this);

    auto makeButton = [this](const QString &text, const char *name) {
        auto *button = new QPushButton(text, this);
        button->setObjectName(QLatin1String(name));
        button->setMinimumSize(140, 52);
        button->setAutoDefault(false);
        return button;
    };
    btnTest = makeButton(QStringLiteral("测试打印机"), "btnTest");
    btnOK = makeButton(QStringLiteral("确定"), "btnOK");
    btnCancel = makeButton(QStringLiteral("取消"), "btnCancel");
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnTest);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(keypad);
    layout->addLayout(buttons);

    // Changing the mode by hand refills the port list and shows the matching controls; FormShow
    // blocks this signal while it loads.
    connect(cbxModel, &QComboBox::currentTextChanged, this, &TfrmDlgPrinterAdd::cbxModelChange);
    connect(btnOK, &QPushButton::clicked, this, &TfrmDlgPrinterAdd::btnOKClick);
    connect(btnTest, &QPushButton::clicked, this, &TfrmDlgPrinterAdd::btnTestClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmDlgPrinterAdd::reject);
}

void TfrmDlgPrinterAdd::setVisible(bool visible) {
    // Only on the hidden-to-shown step, so each exec() loads the current properties once, and a
    // later setVisible(true) keeps what the user typed.
    if (visible && !isVisible())
        FormShow();
    QDialog::setVisible(visible);
}

void TfrmDlgPrinterAdd::FormShow() {
    // Without the blocker, each index change on cbxModel would run cbxModelChange; it runs once
    // below instead.
    const QSignalBlocker quiet(cbxModel);
    // The name can be chosen only when adding; an edit keeps the row's name.
    cbxName->setEnabled(FIsAdd);
    if (FIsAdd) {
        cbxName->setCurrentIndex(0);
        cbxModel->setCurrentIndex(0);
        cbxBrand->setCurrentIndex(0);
        cbxPageSize->setCurrentIndex(0);
        edtRemark->setText(FRemark);
    } else {
        SelectOrAdd(cbxName, FPrintName);
        SelectOrAdd(cbxBrand, FBrand);
        SelectOrAdd(cbxModel, FModel);
        SelectOrAdd(cbxPageSize, FPageSize);
        edtRemark->setText(FRemark);
    }
    // Runs before setPortText because it clears and refills cbxPort for the loaded mode, which
    // would wipe a port selected earlier.
    cbxModelChange();
    if (!FIsAdd)
        setPortText(FPrinterName);
}

void TfrmDlgPrinterAdd::cbxModelChange() {
    const QString model = cbxModel->currentText();
    const bool network = model == TPrintBase::ModelNetwork;
    const bool usb = model == TPrintBase::ModelUsb;
    for (QWidget *part : {static_cast<QWidget *>(labIP), static_cast<QWidget *>(edtIP),
                          static_cast<QWidget *>(labTcpPort), static_cast<QWidget *>(edtTcpPort)})
        part->setVisible(network);
    // USB hides both the IP fields and the port list; parallel, serial and driver modes show the
    // list.
    labPort->setVisible(!network && !usb);
    cbxPort->setVisible(!network && !usb);
    cbxPort->clear();
    cbxPort->addItems(PortsOf(model));
}

QString TfrmDlgPrinterAdd::PortText() const {
    if (cbxModel->currentText() != TPrintBase::ModelNetwork)
        return cbxPort->currentText();
    const QString tcpPort = edtTcpPort->text().trimmed();
    return tcpPort.isEmpty() ? edtIP->text() : edtIP->text() + QLatin1Char(':') + tcpPort;
}

void TfrmDlgPrinterAdd::setPortText(const QString &port) {
    if (cbxModel->currentText() != TPrintBase::ModelNetwork) {
        // An empty port leaves whatever the refill put first selected, such as the default printer
        // in driver mode.
        if (!port.isEmpty())
            SelectOrAdd(cbxPort, port);
        return;
    }
    const qsizetype colon = port.indexOf(QLatin1Char(':'));
    edtIP->setText(colon < 0 ? port : port.left(colon));
    edtTcpPort->setText(colon < 0 ? QString() : port.mid(colon + 1));
}

void TfrmDlgPrinterAdd::btnOKClick() {
    const QString name = cbxName->currentText();
    // Only an add asks whether the name is used, since an edit cannot change it; this comes before
    // the empty-name check.
    if (FIsAdd && PrinterNameUsed(SysInfo.admin, name)) {
        ShowMsgBox(QStringLiteral("该打印机名称已使用!"), Caption, MsgBox::OK);
        return;
    }
    if (name.isEmpty()) {
        ShowMsgBox(QStringLiteral("该打印机名称不能为空!"), Caption, MsgBox::OK);
        return;
    }
    if (cbxBrand->currentText().isEmpty()) {
        ShowMsgBox(QStringLiteral("请选择打印机品牌!"), Caption, MsgBox::OK);
        return;
    }
    if (cbxPageSize->currentText().isEmpty()) {
        ShowMsgBox(QStringLiteral("请选择页宽!"), Caption, MsgBox::OK);
        return;
    }
    // The properties change only here, after every check has passed, so a refused OK or a cancel
    // leaves them as they were.
    FPrintName = name;
    FModel = cbxModel->currentText();
    FBrand = cbxBrand->currentText();
    FPrinterName = PortText();
    FPageSize = cbxPageSize->currentText();
    FRemark = edtRemark->text();
    accept();
}

void TfrmDlgPrinterAdd::btnTestClick() {
    // The job has no printer name: its notices start with a blank.
    const TPrinterRow printer{QString(), PortText(), cbxModel->currentText(), cbxBrand->currentText(),
                              cbxPageSize->currentText()};
    // Any width other than 56MM, that is 80MM, prints the wide test page.
    const bool wide = printer.PageSize != Page56;
    testing_ = true;
    // testing_ and the disabled buttons hold off a second test, an OK or a cancel until the result
    // comes back.
    for (QPushButton *button : {btnTest, btnOK, btnCancel})
        button->setEnabled(false);
    ShowDoing(QStringLiteral("正在打印测试页..."));
    RunOffScreen<TPrintOutcome>(
        this,
        [printer, wide] {
            TPrintBase job;
            job.Printer() = printer;
            return job.PrintTestPage(wide);
        },
        [this](TPrintOutcome outcome) {
            CloseDoing();
            for (const QString &notice : std::as_const(outcome.notices))
                ShowWarning(notice);
            testing_ = false;
            for (QPushButton *button : {btnTest, btnOK, btnCancel})
                button->setEnabled(true);
            // Emitted after every notice has been shown and the buttons are enabled again.
            emit testFinished(outcome.printed);
        });
}

void TfrmDlgPrinterAdd::reject() {
    if (!testing_) // the test page's outcome comes back to this window
        QDialog::reject();
}
