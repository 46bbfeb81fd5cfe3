#pragma once

#include "TestSupport.h"
#include "dmPub.h"
#include "dmReports.h"

#include <gtest/gtest.h>
#include <memory>

// A station whose clock stands at 2016-05-10 18:00, with today's orders in the live tables, April's and the edges
// of April in the history tables, and payments of both.
//
// History (t_saveHead / t_saveBody), range 2016-04-01 .. 2016-04-30 takes B1, B2, B3:
//   B0 2016-03-31 23:59:59  张三  outside        鱼香肉丝 28 x1
//   B1 2016-04-01 00:00:00  张三  3 / 100 / 100  鱼香肉丝 28 x2, 米饭 2 x1
//   B2 2016-04-15 12:30:00  李四  2 / 50.5 / 50.5 鱼香肉丝 26 x1 (the same dish at another price), 米饭 2 x1,
//                                                 可乐 5 x1 cancelled
//   B3 2016-04-30 23:59:59  张三  1 / 1200 / 1000 鱼香肉丝 28 x1
//   B4 2016-05-01 00:00:00  李四  outside        米饭 2 x5
// Today (t_orderHead / t_orderBody):
//   T0 2016-05-09 23:59:59 (yesterday, not yet moved)  酸辣汤 12 x1
//   T1 2016-05-10 00:00:00  王五  2 / 40 / 0        酸辣汤 12 x2, 可乐 5 x3 cancelled
//   T2 2016-05-10 23:59:59  张三  1 / 16 / 16       回锅肉 16 x1
// Payments (t_PayLog): P1 2016-04-30 21:00:00 1000 (April), P2 2016-05-01 00:00:00 (outside April),
//   P3 2016-05-10 12:00:00 16 (today).
class ReportTest : public ::testing::Test {
protected:
    static QDateTime Today() { return QDateTime(QDate(2016, 5, 10), QTime(18, 0)); }

    void SetUp() override {
        dm = std::make_unique<TDmConn>();
        ASSERT_EQ(dm->Start(), TDmStartResult::Ready);
        Head("t_saveHead", "B0", "2016-03-31 23:59:59", "A01", 1, 28, 28, "张三");
        Head("t_saveHead", "B1", "2016-04-01 00:00:00", "A01", 3, 100, 100, "张三", "靠窗");
        Head("t_saveHead", "B2", "2016-04-15 12:30:00", "A02", 2, 50.5, 50.5, "李四");
        Head("t_saveHead", "B3", "2016-04-30 23:59:59", "包厢1", 1, 1200, 1000, "张三");
        Head("t_saveHead", "B4", "2016-05-01 00:00:00", "A03", 5, 10, 10, "李四");
        Dish("t_saveBody", "B0", "2016-03-31 23:59:59", "鱼香肉丝", 28, 1);
        Dish("t_saveBody", "B1", "2016-04-01 00:00:00", "鱼香肉丝", 28, 2);
        Dish("t_saveBody", "B1", "2016-04-01 00:00:00", "米饭", 2, 1);
        Dish("t_saveBody", "B2", "2016-04-15 12:30:00", "鱼香肉丝", 26, 1);
        Dish("t_saveBody", "B2", "2016-04-15 12:30:00", "米饭", 2, 1);
        Dish("t_saveBody", "B2", "2016-04-15 12:30:00", "可乐", 5, 1, -1);
        Dish("t_saveBody", "B3", "2016-04-30 23:59:59", "鱼香肉丝", 28, 1);
        Dish("t_saveBody", "B4", "2016-05-01 00:00:00", "米饭", 2, 5);
        Head("t_orderHead", "T0", "2016-05-09 23:59:59", "A01", 1, 12, 0, "王五");
        Head("t_orderHead", "T1", "2016-05-10 00:00:00", "A05", 2, 40, 0, "王五");
        Head("t_orderHead", "T2", "2016-05-10 23:59:59", "A06", 1, 16, 16, "张三");
        Dish("t_orderBody", "T0", "2016-05-09 23:59:59", "酸辣汤", 12, 1);
        Dish("t_orderBody", "T1", "2016-05-10 00:00:00", "酸辣汤", 12, 2);
        Dish("t_orderBody", "T1", "2016-05-10 00:00:00", "可乐", 5, 3, -1);
        Dish("t_orderBody", "T2", "2016-05-10 23:59:59", "回锅肉", 16, 1);
        Pay("B3", "c01", "2016-04-30 21:00:00", "微信支付", 1, 1000);
        Pay("B4", "c01", "2016-05-01 00:00:00", "现金", 0, 10);
        Pay("T2", "c02", "2016-05-10 12:00:00", "支付宝", 2, 16);
    }

    void Head(const char *table, const char *billno, const char *billdate, const QString &tablenum, double qty,
              double amount, double paid, const QString &username, const QString &remark = {}) {
        dm->Exec(QStringLiteral("insert into %1(billno,billdate,tablenum,qty,amount,paid,username,remark,status) "
                                "values(:billno,:billdate,:tablenum,:qty,:amount,:paid,:username,:remark,2)")
                     .arg(QLatin1String(table)),
                 {{"billno", billno},
                  {"billdate", billdate},
                  {"tablenum", tablenum},
                  {"qty", qty},
                  {"amount", amount},
                  {"paid", paid},
                  {"username", username},
                  {"remark", remark}});
    }
    void Dish(const char *table, const char *billno, const char *billdate, const QString &foodname, double price,
              double qty, int status = 1) {
        dm->Exec(QStringLiteral("insert into %1(billno,billdate,foodname,price,qty,status) "
                                "values(:billno,:billdate,:foodname,:price,:qty,:status)")
                     .arg(QLatin1String(table)),
                 {{"billno", billno},
                  {"billdate", billdate},
                  {"foodname", foodname},
                  {"price", price},
                  {"qty", qty},
                  {"status", status}});
    }
    void Pay(const char *billno, const char *userno, const char *billdate, const QString &paytype, int payway,
             double payval) {
        dm->Exec(QStringLiteral("insert into t_PayLog(SID,billno,userno,billdate,paytype,payway,payval) "
                                "values(1,:billno,:userno,:billdate,:paytype,:payway,:payval)"),
                 {{"billno", billno},
                  {"userno", userno},
                  {"billdate", billdate},
                  {"paytype", paytype},
                  {"payway", payway},
                  {"payval", payval}});
    }

    static TReportRange April() { return TReportRange::History(QDate(2016, 4, 1), QDate(2016, 4, 30)); }
    static TReportRange TodayRange() { return TReportRange::Today(Today().date()); }

    TTempStation station;
    TScopedPrompts prompts;
    TScopedClock clock{Today()};
    std::unique_ptr<TDmConn> dm;
};
