/*
 * End-to-end tests against a real cloudsim process started for each test. The fixture starts a
 * fresh TCloudsimProcess, and a TStationClient signed for shop 8001 sends requests the way the
 * station does. Admin calls on the same port place orders, read state and add faults. Order rows
 * keep coming back from getorders, getorderbody and synpaylog until the station confirms their ids
 * with setsyntag. The small helpers below read success, msg, data and members out of the JSON
 * answers.
 */
#include "CloudsimProcess.h"
#include "StationClient.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The account and password the seeded shop logs in with; the password test checks that neither
// reaches the log.
const QString kShop = QStringLiteral("8001");
const QString kPassword = QStringLiteral("8888");

// The members the station's order sync reads from each kind of row.
const QString kHeadMembers =
    QStringLiteral("admin,amount,billdate,billno,cardno,dib,discount,id,isok,numberno,ordertime,"
                   "paid,paydate,payway,print,printed,qty,remark,status,tablenum,username,userno");
// Alphabetical because QJsonObject keeps its keys sorted, so MemberNames joined with commas must
// match exactly; an extra or missing member fails.
const QString kDishMembers = QStringLiteral("admin,billdate,billno,cooker,cookerno,costprice,discount,foodname,foodno,"
                                            "hobby,id,image,orderno,price,print,printed,qty,remark,status,tablenum,"
                                            "unit,username,userno");
const QString kPaymentMembers = QStringLiteral("admin,billdate,billno,id,paytype,payval,payway,result_code,userno");

// success is the string "1" or "0"; a missing member gives an empty string, which fails both
// checks.
QString Success(const QJsonObject &answer) {
    return answer.value(QLatin1String("success")).toString();
}
QString Msg(const QJsonObject &answer) {
    return answer.value(QLatin1String("msg")).toString();
}
QJsonObject Data(const QJsonObject &answer) {
    return answer.value(QLatin1String("data")).toObject();
}
// Goes through QVariant so a numeric member such as an id gives its digits; QJsonValue::toString
// returns an empty string for numbers.
QString Str(const QJsonObject &row, const char *name) {
    return row.value(QLatin1String(name)).toVariant().toString();
}

// Places an order through the admin endpoint; the answer's data.
QJsonObject AppOrder(int port, const QString &table, const QJsonArray &dishes) {
    // EXPECT rather than ASSERT: on failure the test goes on with empty data and fails at its own
    // checks.
    const QJsonObject answer = Admin(port, "/admin/order", {{"table", table}, {"dishes", dishes}});
    EXPECT_EQ(Success(answer), QStringLiteral("1")) << Msg(answer).toStdString();
    return Data(answer);
}

// portion picks the dish's unit; Dish(1011, 1, 3) later comes back as unit 大份 at price 78.
QJsonObject Dish(qint64 foodNo, int qty = 1, int portion = 1) {
    return {{"foodno", foodNo}, {"qty", qty}, {"portion", portion}};
}

// The row of a room in getroomstatus.
QJsonObject Room(TStationClient &station, const QString &name) {
    // Returns an empty object when no room has that name, so Str on it yields "".
    for (const QJsonValue row : Rows(station.get(QStringLiteral("getroomstatus&uid=8001")))) {
        if (Str(row.toObject(), "roomname") == name)
            return row.toObject();
    }
    return {};
}

// An empty array gives "", which setsyntag takes as a list confirming nothing.
QString Ids(const QJsonArray &rows) {
    QStringList ids;
    for (const QJsonValue row : rows)
        ids << Str(row.toObject(), "id");
    return ids.join(QLatin1Char(','));
}

// The order form of the till: all members are strings.
QJsonObject OrderForm(const QString &table, const QList<std::tuple<int, QString, QString, int>> &lines) {
    // The head totals are summed from the lines, so a correct form is self-consistent: lines at 32
    // x 1 and 58 x 2 give amount "148" and qty "3".
    QJsonArray body;
    double amount = 0;
    int qty = 0;
    for (const auto &[foodNo, foodName, price, count] : lines) {
        body.append(QJsonObject{{"foodno", QString::number(foodNo)},
                                {"foodname", foodName},
                                {"price", price},
                                {"qty", QString::number(count)},
                                {"image", QString()},
                                {"discount", "100"},
                                {"hobby", QStringLiteral("微辣")},
                                {"userno", "8001"},
                                {"admin", "8001"},
                                {"print", QStringLiteral("厨房打印机01")},
                                {"cooker", QString()}});
        // QString::number(148.0) prints "148", matching the server's integral amounts.
        amount += price.toDouble() * count;
        qty += count;
    }
    return {{"head", QJsonObject{{"tablenum", table},
                                 {"userno", "8001"},
                                 {"username", QStringLiteral("王店长")},
                                 {"admin", "8001"},
                                 {"qty", QString::number(qty)},
                                 {"amount", QString::number(amount)},
                                 {"discount", "100"},
                                 {"print", QStringLiteral("订单打印机")}}},
            {"body", body}};
}

// Each test gets its own process on a free port, so nothing one test changes is seen by another.
class CloudsimServer : public ::testing::Test {
protected:
    // Stops the test before any request if the process never printed "listening", and shows its
    // output.
    void SetUp() override { ASSERT_TRUE(sim.started()) << sim.program().output().toStdString(); }

    TCloudsimProcess sim;
    // Members initialise in declaration order, so sim has its port before station is built from
    // it.
    TStationClient station{sim.port(), kShop};
};

} // namespace

