/*
 * Shows the shop's printers in a read-only table backed by TPrinterListModel and edits them
 * through TfrmDlgPrinterAdd. Add, edit and delete each call AddPrinter, UpdatePrinter or
 * DeletePrinter for one row, then Reload reads the whole list back and reselects a row by id. Fill
 * and Taken move a row into the add form's properties and back. OK sends one HTTP request per row
 * to the cloud while reject() is held, then closes.
 */
#include "frm_DlgPrintSetting.h"

#include "OffScreen.h"
#include "Prompts.h"
#include "dmSql.h"
#include "frm_DlgPrintAdd.h"
#include "uCloudActions.h"
#include "uHTTPS.h"
#include "utFunctions.h"
#include "utSystemConst.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Column order of the table; ColumnCount also sizes Headers, so a new column needs a header and a
// case in data().
enum TColumn { ColName, ColBrand, ColModel, ColPort, ColPage, ColRemark, ColumnCount };

const char *const Headers[ColumnCount] = {"打印机名称", "打印机品牌", "打印模式", "打印机端口", "页宽", "备注"};

// The brand a printer added here is stored with.
const QString AddedBrand = QStringLiteral("gprinter");

// The values of a row as the form shows them, and the form's values as a row.
void Fill(TfrmDlgPrinterAdd &form, const TPrinterSetting &row) {
    form.setPrintName(row.printer.PrintName);
    form.setPrinterName(row.printer.Printer);
    form.setModel(row.printer.Model);
    form.setBrand(row.printer.Brand);
    form.setPageSize(row.printer.PageSize);
    form.setRemark(row.Remark);
}

// id 0 marks a new row; the brand is passed in because adds and edits store it differently.
TPrinterSetting Taken(const TfrmDlgPrinterAdd &form, qint64 id, const QString &brand) {
    return TPrinterSetting{
        id, {form.PrintName(), form.PrinterName(), form.Model(), brand, form.PageSize()}, form.Remark()};
}

} // namespace

void TPrinterListModel::setRows(const QList<TPrinterSetting> &rows) {
    beginResetModel();
    rows_ = rows;
    endResetModel();
}

int TPrinterListModel::rowCount(const QModelIndex &parent) const {
    // A flat table: only the invisible root has children.
    return parent.isValid() ? 0 : int(rows_.size());
}

int TPrinterListModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TPrinterListModel::data(const QModelIndex &index, int role) const {
    // The accessible text equals the shown text, so screen readers read each cell's value.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    const TPrinterSetting &row = rows_.at(index.row());
    switch (index.column()) {
    case ColName:
        return row.printer.PrintName;
    case ColBrand:
        return row.printer.Brand;
    case ColModel:
        return row.printer.Model;
    case ColPort:
        return row.printer.Printer;
    case ColPage:
        return row.printer.PageSize;
    case ColRemark:
        return row.Remark;
    }
    return {};
}

QVariant TPrinterListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Headers hold UTF-8 literals, hence fromUtf8; vertical headers and other roles fall back to
    // the base class.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return QString::fromUtf8(Headers[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

const QString TfrmDlgPrintSetting::Banner = QStringLiteral(
    "        设置打印机信息，打印机要正确设置才能正常打印，厨房打印机如果错误，将自动由订单打印机输出！");

TfrmDlgPrintSetting::TfrmDlgPrintSetting(QWidget *parent) : QDialog(parent), model_(new TPrinterListModel(this)) {
    setWindowTitle(QStringLiteral("打印机设置"));
    setModal(true);
    QFont big = font();
    big.setPointSize(13);
    setFont(big);

    labBanner = new QLabel(Banner, this);
    labBanner->setObjectName(QStringLiteral("labBanner"));
    labBanner->setWordWrap(true);
    labBanner->setStyleSheet(QStringLiteral("QLabel { background: #fff8dc; color: #8b0000; padding: 8px; }"));

    grdPrinter = new QTableView(this);
    grdPrinter->setObjectName(QStringLiteral("grdPrinter"));
    grdPrinter->setAccessibleName(QStringLiteral("打印机列表"));
    grdPrinter->setModel(model_);
    grdPrinter->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdPrinter->setSelectionMode(QAbstractItemView::SingleSelection);
    grdPrinter->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdPrinter->verticalHeader()->setDefaultSectionSize(44); // rows a finger can pick
    grdPrinter->verticalHeader()->hide();
    grdPrinter->horizontalHeader()->setStretchLastSection(true);
    grdPrinter->horizontalHeader()->setMinimumSectionSize(90);
    grdPrinter->setMinimumSize(820, 320);
    // Double-clicking a row edits it, the same as the 修改 button with that row current.
    connect(grdPrinter, &QTableView::doubleClicked, this, [this] { btnEditClick(); });

    auto makeButton = [this](const QString &text, const char *name) {
        auto *button = new QPushButton(text, this);
        button->setObjectName(QLatin1String(name));
        button->setMinimumSize(120, 52);
        button->setAutoDefault(false);
        return button;
    };
    btnAdd = makeButton(QStringLiteral("增加"), "btnAdd");
    btnEdit = makeButton(QStringLiteral("修改"), "btnEdit");
    btnDelete = makeButton(QStringLiteral("删除"), "btnDelete");
    btnOK = makeButton(QStringLiteral("确定"), "btnOK");
    connect(btnAdd, &QPushButton::clicked, this, &TfrmDlgPrintSetting::btnAddClick);
    connect(btnEdit, &QPushButton::clicked, this, &TfrmDlgPrintSetting::btnEditClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmDlgPrintSetting::btnDeleteClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmDlgPrintSetting::btnOKClick);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnEdit);
    buttons->addWidget(btnDelete);
    buttons->addStretch();
    buttons->addWidget(btnOK);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(labBanner);
    layout->addWidget(grdPrinter, 1);
    layout->addLayout(buttons);
}

