/*
 * Drives the cashier dialog Tfrmdlgcasher against a test database seeded with a 58.5 bill of which
 * 20 is already paid. It checks what the dialog shows, what it stores in t_orderHead and what it
 * reports through the scripted prompts. SetUp inserts the head and one body row. Pay types an
 * amount, clicks a payment button and waits until the dialog is no longer busy. Head folds paid,
 * status, member number and whether paydate is set into one string such as "20.0/1//0", so a
 * single expectation covers the stored state. CloudCheckoutTest adds a simulated cloud and a
 * second bill placed there, and expects nothing stored locally when the cloud refuses or cannot be
 * reached.
 */
#include "OrderingFixture.h"

#include "Prompts.h"
#include "frm_dlgcasher.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest/QTest>

class CheckoutTest : public OrderingTest {
protected:
    void SetUp() override {
        OrderingTest::SetUp();
        // Amount 58.5 with 20 paid makes the suggested remainder 38.50, which
        // ShowsTheOrderAndTheRemainder checks.
        AddHead(QStringLiteral("C1801261430054711"), QStringLiteral("A05"), 58.5, 20);
        dm->Exec(QStringLiteral("insert into t_orderBody (billno,tablenum,foodno,foodname,price,qty) values "
                                "('C1801261430054711','A05',1011,'水煮牛肉/中份',58.5,1)"));
    }

    // Every head starts with status 1 and an empty member number. The values are bound by name, so
    // bill numbers and tables need no quoting.
    void AddHead(const QString &billNo, const QString &table, double amount, double paid) {
        dm->Exec(QStringLiteral("insert into t_orderHead (billno,tablenum,amount,paid,status,numberno) "
                                "values (:billno,:table,:amount,:paid,1,'')"),
                 {{QStringLiteral("billno"), billNo},
                  {QStringLiteral("table"), table},
                  {QStringLiteral("amount"), amount},
                  {QStringLiteral("paid"), paid}});
    }

    // The comparison (paydate is not null) yields 0 or 1. So "20.0/1//0" reads as paid 20.0,
    // status 1, no member and no pay date.
    QString Head(const QString &billNo) {
        return Scalar(QStringLiteral("select paid||'/'||status||'/'||coalesce(numberno,'')||'/'||"
                                     "(paydate is not null) from t_orderHead where billno=:b"),
                      {{QStringLiteral("b"), billNo}})
            .toString();
    }

    // Types the amount and presses a payment button; the dialog's result once it closed.
    int Pay(Tfrmdlgcasher &dialog, const QString &amount, const QString &payType = QStringLiteral("casher")) {
        dialog.payEdit()->setText(amount);
        QTest::mouseClick(dialog.payButton(payType), Qt::LeftButton);
        // The test polls busy() because the click may return before the payment finishes. The 30
        // seconds leave room for the cloud cases, including the unreachable one.
        WaitUntil([&] { return !dialog.busy(); }, std::chrono::seconds(30));
        EXPECT_FALSE(dialog.isVisible());
        return dialog.result();
    }

    const QString bill = QStringLiteral("C1801261430054711");
};

TEST_F(CheckoutTest, ShowsTheOrderAndTheRemainder) {
    Tfrmdlgcasher dialog(bill);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("收银"));
    // 58.5 minus the 20 already paid gives 38.50, shown with two decimals.
    EXPECT_EQ(dialog.payEdit()->text(), QStringLiteral("38.50"));
    EXPECT_EQ(dialog.amountLabel()->text(), QStringLiteral("¥58.50"));
    EXPECT_EQ(dialog.memberStatus()->text(), QStringLiteral("请输入会员号码！"));
    QStringList captions;
    // Builds "caption=payType" pairs in the order PayTypes() returns them, so the expectation pins
    // both each button's caption and the order of the keys.
    for (const auto &[payType, caption] : Tfrmdlgcasher::PayTypes())
        captions << dialog.payButton(payType)->text() + QLatin1Char('=') + payType;
    EXPECT_EQ(captions.join(QLatin1Char(',')),
              QStringLiteral("现金收银=casher,刷银行卡=cardpay,支付宝=alipay,微信支付=wechatpay,网上支付=netpay,"
                             "会员卡=mumbercard"));

    QLineEdit *pay = dialog.payEdit();
    pay->clear();
    // The mixed keys test the field's filter: letters, "-" and ";" are dropped, so "1a2.5-x;"
    // leaves "12.5".
    QTest::keyClicks(pay, QStringLiteral("1a2.5-x;"));
    EXPECT_EQ(pay->text(), QStringLiteral("12.5")) << "only digits and . are taken";
    QTest::keyClick(pay, Qt::Key_Backspace);
    EXPECT_EQ(pay->text(), QStringLiteral("12."));
}

