/*
 * Shows one booking in five read-only fields and cancels it on request. The constructor builds the
 * fields and reads the booking once. showEvent starts a one-second timer that calls FormShow
 * again, and done stops it on every way out. btnCancelClick asks for confirmation, then picks
 * cancelLocally or cancelInCloud by the login model; both run their work through RunDialogWork,
 * which holds busy_ while it runs, and handle the outcome back on the screen's thread, closing
 * with done or tell. busy_ also blocks reject, so the dialog cannot be closed while a cancellation
 * is under way.
 */
#include "frm_DlgCancelOrder.h"

#include "DialogWork.h"
#include "Prompts.h"
#include "TouchStyle.h"
#include "dmBookings.h"
#include "dmSql.h"
#include "uCloudActions.h"
#include "utSystemConst.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kUpdating = QStringLiteral("正在更新数据..");
const QString kOtherError = QStringLiteral("网络错误或其它错误！");

// How a cancellation went on the worker.
struct TCancelOutcome {
    TCloudReply reply;   // the cloud's answer (cloud run modes)
    QString storeError;  // the local booking could not be removed
};

// Gives an empty string when the booking head was deleted and the database error's message
// otherwise, so a failure comes back from the worker as a value and is not thrown.
QString RemoveLocalBooking(const QString &billNo) {
    try {
        DeleteBookingHead(billNo);
        return {};
    } catch (const TDbError &error) {
        return error.message();
    }
}

} // namespace

TfrmDlgCancelOrder::TfrmDlgCancelOrder(const QString &billNo, QWidget *parent)
    : QDialog(parent), FBillNo(billNo), btnCancel(TouchButton(QStringLiteral("取消订单"), this)) {
    setWindowTitle(QStringLiteral("取消预约"));
    setFont(TouchFont(font()));
    auto *group = new QGroupBox(QStringLiteral("预约订单信息"), this);
    auto *form = new QFormLayout(group);
    // The captions' order is the order FormShow fills fields_ by index, so the two lists must stay
    // in step.
    for (const QString &caption : {QStringLiteral("台号："), QStringLiteral("用户："), QStringLiteral("方式："),
                                   QStringLiteral("预约日期："), QStringLiteral("入席时间：")}) {
        auto *field = new QLineEdit(group);
        field->setReadOnly(true);
        field->setMinimumHeight(kTouchTarget);
        field->setMinimumWidth(320);
        field->setAccessibleName(caption);
        form->addRow(caption, field);
        fields_.append(field);
    }

    auto *btnClose = TouchButton(QStringLiteral(" 关  闭"), this);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmDlgCancelOrder::btnCancelClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmDlgCancelOrder::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);

    // One indexed row read on the screen's thread: in the WAL journal a reader never waits for a writer, so the
    // service desk's writes cannot hold it up.
    TimerRead.setInterval(1000);
    connect(&TimerRead, &QTimer::timeout, this, &TfrmDlgCancelOrder::FormShow);
    // The first read happens here, so the fields are filled before the dialog shows; the timer
    // only starts in showEvent.
    FormShow();
}

void TfrmDlgCancelOrder::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Started on each show; done stops it, so no reads run after the dialog has closed.
    TimerRead.start();
}

void TfrmDlgCancelOrder::FormShow() {
    std::optional<TBookingHead> head;
    try {
        head = ReadBookingHead(FBillNo);
    } catch (const TDbError &error) {
        WriteLog(QStringLiteral("读取预约订单出错：") + error.message(), true);
    }
    // When the row is missing or the read threw, head is empty and all five fields show kUpdating
    // until a later read finds the booking.
    const QStringList values = head ? QStringList{head->tableNum, head->phone, head->userName, head->billDate,
                                                  head->orderTime}
                                    : QStringList{kUpdating, kUpdating, kUpdating, kUpdating, kUpdating};
    // Text is set only where it differs, so the reread each second leaves an unchanged field alone
    // (setText would reset its cursor and selection). values must hold as many entries as fields_.
    for (int at = 0; at < fields_.size(); ++at)
        if (fields_.at(at)->text() != values.at(at))
            fields_.at(at)->setText(values.at(at));
}

