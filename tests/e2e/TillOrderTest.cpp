// An order taken at the till travels the whole road with the real programs: in the cloud service mode it goes to
// the cloud simulator, comes back through the service desk's order sync and out of the virtual printers, is paid
// and its table released; in the local data mode the service desk prints it from the local tables. The cashier
// desk's side runs in this process (its ordering and checkout dialogs offscreen, its main window's board) on the
// station folder of the running service desk.
#include "CloudsimRun.h"
#include "DeskServices.h"
#include "PrinterBank.h"
#include "StationRun.h"

#include "DishModel.h"
#include "Prompts.h"
#include "StationSettings.h"
#include "dmMasterData.h"
#include "dmPub.h"
#include "frm_DlgOrder.h"
#include "frm_TableSelect.h"
#include "frm_dlgcasher.h"
#include "uHTTPS.h"
#include "uMain.h"
#include "utSystemConst.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The cashier desk's data module on the station folder of a running shop, with the login that station_login
// stored and the shop's menu and rooms fetched as the desk's first login does.
class TTillSide {
public:
    TTillSide(TStationRun &station, const TPrinterBank &printers) : oldHome_(qgetenv("DUKAPO_HOME")) {
        qputenv("DUKAPO_HOME", station.home().toUtf8());
        ReloadSettings();
        SysInfo.Path = station.home() + QLatin1Char('/');
        started_ = dm_.Start() == TDmStartResult::Ready;
        if (!started_)
            return;
        dm_.ReloadLoginData();
        SysInfo.SHOWWARING = true;
        menuFetched_ = !SyscLocaData(TMasterDataAccount::Current(), 0);
        // The menu fetch also brings the cloud's printer addresses; the shop's printers are the virtual ones.
        const std::pair<const char *, TShopPrinter> routes[] = {
            {"订单打印机", OrderPrinter}, {"厨房打印机01", Kitchen1}, {"厨房打印机02", Kitchen2}};
        for (const auto &[name, printer] : routes)
            dm_.Exec(QStringLiteral("update t_Printer set Printer=:address where PrintName=:name"),
                     {{QStringLiteral("address"), printers.address(printer)},
                      {QStringLiteral("name"), QString::fromUtf8(name)}});
    }
    ~TTillSide() {
        qputenv("DUKAPO_HOME", oldHome_);
        ReloadSettings();
    }
    bool ready() const { return started_ && menuFetched_; }

    // Takes an order for the table through the ordering dialog, as a waiter at the till does: each dish touched
    // once (first portion), then "保存退出". The warnings the dialog showed.
    QStringList TakeOrder(const QString &table, const QList<qint64> &dishes) {
        prompts_->clear();
        QSqlQuery room =
            dm_.Exec(QStringLiteral("select print from t_room where roomname=:t"), {{QStringLiteral("t"), table}});
        const QString roomPrinter = room.next() ? room.value(0).toString() : QString();
        TfrmDlgOrder dialog(table, QString(), roomPrinter);
        dialog.setQuestions({[](const QString &) { return true; },
                             [](const TDish &) { return std::optional<TCookWayChoice>(TCookWayChoice{}); }});
        dialog.show();
        const QList<TDish> menu = LoadDishes(SysInfo.admin, 0);
        for (const qint64 sid : dishes)
            for (const TDish &dish : menu)
                if (dish.sid == sid)
                    dialog.pickDish(dish);
        EXPECT_EQ(dialog.basket()->lines().size(), dishes.size());
        dialog.btnSaveClick();
        EXPECT_TRUE(WaitUntil([&] { return !dialog.busy() && !dialog.isVisible(); }, 60s));
        return prompts_->texts(QStringLiteral("warning")) + prompts_->texts(QStringLiteral("warnMessage"));
    }

    TScriptedPrompts &prompts() { return *prompts_; }

private:
    QByteArray oldHome_;
    TScopedPrompts prompts_;
    TDmConn dm_;
    bool started_ = false;
    bool menuFetched_ = false;
};

// The dishes of the order: a drink (no kitchen ticket), two for the first kitchen printer, one for the second.
const QList<qint64> kOrder{1037, 1007, 1024, 1001};

void ExpectBillAndTickets(TPrinterBank &printers, const QString &billNo) {
    const auto bills = printers.waitForJobs(OrderPrinter, 1, 90s);
    const auto hot = printers.waitForJobs(Kitchen1, 2, 60s);
    const auto cold = printers.waitForJobs(Kitchen2, 1, 60s);
    ASSERT_EQ(bills.size(), 1) << printers.output().toStdString();
    EXPECT_EQ(bills[0].billNo(), billNo) << bills[0].text().toStdString();
    for (const char *text : {"台号：A01", "青岛啤酒/瓶", "宫保鸡丁/份", "酸辣汤/例", "拍黄瓜/例"})
        EXPECT_TRUE(bills[0].has(QString::fromUtf8(text))) << text << "\n" << bills[0].text().toStdString();
    // The unit is named once, whether the cloud or the local tables kept it apart from the name.
    for (const char *text : {"瓶/", "份/", "例/"})
        EXPECT_FALSE(bills[0].has(QString::fromUtf8(text))) << text << "\n" << bills[0].text().toStdString();
    ASSERT_EQ(hot.size(), 2);
    // One ticket per dish.
    QStringList hotDishes;
    for (const TPrintedJob &ticket : hot)
        for (const char *dish : {"菜名：宫保鸡丁/份", "菜名：酸辣汤/例"})
            if (ticket.has(QString::fromUtf8(dish))) {
                hotDishes << QString::fromUtf8(dish);
                EXPECT_FALSE(ticket.has(QString::fromUtf8(dish) + QLatin1Char('/'))) << ticket.text().toStdString();
            }
    hotDishes.sort();
    EXPECT_EQ(hotDishes, QStringList({QStringLiteral("菜名：宫保鸡丁/份"), QStringLiteral("菜名：酸辣汤/例")}));
    ASSERT_EQ(cold.size(), 1);
    EXPECT_TRUE(cold[0].has(QStringLiteral("拍黄瓜/例"))) << cold[0].text().toStdString();
}

} // namespace