TEST_F(CloudsimServer, RefusesBadSignaturesAndAccountsOfOtherShops) {
    // A second shop with its own account, used for the cross-shop cases.
    ASSERT_EQ(
        Success(Admin(sim.port(), "/admin/account",
                      {{"shop", "8101"}, {"userno", "8101"}, {"password", "x"}, {"nickname", QStringLiteral("别家")}})),
        QStringLiteral("1"));
    // Signs with a salt the server does not use.
    TStationClient otherSalt(sim.port(), kShop, QStringLiteral("g"), QStringLiteral("not the salt"));
    TStationClient stranger(sim.port(), QStringLiteral("9999"));
    TStationClient otherShop(sim.port(), QStringLiteral("8101"));
    const std::string good = station.prefix();
    std::string swapped = good;
    // Inserts "&v=1" before "&gid=" and then turns "?v=1&" into "?", so "?v=1&m=..&gid=.." becomes
    // "?m=..&v=1&gid=..": the digest is unchanged and only the key order differs.
    swapped.replace(swapped.find("&gid="), 0, "&v=1").replace(swapped.find("?v=1&"), 5, "?");

    struct TCase {
        const char *what;
        QJsonObject answer;
    };
    const TCase refused[] = {
        {"other salt", otherSalt.get(QStringLiteral("getroom&uid=8001"))},
        {"unknown account", stranger.get(QStringLiteral("getroom&uid=8001"))},
        {"account of another shop", otherShop.get(QStringLiteral("getroom&uid=8001"))},
        {"other shop's uid", station.get(QStringLiteral("getroom&uid=8101"))},
        {"v out of order",
         QJsonDocument::fromJson(QByteArray::fromStdString(station.raw(swapped + "getroom&uid=8001")->body)).object()},
    };
    // Every refused case, including a valid account asking for another shop's uid, gets the same
    // signature-error message.
    for (const TCase &item : refused) {
        EXPECT_EQ(Success(item.answer), QStringLiteral("0")) << item.what;
        EXPECT_EQ(Msg(item.answer), QStringLiteral("签名错误")) << item.what;
    }
    // Controls: both shops' own signed requests succeed.
    EXPECT_EQ(Success(station.get(QStringLiteral("getroom&uid=8001"))), QStringLiteral("1"));
    EXPECT_EQ(Success(otherShop.get(QStringLiteral("getroom&uid=8101"))), QStringLiteral("1"));
    // A signed frame with maxid before uid is refused with a different, parameter-error message.
    const QJsonObject keysSwapped = station.get(QStringLiteral("getorderbody&maxid=0&uid=8001"));
    EXPECT_EQ(Success(keysSwapped), QStringLiteral("0"));
    EXPECT_TRUE(Msg(keysSwapped).startsWith(QStringLiteral("参数错误"))) << Msg(keysSwapped).toStdString();
}

TEST_F(CloudsimServer, LoginAnswersTheShopAndPasswordsCanChange) {
    // The first login ever: no installation id, no account in the frame yet.
    TStationClient fresh(sim.port(), QString(), QString());
    const QJsonObject login = fresh.get(QStringLiteral("syn&uid=8001&upass=8888"), "/login.php");
    ASSERT_EQ(Success(login), QStringLiteral("1"));
    // The login answer carries exactly these members, in QJsonObject's sorted key order.
    EXPECT_EQ(MemberNames(Data(login)).join(QLatin1Char(',')),
              QStringLiteral("address,admin,gil,image,memo,nickname,tel,username,wlog"));
    EXPECT_EQ(Str(Data(login), "admin"), kShop);
    EXPECT_EQ(Str(Data(login), "nickname"), QStringLiteral("青禾川菜馆"));
    EXPECT_EQ(Success(fresh.get(QStringLiteral("syn&uid=8001&upass=wrong"), "/login.php")), QStringLiteral("0"));
    EXPECT_EQ(Success(fresh.get(QStringLiteral("syn&uid=8002&upass="), "/login.php")), QStringLiteral("0"))
        << "an account without a password cannot log in";
    // The same login sent to the normal endpoint is refused.
    EXPECT_EQ(Success(station.get(QStringLiteral("syn&uid=8001&upass=8888"))), QStringLiteral("0"))
        << "login only at the login endpoint";

    // setpass needs the current password; once it changes, the old one stops working at login.
    EXPECT_EQ(Success(station.get(QStringLiteral("setpass&uid=8001&pass=wrong&newpass=new1"))), QStringLiteral("0"));
    EXPECT_EQ(Success(station.get(QStringLiteral("setpass&uid=8001&pass=8888&newpass=new1"))), QStringLiteral("1"));
    EXPECT_EQ(Success(fresh.get(QStringLiteral("syn&uid=8001&upass=8888"), "/login.php")), QStringLiteral("0"));
    EXPECT_EQ(Success(fresh.get(QStringLiteral("syn&uid=8001&upass=new1"), "/login.php")), QStringLiteral("1"));
    EXPECT_EQ(Success(station.get(QStringLiteral("logout&uid=8001"))), QStringLiteral("1"));

    // Waits for the logout line so every earlier request has been logged before the output is
    // searched for either password.
    ASSERT_TRUE(sim.program().waitForOutput(QStringLiteral("logout")));
    EXPECT_FALSE(sim.program().output().contains(QStringLiteral("8888")));
    EXPECT_FALSE(sim.program().output().contains(QStringLiteral("new1")));
}

