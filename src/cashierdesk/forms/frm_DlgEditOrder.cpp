/*
 * Lists one order's lines in a TOrderSheet and lets the selected line be edited in place or
 * deleted. EditItemClick switches the model to editing, shows the number keypad and opens the
 * line's quantity cell. A line's changes are written to the database when the grid's current row
 * moves off it; LeaveLine forces that move by clearing the current index. DeleteItemClick stores
 * any pending change, asks the cloud to delete the line on a worker, then marks the line deleted
 * locally and reloads the sheet. busy_, held during the deletion, blocks both actions and closing.
 */
#include "frm_DlgEditOrder.h"

#include "DialogWork.h"
#include "OnScreenKeypad.h"
#include "OrderSheet.h"
#include "Prompts.h"
#include "TouchStyle.h"
#include "dmOrderMaintenance.h"
#include "dmSql.h"
#include "uCloudActions.h"
#include "uHTTPS.h"
#include "uRestJsonBean.h"
#include "utFunctions.h"
#include "utSystemConst.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// What the cloud said to a line's deletion.
enum class TDeleteAnswer { NoAnswer, Refused, Deleted };

// The price and quantity fields of a line being edited: digits (and "." for the price), large enough for a finger.
class TLineFieldDelegate : public QStyledItemDelegate {
public:
    explicit TLineFieldDelegate(TOrderLinesModel *lines, QObject *parent)
        : QStyledItemDelegate(parent), lines_(lines) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override {
        auto *edit = new QLineEdit(parent);
        // The price accepts up to six digits and two decimals, so "123456.78" passes and "12.345"
        // cannot be typed. Every other column accepts up to four digits, for example "9999". Both
        // patterns also accept an empty field.
        const bool price = lines_->columnKind(index.column()) == TOrderLinesModel::Price;
        edit->setValidator(new QRegularExpressionValidator(
            QRegularExpression(price ? QStringLiteral("[0-9]{0,6}(\\.[0-9]{0,2})?") : QStringLiteral("[0-9]{0,4}")),
            edit));
        edit->setAccessibleName(TOrderLinesModel::Caption(lines_->columnKind(index.column())));
        return edit;
    }

private:
    TOrderLinesModel *lines_;
};

} // namespace

TfrmDlgEditOrder::TfrmDlgEditOrder(const QString &billNo, int billStatus, QWidget *parent)
    : QDialog(parent), FBillNo(billNo), FBillStatus(billStatus),
      sheet_(new TOrderSheet({TOrderLinesModel::BillDate, TOrderLinesModel::FoodName, TOrderLinesModel::Price,
                              TOrderLinesModel::Qty, TOrderLinesModel::Amount, TOrderLinesModel::Hobby,
                              TOrderLinesModel::Operator, TOrderLinesModel::Deleted, TOrderLinesModel::Remark},
                             this)),
      keypad_(new TOnScreenKeypad(this, TOnScreenKeypad::Numbers)),
      btnEdit(TouchButton(QStringLiteral("修改项"), this)), btnDelete(TouchButton(QStringLiteral("删除项"), this)),
      menu_(new QMenu(this)) {
    setWindowTitle(QStringLiteral("修改订单"));
    setFont(TouchFont(font()));
    QTableView *grid = sheet_->grid();
    // One delegate serves every column; any column whose kind is not Price gets the four-digit
    // rule.
    grid->setItemDelegate(new TLineFieldDelegate(sheet_->lines(), grid));
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &, const QModelIndex &previous) {
                // The row being left is stored only when the previous index is valid, so the first
                // selection stores nothing.
                if (previous.isValid())
                    StoreLeftLine(previous.row());
            });

    connect(menu_->addAction(QStringLiteral("修改项")), &QAction::triggered, this, &TfrmDlgEditOrder::EditItemClick);
    connect(menu_->addAction(QStringLiteral("删除项")), &QAction::triggered, this, &TfrmDlgEditOrder::DeleteItemClick);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint &at) {
        // A right-click on a cell first makes it current so the menu acts on that line; on empty
        // space the menu opens on whatever line is current.
        const QModelIndex index = grid->indexAt(at);
        if (index.isValid())
            grid->setCurrentIndex(index);
        menu_->popup(grid->viewport()->mapToGlobal(at));
    });
    connect(btnEdit, &QPushButton::clicked, this, &TfrmDlgEditOrder::EditItemClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmDlgEditOrder::DeleteItemClick);
    auto *btnClose = TouchButton(QStringLiteral("关闭"), this);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    keypad_->setMaximumWidth(360);
    keypad_->hide(); // shown while a line is being edited
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnEdit);
    buttons->addWidget(btnDelete);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    auto *body = new QHBoxLayout;
    body->addWidget(sheet_, 1);
    body->addWidget(keypad_, 0, Qt::AlignBottom);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    resize(1200, 760);
    FormShow();
}

