/*
 * Builds the booking dialog for one table and sends the booking. btnOkClick checks the phone
 * number first. It then books through the local database in the local run modes, and through the
 * cloud in the others. Each path runs its work through RunDialogWork with busy_ and ends in
 * booked, which shows the result and closes the dialog. reject does nothing while busy_ is set.
 */
#include "frm_DlgBookTable.h"

#include "Clock.h"
#include "DialogWork.h"
#include "OnScreenKeypad.h"
#include "Prompts.h"
#include "TouchDateTime.h"
#include "TouchStyle.h"
#include "dmBookings.h"
#include "dmSql.h"
#include "uCloudActions.h"
#include "utSystemConst.h"

#include <QDateTimeEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("提示");

// How a local booking ended: the error for the log, empty when it was stored.
struct TLocalOutcome {
    QString error;
};

} // namespace

TfrmDlgBookTable::TfrmDlgBookTable(const QString &tableNum, QWidget *parent)
    : QDialog(parent), FtableNum(tableNum), edtTable(new QLineEdit(tableNum, this)), edtPhone(new QLineEdit(this)),
      dtpEntry(new TTouchDateTime(Now(), this)), btnOk(TouchButton(QStringLiteral("确定预约"), this)) {
    setWindowTitle(QStringLiteral("预约订房/台"));
    setFont(TouchFont(font()));
    // The table comes from the caller and is shown read only; only the phone number and the
    // seating time are entered here.
    edtTable->setReadOnly(true);
    for (QLineEdit *edit : {edtTable, edtPhone})
        edit->setMinimumHeight(kTouchTarget);
    edtPhone->setMaxLength(20);
    // The phone field asks for a dial-pad input method; the number itself is checked only when
    // 确定预约 is pressed.
    edtPhone->setInputMethodHints(Qt::ImhDialableCharactersOnly);

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("选中台号"), edtTable);
    fields->addRow(QStringLiteral("预约人电话："), edtPhone);
    fields->addRow(QStringLiteral("入 席 时 间："), dtpEntry);
    edtTable->setAccessibleName(QStringLiteral("选中台号"));
    edtPhone->setAccessibleName(QStringLiteral("预约人电话："));
    dtpEntry->edit()->setAccessibleName(QStringLiteral("入 席 时 间："));

    auto *btnClose = TouchButton(QStringLiteral("关闭"), this);
    connect(btnOk, &QPushButton::clicked, this, &TfrmDlgBookTable::btnOkClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmDlgBookTable::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnClose);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(new TOnScreenKeypad(this, TOnScreenKeypad::Numbers), 1);
    layout->addLayout(buttons);
    resize(620, 720);
    edtPhone->setFocus();
}

bool TfrmDlgBookTable::PhoneAccepted(const QString &phone) {
    const QString number = phone.trimmed();
    // 11 characters with 13 or 15 first: 13812345678 passes, while 14812345678 and the
    // 10-character 1381234567 fail.
    if (number.size() != 11 || !(number.startsWith(QLatin1String("13")) || number.startsWith(QLatin1String("15"))))
        return false;
    // The prefix check already proved the first two characters are digits, so the loop starts at
    // the third.
    for (qsizetype at = 2; at < number.size(); ++at)
        if (number.at(at) < QLatin1Char('0') || number.at(at) > QLatin1Char('9'))
            return false;
    return true;
}

void TfrmDlgBookTable::btnOkClick() {
    if (busy_)
        return;
    const QString phone = edtPhone->text().trimmed();
    if (!PhoneAccepted(phone)) {
        // A rejected number leaves the dialog open for another try.
        ShowMsgBox(QStringLiteral("输入了错误的手机号码！"), kCaption, MsgBox::OK);
        return;
    }
    // Only the two local run modes book locally; every other mode goes to the cloud.
    if (SysInfo.LoginModel == lmLocalData || SysInfo.LoginModel == lmLocalView)
        bookLocally(phone);
    else
        bookInCloud(phone);
}

void TfrmDlgBookTable::bookLocally(const QString &phone) {
    const TLoginSnapshot login = CurrentLogin();
    // The booking is built from the table and the current login before the work starts, and the
    // work captures it by value.
    const TLocalBooking booking{FtableNum, phone, login.UserCode, login.UserName, login.admin};
    RunDialogWork<TLocalOutcome>(
        this, busy_, QStringLiteral("正在预约..."),
        [booking] {
            try {
                StoreLocalBooking(booking);
                return TLocalOutcome{};
            } catch (const TDbError &error) {
                // The exception is caught inside the work and comes back as text, so no exception
                // leaves it.
                return TLocalOutcome{error.message()};
            }
        },
        [this](const TLocalOutcome &outcome) {
            if (!outcome.error.isEmpty())
                WriteLog(QStringLiteral("预约台房出错：") + outcome.error, true);
            booked(outcome.error.isEmpty());
        });
}

void TfrmDlgBookTable::bookInCloud(const QString &phone) {
    // The seating time in the station's own date and time form, which the cloud reads without regard to locale.
    const QString entry = dtpEntry->dateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString url = SetBookOrderRequest(CurrentLogin(), FtableNum, phone, entry);
    RunDialogWork<TCloudReply>(
        this, busy_, QStringLiteral("正在预约..."), [url] { return AskCloud(url, true); },
        [this](const TCloudReply &reply) {
            if (!reply.error.isEmpty())
                WriteLog(QStringLiteral("预约台房出错：") + reply.error, true);
            // Only a reply success of 1 counts as booked; any error text is logged before the
            // result is shown.
            booked(reply.success == QLatin1String("1"));
        });
}

void TfrmDlgBookTable::booked(bool ok) {
    ShowMsgBox(ok ? QStringLiteral("预约成功") : QStringLiteral("预约台房失败！"), kCaption, MsgBox::OK);
    // The message box comes before done, so the dialog closes only after the user has seen the
    // result.
    done(ok ? QDialog::Accepted : QDialog::Rejected);
}

void TfrmDlgBookTable::reject() {
    // Escape and 关闭 are ignored while a booking runs.
    if (!busy_)
        QDialog::reject();
}