TEST_F(CloudsimServer, MasterDataOfTheDemoShop) {
    const QJsonArray types = Rows(station.get(QStringLiteral("syntype&uid=8001")));
    // Six dish types with exactly these members.
    ASSERT_EQ(types.size(), 6);
    EXPECT_EQ(MemberNames(types[0].toObject()).join(QLatin1Char(',')),
              QStringLiteral("billno,id,remark,sortno,typename"));

    const QJsonArray printers = Rows(station.get(QStringLiteral("getprinter&uid=8001")));
    QStringList printerNames;
    for (const QJsonValue row : printers) {
        printerNames << Str(row.toObject(), "printname");
        EXPECT_EQ(Str(row.toObject(), "model"), QStringLiteral("网络模式"));
        // Every seeded printer is a network printer on a loopback address whose port starts with
        // 910.
        EXPECT_TRUE(Str(row.toObject(), "printer").startsWith(QStringLiteral("127.0.0.1:910")));
    }
    EXPECT_EQ(printerNames.join(QLatin1Char(',')), QStringLiteral("订单打印机,厨房打印机01,厨房打印机02"));

    const QJsonArray dishes = Rows(station.get(QStringLiteral("synbooks&uid=8001")));
    EXPECT_GE(dishes.size(), 40);
    EXPECT_EQ(MemberNames(dishes[0].toObject()).join(QLatin1Char(',')),
              QStringLiteral("billno,cooker,cookway,discount,foodname,id,image,memo,price,price2,price3,price4,price5,"
                             "print,py,typename,typeno,unit,unit2,unit3,unit4,unit5,volume"));
    QSet<QString> routes;
    int withPortions = 0;
    for (const QJsonValue value : dishes) {
        const QJsonObject dish = value.toObject();
        routes << Str(dish, "print");
        const int volume = dish.value(QLatin1String("volume")).toInt();
        withPortions += volume > 0;
        // A dish with volume v has unit through unit(v+1) set and the rest empty: volume 2 fills
        // unit, unit2 and unit3 and leaves unit4 and unit5 empty.
        for (int portion = 1; portion <= 5; ++portion) {
            const QString unit =
                Str(dish, portion == 1 ? "unit" : QStringLiteral("unit%1").arg(portion).toLatin1().constData());
            EXPECT_EQ(!unit.isEmpty(), portion <= volume + 1) << Str(dish, "foodname").toStdString() << portion;
        }
    }
    // Every dish is routed to one of the two kitchen printers or to the no-print route.
    EXPECT_EQ(routes, (QSet<QString>{QStringLiteral("厨房打印机01"), QStringLiteral("厨房打印机02"),
                                     QStringLiteral("不打印")}));
    EXPECT_GE(withPortions, 5);
    const QString image = Str(dishes[0].toObject(), "image");
    ASSERT_TRUE(image.startsWith(QStringLiteral("http://127.0.0.1:%1/img/").arg(sim.port()))) << image.toStdString();
    // The image URL points back at this server; its path is fetched with the station's own client.
    const auto picture = station.raw(QUrl(image).path().toStdString());
    ASSERT_TRUE(picture);
    // FF D8 is the JPEG start-of-image marker.
    EXPECT_EQ(picture->body.substr(0, 2), std::string("\xFF\xD8")) << "a JPEG file";

    const QJsonArray rooms = Rows(station.get(QStringLiteral("getroom&uid=8001")));
    QSet<QString> areas;
    for (const QJsonValue room : rooms)
        areas << Str(room.toObject(), "area");
    // 30 rooms spread over 3 areas.
    EXPECT_EQ(rooms.size(), 30);
    EXPECT_EQ(areas.size(), 3);
}

TEST_F(CloudsimServer, PrinterAndRoomChangesArriveEncoded) {
    // Every Chinese value and the printer name with spaces go percent-encoded through EncodeValue.
    QString printer =
        QStringLiteral("synprinter&uid=8001&printname=%1&model=%2&printer=%3&pagesize=80MM&brand=%4")
            .arg(EncodeValue(QStringLiteral("厨房打印机03")), EncodeValue(QStringLiteral("驱动模式")),
                 EncodeValue(QStringLiteral("Microsoft Print to PDF")), EncodeValue(QStringLiteral("佳博")));
    EXPECT_EQ(Success(station.get(printer)), QStringLiteral("1"));
    const QJsonArray printers = Rows(station.get(QStringLiteral("getprinter&uid=8001")));
    // The new printer is appended after the three seeded ones.
    ASSERT_EQ(printers.size(), 4);
    EXPECT_EQ(Str(printers[3].toObject(), "printname"), QStringLiteral("厨房打印机03"));
    EXPECT_EQ(Str(printers[3].toObject(), "printer"), QStringLiteral("Microsoft Print to PDF"));
    // Replacing the model with an unknown value makes the same request fail.
    EXPECT_EQ(Success(station.get(printer.replace(EncodeValue(QStringLiteral("驱动模式")), QStringLiteral("bad")))),
              QStringLiteral("0"));

    // getEncoded encodes the values itself; rooms sno to eno are named number + pix, so 1..3 adds
    // 1号台, 2号台 and 3号台.
    const QJsonObject batch = station.getEncoded(QStringLiteral("setbatchroom&uid=8001&sno=1&eno=3&pix=号台&type=0"));
    EXPECT_EQ(Success(batch), QStringLiteral("1"));
    EXPECT_EQ(Data(batch).value(QLatin1String("added")).toInt(), 3);
    EXPECT_EQ(Str(Rows(station.get(QStringLiteral("getroom&uid=8001"))).last().toObject(), "roomname"),
              QStringLiteral("3号台"));
    // Of 2..4, only 4号台 is new, so added is 1.
    EXPECT_EQ(Data(station.getEncoded(QStringLiteral("setbatchroom&uid=8001&sno=2&eno=4&pix=号台&type=0")))
                  .value(QLatin1String("added"))
                  .toInt(),
              1)
        << "names the shop has already are skipped";
}