void TfrmDlgEditOrder::FormShow() {
    sheet_->load(FBillNo, QStringLiteral("显示订单出错："));
}

int TfrmDlgEditOrder::LineToChange(const QString &paidRefusal) {
    if (busy_)
        return -1;
    // A bill status of 2 refuses both editing and deleting with the caller's message.
    if (FBillStatus == 2) {
        ShowMsgBox(paidRefusal, QStringLiteral("提示"), MsgBox::OK);
        return -1;
    }
    const int row = sheet_->currentRow();
    // The warning is shown and the negative row is still returned, so callers stop on row < 0
    // alone.
    if (row < 0)
        ShowWarnMsg(QStringLiteral("没有选择数据"));
    return row;
}

void TfrmDlgEditOrder::EditItemClick() {
    const int row = LineToChange(QStringLiteral("收款的订单不能修改!"));
    if (row < 0)
        return;
    TOrderLinesModel *lines = sheet_->lines();
    lines->setEditing(true);
    keypad_->show();
    QTableView *grid = sheet_->grid();
    const QModelIndex qty = lines->index(row, lines->column(TOrderLinesModel::Qty));
    // Making the quantity cell current also changes the current row, which stores the previously
    // current line if it had changes.
    grid->setCurrentIndex(qty);
    // From here on, touching, clicking or typing into a cell opens it, not only the explicit edit
    // call that follows.
    grid->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                          QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed);
    grid->edit(qty);
}

void TfrmDlgEditOrder::StoreLeftLine(int row) {
    TOrderLinesModel *lines = sheet_->lines();
    // A row out of range or without changes is skipped.
    if (row < 0 || row >= lines->rowCount() || !lines->changed(row))
        return;
    try {
        StoreEditedLine(FBillNo, lines->line(row));
        // forget is reached only after StoreEditedLine succeeded; on a database error the row is
        // left as the model holds it and a warning is shown.
        lines->forget(row);
    } catch (const TDbError &error) {
        WriteLog(QStringLiteral("修改订单出错：") + error.message(), true);
        ShowWarnMsg(QStringLiteral("修改没有保存！"));
    }
}

// The line being edited is left: its typing is taken and the line stored.
void TfrmDlgEditOrder::LeaveLine() {
    QTableView *grid = sheet_->grid();
    if (grid->currentIndex().isValid())
        grid->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

void TfrmDlgEditOrder::DeleteItemClick() {
    const int row = LineToChange(QStringLiteral("收款的订单不能删除!"));
    if (row < 0)
        return;
    // The line is copied before any question or reload, so the result handler still has its SID
    // after the sheet is read again.
    const TOrderLine line = sheet_->lines()->line(row);
    if (ShowMsgBox(QStringLiteral("确定要删除点菜？"), QGuiApplication::applicationDisplayName(),
                   MsgBox::YesNo | MsgBox::IconQuestion | MsgBox::DefButton2) != MsgBox::IdYes)
        return;
    LeaveLine(); // a change typed into another field is stored first
    const QString url = DelDetailsRequest(CurrentLogin(), line.SID, line.billno);
    RunDialogWork<TDeleteAnswer>(
        this, busy_, QStringLiteral("正在删除..."),
        [url] {
            bool requestFailed = false; // logged by the request
            const QString text = HttpGetChecked(url, requestFailed);
            // A failed request or a body without "success" counts as no answer, and the handler
            // then shows nothing.
            if (requestFailed || !text.contains(QStringLiteral("success")))
                return TDeleteAnswer::NoAnswer;
            try {
                // Only a success value of "1" counts as deleted; any other value, or a body that
                // cannot be parsed, counts as refused.
                return TRestJsonBean(text).success() == QLatin1String("1") ? TDeleteAnswer::Deleted
                                                                           : TDeleteAnswer::Refused;
            } catch (const std::exception &error) {
                WriteLog(QStringLiteral("删除点菜出错：") + QString::fromUtf8(error.what()), true);
                return TDeleteAnswer::Refused;
            }
        },
        [this, line](TDeleteAnswer answer) {
            if (answer == TDeleteAnswer::NoAnswer)
                return;
            if (answer == TDeleteAnswer::Refused) {
                ShowWarning(QStringLiteral("删除错误！"));
                return;
            }
            try {
                // The cloud has already deleted the line, so a failure to mark it here is only
                // logged and success is still reported.
                MarkLineDeleted(FBillNo, line.SID);
            } catch (const TDbError &error) {
                WriteLog(QStringLiteral("删除点菜出错：") + error.message(), true);
            }
            ShowWarning(QStringLiteral("成功删除！"));
            // Reloading shows the line with "是" under "删除".
            FormShow();
        });
}

void TfrmDlgEditOrder::done(int result) {
    if (busy_)
        return; // the deletion under way ends first
    // A pending edit is stored before any close goes through.
    LeaveLine();
    QDialog::done(result);
}
