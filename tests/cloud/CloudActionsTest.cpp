/*
 * Checks the request strings the cloud actions build from a login snapshot. Each action adds its
 * name and keys to the sync or login prefix in a fixed order, with values percent-encoded. The
 * order form is JSON in a fixed key order that parses back, and DecodeAnswer undoes
 * percent-encoding only where it is present. One print tag sent through HttpGet reaches a loopback
 * server on the prefix MakeCloudUrls derives from the station settings.
 */
#include "CloudPrefix.h"
#include "LoopbackHttpServer.h"
#include "TestSupport.h"
#include "uCloudActions.h"
#include "uHTTPS.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {
// Both prefixes end in "a=", so a request is the prefix, then the action name, then its keys.
const QString kSync = QStringLiteral("http://h/syn.php?v=1&m=M&gid=G&t=1&uno=8002&a=");
// Used only by syn, the one action built on the login prefix; its uno is empty.
const QString kLogin = QStringLiteral("http://h/login.php?v=1&m=M&gid=G&t=1&uno=&a=");

TLoginSnapshot Login() {
    TLoginSnapshot login;
    login.Url = kSync;
    login.LoginURL = kLogin;
    // UserCode and admin differ so the cases show which id each action takes: syntype sends
    // uid=8001, the admin, while setpaid sends uid=8002, the user.
    login.UserCode = QStringLiteral("8002");
    login.UserName = QStringLiteral("小王");
    login.admin = QStringLiteral("8001");
    return login;
}

struct TRequestCase {
    const char *name;
    QString built;
    QString expected;
};
} // namespace

TEST(CloudActions, EveryActionWritesItsKeysInOrderAfterThePrefix) {
    const TLoginSnapshot l = Login();
    // Typed values are percent-encoded so they cannot add keys, e.g. "a&b c%" becomes
    // a%26b%20c%25; Heads, Dishes and Payments give h=H, B and L, and an empty id list still
    // writes il=.
    const TRequestCase cases[] = {
        {"syn", SynRequest(l, "8001", "8888"), kLogin + "syn&uid=8001&upass=8888"},
        {"syn typed characters", SynRequest(l, "8001", "a&b c%"), kLogin + "syn&uid=8001&upass=a%26b%20c%25"},
        {"syntype", SynTypeRequest(l), kSync + "syntype&uid=8001"},
        {"synbooks", SynBooksRequest(l), kSync + "synbooks&uid=8001"},
        {"getroom", GetRoomRequest(l), kSync + "getroom&uid=8001"},
        {"getprinter", GetPrinterRequest(l), kSync + "getprinter&uid=8001"},
        {"getorders", GetOrdersRequest(l), kSync + "getorders&uid=8001"},
        {"getorderbody", GetOrderBodyRequest(l, 0), kSync + "getorderbody&uid=8001&maxid=0"},
        {"synpaylog", SynPayLogRequest(l, 12), kSync + "synpaylog&uid=8001&maxid=12"},
        {"setsyntag", SetSynTagRequest(l, TSyncKind::Heads, {"11", "12"}), kSync + "setsyntag&uid=8001&h=H&il=11,12"},
        {"setsyntag dishes", SetSynTagRequest(l, TSyncKind::Dishes, {"5"}), kSync + "setsyntag&uid=8001&h=B&il=5"},
        {"setsyntag empty", SetSynTagRequest(l, TSyncKind::Payments, {}), kSync + "setsyntag&uid=8001&h=L&il="},
        {"setprinttag head", SetPrintTagRequest(l, "B001", TPrintTag::Head),
         kSync + "setprinttag&sid=B001&printed=1&type=head"},
        {"setprinttag body", SetPrintTagRequest(l, "-12", TPrintTag::Body),
         kSync + "setprinttag&sid=-12&printed=1&type=body"},
        {"setfinish", SetFinishRequest(l, "0000000"), kSync + "setfinish&billno=0000000&uid=8001"},
        {"setorder", SetOrderUrl(l), kSync + "setorder"},
        {"setpaid", SetPaidRequest(l, "B001", "58.5", "", "casher"),
         kSync + "setpaid&uid=8002&sid=B001&paid=58.5&nno=&paytype=casher&admin=8001"},
        {"deldetails", DelDetailsRequest(l, "31", "B001"), kSync + "deldetails&sid=31&billno=B001&admin=8001"},
        {"setbookorder", SetBookOrderRequest(l, "雅间1", "13800138000", "2018-03-02 18:30:00"),
         kSync +
             "setbookorder&admin=8001&uid=8002&tab=%E9%9B%85%E9%97%B41&phone=13800138000&entry=2018-03-02%2018:30:00"},
        {"cancelorder", CancelOrderRequest(l, "B009"), kSync + "cancelorder&admin=8001&uid=8002&billno=B009"},
        {"setbatchroom", SetBatchRoomRequest(l, "1", "20", "号桌", "0"),
         kSync + "setbatchroom&uid=8002&sno=1&eno=20&pix=%E5%8F%B7%E6%A1%8C&type=0"},
        {"setbatchroom typed suffix stays one value", SetBatchRoomRequest(l, "1", "2", "号&type=1 %", "0"),
         kSync + "setbatchroom&uid=8002&sno=1&eno=2&pix=%E5%8F%B7%26type%3D1%20%25&type=0"},
        {"setpass", SetPassRequest(l, "old", "n=w"), kSync + "setpass&uid=8002&pass=old&newpass=n%3Dw"},
        {"synprinter", SynPrinterRequest(l, "厨房打印机01", "网络模式", "127.0.0.1:9102", "80MM", ",gprinter"),
         kSync +
             "synprinter&uid=8001&printname=%E5%8E%A8%E6%88%BF%E6%89%93%E5%8D%B0%E6%9C%BA01"
             "&model=%E7%BD%91%E7%BB%9C%E6%A8%A1%E5%BC%8F&printer=127.0.0.1%3A9102&pagesize=80MM&brand=%2Cgprinter"},
        {"getroomstatus", GetRoomStatusRequest(l), kSync + "getroomstatus&uid=8001"},
        {"version", VersionRequest(l), kSync + "version&app=print&uid=8002"},
        {"logout", LogoutRequest(l), kSync + "logout&uid=8002"},
    };
    // EXPECT rather than ASSERT, so every wrong case is reported under its own name.
    for (const TRequestCase &c : cases)
        EXPECT_EQ(c.built, c.expected) << c.name;
}