TEST_F(CloudsimServer, AnOrderComesBackUntilConfirmed) {
    // Two of dish 1007 at 32 plus one of 1011 in portion 3 at 78 give the amount 142 checked
    // below.
    const QJsonObject placed = AppOrder(sim.port(), QStringLiteral("A03"), {Dish(1007, 2), Dish(1011, 1, 3)});
    const QString bill = Str(placed, "billno");

    // Two rounds: without confirmation the same rows come back each time.
    for (int round = 0; round < 2; ++round) {
        const QJsonArray dishes = Rows(station.get(QStringLiteral("getorderbody&uid=8001&maxid=0")));
        ASSERT_EQ(dishes.size(), 2) << "round " << round;
        EXPECT_EQ(MemberNames(dishes[0].toObject()).join(QLatin1Char(',')), kDishMembers);
        EXPECT_EQ(Str(dishes[1].toObject(), "unit"), QStringLiteral("大份"));
        EXPECT_EQ(Str(dishes[1].toObject(), "price"), QStringLiteral("78"));
        EXPECT_EQ(Str(dishes[0].toObject(), "qty"), QStringLiteral("2"));
        const QJsonArray heads = Rows(station.get(QStringLiteral("getorders&uid=8001")));
        ASSERT_EQ(heads.size(), 1);
        EXPECT_EQ(MemberNames(heads[0].toObject()).join(QLatin1Char(',')), kHeadMembers);
        EXPECT_EQ(Str(heads[0].toObject(), "billno"), bill);
        EXPECT_EQ(Str(heads[0].toObject(), "amount"), QStringLiteral("142"));
        EXPECT_EQ(Str(heads[0].toObject(), "status"), QStringLiteral("0"));
        // An empty list confirms nothing.
        EXPECT_EQ(Success(station.get(QStringLiteral("setsyntag&uid=8001&h=B&il="))), QStringLiteral("1"));
        EXPECT_EQ(Success(station.get(QStringLiteral("setsyntag&uid=8001&h=H&il="))), QStringLiteral("1"));
    }
    const QJsonArray dishes = Rows(station.get(QStringLiteral("getorderbody&uid=8001&maxid=0")));
    const QJsonArray heads = Rows(station.get(QStringLiteral("getorders&uid=8001")));
    // h=B confirms order lines by id, h=H heads and, below, h=L payments; after that both lists
    // are empty.
    station.get(QStringLiteral("setsyntag&uid=8001&h=B&il=") + Ids(dishes));
    station.get(QStringLiteral("setsyntag&uid=8001&h=H&il=") + Ids(heads));
    EXPECT_TRUE(Rows(station.get(QStringLiteral("getorderbody&uid=8001&maxid=0"))).isEmpty());
    EXPECT_TRUE(Rows(station.get(QStringLiteral("getorders&uid=8001"))).isEmpty());

    // A payment changes the head: it comes again, and the payment is above maxid.
    ASSERT_EQ(Success(station.get(
                  QStringLiteral("setpaid&uid=8001&sid=%1&paid=50&nno=&paytype=casher&admin=8001").arg(bill))),
              QStringLiteral("1"));
    // The paid head comes back under the same id as before.
    EXPECT_EQ(Ids(Rows(station.get(QStringLiteral("getorders&uid=8001")))), Ids(heads));
    const QJsonArray payments = Rows(station.get(QStringLiteral("synpaylog&uid=8001&maxid=0")));
    ASSERT_EQ(payments.size(), 1);
    EXPECT_EQ(MemberNames(payments[0].toObject()).join(QLatin1Char(',')), kPaymentMembers);
    EXPECT_EQ(Str(payments[0].toObject(), "payval"), QStringLiteral("50"));
    EXPECT_EQ(Str(payments[0].toObject(), "payway"), QStringLiteral("1"));
    const QString paymentId = Str(payments[0].toObject(), "id");
    // maxid does not hide an unconfirmed row: with maxid equal to its own id the payment is still
    // returned, and only setsyntag h=L removes it.
    EXPECT_EQ(Rows(station.get(QStringLiteral("synpaylog&uid=8001&maxid=") + paymentId)).size(), 1)
        << "not confirmed yet";
    station.get(QStringLiteral("setsyntag&uid=8001&h=L&il=") + paymentId);
    EXPECT_TRUE(Rows(station.get(QStringLiteral("synpaylog&uid=8001&maxid=") + paymentId)).isEmpty());
}

