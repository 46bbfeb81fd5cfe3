/*
 * Builds the payment dialog of one bill. The constructor fills it at once from the bill's head and
 * lines in the local database and proposes the unpaid rest as the amount to collect. Leaving the
 * member field checks the number as a mobile number and then as a member. A payment button checks
 * the amount and asks for confirmation. In the local run modes the payment is then stored at once;
 * in the others, sendPayment sends it to the cloud from a worker and stores it locally once the
 * cloud agrees. During that request busy_ blocks further clicks and closing.
 */
#include "frm_dlgcasher.h"

#include "OffScreen.h"
#include "OnScreenKeypad.h"
#include "Prompts.h"
#include "TCurrency.h"
#include "TouchStyle.h"
#include "dmPub.h"
#include "dmTillOrders.h"
#include "uCloudActions.h"
#include "uHTTPS.h"
#include "uRestJsonBean.h"
#include "utFunctions.h"
#include "utSystemConst.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Read-only fields can still be focused and selected; disabled ones, which "应收" and "已收款" use, are
// greyed out and take no focus.
QLineEdit *Field(QWidget *parent, bool readOnly, bool enabled) {
    auto *edit = new QLineEdit(parent);
    edit->setReadOnly(readOnly);
    edit->setEnabled(enabled);
    edit->setMinimumHeight(44);
    return edit;
}

// Amounts and member numbers: digits and "." only (backspace edits as usual).
void DigitsOnly(QLineEdit *edit) {
    // The pattern allows any run of digits and dots, so it does not by itself make a valid number;
    // btnPayClick parses the text before using it.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), edit));
}

// What the cloud said to one payment.
struct TPayOutcome {
    bool paid = false;
    // Empty both when the payment went through and when the HTTP request failed, since that
    // request writes its own log.
    QString error; // why the request failed, for the log
};

} // namespace

const QList<QPair<QString, QString>> &Tfrmdlgcasher::PayTypes() {
    // Built once on first use; this order sets each button's grid position and the payType string
    // sent with the payment.
    static const QList<QPair<QString, QString>> types{
        {QStringLiteral("casher"), QStringLiteral("现金收银")},
        {QStringLiteral("cardpay"), QStringLiteral("刷银行卡")},
        {QStringLiteral("alipay"), QStringLiteral("支付宝")},
        {QStringLiteral("wechatpay"), QStringLiteral("微信支付")},
        {QStringLiteral("netpay"), QStringLiteral("网上支付")},
        {QStringLiteral("mumbercard"), QStringLiteral("会员卡")},
    };
    return types;
}

Tfrmdlgcasher::Tfrmdlgcasher(const QString &billNo, QWidget *parent)
    : QDialog(parent), FBillNo(billNo), lbl_tablenum(new QLabel(this)), edt_billno(Field(this, true, true)),
      edt_billdatetime(Field(this, true, true)), edt_amount(Field(this, false, false)),
      edt_paid(Field(this, false, false)), edt_pay(Field(this, false, true)), Edit1(Field(this, false, true)),
      btnMember(new QToolButton(this)), labAmount(new QLabel(this)), gridLines(new QTableView(this)) {
    setWindowTitle(QStringLiteral("收银"));
    setFont(TouchFont(font()));
    lbl_tablenum->setFont(TouchFont(font(), 20));
    // Stays as it is only when the bill's head is not found or its amounts do not parse; otherwise
    // FormShow replaces it.
    edt_pay->setText(QStringLiteral("0.0"));
    DigitsOnly(edt_pay);
    DigitsOnly(Edit1);
    Edit1->setMaxLength(20);
    // Both leaving the field and pressing the status button run the member check, so the button
    // doubles as "check again".
    connect(Edit1, &QLineEdit::editingFinished, this, &Tfrmdlgcasher::Edit1Exit);
    btnMember->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnMember->setMinimumHeight(44);
    connect(btnMember, &QToolButton::clicked, this, &Tfrmdlgcasher::Edit1Exit);
    // FMemberValid starts false, so the button first asks for a member number.
    showMemberMark();

    auto *member = new QHBoxLayout;
    member->addWidget(Edit1, 1);
    member->addWidget(btnMember);
    auto *fields = new QFormLayout;
    fields->addRow(lbl_tablenum);
    fields->addRow(QStringLiteral("单号："), edt_billno);
    fields->addRow(QStringLiteral("时间："), edt_billdatetime);
    fields->addRow(QStringLiteral("应收："), edt_amount);
    fields->addRow(QStringLiteral("已收款："), edt_paid);
    fields->addRow(QStringLiteral("收款："), edt_pay);
    fields->addRow(QStringLiteral("会员："), member);
    Edit1->setAccessibleName(QStringLiteral("会员："));
    labAmount->setFont(TouchFont(font(), 24));
    labAmount->setStyleSheet(QStringLiteral("color: #c00000"));
    fields->addRow(QStringLiteral("合计："), labAmount);

    auto *pay = new QGridLayout;
    for (const auto &[payType, caption] : PayTypes()) {
        auto *button = TouchButton(caption, this);
        button->setMinimumHeight(72);
        // payButton() finds a button by this property later.
        button->setProperty("payType", payType);
        connect(button, &QPushButton::clicked, this, [this, payType] { btnPayClick(payType); });
        // The count before the append gives the slot: 支付宝 is the third button (size 2), so it goes
        // to row 0, column 2.
        pay->addWidget(button, int(payButtons_.size()) / 3, int(payButtons_.size()) % 3);
        payButtons_.append(button);
    }
    auto *btnClose = TouchButton(QStringLiteral("关闭"), this);
    connect(btnClose, &QPushButton::clicked, this, &Tfrmdlgcasher::reject);

    gridLines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridLines->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridLines->setAccessibleName(QStringLiteral("订单明细"));
    gridLines->verticalHeader()->hide();

    auto *left = new QVBoxLayout;
    left->addLayout(fields);
    left->addWidget(new TOnScreenKeypad(this, TOnScreenKeypad::Numbers));
    left->addLayout(pay);
    left->addWidget(btnClose, 0, Qt::AlignRight);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 2);
    layout->addWidget(gridLines, 3);
    resize(1100, 860);
    // Loaded once here, not on each show, so a dialog is meant for one payment.
    FormShow();
}