TEST(CloudActions, TheOrderFormListsHeadAndLinesInTheCloudsOrder) {
    const QString body = SetOrderBody(Login(), {"A01", "3", "58.5", "订单打印机"},
                                      {{"1001", "宫保鸡丁/份", "28", "2", "", "少辣", "厨房打印机01", "张师傅"},
                                       {"1002", "酸梅\"汤\"", "2.5", "1", "d.jpg", "", "不打印", ""}});
    // The head and every line get discount "100", and each line repeats userno and admin from the
    // login, with the key order fixed.
    EXPECT_EQ(body,
              QStringLiteral(
                  R"({"head":{"tablenum":"A01","userno":"8002","username":"小王","admin":"8001","qty":"3",)"
                  R"("amount":"58.5","discount":"100","print":"订单打印机"},"body":[)"
                  R"({"foodno":"1001","foodname":"宫保鸡丁/份","price":"28","qty":"2","image":"",)"
                  R"("discount":"100","hobby":"少辣","userno":"8002","admin":"8001","print":"厨房打印机01",)"
                  R"("cooker":"张师傅"},)"
                  R"({"foodno":"1002","foodname":"酸梅\"汤\"","price":"2.5","qty":"1","image":"d.jpg",)"
                  R"("discount":"100","hobby":"","userno":"8002","admin":"8001","print":"不打印","cooker":""}]})"));
    // It is JSON a reader takes apart again.
    const QJsonObject parsed = QJsonDocument::fromJson(body.toUtf8()).object();
    // The escaped quotes in 酸梅"汤" come back whole.
    EXPECT_EQ(parsed["body"].toArray()[1].toObject()["foodname"].toString(), "酸梅\"汤\"");
    // An encoded answer is percent-decoded back to its JSON text.
    EXPECT_EQ(DecodeAnswer(QStringLiteral("%7B%22msg%22:%22%E9%A2%84%E7%BA%A6%22%7D")), R"({"msg":"预约"})");
    // An answer that came plain stays as it was, a lone "%" and a "+" included.
    EXPECT_EQ(DecodeAnswer(QStringLiteral(R"({"msg":"已生成2个房台 100% a+b"})")), R"({"msg":"已生成2个房台 100% a+b"})");
}

TEST(CloudActions, APrintTagReachesTheCloudOnTheSignedPrefix) {
    // Answers every request with the same 200 JSON reply and keeps each request for reading back.
    TLoopbackHttpServer cloud(TLoopbackHttpServer::Reply{200, "application/json", R"({"success":"1"})"});
    TTempStation station;
    station.setIni("cloud/sync_url", QString::fromLatin1(cloud.url("/syn.php")));
    // Called after setIni, so CurrentLogin's prefix points at the loopback server.
    MakeCloudUrls();

    HttpGet(SetPrintTagRequest(CurrentLogin(), "-12", TPrintTag::Body));

    const QList<TLoopbackHttpServer::Request> requests = cloud.requests();
    ASSERT_EQ(requests.size(), 1);
    // The request line is the head up to its first CRLF.
    const QByteArray requestLine = requests[0].head.left(requests[0].head.indexOf("\r\n"));
    EXPECT_TRUE(requestLine.startsWith("GET /syn.php?v=1&m=")) << requestLine.toStdString();
    // Only the start and the action's tail are pinned; the rest of the prefix between them is not
    // checked.
    EXPECT_TRUE(requestLine.endsWith("&a=setprinttag&sid=-12&printed=1&type=body HTTP/1.1"))
        << requestLine.toStdString();
}