TEST_F(CloudsimServer, OrderFormOnABusyTableBecomesAnAddedDishesOrder) {
    // The first form on a free table opens a bill whose orderno equals billno.
    const QJsonObject first = station.postOrder(
        OrderForm(QStringLiteral("牡丹厅"), {{1007, QStringLiteral("宫保鸡丁/份"), QStringLiteral("32"), 1},
                                             {1011, QStringLiteral("水煮牛肉/中份"), QStringLiteral("58"), 2}}));
    ASSERT_EQ(Success(first), QStringLiteral("1")) << Msg(first).toStdString();
    const QString bill = Str(Data(first), "billno");
    EXPECT_EQ(Str(Data(first), "orderno"), bill);

    // A second form on the same busy table joins that bill under a new orderno, with added "1".
    const QJsonObject second = station.postOrder(
        OrderForm(QStringLiteral("牡丹厅"), {{1037, QStringLiteral("青岛啤酒/瓶"), QStringLiteral("8"), 3}}));
    ASSERT_EQ(Success(second), QStringLiteral("1")) << Msg(second).toStdString();
    EXPECT_EQ(Str(Data(second), "billno"), bill);
    EXPECT_NE(Str(Data(second), "orderno"), bill);
    EXPECT_EQ(Str(Data(second), "added"), QStringLiteral("1"));

    const QJsonArray dishes = Rows(station.get(QStringLiteral("getorderbody&uid=8001&maxid=0")));
    ASSERT_EQ(dishes.size(), 3);
    // The dish name and unit are split from "水煮牛肉/中份" at the slash.
    EXPECT_EQ(Str(dishes[1].toObject(), "foodname"), QStringLiteral("水煮牛肉"));
    EXPECT_EQ(Str(dishes[1].toObject(), "unit"), QStringLiteral("中份"));
    EXPECT_EQ(Str(dishes[1].toObject(), "hobby"), QStringLiteral("微辣"));
    EXPECT_EQ(Str(dishes[2].toObject(), "billno"), bill);
    EXPECT_EQ(Str(dishes[2].toObject(), "orderno"), Str(Data(second), "orderno"));
    const QJsonArray heads = Rows(station.get(QStringLiteral("getorders&uid=8001")));
    ASSERT_EQ(heads.size(), 1);
    // 32 + 58 x 2 + 8 x 3 = 172 and 1 + 2 + 3 = 6 dishes across both forms.
    EXPECT_EQ(Str(heads[0].toObject(), "amount"), QStringLiteral("172"));
    EXPECT_EQ(Str(heads[0].toObject(), "qty"), QStringLiteral("6"));
    const QJsonObject room = Room(station, QStringLiteral("牡丹厅"));
    // statu "0" is a table with an open bill; A05 below stays at "-1".
    EXPECT_EQ(Str(room, "statu"), QStringLiteral("0"));
    EXPECT_EQ(Str(room, "billno"), bill);
    EXPECT_EQ(Str(room, "amount"), QStringLiteral("172"));
    EXPECT_EQ(MemberNames(room).join(QLatin1Char(',')),
              QStringLiteral("amount,area,billno,print,remark,roomname,roomtype,statu,username"));

    QJsonObject wrongTotal =
        OrderForm(QStringLiteral("A05"), {{1007, QStringLiteral("宫保鸡丁/份"), QStringLiteral("32"), 1}});
    QJsonObject head = wrongTotal.value(QLatin1String("head")).toObject();
    // The head claims 30 while the line sums to 32, so the form is refused and the table stays
    // free.
    head.insert(QStringLiteral("amount"), QStringLiteral("30"));
    wrongTotal.insert(QStringLiteral("head"), head);
    EXPECT_EQ(Success(station.postOrder(wrongTotal)), QStringLiteral("0"));
    EXPECT_EQ(Str(Room(station, QStringLiteral("A05")), "statu"), QStringLiteral("-1"));
}

TEST_F(CloudsimServer, PaymentAndReleaseChangeTheBoard) {
    const QString bill = Str(AppOrder(sim.port(), QStringLiteral("A01"), {Dish(1013, 2)}), "billno");
    const QString other = Str(AppOrder(sim.port(), QStringLiteral("A02"), {Dish(1016)}), "billno");
    // Printing the bill moves A01 to statu "1".
    station.get(QStringLiteral("setprinttag&sid=%1&printed=1&type=head").arg(bill));
    EXPECT_EQ(Str(Room(station, QStringLiteral("A01")), "statu"), QStringLiteral("1"));

    const QString pay = QStringLiteral("setpaid&uid=8001&sid=%1&paid=%2&nno=13912345678&paytype=wechatpay&admin=8001");
    // 40.5 leaves the bill partly paid; 40.5 + 55.5 = 96 makes it statu "2", and a non-numeric
    // amount is refused.
    EXPECT_EQ(Success(station.get(pay.arg(bill, QStringLiteral("40.5")))), QStringLiteral("1"));
    QJsonObject room = Room(station, QStringLiteral("A01"));
    EXPECT_EQ(Str(room, "statu"), QStringLiteral("1")) << "partly paid";
    EXPECT_EQ(Success(station.get(pay.arg(bill, QStringLiteral("55.5")))), QStringLiteral("1"));
    EXPECT_EQ(Str(Room(station, QStringLiteral("A01")), "statu"), QStringLiteral("2"));
    EXPECT_EQ(Success(station.get(pay.arg(bill, QStringLiteral("abc")))), QStringLiteral("0"));

    QJsonObject head = Rows(station.get(QStringLiteral("getorders&uid=8001")))[0].toObject();
    // The head adds both payments and keeps the phone number and a payment date.
    EXPECT_EQ(Str(head, "paid"), QStringLiteral("96"));
    EXPECT_EQ(Str(head, "status"), QStringLiteral("2"));
    EXPECT_EQ(Str(head, "numberno"), QStringLiteral("13912345678"));
    EXPECT_FALSE(Str(head, "paydate").isEmpty());
    EXPECT_EQ(Rows(station.get(QStringLiteral("synpaylog&uid=8001&maxid=0"))).size(), 2);

    // "0000000": every paid bill of the shop is released, the unpaid one stays.
    EXPECT_EQ(Success(station.get(QStringLiteral("setfinish&billno=0000000&uid=8001"))), QStringLiteral("1"));
    EXPECT_EQ(Str(Room(station, QStringLiteral("A01")), "statu"), QStringLiteral("-1"));
    EXPECT_EQ(Str(Room(station, QStringLiteral("A02")), "statu"), QStringLiteral("0"));
    // Only the released paid bill is marked isok; the unpaid A02 bill is not.
    for (const QJsonValue row : Rows(station.get(QStringLiteral("getorders&uid=8001"))))
        EXPECT_EQ(Str(row.toObject(), "isok"),
                  Str(row.toObject(), "billno") == bill ? QStringLiteral("1") : QStringLiteral("0"));
    // One bill by its number; a new order on the released table starts a new bill.
    EXPECT_EQ(Success(station.get(QStringLiteral("setfinish&billno=%1&uid=8001").arg(other))), QStringLiteral("1"));
    EXPECT_EQ(Str(Room(station, QStringLiteral("A02")), "statu"), QStringLiteral("-1"));
    // A01 gets a bill number different from its released bill.
    EXPECT_NE(Str(AppOrder(sim.port(), QStringLiteral("A01"), {Dish(1016)}), "billno"), bill);
}