QPushButton *Tfrmdlgcasher::payButton(const QString &payType) const {
    for (QPushButton *button : payButtons_)
        if (button->property("payType").toString() == payType)
            return button;
    return nullptr;
}

void Tfrmdlgcasher::FormShow() {
    QSqlQuery head = DmConn().Exec(QStringLiteral("select * from t_orderHead where billno=:billno"),
                                   {{QStringLiteral("billno"), FBillNo}});
    // Only the first matching head row is used; with none, all head fields stay empty.
    if (head.next()) {
        const QSqlRecord row = head.record();
        edt_billdatetime->setText(row.value(QStringLiteral("billdate")).toString());
        edt_amount->setText(row.value(QStringLiteral("amount")).toString());
        edt_paid->setText(row.value(QStringLiteral("paid")).toString());
        edt_billno->setText(row.value(QStringLiteral("billno")).toString());
        Edit1->setText(row.value(QStringLiteral("numberno")).toString());
        lbl_tablenum->setText(row.value(QStringLiteral("tablenum")).toString());
    }
    auto *lines = new QSqlQueryModel(this);
    // A line belongs to the bill when either its orderno or its billno equals FBillNo.
    lines->setQuery(DmConn().Exec(QStringLiteral("select * from t_orderBody where orderno=:billno or billno=:billno"),
                                  {{QStringLiteral("billno"), FBillNo}}));
    gridLines->setModel(lines);
    // Every column of the lines is there; what the cashier reads comes first.
    const QStringList first{QStringLiteral("foodname"), QStringLiteral("price"), QStringLiteral("qty"),
                            QStringLiteral("hobby"), QStringLiteral("status")};
    for (int at = 0; at < first.size(); ++at) {
        const int column = lines->record().indexOf(first.at(at));
        if (column >= 0)
            gridLines->horizontalHeader()->moveSection(gridLines->horizontalHeader()->visualIndex(column), at);
    }
    gridLines->resizeColumnsToContents();

    const auto amount = TCurrency::Parse(edt_amount->text());
    // An empty "已收款" counts as 0, so a bill with nothing paid yet still gets a proposed amount.
    const auto paid = TCurrency::Parse(edt_paid->text().isEmpty() ? QStringLiteral("0") : edt_paid->text());
    if (amount && paid) {
        // Amount 120.00 with 20.00 already paid proposes "100.00"; if either text fails to parse,
        // neither field is changed.
        edt_pay->setText((*amount - *paid).toFixed2());
        labAmount->setText(QStringLiteral("¥") + amount->toFixed2());
    }
}

void Tfrmdlgcasher::showMemberMark() {
    btnMember->setText(FMemberValid ? QStringLiteral("正确的会员号码！") : QStringLiteral("请输入会员号码！"));
    btnMember->setIcon(
        style()->standardIcon(FMemberValid ? QStyle::SP_DialogApplyButton : QStyle::SP_MessageBoxQuestion));
}

void Tfrmdlgcasher::Edit1Exit() {
    const QString number = Edit1->text();
    // An empty field checks nothing, and FMemberValid keeps its earlier value.
    if (number.isEmpty())
        return;
    // Member numbers are mobile numbers, so text that is not one is refused before any lookup, and
    // the field is cleared.
    if (!IsMobileNo(number)) {
        FMemberValid = false;
        showMemberMark();
        ShowWarnMsg(QStringLiteral("请输入正确的手机号码！"));
        Edit1->clear();
        return;
    }
    try {
        // A database error while looking up the member is logged and counts as not a member.
        FMemberValid = IsMember(number);
    } catch (const TDbError &error) {
        WriteLog(QStringLiteral("查找会员出错：") + error.message(), true);
        FMemberValid = false;
    }
    showMemberMark();
    if (!FMemberValid) {
        ShowWarnMsg(QStringLiteral("不存在该会员号！"));
        Edit1->clear();
    }
}