TEST_F(CheckoutTest, LocalPaymentsAddUpAndZeroIsRefused) {
    SysInfo.LoginModel = lmLocalData;
    // Every step opens a fresh dialog on the same bill, so the amounts accumulate. "0" and "0.00"
    // are refused and nothing is stored. "0.0" is accepted and sets status 2 and the pay date
    // while paid stays 20.0. Then 20 + 10.25 = 30.25 and 30.25 + 28.25 = 58.5.
    const struct {
        QString typed;
        QStringList said;
        QString head;
    } steps[] = {
        {QStringLiteral("0"), {QStringLiteral("收款金额为 0 .")}, QStringLiteral("20.0/1//0")},
        {QStringLiteral("0.00"), {QStringLiteral("收款金额为 0 .")}, QStringLiteral("20.0/1//0")},
        {QStringLiteral("0.0"), {QStringLiteral("收款处理成功")}, QStringLiteral("20.0/2//1")},
        {QStringLiteral("10.25"), {QStringLiteral("收款处理成功")}, QStringLiteral("30.25/2//1")},
        {QStringLiteral("28.25"), {QStringLiteral("收款处理成功")}, QStringLiteral("58.5/2//1")},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.typed.toStdString());
        prompts->clear();
        // Clearing the prompts makes texts() hold only this step's warnings. The default Yes
        // confirms the question each payment asks.
        prompts->setDefaultAnswer(MsgBox::IdYes);
        Tfrmdlgcasher dialog(bill);
        dialog.show();
        // Even the refused zero amounts return IdYes, so only the warning text and Head tell a
        // refusal from a success.
        EXPECT_EQ(Pay(dialog, step.typed), MsgBox::IdYes);
        EXPECT_EQ(prompts->texts(QStringLiteral("warnMessage")), step.said);
        EXPECT_EQ(Head(bill), step.head);
        // sPaid keeps the typed text verbatim, for example "0.00" rather than 0.
        EXPECT_EQ(dialog.sPaid, step.typed);
    }
    // The prompts were last cleared before the final step, so these calls belong to it. Its first
    // call is the confirmation quoting the typed 28.25.
    const auto questions = prompts->calls();
    ASSERT_FALSE(questions.isEmpty());
    EXPECT_EQ(questions.first().text, QStringLiteral("合计：28.25，确定收银? "));
    // DefButton2 makes No the default button of the confirmation.
    EXPECT_EQ(questions.first().flags, MsgBox::YesNo | MsgBox::IconQuestion | MsgBox::DefButton2);
}

TEST_F(CheckoutTest, NoAtTheQuestionStoresNothing) {
    SysInfo.LoginModel = lmLocalView;
    // Only the next question is answered No. Later prompts fall back to the default answer.
    prompts->setNextAnswer(MsgBox::IdNo);
    Tfrmdlgcasher dialog(bill);
    dialog.show();
    // The dialog still closes with IdYes after the No, so the unchanged head and the absent
    // warning are what show that nothing was paid.
    EXPECT_EQ(Pay(dialog, QStringLiteral("38.50")), MsgBox::IdYes);
    EXPECT_EQ(Head(bill), QStringLiteral("20.0/1//0"));
    EXPECT_TRUE(prompts->texts(QStringLiteral("warnMessage")).isEmpty());
}