TEST_F(CloudsimServer, BookingsShowOnTheirDayAndCanBeCancelled) {
    // The seating time as the booking dialog writes it: short date, long time.
    const QDate today = QDate::currentDate();
    // Short date with the month and day unpadded; 23:59 keeps the booking on today for almost the
    // whole day.
    const QString tonight = today.toString(QStringLiteral("yyyy/M/d")) + QStringLiteral(" 23:59:00");
    const QString tomorrow = today.addDays(1).toString(QStringLiteral("yyyy/M/d")) + QStringLiteral(" 12:00:00");
    const QString book = QStringLiteral("setbookorder&admin=8001&uid=8001&tab=%1&phone=13912345678&entry=%2");
    const QJsonObject booked = station.getEncoded(book.arg(QStringLiteral("芙蓉厅"), tonight));
    ASSERT_EQ(Success(booked), QStringLiteral("1")) << Msg(booked).toStdString();
    ASSERT_EQ(Success(station.getEncoded(book.arg(QStringLiteral("兰花厅"), tomorrow))), QStringLiteral("1"));
    const QString bill = Str(Data(booked), "billno");
    // A booking for today shows as statu "3" with its bill; the one for tomorrow leaves its table
    // free.
    EXPECT_EQ(Str(Room(station, QStringLiteral("芙蓉厅")), "statu"), QStringLiteral("3"));
    EXPECT_EQ(Str(Room(station, QStringLiteral("芙蓉厅")), "billno"), bill);
    EXPECT_EQ(Str(Room(station, QStringLiteral("兰花厅")), "statu"), QStringLiteral("-1")) << "booked for tomorrow";
    const QJsonArray heads = Rows(station.get(QStringLiteral("getorders&uid=8001")));
    ASSERT_EQ(heads.size(), 2);
    const QJsonObject head = heads[0].toObject();
    EXPECT_EQ(Str(head, "billno"), bill);
    EXPECT_EQ(Str(head, "status"), QStringLiteral("3"));
    // The phone number is kept in remark, and the seating time comes back as an ISO date with the
    // same time.
    EXPECT_EQ(Str(head, "remark"), QStringLiteral("13912345678"));
    EXPECT_EQ(Str(head, "ordertime"), today.toString(Qt::ISODate) + QStringLiteral(" 23:59:00"));
    // Confirming the heads first shows that the cancellation makes the bill pending again.
    station.get(QStringLiteral("setsyntag&uid=8001&h=H&il=") + Ids(heads));
    // Booking a room the shop does not have is refused.
    EXPECT_EQ(Success(station.getEncoded(book.arg(QStringLiteral("不存在"), tonight))), QStringLiteral("0"));

    EXPECT_EQ(Success(station.getEncoded(QStringLiteral("cancelorder&admin=8001&uid=8001&billno=") + bill)),
              QStringLiteral("1"));
    EXPECT_EQ(Str(Room(station, QStringLiteral("芙蓉厅")), "statu"), QStringLiteral("-1"));
    const QJsonArray cancelled = Rows(station.get(QStringLiteral("getorders&uid=8001")));
    ASSERT_EQ(cancelled.size(), 1) << "the cancellation is a change the station fetches";
    EXPECT_EQ(Str(cancelled[0].toObject(), "status"), QStringLiteral("-1"));
    EXPECT_EQ(Str(cancelled[0].toObject(), "isok"), QStringLiteral("1"));
    // Cancelling an already cancelled bill is refused.
    EXPECT_EQ(Success(station.getEncoded(QStringLiteral("cancelorder&admin=8001&uid=8001&billno=") + bill)),
              QStringLiteral("0"));
}

TEST_F(CloudsimServer, DeletedDishAndPrintedMarks) {
    const QJsonObject placed = AppOrder(sim.port(), QStringLiteral("T01"), {Dish(1001), Dish(1027, 3)});
    const QString bill = Str(placed, "billno");
    // dishIds follow the order of the dishes placed, so index 1 is the line for 1027.
    const QJsonArray dishIds = placed.value(QLatin1String("dishIds")).toArray();
    const QString rice = QString::number(dishIds[1].toInteger());
    // Confirms the lines first, so the next fetch returns only the row the deletion changed.
    station.get(QStringLiteral("setsyntag&uid=8001&h=B&il=") +
                Ids(Rows(station.get(QStringLiteral("getorderbody&uid=8001&maxid=0")))));

    EXPECT_EQ(Success(station.get(QStringLiteral("deldetails&sid=%1&billno=%2&admin=8001").arg(rice, bill))),
              QStringLiteral("1"));
    const QJsonArray changed = Rows(station.get(QStringLiteral("getorderbody&uid=8001&maxid=0")));
    ASSERT_EQ(changed.size(), 1);
    // The deleted line comes back with status "-1" and drops out of the head's amount, leaving the
    // 1001 line at 12.
    EXPECT_EQ(Str(changed[0].toObject(), "status"), QStringLiteral("-1"));
    EXPECT_EQ(Str(Rows(station.get(QStringLiteral("getorders&uid=8001")))[0].toObject(), "amount"),
              QStringLiteral("12"));
    // The same dish under a bill number it does not belong to is refused.
    EXPECT_EQ(Success(station.get(QStringLiteral("deldetails&sid=%1&billno=other&admin=8001").arg(rice))),
              QStringLiteral("0"));

    // The bill printed by the service desk (by id) and again from the board's print button (by bill number),
    // a kitchen ticket by the dish id: the marks are kept, nothing is owed to the station again.
    station.get(QStringLiteral("setsyntag&uid=8001&h=B&il=") + rice);
    station.get(QStringLiteral("setsyntag&uid=8001&h=H&il=") +
                Ids(Rows(station.get(QStringLiteral("getorders&uid=8001")))));
    const QJsonArray orders = Data(Admin(sim.port(), "/admin/state")).value(QLatin1String("orders")).toArray();
    ASSERT_EQ(orders.size(), 1);
    const QString headId = Str(orders[0].toObject(), "id");
    // A head can be marked by its id or by its bill number, and a line by its dish id.
    for (const QString &tag : {QStringLiteral("setprinttag&sid=%1&printed=1&type=head").arg(headId),
                               QStringLiteral("setprinttag&sid=%1&printed=1&type=head").arg(bill),
                               QStringLiteral("setprinttag&sid=%1&printed=1&type=body").arg(dishIds[0].toInteger())})
        EXPECT_EQ(Success(station.get(tag)), QStringLiteral("1")) << tag.toStdString();
    // An unknown dish id is refused.
    EXPECT_EQ(Success(station.get(QStringLiteral("setprinttag&sid=999999&printed=1&type=body"))), QStringLiteral("0"));
    const QJsonObject state = Data(Admin(sim.port(), "/admin/state?shop=8001"));
    const QJsonObject head = state.value(QLatin1String("orders")).toArray()[0].toObject();
    EXPECT_EQ(Str(head, "printed"), QStringLiteral("1"));
    EXPECT_EQ(Str(head, "status"), QStringLiteral("1"));
    EXPECT_FALSE(Str(head, "printdate").isEmpty());
    EXPECT_EQ(Str(state.value(QLatin1String("dishes")).toArray()[0].toObject(), "printed"), QStringLiteral("1"));
    // Print marks change the stored rows but do not make them pending for the station again.
    EXPECT_TRUE(Rows(station.get(QStringLiteral("getorders&uid=8001"))).isEmpty());
    EXPECT_TRUE(Rows(station.get(QStringLiteral("getorderbody&uid=8001&maxid=0"))).isEmpty());
}

