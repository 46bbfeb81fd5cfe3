/*
 * Tests the set-order path of the ordering dialog. Basket lines and a login snapshot are turned
 * into the JSON form that BasketOrderForm builds, and UrlEncodeWide encodes it for sending.
 * TfrmDlgOrder's save then posts that form to a loopback HTTP server or a simulated cloud. Each
 * dialog test sets the cloud login mode, fills the basket, saves, and waits until the dialog is no
 * longer busy. It then checks the prompts, the dialog's result and what the cloud received or
 * stored.
 */
#include "OrderingFixture.h"

#include "BasketModel.h"
#include "LoopbackHttpServer.h"
#include "frm_DlgOrder.h"
#include "utFunctions.h"

#include <QJsonArray>

namespace {

// Builds one basket line with quantity left at the line's default. The price string must parse,
// because the parse result is dereferenced without a check. The discount of 90 set here never
// shows in the expected form, where each dish carries "100".
TBasketLine Line(qint64 foodno, const QString &name, const QString &price, const QString &hobby = {},
                 const QString &image = {}, const QString &print = {}, const QString &cooker = {}) {
    TBasketLine line;
    line.foodno = foodno;
    line.foodname = name;
    line.price = *TCurrency::Parse(price);
    line.hobby = hobby;
    line.image = image;
    line.print = print;
    line.cooker = cooker;
    line.discount = 90;
    return line;
}

// The same code 8001 serves as user and admin, so both show up in the head, in every dish and as
// uno in the request URL.
TLoginSnapshot Login() {
    TLoginSnapshot login;
    login.UserCode = QStringLiteral("8001");
    login.UserName = QStringLiteral("店长");
    login.admin = QStringLiteral("8001");
    return login;
}

// Every form in these tests is for table A01 and the order printer "订单打印机".
QString Form(const QList<TBasketLine> &lines) {
    return BasketOrderForm(Login(), QStringLiteral("A01"), QStringLiteral("订单打印机"), lines);
}

// The first line fills every optional field. The second has none of them but carries a space, &,
// +, quotes and a slash in its name, and the price 32.50, to test escaping and number form.
QList<TBasketLine> MixedBasket() {
    return {Line(1011, QStringLiteral("水煮牛肉/大份"), QStringLiteral("78"), QStringLiteral("加辣"),
                 QStringLiteral("http://h/img/d1011.jpg"), QStringLiteral("厨房打印机01"), QStringLiteral("王师傅")),
            Line(1007, QStringLiteral("宫保 A&B+\"C\"/份"), QStringLiteral("32.50"))};
}

// Head amount 110.5 is 78 + 32.5 and qty 2 counts the two lines of one each. Every value is a
// string, and 32.50 is written as its shortest form 32.5.
const QString kMixedBody = QStringLiteral(
    R"({"head":{"tablenum":"A01","userno":"8001","username":"店长","admin":"8001","qty":"2","amount":"110.5",)"
    R"("discount":"100","print":"订单打印机"},"body":[{"foodno":"1011","foodname":"水煮牛肉/大份","price":"78",)"
    R"("qty":"1","image":"http://h/img/d1011.jpg","discount":"100","hobby":"加辣","userno":"8001","admin":"8001",)"
    R"("print":"厨房打印机01","cooker":"王师傅"},{"foodno":"1007","foodname":"宫保 A&B+\"C\"/份","price":"32.5",)"
    R"("qty":"1","image":"","discount":"100","hobby":"","userno":"8001","admin":"8001","print":"","cooker":""}]})");

} // namespace

// An exact string match, so member order and escaping are checked along with the values.
TEST(SetOrderForm, MembersInOrderAllStringsShortestNumbers) {
    EXPECT_EQ(Form(MixedBasket()), kMixedBody);
}