TEST_F(CheckoutTest, MemberNumbersAreCheckedOnLeavingTheField) {
    dm->Exec(QStringLiteral("insert into t_customer (custno,custname) values ('13912345678','张三')"));
    // Two numbers are refused by the phone check: one 11 digits long and one only 10. One is well
    // formed but unknown. Only the customer inserted above stays in the field and turns the status
    // label to its accepted text.
    const struct {
        QString typed;
        QString said;
        QString left;
        QString mark;
    } cases[] = {
        {QStringLiteral("14912345678"), QStringLiteral("请输入正确的手机号码！"), QString(),
         QStringLiteral("请输入会员号码！")},
        {QStringLiteral("1391234567"), QStringLiteral("请输入正确的手机号码！"), QString(),
         QStringLiteral("请输入会员号码！")},
        {QStringLiteral("13812345678"), QStringLiteral("不存在该会员号！"), QString(),
         QStringLiteral("请输入会员号码！")},
        {QStringLiteral("13912345678"), QString(), QStringLiteral("13912345678"), QStringLiteral("正确的会员号码！")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        prompts->clear();
        Tfrmdlgcasher dialog(bill);
        dialog.show();
        // Focus changes only deliver focus events inside the active window, so the dialog is
        // activated before focus is moved.
        QApplication::setActiveWindow(&dialog);
        dialog.memberEdit()->setFocus();
        QTest::keyClicks(dialog.memberEdit(), c.typed);
        // Leaving the member field is what runs the check.
        dialog.payEdit()->setFocus();
        EXPECT_EQ(prompts->texts(QStringLiteral("warnMessage")),
                  c.said.isEmpty() ? QStringList() : QStringList{c.said});
        // A refused number is cleared from the field.
        EXPECT_EQ(dialog.memberEdit()->text(), c.left);
        EXPECT_EQ(dialog.memberStatus()->text(), c.mark);
        EXPECT_TRUE(dialog.isVisible()) << "the member check leaves the dialog open";
    }
}

// Starts the cloud simulator and places a bill for table A01 with dish 1011 there. The local head
// mirrors it with amount 48 and nothing paid.
class CloudCheckoutTest : public CheckoutTest {
protected:
    void SetUp() override {
        CheckoutTest::SetUp();
        ASSERT_TRUE(cloudsim.start());
        UseCloud(cloudsim.syncUrl());
        SysInfo.LoginModel = lmCloudService;
        prompts->setDefaultAnswer(MsgBox::IdYes);
        const QJsonObject placed = cloudsim.placeOrder(QStringLiteral("A01"), {Dish(1011, 1)});
        cloudBill = placed.value(QStringLiteral("billno")).toString();
        ASSERT_FALSE(cloudBill.isEmpty());
        // As the order sync stores it.
        AddHead(cloudBill, QStringLiteral("A01"), 48, 0);
    }

    // Reads paid for the cloud bill from the simulator's state, not from the local database.
    double CloudPaid() { return CloudHead(cloudsim.state(), cloudBill).value(QStringLiteral("paid")).toDouble(); }

    TCloudsimRun cloudsim;
    QString cloudBill;
};

TEST_F(CloudCheckoutTest, PaymentsGoToTheCloudAndAreNotedLocally) {
    // A known customer, so the member number typed below is accepted and stored with the payment.
    dm->Exec(QStringLiteral("insert into t_customer (custno) values ('13912345678')"));
    {
        // The block destroys each dialog before the stored state is checked.
        Tfrmdlgcasher dialog(cloudBill);
        dialog.show();
        // Nothing has been paid yet, so the suggested amount is the full 48.
        EXPECT_EQ(dialog.payEdit()->text(), QStringLiteral("48.00"));
        dialog.memberEdit()->setText(QStringLiteral("13912345678"));
        EXPECT_EQ(Pay(dialog, QStringLiteral("20.5"), QStringLiteral("wechatpay")), MsgBox::IdYes);
    }
    EXPECT_EQ(prompts->texts(QStringLiteral("warnMessage")), QStringList{QStringLiteral("收款成功")});
    // Paid, the member number and the pay date are written locally, while the status stays 1.
    EXPECT_EQ(Head(cloudBill), QStringLiteral("20.5/1/13912345678/1")) << "the status is left to the order sync";
    EXPECT_EQ(CloudPaid(), 20.5);
    {
        Tfrmdlgcasher dialog(cloudBill);
        dialog.show();
        // 48 minus the 20.5 paid before leaves 27.50.
        EXPECT_EQ(dialog.payEdit()->text(), QStringLiteral("27.50"));
        EXPECT_EQ(Pay(dialog, QStringLiteral("27.5")), MsgBox::IdYes);
    }
    EXPECT_EQ(Head(cloudBill), QStringLiteral("48.0/1/13912345678/1"));
    EXPECT_EQ(CloudPaid(), 48);
    // The simulator keeps the payments in the order received, so the first one is the WeChat
    // payment.
    const QJsonArray payments = cloudsim.state().value(QStringLiteral("payments")).toArray();
    ASSERT_EQ(payments.size(), 2);
    EXPECT_EQ(payments.at(0).toObject().value(QStringLiteral("paytype")).toString(), QStringLiteral("wechatpay"));
}

TEST_F(CloudCheckoutTest, ARefusedOrFailedPaymentStoresNothing) {
    const struct {
        const char *name;
        std::function<void()> arrange;
    } cases[] = {
        {"cloud refuses an unknown bill",
         [&] {
             // The renamed head makes the dialog send a bill number the cloud never placed.
             dm->Exec(QStringLiteral("update t_orderHead set billno='X1' where billno=:b"),
                      {{QStringLiteral("b"), cloudBill}});
         }},
        {"cloud unreachable",
         [&] { UseCloud(QStringLiteral("http://127.0.0.1:%1/syn.php").arg(FreeTcpPort()), 2000); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        prompts->clear();
        c.arrange();
        // The bill is looked up by table because the first case renamed it. The rename persists,
        // so the second case also pays X1.
        const QString billNo = Scalar(QStringLiteral("select billno from t_orderHead where tablenum='A01'")).toString();
        Tfrmdlgcasher dialog(billNo);
        dialog.show();
        EXPECT_NE(Pay(dialog, QStringLiteral("10")), MsgBox::IdYes);
        EXPECT_EQ(prompts->texts(QStringLiteral("warnMessage")), QStringList{QStringLiteral("收款失败")});
        // "0.0/1//0" means nothing paid, no member and no pay date.
        EXPECT_EQ(Head(billNo), QStringLiteral("0.0/1//0"));
    }
    // Neither case reached the cloud bill, so its paid is still 0.
    EXPECT_EQ(CloudPaid(), 0);
}