TEST_F(CloudsimServer, LongRequestsAreAccepted) {
    // A station coming back after a long break confirms thousands of rows in one request, and a large
    // order form is tens of kilobytes.
    QList<std::tuple<int, QString, QString, int>> lines;
    // Food numbers cycle through 1001..1041 (i % 41); each long name makes the form tens of
    // kilobytes.
    for (int i = 0; i < 80; ++i)
        lines.append(
            {1001 + i % 41, QStringLiteral("菜品名称很长很长的一道菜%1/例").arg(i), QStringLiteral("12.5"), 1});
    const QJsonObject order = station.postOrder(OrderForm(QStringLiteral("A09"), lines));
    ASSERT_EQ(Success(order), QStringLiteral("1")) << Msg(order).toStdString();
    const QJsonArray dishes = Rows(station.get(QStringLiteral("getorderbody&uid=8001&maxid=0")));
    ASSERT_EQ(dishes.size(), 80);
    QStringList ids;
    // 4000 ids the shop does not have, to make the confirmation request long.
    for (int id = 100000; id < 104000; ++id)
        ids << QString::number(id);
    const QJsonObject confirmed = station.get(QStringLiteral("setsyntag&uid=8001&h=B&il=") + Ids(dishes) +
                                              QLatin1Char(',') + ids.join(QLatin1Char(',')));
    ASSERT_EQ(Success(confirmed), QStringLiteral("1")) << Msg(confirmed).toStdString();
    // Only the 80 real lines are counted; the unknown ids are ignored without failing the request.
    EXPECT_EQ(Data(confirmed).value(QLatin1String("count")).toInt(), 80) << "unknown ids are not the shop's rows";
    EXPECT_TRUE(Rows(station.get(QStringLiteral("getorderbody&uid=8001&maxid=0"))).isEmpty());
}

TEST_F(CloudsimServer, VersionOffersAnInstallerItServes) {
    const QJsonObject version = station.get(QStringLiteral("version&app=print&uid=8001"));
    ASSERT_EQ(Success(version), QStringLiteral("1"));
    EXPECT_EQ(Str(Data(version), "version"), QStringLiteral("1.3.1.87"));
    EXPECT_FALSE(Str(Data(version), "remark").isEmpty());
    // The download URL's path is fetched from this same server.
    const auto installer = station.raw(QUrl(Str(Data(version), "url")).path().toStdString());
    ASSERT_TRUE(installer);
    EXPECT_EQ(installer->status, 200);
    EXPECT_GT(installer->body.size(), 1000u);
    // The advertised checksum is the lower-case hex SHA-256 of the body actually served.
    EXPECT_EQ(Str(Data(version), "sha256"),
              QCryptographicHash::hash(QByteArray::fromStdString(installer->body), QCryptographicHash::Sha256).toHex())
        << "the checksum of what the download serves";
}

