/*
 * Shows one bill in a TOrderSheet, which FormShow reloads from the bill number, and offers three
 * print actions. Each action picks a printer on the GUI thread, copies what it needs, and runs the
 * print through RunDialogWork under the "正在打印..." window with busy_ set. The results come back to
 * the GUI thread as notices, log lines and, for the full bill, the dialog's result code. After the
 * added-dishes bill, a missing printer can be set up, and then the sheet is reloaded.
 */
#include "frm_DlgPrintOrderBill.h"

#include "DialogWork.h"
#include "OrderSheet.h"
#include "PrintDispatch.h"
#include "PrinterPicker.h"
#include "Prompts.h"
#include "TouchStyle.h"
#include "Unt_PrintBase.h"
#include "dmOrderMaintenance.h"
#include "dmPrintQueue.h"
#include "dmPub.h"
#include "utFunctions.h"
#include "utSystemConst.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The bill as the dialog shows it: its lines (deleted ones too) and the amounts shown.
TBill ShownBill(const TOrderSheet &sheet, const QString &billNo, const QString &operatorName) {
    // Takes the head fields and amounts from the sheet's displayed text. A paid text that does not
    // parse becomes a zero TCurrency.
    TBill bill;
    bill.BillNo = billNo;
    bill.UserName = operatorName;
    bill.TableNum = sheet.tableText();
    bill.BillDateTime = sheet.billDateText();
    bill.Amount = TCurrency::Parse(sheet.amountText());
    bill.Paid = TCurrency::Parse(sheet.paidText()).value_or(TCurrency());
    for (const TOrderLine &line : sheet.lines()->lines())
        bill.Lines.append({line.SID, line.foodname, line.unit, line.price, line.costprice, line.qty, line.status,
                           line.amount(), line.hobby});
    return bill;
}

// The working-window text shared by all three print actions.
QString Printing() {
    return QStringLiteral("正在打印...");
}

// Copies the picked printer's fields into the row that TPrintBase::Printer takes.
TPrinterRow PickedPrinter(const TPrinterChoice &choice) {
    return {choice.PrintName, choice.PrinterName, choice.Model, choice.Brand, choice.PageSize};
}

} // namespace

// The sheet columns include deleted lines and the operator. The bill is loaded at the end of the
// constructor, before the dialog is shown.
TfrmDlgPrintOrderBill::TfrmDlgPrintOrderBill(const QString &billNo, const QString &operatorName, QWidget *parent)
    : QDialog(parent), FBillNo(billNo), FOperator(operatorName),
      sheet_(new TOrderSheet({TOrderLinesModel::BillDate, TOrderLinesModel::FoodName, TOrderLinesModel::Unit,
                              TOrderLinesModel::Price, TOrderLinesModel::Qty, TOrderLinesModel::Amount,
                              TOrderLinesModel::Hobby, TOrderLinesModel::Cooker, TOrderLinesModel::Operator,
                              TOrderLinesModel::Deleted},
                             this)),
      btnPrint(TouchButton(QStringLiteral("打印订单"), this)), btnAdded(TouchButton(QStringLiteral("加菜单"), this)),
      btnTicket(TouchButton(QStringLiteral("补打厨房单"), this)) {
    setWindowTitle(QStringLiteral("打印订单"));
    setFont(TouchFont(font()));
    btnAdded->setToolTip(QStringLiteral("存在加菜单则打印"));
    btnTicket->setToolTip(QStringLiteral("选中的菜品重新打印厨房小票（或双击该行）"));
    auto *btnClose = TouchButton(QStringLiteral("关闭"), this);
    connect(btnPrint, &QPushButton::clicked, this, &TfrmDlgPrintOrderBill::btnPrintClick);
    connect(btnAdded, &QPushButton::clicked, this, &TfrmDlgPrintOrderBill::btnAddedClick);
    // Works only on a current row; without one, the user is told that nothing is selected.
    connect(btnTicket, &QPushButton::clicked, this, [this] {
        if (sheet_->currentRow() < 0)
            ShowWarnMsg(QStringLiteral("没有选择数据"));
        else
            PrintTicketAgain(sheet_->currentRow());
    });
    connect(btnClose, &QPushButton::clicked, this, &TfrmDlgPrintOrderBill::reject);
    // Queued, so the printer picker and worker start after the view has finished handling the
    // double click.
    connect(
        sheet_->grid(), &QTableView::doubleClicked, this,
        [this](const QModelIndex &index) { PrintTicketAgain(index.row()); }, Qt::QueuedConnection);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnAdded);
    buttons->addWidget(btnTicket);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(sheet_, 1);
    layout->addLayout(buttons);
    resize(1200, 720);
    FormShow();
}

void TfrmDlgPrintOrderBill::FormShow() {
    sheet_->load(FBillNo, QStringLiteral("打印订单出错："));
}

// Shows every notice, logs bad data as an error, and reports whether the job reached paper.
bool TfrmDlgPrintOrderBill::Told(const TPrintOutcome &outcome) {
    for (const QString &notice : outcome.notices)
        ShowWarning(notice);
    if (!outcome.badData.isEmpty())
        WriteLog(outcome.badData, true);
    return outcome.printed;
}

