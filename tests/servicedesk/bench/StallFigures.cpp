/*
 * Runs the service desk's main window in this process against three virtual printers started in
 * stall mode, and measures how long its event loop goes without turning. It sets up a temporary
 * station and database, sets the SysInfo flags, and writes three printer rows and three orders
 * dated in the past. Only after that is TfrmMain built, with one refresh queued. A local event
 * loop then spins for the given seconds while a 5 ms QTimer records the gaps between its ticks and
 * counts status changes that start with "打印加载完成".
 */
#include "StallFigures.h"

#include "PrintDispatch.h"
#include "StationAssets.h"
#include "TestSupport.h"
#include "VirtualPrinterProcess.h"
#include "dmPub.h"
#include "uSvrMain.h"
#include "utSystemConst.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

TStallFigures MeasureWindowStall(int seconds) {
    TStallFigures figures;
    TTempStation station;
    TVirtualPrinterProcess printers(
        {QStringLiteral("80,stall"), QStringLiteral("80,stall"), QStringLiteral("56,stall")});
    // On an early return, problem is set, and longestStallMs stays -1 and seconds 0.
    if (!printers.started()) {
        figures.problem = QStringLiteral("vprinter did not start: ") + printers.output();
        return figures;
    }
    TDmConn dm;
    if (dm.Start() != TDmStartResult::Ready) {
        figures.problem = QStringLiteral("the database did not open");
        return figures;
    }
    SysInfo.admin = "8001";
    SysInfo.LoginModel = lmCloudService;
    SysInfo.AUTOPRTBILL = true;
    SysInfo.AUTOPRTCOOKBILL = true;
    SysInfo.SHOWWARING = false;
    // Row i is tied to virtual printer i through printers.address(i); index 2 gets 56MM to match
    // the "56,stall" printer, the others 80MM.
    const char *names[] = {"订单打印机", "厨房打印机01", "厨房打印机02"};
    for (int i = 0; i < 3; ++i)
        dm.Exec(QStringLiteral("insert into t_Printer(userno,PrintName,Printer,Model,pageSize) "
                               "values('8001',:n,:a,'网络模式',:p)"),
                {{QStringLiteral("n"), QString::fromUtf8(names[i])},
                 {QStringLiteral("a"), printers.address(i)},
                 {QStringLiteral("p"), i == 2 ? QStringLiteral("56MM") : QStringLiteral("80MM")}});
    // Orders stored 10 s ago: due at once, one dish for each kitchen printer.
    for (int order = 1; order <= 3; ++order) {
        const QVariantMap head{{QStringLiteral("sid"), order},
                               {QStringLiteral("billno"), QStringLiteral("S%1").arg(order)}};
        dm.Exec(QStringLiteral("insert into t_orderHead(SID,billno,billdate,tablenum,amount,paid,status,printed,print,"
                               "syndate) values(:sid,:billno,datetime(now(),'-10 seconds'),'A01',49,0,0,0,'',"
                               "datetime(now(),'-10 seconds'))"),
                head);
        // Dish d of order n gets SID n * 10 + d (order 3, dish 2 gives 32), so SIDs never clash
        // across orders, and its print column names the printer names[d].
        for (int dish = 1; dish <= 2; ++dish)
            dm.Exec(
                QStringLiteral("insert into t_orderBody(SID,billno,orderno,tablenum,billdate,foodname,unit,price,"
                               "qty,print,printed,status) values(:sid,:billno,'','A01',now(),'宫保鸡丁','份',24.5,1,"
                               ":print,0,0)"),
                {{QStringLiteral("sid"), order * 10 + dish},
                 {QStringLiteral("billno"), QStringLiteral("S%1").arg(order)},
                 {QStringLiteral("print"), QString::fromUtf8(names[dish])}});
    }

    InstallStationAssets();
    TPrintDispatch dispatch;
    TfrmMain window(dispatch, {[] { return false; }, [] {}, [] {}, {}});

    constexpr int beatMs = 5;
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    QString status;
    QTimer beat;
    // Each tick adds the time beyond the 5 ms period, e.g. ticks at 100 and 340 ms give 235. last
    // starts at 0, so the first gap counts from clock.start().
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        figures.longestStallMs = qMax(figures.longestStallMs, now - last - beatMs);
        last = now;
        // A run is counted only when the text changes into one with that prefix; the same text
        // seen again on later ticks is not counted twice.
        if (window.statusText() != status) {
            status = window.statusText();
            if (status.startsWith(QStringLiteral("打印加载完成")))
                ++figures.printRuns;
        }
    });
    beat.start(beatMs);
    // Queued with zero delay, the first refresh runs inside loop.exec(), where the beat timer can
    // see the stall it causes.
    QTimer::singleShot(0, &window, [&window] { window.TimerRefreshTimer(); });
    QEventLoop loop;
    // seconds is read from the clock after the loop, so it also covers the setup since
    // clock.start().
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    figures.seconds = double(clock.elapsed()) / 1000.0;
    return figures;
}
