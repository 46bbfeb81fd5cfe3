#include "FakeCloud.h"
#include "PrintDispatch.h"
#include "PrintPassRunner.h"
#include "TestSupport.h"
#include "VirtualPrinterProcess.h"
#include "dmPub.h"
#include "dmWriteWatch.h"
#include "utSystemConst.h"

#include <QProcess>
#include <QSignalSpy>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {
// Makes a file unwritable even for root (the immutable attribute), and writable again.
bool SetImmutable(const QString &file, bool on) {
    return QProcess::execute("chattr", {on ? "+i" : "-i", file}) == 0;
}
} // namespace

// A desk started on a database that cannot be written: it prints, tells the operator, never prints the same bill
// twice, and stores its marks once the file can be written again, without a restart.
class ReadOnlyStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(printer.started()) << printer.output().toStdString();
        SysInfo.admin = "8001";
        {
            TDmConn earlier;
            ASSERT_EQ(earlier.Start(), TDmStartResult::Ready);
            earlier.Exec("insert into t_Printer(userno,PrintName,Printer,Model,pageSize) "
                         "values('8001','订单打印机',:a,'网络模式','80MM')",
                         {{"a", printer.address(0)}});
            earlier.Exec(
                "insert into t_orderHead(SID,billno,billdate,tablenum,amount,paid,status,printed,print,syndate)"
                " values(900,'B900',now(),'A01',24.5,0,0,0,'',now())");
            earlier.Exec("insert into t_orderBody(SID,billno,orderno,tablenum,billdate,foodname,unit,price,qty,print,"
                         "printed,status) values(9001,'B900','','A01',now(),'米饭','碗',24.5,1,'不打印',0,0)");
        }
        if (!SetImmutable(database, true))
            GTEST_SKIP() << "chattr cannot make the database file unwritable here";
        immutable = true;
        clock.clock().advance(6);
    }
    void TearDown() override {
        if (immutable)
            SetImmutable(database, false);
    }

    // One print run on the print worker, as the desk's window asks for it.
    void Run() {
        QSignalSpy done(&runner, &TPrintPassRunner::finished);
        runner.request([this]() -> std::optional<QDateTime> {
            watch.check();
            dispatch.doPrintBill();
            dispatch.doPrintCookBill();
            return std::nullopt;
        });
        ASSERT_TRUE(done.wait(30000));
    }
    int Bills() {
        WaitUntil([] { return false; }, std::chrono::milliseconds(300));
        return int(printer.output().count(QString("job port=%1 ").arg(printer.port(0))));
    }
    QVariant Value(const QString &sql) {
        QSqlQuery q = DmConn().Exec(sql);
        return q.next() ? q.value(0) : QVariant();
    }

    TTempStation station;
    TScopedPrompts prompts;
    TScopedClock clock{QDateTime(QDate(2018, 3, 2), QTime(9, 5, 3))};
    TFakeCloud cloud;
    TVirtualPrinterProcess printer{{"80"}};
    const QString database = station.file("Data/kdb.db");
    bool immutable = false;
    QStringList notices;
    TDbWriteWatch watch{[this](const QString &text) { notices << text; }};
    TPrintDispatch dispatch;
    TPrintPassRunner runner;
};

TEST_F(ReadOnlyStartTest, TheOperatorIsToldAndTheMarksAreStoredOnceTheFileIsWritableAgain) {
    TDmConn dm;
    ASSERT_EQ(dm.Start(), TDmStartResult::Ready);
    SysInfo.Url = cloud.syncUrl();
    SysInfo.AUTOPRTBILL = true;
    SysInfo.AUTOPRTCOOKBILL = true;

    Run();
    EXPECT_EQ(Bills(), 1);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].contains("数据库无法写入")) << notices[0].toStdString();
    Run();
    EXPECT_EQ(Bills(), 1);        // its mark could not be stored, and it is not printed again
    EXPECT_EQ(notices.size(), 1); // told once, not on every run
    clock.clock().advance(TDbWriteWatch::RepeatSecs);
    Run();
    EXPECT_EQ(notices.size(), 2); // and again after a while

    ASSERT_TRUE(SetImmutable(database, false));
    immutable = false;
    Run();
    EXPECT_EQ(Bills(), 1);
    ASSERT_EQ(notices.size(), 3);
    EXPECT_TRUE(notices[2].contains("恢复")) << notices[2].toStdString();
    // The worker's connection was opened again and the kept mark stored; this thread's connection follows.
    EXPECT_EQ(Value("select printed || ltag || status from t_orderHead where SID=900").toString(), "111");
    EXPECT_TRUE(ConnectionWritable(DmConn().connection()));
}