TEST_F(CloudsimServer, EachFaultDoesWhatItSays) {
    const std::string target = station.prefix() + "getroom&uid=8001";
    // ASSERT inside a lambda only leaves the lambda, so a failed add shows up as a failure while
    // the test goes on.
    const auto addFault = [&](const QJsonObject &rule) {
        ASSERT_EQ(Success(Admin(sim.port(), "/admin/fault", rule)), QStringLiteral("1"));
    };

    // delay with next=1 holds back only the next answer, which still arrives whole.
    addFault({{"kind", "delay"}, {"ms", 400}, {"next", 1}});
    QElapsedTimer clock;
    clock.start();
    auto delayed = station.raw(target);
    ASSERT_TRUE(delayed);
    EXPECT_GE(clock.elapsed(), 400);
    EXPECT_TRUE(QByteArray::fromStdString(delayed->body).contains("\"success\":\"1\""));

    addFault({{"kind", "http500"}, {"next", 2}});
    EXPECT_EQ(station.raw(target)->status, 500);
    EXPECT_EQ(station.raw(target)->status, 500);
    // The third request after next=2 is served normally.
    EXPECT_EQ(station.raw(target)->status, 200) << "only the next two";

    addFault({{"kind", "nonjson"}, {"next", 1}});
    const auto page = station.raw(target);
    ASSERT_TRUE(page);
    QJsonParseError error;
    QJsonDocument::fromJson(QByteArray::fromStdString(page->body), &error);
    EXPECT_NE(error.error, QJsonParseError::NoError);
    // The nonjson fault answers with an HTML page that does not parse as JSON.
    EXPECT_EQ(page->get_header_value("Content-Type").rfind("text/html", 0), 0u);

    // share 1.0 closes every station request until the rule is replaced; raw then returns an empty
    // result.
    addFault({{"kind", "close"}, {"share", 1.0}});
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(station.raw(target)) << "closed without an answer";
    EXPECT_EQ(Success(Admin(sim.port(), "/admin/state")), QStringLiteral("1")) << "the admin endpoints have no faults";
    // After kind none the close rule no longer applies.
    addFault({{"kind", "none"}});
    EXPECT_TRUE(station.raw(target));

    addFault({{"kind", "http500"}, {"share", 0.5}});
    int failed = 0;
    // With share 0.5 about half of 200 requests fail; the 40..160 bounds keep the check from
    // flaking.
    for (int i = 0; i < 200; ++i)
        failed += station.raw(target)->status == 500;
    EXPECT_GT(failed, 40);
    EXPECT_LT(failed, 160);
    // An unknown fault kind is refused.
    EXPECT_EQ(Success(Admin(sim.port(), "/admin/fault", {{"kind", "melt"}})), QStringLiteral("0"));
}

TEST(CloudsimProgram, FaultOptionAndCleanStop) {
    // The fault given on the command line applies to the first request only.
    TCloudsimProcess sim({QStringLiteral("--fault"), QStringLiteral("http500:next=1")});
    ASSERT_TRUE(sim.started()) << sim.program().output().toStdString();
    TStationClient station(sim.port(), kShop);
    EXPECT_EQ(station.raw(station.prefix() + "getroom&uid=8001")->status, 500);
    EXPECT_EQ(Success(station.get(QStringLiteral("getroom&uid=8001"))), QStringLiteral("1"));
    // terminate must lead to a normal exit with code 0 and the stop message in the output.
    ASSERT_TRUE(sim.program().terminate());
    EXPECT_EQ(sim.program().process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sim.program().process().exitCode(), 0);
    EXPECT_TRUE(sim.program().waitForOutput(QStringLiteral("cloudsim stopped")));
}

TEST(CloudsimProgram, OrderCommandAndKeptDatabase) {
    QTemporaryDir folder;
    const QString db = folder.filePath(QStringLiteral("cloud.db"));
    const int port = FreeTcpPort();
    {
        TCloudsimProcess sim({QStringLiteral("--db"), db}, port);
        ASSERT_TRUE(sim.started()) << sim.program().output().toStdString();
        // Each --dish gives food number x quantity, optionally @ portion and : hobby; --serving
        // becomes the head's ordertime.
        TChildProgram order(BinPath(QStringLiteral("cloudsim")),
                            {QStringLiteral("order"), QStringLiteral("--url"),
                             QStringLiteral("http://127.0.0.1:%1").arg(port), QStringLiteral("--table"),
                             QStringLiteral("兰花厅"), QStringLiteral("--dish"), QStringLiteral("1011x1@2:加辣"),
                             QStringLiteral("--dish"), QStringLiteral("1027x4"), QStringLiteral("--serving"),
                             QStringLiteral("叫上")});
        ASSERT_TRUE(order.process().waitForFinished(20000));
        EXPECT_EQ(order.process().exitCode(), 0) << order.output().toStdString();
        ASSERT_TRUE(sim.program().terminate());
    }
    TCloudsimProcess again({QStringLiteral("--db"), db}, port);
    ASSERT_TRUE(again.started()) << again.program().output().toStdString();
    TStationClient station(port, kShop);
    const QJsonArray heads = Rows(station.get(QStringLiteral("getorders&uid=8001")));
    ASSERT_EQ(heads.size(), 1);
    EXPECT_EQ(Str(heads[0].toObject(), "tablenum"), QStringLiteral("兰花厅"));
    EXPECT_EQ(Str(heads[0].toObject(), "ordertime"), QStringLiteral("叫上"));
    // 66 is the total of both lines as stored in the kept database.
    EXPECT_EQ(Str(heads[0].toObject(), "amount"), QStringLiteral("66"));
    const QJsonArray dishes = Rows(station.get(QStringLiteral("getorderbody&uid=8001&maxid=0")));
    ASSERT_EQ(dishes.size(), 2);
    EXPECT_EQ(Str(dishes[0].toObject(), "hobby"), QStringLiteral("加辣"));
    // Restarting on a kept database does not seed the shop again, so the room count stays 30.
    EXPECT_EQ(Rows(station.get(QStringLiteral("getroom&uid=8001"))).size(), 30) << "the demo shop is not seeded twice";
}

TEST(CloudsimProgram, DemoOrdersArriveByThemselves) {
    // --demo-orders-every places orders for shop 8001 on its own; the log line shows one
    // succeeded.
    TCloudsimProcess sim({QStringLiteral("--demo-orders-every"), QStringLiteral("1")});
    ASSERT_TRUE(sim.started()) << sim.program().output().toStdString();
    ASSERT_TRUE(sim.program().waitForOutput(QStringLiteral("demo-order shop=8001 ok")));
    TStationClient station(sim.port(), kShop);
    const QJsonArray dishes = Rows(station.get(QStringLiteral("getorderbody&uid=8001&maxid=0")));
    ASSERT_FALSE(dishes.isEmpty());
    EXPECT_FALSE(Rows(station.get(QStringLiteral("getorders&uid=8001"))).isEmpty());
    // Demo order lines carry the image URL of their dish.
    EXPECT_TRUE(Str(dishes[0].toObject(), "image").contains(QStringLiteral("/img/d")));
}