// Ignored while busy. With no lines loaded, the user is asked to try again later. The printer is
// picked with "订单" as its third field, and cancelling stops here. The bill and printer are copied
// into the worker. On finish, the dialog closes with Accepted when the bill printed, and otherwise
// with MsgBox::IdNo as its result code.
void TfrmDlgPrintOrderBill::btnPrintClick() {
    if (busy_)
        return;
    if (sheet_->lines()->rowCount() == 0) {
        ShowMsgBox(QStringLiteral("数据还在同步中，请稍候再试.."), QStringLiteral("提示"), MsgBox::OK);
        return;
    }
    const TPrinterChoice choice = PrinterPicker().pick({QString(), QString(), QStringLiteral("订单")});
    if (!choice.Selected)
        return;
    const TBill bill = ShownBill(*sheet_, FBillNo, FOperator);
    const TPrinterRow printer = PickedPrinter(choice);
    RunDialogWork<TPrintOutcome>(
        this, busy_, Printing(),
        [bill, printer] {
            TPrintBase job;
            job.Printer() = printer;
            job.Bill() = bill;
            return job.PrintBill();
        },
        [this](const TPrintOutcome &outcome) { done(Told(outcome) ? QDialog::Accepted : MsgBox::IdNo); });
}

// Rows outside the sheet are ignored. A pick with no print name counts as cancelled. The line,
// table, order time and login are all copied on the GUI thread before the worker starts.
void TfrmDlgPrintOrderBill::PrintTicketAgain(int row) {
    if (busy_ || row < 0 || row >= sheet_->lines()->rowCount())
        return;
    const TPrinterChoice choice = PrinterPicker().pick({});
    if (!choice.Selected || choice.PrintName.isEmpty())
        return;
    const TOrderLine line = sheet_->lines()->line(row);
    const QString table = sheet_->tableText();
    const QString orderTime = sheet_->head() ? sheet_->head()->ordertime : QString();
    const TLoginSnapshot login = CurrentLogin();
    const QString printName = choice.PrintName;
    RunDialogWork<TPrintOutcome>(
        this, busy_, Printing(),
        [=] {
            try {
                TPrintBase job;
                // An unknown printer name yields an empty outcome without printing.
                if (!job.SetPrinter(printName))
                    return TPrintOutcome{};
                // The same ticket as the kitchen pass prints, cooking wish included.
                job.SetCookerBillPrepared(table, line.foodname, line.unit, line.billdate, orderTime, line.cooker,
                                          line.username, QString::number(line.qty), line.hobby);
                const TPrintOutcome outcome = job.PrintCookerBill();
                // A line taken at the till in a local run mode is unknown to the cloud.
                if (outcome.printed && line.hasCloudId())
                    TPrintDispatch::NetSetPrintTag(login, line.SID, TPrintTag::Body);
                return outcome;
            } catch (const std::exception &error) {
                WriteLog(QStringLiteral("打印厨房单出错：") + QString::fromUtf8(error.what()), true);
                return TPrintOutcome{};
            }
        },
        [](const TPrintOutcome &outcome) { Told(outcome); });
}

// Checks for added lines on the GUI thread first. A database error is only logged, and no lines
// means a warning; in both cases no worker is started.
void TfrmDlgPrintOrderBill::btnAddedClick() {
    if (busy_)
        return;
    bool added = false;
    try {
        added = HasNewLines(FBillNo);
    } catch (const TDbError &error) {
        WriteLog(QStringLiteral("打印加菜单出错：") + error.message(), true);
        return;
    }
    if (!added) {
        ShowWarnMsg(QStringLiteral("没有要打印的加菜清单"));
        return;
    }
    const QString billNo = FBillNo;
    RunDialogWork<TDeskBillOutcome>(
        this, busy_, Printing(),
        [billNo] {
            TPrintDispatch dispatch;
            TDeskBillOutcome outcome;
            try {
                // A failure is logged, and the default outcome is returned after the reports have
                // been waited for.
                outcome = dispatch.doPrintBill(billNo);
            } catch (const std::exception &error) {
                WriteLog(QStringLiteral("打印加菜单出错：") + QString::fromUtf8(error.what()), true);
            }
            dispatch.waitForReports(-1); // each report ends within the cloud's time-out
            return outcome;
        },
        [this](const TDeskBillOutcome &outcome) {
            for (const QString &notice : outcome.notices)
                ShowWarning(notice);
            // When the dispatch names a printer with no setup, the picker opens with
            // TPrintBase::OrderPrinterName in its second field. The chosen printer is stored for
            // that name under SysInfo.admin, and cancelling stores nothing.
            if (!outcome.unsetPrinter.isEmpty()) {
                const TPrinterChoice choice =
                    PrinterPicker().pick({QString(), TPrintBase::OrderPrinterName, QString()});
                if (choice.Selected) {
                    try {
                        AddPickedPrinter(DmConn().connection(), SysInfo.admin, outcome.unsetPrinter,
                                         PickedPrinter(choice));
                    } catch (const TDbError &error) {
                        WriteLog(QStringLiteral("处理打印机出错：") + error.message(), true);
                    }
                }
            }
            // Reloads the sheet so it shows the state after printing.
            FormShow();
        });
}

// Closing is refused while a print job runs.
void TfrmDlgPrintOrderBill::reject() {
    if (!busy_)
        QDialog::reject();
}