void Tfrmdlgcasher::btnPayClick(const QString &payType) {
    if (busy_)
        return;
    sPaid = edt_pay->text();
    // Only the exact texts "0" and "0.00" take this path, which closes the dialog with IdYes
    // without storing anything.
    if (sPaid == QLatin1String("0") || sPaid == QLatin1String("0.00")) {
        ShowWarnMsg(QStringLiteral("收款金额为 0 ."));
        done(MsgBox::IdYes);
        return;
    }
    // Whatever is typed is stored as a number; a text that is none is refused here instead of failing later.
    const auto amount = TCurrency::Parse(sPaid);
    if (!amount) {
        ShowWarnMsg(QStringLiteral("请输入正确的收款金额！"));
        return;
    }
    // No is the default button, so Enter does not confirm by mistake; any answer but Yes closes
    // the dialog without a payment.
    const int answer = ShowMsgBox(QStringLiteral("合计：") + sPaid + QStringLiteral("，确定收银? "),
                                  QGuiApplication::applicationDisplayName(),
                                  MsgBox::YesNo | MsgBox::IconQuestion | MsgBox::DefButton2);
    if (answer != MsgBox::IdYes) {
        done(MsgBox::IdYes);
        return;
    }
    // The parsed amount in currency units, turned into a double by dividing by TCurrency::Scale.
    const double paid = double(amount->units()) / TCurrency::Scale;
    const int mode = SysInfo.LoginModel;
    // The local run modes have no cloud: the payment goes straight into the order, and a database
    // error closes the dialog as Rejected.
    if (mode == lmLocalData || mode == lmLocalView) {
        try {
            StoreTillPayment(FBillNo, Edit1->text(), paid, true);
        } catch (const TDbError &error) {
            WriteLog(QStringLiteral("收款处理出错：") + error.message(), true);
            ShowWarnMsg(QStringLiteral("收款失败"));
            done(QDialog::Rejected);
            return;
        }
        ShowWarnMsg(QStringLiteral("收款处理成功"));
        done(MsgBox::IdYes);
        return;
    }
    // Every other run mode pays through the cloud.
    sendPayment(payType, paid);
}

void Tfrmdlgcasher::sendPayment(const QString &payType, double paid) {
    const QString member = Edit1->text();
    // The URL carries the amount as typed (sPaid), while the local record afterwards uses the
    // parsed paid.
    const QString url = SetPaidRequest(CurrentLogin(), FBillNo, sPaid, member, payType);
    busy_ = true;
    // The whole dialog is disabled until the callback below enables it again.
    setEnabled(false);
    ShowDoing(QStringLiteral("正在收款..."));
    RunOffScreen<TPayOutcome>(
        this,
        [url] {
            bool requestFailed = false; // logged by the request
            const QString text = HttpGetChecked(url, requestFailed);
            if (requestFailed)
                return TPayOutcome{false, {}};
            try {
                TRestJsonBean answer(text);
                // The payment counts only when the answer's success field is exactly "1"; any
                // other value counts as refused.
                return TPayOutcome{answer.success() == QLatin1String("1"), {}};
            } catch (const EJsonError &error) {
                // A JSON parse error travels back as text because the log is written in the
                // callback, not on the worker.
                return TPayOutcome{false, QString::fromUtf8(error.what())};
            }
        },
        [this, member, paid](const TPayOutcome &outcome) {
            CloseDoing();
            busy_ = false;
            setEnabled(true);
            if (!outcome.error.isEmpty())
                WriteLog(QStringLiteral("收款请求出错：") + outcome.error, true);
            if (!outcome.paid) {
                ShowWarnMsg(QStringLiteral("收款失败"));
                // A cloud refusal is the one way a payment button ends this path as Rejected
                // instead of IdYes.
                done(QDialog::Rejected);
                return;
            }
            try {
                // The order's status is left to the next order sync.
                StoreTillPayment(FBillNo, member, paid, false);
            } catch (const TDbError &error) {
                // The cloud has already taken the payment, so a failed local record is only logged
                // and the cashier still sees success.
                WriteLog(QStringLiteral("收款处理出错：") + error.message(), true);
            }
            ShowWarnMsg(QStringLiteral("收款成功"));
            done(MsgBox::IdYes);
        });
}

void Tfrmdlgcasher::reject() {
    // Escape and "关闭" do nothing while a payment request runs, so the dialog is still there when
    // the callback answers.
    if (!busy_)
        QDialog::reject();
}