void TfrmDlgPrintSetting::setVisible(bool visible) {
    if (visible && !isVisible())
        FormShow();
    QDialog::setVisible(visible);
}

void TfrmDlgPrintSetting::FormShow() {
    Reload(0);
}

void TfrmDlgPrintSetting::Reload(qint64 selectId) {
    model_->setRows(ShopPrinters(SysInfo.admin));
    const QList<TPrinterSetting> &rows = model_->rows();
    int row = 0;
    // Falls back to row 0 when no row has selectId, for example after a delete or on opening with
    // 0.
    for (int i = 0; i < rows.size(); ++i)
        if (rows.at(i).id == selectId)
            row = i;
    if (!rows.isEmpty())
        grdPrinter->selectRow(row);
    grdPrinter->resizeColumnsToContents();
}

std::optional<TPrinterSetting> TfrmDlgPrintSetting::Current() const {
    const QModelIndex index = grdPrinter->currentIndex();
    if (!index.isValid())
        return std::nullopt;
    // An out-of-range row gives a default-constructed setting from value() rather than failing.
    return model_->rows().value(index.row());
}

void TfrmDlgPrintSetting::btnAddClick() {
    TfrmDlgPrinterAdd form(this);
    form.setIsAdd(true);
    if (form.exec() != QDialog::Accepted)
        return;
    try {
        // Every added row is stored with AddedBrand whatever brand the form showed; the value
        // AddPrinter returns is passed to Reload as the id to select.
        Reload(AddPrinter(SysInfo.admin, Taken(form, 0, AddedBrand)));
    } catch (const TDbError &error) {
        WriteLog(QStringLiteral("增加打印机出错：") + error.message(), true);
        ShowMsgBox(QStringLiteral("打印机名称不要重复设置！"), QStringLiteral("提示"), MsgBox::OK);
    }
}

void TfrmDlgPrintSetting::btnEditClick() {
    const std::optional<TPrinterSetting> row = Current();
    if (!row)
        return;
    TfrmDlgPrinterAdd form(this);
    form.setIsAdd(false);
    Fill(form, *row);
    if (form.exec() != QDialog::Accepted)
        return;
    try {
        // An edit keeps the brand the form returns, which is the stored one unless another was
        // picked.
        UpdatePrinter(Taken(form, row->id, form.Brand()));
    } catch (const TDbError &error) {
        WriteLog(QStringLiteral("修改打印机出错：") + error.message(), true);
        ShowMsgBox(error.message(), QStringLiteral("提示"), MsgBox::OK);
    }
    // Reloads even after a failed update, so the table shows what the store holds, with the same
    // row selected.
    Reload(row->id);
}

void TfrmDlgPrintSetting::btnDeleteClick() {
    const std::optional<TPrinterSetting> row = Current();
    if (!row)
        return;
    // DefButton2 makes No the default, so an accidental Enter keeps the row.
    if (ShowMsgBox(QStringLiteral("真的要删除设置吗？"), QApplication::applicationDisplayName(),
                   MsgBox::YesNo | MsgBox::IconQuestion | MsgBox::DefButton2) != MsgBox::IdYes)
        return;
    try {
        DeletePrinter(row->id);
    } catch (const TDbError &error) {
        WriteLog(QStringLiteral("删除打印机出错：") + error.message(), true);
        ShowMsgBox(error.message(), QStringLiteral("提示"), MsgBox::OK);
    }
    // The deleted row's id is gone, so the first row is selected.
    Reload(0);
}

void TfrmDlgPrintSetting::btnOKClick() {
    // Requests are built here on the UI thread from the table's rows; the worker gets only the
    // strings.
    const TLoginSnapshot login = CurrentLogin();
    QStringList requests;
    for (const TPrinterSetting &row : model_->rows())
        requests << SynPrinterRequest(login, row.printer.PrintName, row.printer.Model, row.printer.Printer,
                                      row.printer.PageSize, row.printer.Brand);
    // sending_ makes reject() ignore Escape and the close button while the upload runs.
    sending_ = true;
    ShowDoing(QStringLiteral("正在上传打印机设置..."));
    // The answers are not read: the local list stays as edited whatever the cloud says.
    WaitOffScreen<bool>(this, [requests] {
        for (const QString &request : requests)
            HttpGet(request);
        return true;
    });
    CloseDoing();
    sending_ = false;
    accept();
}

void TfrmDlgPrintSetting::reject() {
    // Escape and the close button both arrive here; while sending_ is set they do nothing.
    if (!sending_)
        QDialog::reject();
}