void TfrmDlgCancelOrder::btnCancelClick() {
    // While a cancellation runs, a second click is ignored.
    if (busy_)
        return;
    const int answer = ShowMsgBox(QStringLiteral("确定要取消订房/台吗？"), QGuiApplication::applicationDisplayName(),
                                  MsgBox::YesNo | MsgBox::IconQuestion | MsgBox::DefButton2);
    // Answering no closes the whole dialog as rejected, not just the question.
    if (answer != MsgBox::IdYes) {
        done(QDialog::Rejected);
        return;
    }
    // lmLocalData and lmLocalView remove only the local booking; every other login model goes to
    // the cloud first.
    if (SysInfo.LoginModel == lmLocalData || SysInfo.LoginModel == lmLocalView)
        cancelLocally();
    else
        cancelInCloud();
}

void TfrmDlgCancelOrder::cancelInCloud() {
    // The bill number and URL are copied so the worker lambda captures no members of the dialog.
    const QString billNo = FBillNo;
    const QString url = CancelOrderRequest(CurrentLogin(), billNo);
    RunDialogWork<TCancelOutcome>(
        this, busy_, QStringLiteral("正在取消预约..."),
        [url, billNo] {
            // The local booking is removed only when the cloud's success field is exactly "1";
            // otherwise storeError stays empty.
            TCancelOutcome outcome{AskCloud(url, false), {}};
            if (outcome.reply.success == QLatin1String("1"))
                outcome.storeError = RemoveLocalBooking(billNo);
            return outcome;
        },
        [this](const TCancelOutcome &outcome) {
            if (outcome.reply.requestFailed)
                return; // logged by the request; the dialog stays for another try
            // A reply error is logged and reported, and tell closes the dialog as rejected.
            if (!outcome.reply.error.isEmpty()) {
                WriteLog(QStringLiteral("取消预约出错：") + outcome.reply.error, true);
                tell(kOtherError);
                return;
            }
            if (outcome.reply.success != QLatin1String("1")) {
                tell(QStringLiteral("取消失败！"));
                return;
            }
            // Success is shown before the local store error is checked, so the user learns the
            // cloud cancellation took even when the local removal then failed and the dialog
            // closes as rejected.
            ShowMsgBox(QStringLiteral("取消成功！"), QStringLiteral("提示"), MsgBox::OK);
            if (!outcome.storeError.isEmpty()) {
                WriteLog(QStringLiteral("取消预约出错：") + outcome.storeError, true);
                tell(kOtherError);
                return;
            }
            done(QDialog::Accepted);
        });
}

void TfrmDlgCancelOrder::cancelLocally() {
    const QString billNo = FBillNo;
    RunDialogWork<QString>(
        this, busy_, QStringLiteral("正在取消预约..."), [billNo] { return RemoveLocalBooking(billNo); },
        [this](const QString &storeError) {
            if (!storeError.isEmpty()) {
                WriteLog(QStringLiteral("取消预约出错：") + storeError, true);
                tell(kOtherError);
                return;
            }
            ShowMsgBox(QStringLiteral("取消成功！"), QStringLiteral("提示"), MsgBox::OK);
            done(QDialog::Accepted);
        });
}

// Every path that reports through tell also ends the dialog as rejected.
void TfrmDlgCancelOrder::tell(const QString &text) {
    ShowMsgBox(text, QStringLiteral("提示"), MsgBox::OK);
    done(QDialog::Rejected);
}

// Overriding done makes accept, reject, tell and the success paths all stop the reread timer.
void TfrmDlgCancelOrder::done(int result) {
    TimerRead.stop();
    QDialog::done(result);
}

// The close button is connected here, so it and any other reject do nothing while busy_ is set.
void TfrmDlgCancelOrder::reject() {
    if (!busy_)
        QDialog::reject();
}
