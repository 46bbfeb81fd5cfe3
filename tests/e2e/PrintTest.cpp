// Orders placed in the cloud come out of the shop's printers: the cloud simulator, three virtual printers and
// the service desk on a station folder of its own, all real programs on loopback.
#include "CloudsimRun.h"
#include "PrinterBank.h"
#include "StationRun.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

QStringList Sorted(QStringList texts) {
    texts.sort();
    return texts;
}

// The jobs of a printer that are bills of one bill number.
QList<TPrintedJob> BillsOf(const QList<TPrintedJob> &jobs, const QString &billNo) {
    QList<TPrintedJob> bills;
    for (const TPrintedJob &job : jobs)
        if (job.billNo() == billNo)
            bills << job;
    return bills;
}

} // namespace

class E2ePrintTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(StartShop(cloud, printers, station), QString()); }
    void TearDown() override { EXPECT_TRUE(station.terminateDesk()) << "the desk did not end on SIGTERM"; }

    QString HeadMarks(const QString &billNo) {
        return station
            .value("select printed || '/' || ltag || '/' || status from t_orderHead where billno=:b", {{"b", billNo}})
            .toString();
    }

    TCloudsimRun cloud;
    TPrinterBank printers{{"80", "80", "56"}};
    TStationRun station{cloud};
};