TEST(E2eTillOrderTest, CloudModeOrderPrintedPaidAndReleased) {
    TCloudsimRun cloud;
    TPrinterBank printers{{"80", "80", "56"}};
    TStationRun station{cloud};
    ASSERT_EQ(StartShop(cloud, printers, station, lmCloudService), QString());
    TTillSide till(station, printers);
    ASSERT_TRUE(till.ready());

    EXPECT_EQ(till.TakeOrder(QStringLiteral("A01"), kOrder), QStringList{QStringLiteral("提交成功！")});
    const QJsonArray orders = cloud.state().value(QStringLiteral("orders")).toArray();
    ASSERT_EQ(orders.size(), 1) << "the order reached the cloud";
    const QString billNo = orders.at(0).toObject().value(QStringLiteral("billno")).toString();
    EXPECT_EQ(orders.at(0).toObject().value(QStringLiteral("amount")).toDouble(), 70);

    // Back through the service desk's order sync and out of the printers.
    ExpectBillAndTickets(printers, billNo);
    ASSERT_TRUE(WaitUntil([&] { return CloudHead(cloud.state(), billNo).value("printed").toInt() == 1; }, 60s));

    // The board shows the table dining.
    TDeskServices services;
    services.serviceDeskRunning = [] { return true; };
    services.startServiceDesk = [] {};
    TfrmMain window(services, HttpGet);
    const auto boardShows = [&](int status) {
        return WaitUntil(
            [&] {
                window.TimerRefreshTimer();
                for (const TRoomTile &tile : window.board().tiles())
                    if (tile.tableNum == QLatin1String("A01") && tile.status == status)
                        return true;
                return false;
            },
            60s);
    };
    ASSERT_TRUE(boardShows(bsDining));

    // Checkout of the whole amount: paid in the cloud, the board shows it settled.
    till.prompts().setDefaultAnswer(MsgBox::IdYes);
    {
        Tfrmdlgcasher checkout(billNo);
        checkout.show();
        EXPECT_EQ(checkout.payEdit()->text(), QStringLiteral("70.00"));
        QTest::mouseClick(checkout.payButton(QStringLiteral("casher")), Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return !checkout.busy() && !checkout.isVisible(); }, 60s));
    }
    EXPECT_TRUE(till.prompts().texts(QStringLiteral("warnMessage")).contains(QStringLiteral("收款成功")));
    EXPECT_EQ(CloudHead(cloud.state(), billNo).value("status").toInt(), 2);
    ASSERT_TRUE(boardShows(bsSettled));

    // "清台" on the board entry frees the table.
    int row = -1;
    for (int r = 0; r < window.boardFilterModel().rowCount(); ++r)
        if (window.boardFilterModel().index(r, 0).data().toString() == QLatin1String("A01"))
            row = r;
    ASSERT_GE(row, 0);
    auto *poll = new QTimer(&window);
    QObject::connect(poll, &QTimer::timeout, [poll] {
        if (auto *chooser = qobject_cast<TfrmTableSelect *>(QApplication::activeModalWidget())) {
            poll->stop();
            chooser->btnClear->click();
        }
    });
    poll->start(10);
    window.DBCtrlGrid1Click(window.boardFilterModel().index(row, 0));
    EXPECT_TRUE(WaitUntil([&] { return CloudHead(cloud.state(), billNo).value("isok").toInt() == 1; }, 60s));
    EXPECT_TRUE(boardShows(bsFree));
    EXPECT_TRUE(station.terminateDesk());
}

TEST(E2eTillOrderTest, LocalModeOrderIsPrintedFromTheLocalTables) {
    TCloudsimRun cloud;
    TPrinterBank printers{{"80", "80", "56"}};
    TStationRun station{cloud};
    ASSERT_EQ(StartShop(cloud, printers, station, lmLocalData), QString());
    TTillSide till(station, printers);
    ASSERT_TRUE(till.ready());

    EXPECT_EQ(till.TakeOrder(QStringLiteral("A01"), kOrder), QStringList());
    EXPECT_TRUE(cloud.state().value(QStringLiteral("orders")).toArray().isEmpty()) << "nothing went to the cloud";
    const QString billNo = station.value("select billno from t_orderHead where tablenum='A01'").toString();
    ASSERT_TRUE(billNo.startsWith(QLatin1Char('C'))) << billNo.toStdString();
    EXPECT_EQ(station.value("select count(*) from t_orderBody where billno=:b", {{"b", billNo}}).toInt(), 4);

    ExpectBillAndTickets(printers, billNo);
    EXPECT_TRUE(WaitUntil(
        [&] {
            return station.value("select printed || '/' || status from t_orderHead where billno=:b", {{"b", billNo}})
                       .toString() == QLatin1String("1/1");
        },
        60s));
    EXPECT_TRUE(station.terminateDesk());
}