TEST(SetOrderForm, OnlyCharactersAboveLatin1AreEncodedForSending) {
    const QString sent = UrlEncodeWide(Form({MixedBasket().at(1)}));
    // ASCII punctuation, space and the escaped quotes stay as they are; only the Chinese
    // characters turn into percent-encoded bytes.
    EXPECT_TRUE(sent.contains(QStringLiteral(R"("foodname":"%E5%AE%AB%E4%BF%9D A&B+\"C\"/%E4%BB%BD")")))
        << sent.toStdString();
    EXPECT_TRUE(sent.contains(QStringLiteral(R"("username":"%E5%BA%97%E9%95%BF")"))) << sent.toStdString();
}

class SetOrderDialogTest : public OrderingTest {
protected:
    void SetUp() override {
        OrderingTest::SetUp();
        // Saving goes to the cloud only in this login mode.
        SysInfo.LoginModel = lmCloudService;
    }

    // The dialog for A01 with two dishes picked and the save question answered yes.
    std::unique_ptr<TfrmDlgOrder> DialogWithBasket(const QString &table = QStringLiteral("A01")) {
        auto dialog = std::make_unique<TfrmDlgOrder>(table, QStringLiteral("0"), QStringLiteral("订单打印机"));
        // The first callback records each question and answers yes; the second returns nullopt for
        // any dish.
        dialog->setQuestions({[this](const QString &question) {
                                  questions << question;
                                  return true;
                              },
                              [](const TDish &) { return std::nullopt; }});
        dialog->show();
        for (const TBasketLine &line : MixedBasket())
            dialog->basket()->append(line);
        return dialog;
    }

    // Saves and waits for the cloud's answer to arrive.
    void SaveAndWait(TfrmDlgOrder &dialog) {
        // The save returns at once with the request still in flight, so the dialog reports busy
        // and the doing prompt is up until the answer arrives.
        dialog.btnSaveClick();
        EXPECT_TRUE(dialog.busy());
        EXPECT_TRUE(prompts->doingShown());
        ASSERT_TRUE(WaitUntil([&] { return !dialog.busy(); }, std::chrono::seconds(30)));
        EXPECT_FALSE(prompts->doingShown());
    }

    QStringList questions;
};

TEST_F(SetOrderDialogTest, SendsTheFormAsOneBytePerCharacter) {
    // The reply's success field "1" is what leads to the success prompt and an accepted dialog.
    TLoopbackHttpServer cloud(TLoopbackHttpServer::Reply{200, "application/json", R"({"success":"1","msg":"ok"})"});
    UseCloud(QString::fromLatin1(cloud.url("/syn.php")));
    auto dialog = DialogWithBasket();
    SaveAndWait(*dialog);

    EXPECT_EQ(questions, QStringList{QStringLiteral("选餐不为空，是否需要保存？")});
    ASSERT_EQ(cloud.requests().size(), 1);
    const auto request = cloud.requests().first();
    EXPECT_TRUE(request.head.startsWith("POST /syn.php?v=1&m=")) << request.head.toStdString();
    EXPECT_TRUE(request.head.contains("&uno=8001&a=setorder HTTP/1.1\r\n")) << request.head.toStdString();
    EXPECT_TRUE(request.head.toLower().contains("content-type: application/x-www-form-urlencoded\r\n"));
    // The body equals the wide-encoded form taken as Latin1, so each character of the encoded
    // string goes out as one byte.
    EXPECT_EQ(request.body, UrlEncodeWide(kMixedBody).toLatin1());
    EXPECT_EQ(prompts->texts(QStringLiteral("warning")), QStringList{QStringLiteral("提交成功！")});
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(SetOrderDialogTest, ReachesTheCloudAndComesBackAsTheTablesOrder) {
    TCloudsimRun cloudsim;
    ASSERT_TRUE(cloudsim.start());
    UseCloud(cloudsim.syncUrl());
    auto dialog =
        std::make_unique<TfrmDlgOrder>(QStringLiteral("A01"), QStringLiteral("0"), QStringLiteral("订单打印机"));
    dialog->setQuestions({[](const QString &) { return true; }, [](const TDish &) { return std::nullopt; }});
    dialog->show();
    dialog->basket()->append(Line(1011, QStringLiteral("水煮牛肉/大份"), QStringLiteral("78"),
                                  QStringLiteral("少油 & \"多葱\"+辣"), {}, QStringLiteral("厨房打印机01")));
    dialog->basket()->append(Line(1027, QStringLiteral("米饭/碗"), QStringLiteral("2")));
    SaveAndWait(*dialog);
    EXPECT_EQ(prompts->texts(QStringLiteral("warning")), QStringList{QStringLiteral("提交成功！")});
    EXPECT_EQ(dialog->result(), QDialog::Accepted);

    const QJsonObject state = cloudsim.state();
    QJsonObject head;
    for (const auto &row : state.value(QStringLiteral("orders")).toArray())
        if (row.toObject().value(QStringLiteral("tablenum")).toString() == QLatin1String("A01"))
            head = row.toObject();
    ASSERT_FALSE(head.isEmpty());
    // 80 is 78 for the beef plus 2 for the rice.
    EXPECT_EQ(head.value(QStringLiteral("amount")).toDouble(), 80);
    EXPECT_EQ(head.value(QStringLiteral("qty")).toInt(), 2);
    QStringList dishes;
    for (const auto &row : state.value(QStringLiteral("dishes")).toArray())
        dishes << row.toObject().value(QStringLiteral("foodname")).toString() + QLatin1Char('/') +
                      row.toObject().value(QStringLiteral("unit")).toString() + QLatin1Char('|') +
                      row.toObject().value(QStringLiteral("hobby")).toString();
    dishes.sort();
    EXPECT_EQ(dishes, QStringList({QStringLiteral("水煮牛肉/大份|少油 & \"多葱\"+辣"), QStringLiteral("米饭/碗|")}));
}

TEST_F(SetOrderDialogTest, ARefusalIsToldAndTheDialogCloses) {
    TCloudsimRun cloudsim;
    ASSERT_TRUE(cloudsim.start());
    UseCloud(cloudsim.syncUrl());
    // The simulated cloud refuses an order for a table it does not know, so nothing is stored.
    auto dialog = DialogWithBasket(QStringLiteral("不存在的桌"));
    SaveAndWait(*dialog);
    EXPECT_EQ(prompts->texts(QStringLiteral("warning")),
              QStringList{QStringLiteral("提交失败!可能网络原因，请重试！")});
    // A refusal still accepts the dialog, unlike a network error.
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(cloudsim.state().value(QStringLiteral("orders")).toArray().isEmpty());
}

TEST_F(SetOrderDialogTest, AnUnreachableCloudKeepsTheBasketForAnotherTry) {
    // Nothing listens on a free port, and the 2000 ms limit keeps the failure short.
    UseCloud(QStringLiteral("http://127.0.0.1:%1/syn.php").arg(FreeTcpPort()), 2000);
    auto dialog = DialogWithBasket();
    SaveAndWait(*dialog);
    EXPECT_EQ(prompts->texts(QStringLiteral("warning")),
              QStringList{QStringLiteral("提交出错!可能网络原因，请重试！")});
    // After a failed send the dialog stays open with both lines so the cashier can save again.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->basket()->lines().size(), 2);
}

TEST_F(SetOrderDialogTest, AnEmptyBasketJustCloses) {
    auto dialog = std::make_unique<TfrmDlgOrder>(QStringLiteral("A01"), QString(), QString());
    dialog->setQuestions({[this](const QString &question) {
                              questions << question;
                              return true;
                          },
                          [](const TDish &) { return std::nullopt; }});
    dialog->show();
    dialog->btnSaveClick();
    // With nothing picked no question is asked and nothing is sent.
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());
}
