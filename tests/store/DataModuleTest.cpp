/*
 * Tests the data module through the StoreTest fixture. Each test starts the module first, then
 * checks one part of it: the login row written from SysInfo and reloaded into it, a password that
 * must not be kept, the order of printer rows, and writes from two threads over separate
 * connections. SetLoginFields and ClearLoginFields put SysInfo into a known filled state and then
 * an empty one, so the values found after a reload can only have come from the row.
 */
#include "StoreFixture.h"

#include "dmSqlFunctions.h"
#include "utSystemConst.h"

#include <QSqlRecord>
#include <QThread>

namespace {

void SetLoginFields() {
    SysInfo.UserCode = "8001";
    SysInfo.UserName = "张三";
    SysInfo.Tel = "0871-1234567";
    SysInfo.LoginModel = 2;
    SysInfo.CompanyName = "青禾小馆";
    // The quote and statement text in Address check that the value is stored and read back
    // unchanged.
    SysInfo.Address = "昆明市';drop table t_system;--";
    SysInfo.Url = "http://127.0.0.1:8086/syn.php?v=1&m=abc&gid=&t=1&uno=8001&a=";
    SysInfo.admin = "9000";
    SysInfo.wlog = 1;
    SysInfo.UUID = "0F8FAD5B-D9CB-469F-A165-70867728950E";
}

void ClearLoginFields() {
    for (TSharedText *text : {&SysInfo.UserCode, &SysInfo.UserName, &SysInfo.Tel, &SysInfo.CompanyName,
                              &SysInfo.Address, &SysInfo.Url, &SysInfo.admin})
        *text = QString();
    SysInfo.LoginModel = 0;
    SysInfo.wlog = 0;
    SysInfo.AUTOPRTBILL = false;
    SysInfo.AUTOPRTCOOKBILL = false;
}

TEST_F(StoreTest, LoginRowWrittenByTheCashierDeskIsWhatTheServiceDeskReloads) {
    ASSERT_EQ(StartDataModule(), TDmStartResult::Ready);
    SetLoginFields();

    // Judging by the row checked below, the two flags become savepass 1 and autologin 0, and
    // userpass keeps "secret".
    dm->WriteLoginRow("secret", true, false);
    // Sets syndate and the print flags directly, so the reload is checked on columns that
    // WriteLoginRow does not write. The test expects now() to give StartTime().
    dm->Exec("update t_system set syndate=now(), AUTOPRTBILL=1, AUTOPRTCOOKBILL=0");
    // Clears SysInfo, so any value found after ReloadLoginData must have come from the row.
    ClearLoginFields();
    dm->ReloadLoginData();

    EXPECT_EQ(SysInfo.UserCode.get(), "8001");
    EXPECT_EQ(SysInfo.UserName.get(), "张三");
    EXPECT_EQ(SysInfo.Tel.get(), "0871-1234567");
    EXPECT_EQ(SysInfo.LoginModel.get(), 2);
    EXPECT_EQ(SysInfo.CompanyName.get(), "青禾小馆");
    EXPECT_EQ(SysInfo.Address.get(), "昆明市';drop table t_system;--");
    EXPECT_EQ(SysInfo.Url.get(), "http://127.0.0.1:8086/syn.php?v=1&m=abc&gid=&t=1&uno=8001&a=");
    EXPECT_EQ(SysInfo.admin.get(), "9000");
    EXPECT_EQ(SysInfo.wlog.get(), 1);
    EXPECT_TRUE(SysInfo.AUTOPRTBILL.get());
    EXPECT_FALSE(SysInfo.AUTOPRTCOOKBILL.get());
    EXPECT_EQ(SysInfo.syndate(), StartTime());
    const QSqlRecord row = dm->DasSystemInfomation();
    EXPECT_EQ(row.value("userpass").toString(), "secret");
    EXPECT_EQ(row.value("savepass").toInt(), 1);
    EXPECT_EQ(row.value("autologin").toInt(), 0);
    EXPECT_EQ(row.value("UUID").toString(), "0F8FAD5B-D9CB-469F-A165-70867728950E");
}

TEST_F(StoreTest, PasswordNotToBeRememberedIsNotStored) {
    ASSERT_EQ(StartDataModule(), TDmStartResult::Ready);
    SetLoginFields();
    dm->WriteLoginRow("secret", true, false);

    // Writing again without remembering the password clears userpass and savepass, even though
    // they were saved a moment before.
    dm->WriteLoginRow("secret", false, false);

    EXPECT_EQ(dm->DasSystemInfomation().value("userpass").toString(), "");
    EXPECT_EQ(dm->DasSystemInfomation().value("savepass").toInt(), 0);
}

TEST_F(StoreTest, PrinterRowsComeInListOrder) {
    ASSERT_EQ(StartDataModule(), TDmStartResult::Ready);
    // The rows are inserted in this order, and DasPrinter is expected to return them in the same
    // order.
    for (const char *name : {"订单打印机", "厨房打印机01"})
        dm->Exec("insert into t_Printer(userno,PrintName,Printer,Model,pageSize) "
                 "values('9000',:name,'192.168.1.50','网络模式','80MM')",
                 {{"name", QString::fromUtf8(name)}});

    const QList<QSqlRecord> rows = dm->DasPrinter();

    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value("PrintName").toString(), "订单打印机");
    EXPECT_EQ(rows[1].value("PrintName").toString(), "厨房打印机01");
}

TEST_F(StoreTest, EachThreadWritesThroughItsOwnConnection) {
    ASSERT_EQ(StartDataModule(), TDmStartResult::Ready);
    const int rows = 200;
    QString workerConnection;
    QString workerError;
    // The worker asks DmConn() for its own thread's connection. It catches TDbError, so a failed
    // insert becomes a message the test can compare, instead of an exception leaving the thread.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        workerConnection = DmConn().connection().connectionName();
        try {
            for (int i = 0; i < rows; ++i)
                DmConn().Exec("insert into t_orderHead(billno, tablenum) values(:billno, 'worker')",
                              {{"billno", QString::number(i)}});
        } catch (const TDbError &e) {
            workerError = e.message();
        }
    }));
    worker->start();
    // The main thread inserts at the same time, so the two connections' writes to t_orderHead
    // interleave.
    for (int i = 0; i < rows; ++i)
        dm->Exec("insert into t_orderHead(billno, tablenum) values(:billno, 'main')", {{"billno", QString::number(i)}});
    ASSERT_TRUE(worker->wait(QDeadlineTimer(std::chrono::minutes(2))));

    EXPECT_EQ(workerError, "");
    EXPECT_NE(workerConnection, dm->Conn.connectionName());
    // Once the worker has finished, its connection name is no longer registered with QSqlDatabase.
    EXPECT_FALSE(QSqlDatabase::connectionNames().contains(workerConnection)); // closed with its thread
    EXPECT_EQ(Scalar("select count(*) from t_orderHead where tablenum='worker'").toInt(), rows);
    EXPECT_EQ(Scalar("select count(*) from t_orderHead where tablenum='main'").toInt(), rows);
    // Each of the 400 rows is expected to get its own SID and a billdate equal to the fixed start
    // time. A repeated SID would make the count fall below 2 * rows.
    EXPECT_EQ(
        Scalar("select count(distinct SID) from t_orderHead where billdate=:now", {{"now", DbDateText(StartTime())}})
            .toInt(),
        2 * rows);
}

} // namespace