TEST_F(E2ePrintTest, ABillAndOneTicketPerKitchenDishThenAddedDishesThenADeadKitchenPrinter) {
    // Four dishes: a drink without a ticket, a dish with a cooking wish and one for each kitchen printer.
    const QJsonObject order =
        cloud.placeOrder("A01", {Dish(1037, 2), Dish(1007, 1, "少辣"), Dish(1024), Dish(1001)}, "叫上");
    ASSERT_FALSE(order.isEmpty());
    const QString billNo = order["billno"].toString();

    const auto bills = printers.waitForJobs(OrderPrinter, 1);
    const auto hot = printers.waitForJobs(Kitchen1, 2);
    const auto cold = printers.waitForJobs(Kitchen2, 1);
    ASSERT_EQ(bills.size(), 1) << station.deskOutput().toStdString();
    ASSERT_EQ(hot.size(), 2);
    ASSERT_EQ(cold.size(), 1);

    const TPrintedJob &bill = bills[0];
    EXPECT_EQ(bill.billNo(), billNo) << bill.text().toStdString();
    EXPECT_EQ(bill.lines.value(0), "青禾川菜馆") << bill.text().toStdString();
    for (const char *text : {"台号：A01", "青岛啤酒/瓶", "宫保鸡丁/份", "酸辣汤/例", "拍黄瓜/例", "￥78.00"})
        EXPECT_TRUE(bill.has(text)) << text << "\n" << bill.text().toStdString();

    QStringList hotDishes;
    for (const TPrintedJob &ticket : hot) {
        EXPECT_EQ(ticket.lines.value(0), "叫  上") << ticket.text().toStdString();
        EXPECT_TRUE(ticket.has("台号：A01")) << ticket.text().toStdString();
        hotDishes << ticket.lines.filter("菜名：");
    }
    EXPECT_EQ(Sorted(hotDishes), Sorted({"菜名：宫保鸡丁/份(少辣)", "菜名：酸辣汤/例"}));
    EXPECT_EQ(cold[0].lines.value(0), "叫  上") << cold[0].text().toStdString();
    EXPECT_TRUE(cold[0].has("A01")) << cold[0].text().toStdString();
    EXPECT_TRUE(cold[0].has("拍黄瓜/例")) << cold[0].text().toStdString();

    // The station database: the head printed by this desk, every dish on the bill, the kitchen dishes printed.
    const QVariantMap bill1{{"b", billNo}};
    const auto dishMarks = [&] {
        QStringList marks;
        for (const auto &dish : station.rows("select foodname,printed,ltag,status from t_orderBody where billno=:b "
                                             "order by SID",
                                             bill1))
            marks << QString("%1 %2/%3/%4")
                         .arg(dish["foodname"].toString(), dish["printed"].toString(), dish["ltag"].toString(),
                              dish["status"].toString());
        return marks;
    };
    const QStringList printedDishes{"青岛啤酒 0/0/1", "宫保鸡丁 1/1/1", "酸辣汤 1/1/1", "拍黄瓜 1/1/1"};
    EXPECT_TRUE(WaitUntil([&] { return HeadMarks(billNo) == "1/1/1" && dishMarks() == printedDishes; }, 10s));
    EXPECT_EQ(HeadMarks(billNo), "1/1/1"); // printed / ltag / status
    EXPECT_EQ(dishMarks(), printedDishes);

    // The cloud: every row confirmed, the head and the three kitchen dishes marked printed.
    QJsonObject state;
    const auto cloudMarks = [&] {
        state = cloud.state();
        QStringList marks{QString("head %1/%2/%3 %4")
                              .arg(CloudHead(state, billNo)["printed"].toInt())
                              .arg(CloudHead(state, billNo)["status"].toInt())
                              .arg(CloudHead(state, billNo)["owed"].toInt())
                              .arg(CloudHead(state, billNo)["printdate"].toString().isEmpty() ? "-" : "dated")};
        for (const QJsonValue id : order["dishIds"].toArray()) {
            const QJsonObject dish = CloudRow(state, "dishes", id.toInteger());
            marks << QString("%1 %2/%3")
                         .arg(dish["foodno"].toInt())
                         .arg(dish["printed"].toInt())
                         .arg(dish["owed"].toInt());
        }
        return marks;
    };
    const QStringList markedInCloud{"head 1/1/0 dated", "1037 0/0", "1007 1/0", "1024 1/0", "1001 1/0"};
    EXPECT_TRUE(WaitUntil([&] { return cloudMarks() == markedInCloud; }, 20s));
    EXPECT_EQ(cloudMarks(), markedInCloud); // printed / status / owed of the head, printed / owed of each dish

    // Dishes added to the same table, and an order at another table while the second kitchen printer is dead.
    ASSERT_TRUE(printers.setMode(Kitchen2, "refuse"));
    const QJsonObject added = cloud.placeOrder("A01", {Dish(1008), Dish(1038)}, "叫上");
    ASSERT_EQ(added["billno"].toString(), billNo);
    ASSERT_TRUE(added["added"].toBool());
    const QJsonObject other = cloud.placeOrder("A02", {Dish(1002)});
    ASSERT_FALSE(other.isEmpty());
    const QVariantMap deadDish{{"sid", other["dishIds"][0].toInteger()}};

    // Its kitchen printer fails three times (one failure per print tick); the fourth time the ticket comes out
    // of the order printer, naming the kitchen printer to fix.
    QList<int> failures;
    const auto fallbackPrinted = [&] {
        const QVariant count = station.value("select printerror from t_orderBody where SID=:sid", deadDish);
        if (!count.isNull() && (failures.isEmpty() || failures.last() != count.toInt()))
            failures << count.toInt();
        const auto jobs = printers.jobs(OrderPrinter);
        return std::any_of(jobs.begin(), jobs.end(), [](const TPrintedJob &job) { return job.has("设置错误"); });
    };
    ASSERT_TRUE(WaitUntil(fallbackPrinted, 120s)) << printers.output().toStdString();
    EXPECT_EQ(failures, QList<int>({0, 1, 2, 3}));

    const auto orderPrinterJobs = printers.waitForJobs(OrderPrinter, 4);
    ASSERT_EQ(orderPrinterJobs.size(), 4); // first bill, added dishes, the other table's bill, fallback ticket
    const auto billsOfA01 = BillsOf(orderPrinterJobs, billNo);
    ASSERT_EQ(billsOfA01.size(), 2);
    const TPrintedJob &addedBill = billsOfA01[1];
    EXPECT_EQ(addedBill.lines.value(0), "青禾川菜馆【加菜】") << addedBill.text().toStdString();
    EXPECT_TRUE(addedBill.lines.contains(QString(36, '-'))) << "not the 80 mm layout\n"
                                                            << addedBill.text().toStdString();
    for (const char *text : {"台号：A01", "鱼香肉丝/份", "可口可乐/罐", "￥33.00"})
        EXPECT_TRUE(addedBill.has(text)) << text << "\n" << addedBill.text().toStdString();
    for (const char *text : {"青岛啤酒", "宫保鸡丁", "酸辣汤", "拍黄瓜"})
        EXPECT_FALSE(addedBill.has(text)) << text << "\n" << addedBill.text().toStdString();
    EXPECT_EQ(BillsOf(orderPrinterJobs, other["billno"].toString()).size(), 1);

    const TPrintedJob &fallback = orderPrinterJobs.last();
    for (const char *text : {"台号：A02", "菜名：凉拌木耳/例", "预约：厨房打印机02 设置错误"})
        EXPECT_TRUE(fallback.has(text)) << text << "\n" << fallback.text().toStdString();
    // Marked as on its own printer (ltag too), so that the cloud sending the row again cannot bring it back.
    EXPECT_EQ(
        station.value("select printed || '/' || ltag || '/' || printerror from t_orderBody where SID=:sid", deadDish)
            .toString(),
        "1/1/3");

    const auto hotAfter = printers.waitForJobs(Kitchen1, 3);
    ASSERT_EQ(hotAfter.size(), 3);
    EXPECT_EQ(hotAfter[2].lines.filter("菜名："), QStringList{"菜名：鱼香肉丝/份"});
    EXPECT_EQ(printers.jobCount(Kitchen2), 1);
    EXPECT_EQ(HeadMarks(billNo), "1/1/1");

    // The print journal of the run: every job the desk sent, the dead printer's four failures with their
    // reason.
    QStringList journal;
    for (const auto &row : station.rows("select printname, kind, tablenum, dish, result, reason, program, address "
                                        "from t_printJournal order by id"))
        journal << QString("%1 %2 %3 %4 %5%6 %7 %8")
                       .arg(row["printname"].toString(), row["kind"].toString(), row["tablenum"].toString(),
                            row["dish"].toString(),
                            row["result"].toInt() == 1 ? "printed" : "failed:", row["reason"].toString(),
                            row["program"].toString(),
                            row["address"].toString() == printers.address(Kitchen2) ? "dead" : "");
    const QStringList expectedJournal{
        "订单打印机 bill A01  printed DUKAPOSVR ",
        "厨房打印机01 ticket A01 宫保鸡丁 printed DUKAPOSVR ",
        "厨房打印机01 ticket A01 酸辣汤 printed DUKAPOSVR ",
        "厨房打印机02 ticket A01 拍黄瓜 printed DUKAPOSVR dead",
        "订单打印机 added A01  printed DUKAPOSVR ",
        "订单打印机 bill A02  printed DUKAPOSVR ",
        "厨房打印机01 ticket A01 鱼香肉丝 printed DUKAPOSVR ",
        "厨房打印机02 ticket A02 凉拌木耳 failed:打印机连接失败 DUKAPOSVR dead",
        "厨房打印机02 ticket A02 凉拌木耳 failed:打印机连接失败 DUKAPOSVR dead",
        "厨房打印机02 ticket A02 凉拌木耳 failed:打印机连接失败 DUKAPOSVR dead",
        "厨房打印机02 ticket A02 凉拌木耳 failed:打印机连接失败 DUKAPOSVR dead",
        "订单打印机 ticket A02 凉拌木耳 printed DUKAPOSVR ",
    };
    EXPECT_EQ(Sorted(journal), Sorted(expectedJournal)) << journal.join('\n').toStdString();
    // The bytes kept are the bytes the printer got (less the port's status requests).
    QFile firstBill(QString(bills[0].picture).replace(".png", ".bin"));
    ASSERT_TRUE(firstBill.open(QIODevice::ReadOnly));
    EXPECT_EQ(station.value("select bytes from t_printJournal where kind='bill' and tablenum='A01'").toByteArray(),
              firstBill.readAll().replace(QByteArray("\x10\x04\x01\x10\x04\x04", 6), QByteArray()));
}
