// Pictures of the cashier desk's main window with the demo shop, for a look:
//     cashierdesk_screens OUTDIR [SECONDS]
// writes OUTDIR/main-1366x768.png and OUTDIR/main-1920x1080.png (and the order list page), then keeps the window
// on the board page for SECONDS (default 0), for a look through the accessibility interface. Offscreen unless
// QT_QPA_PLATFORM says otherwise.
#include "CloudsimRun.h"
#include "DeskRig.h"
#include "RoomBoardModel.h"
#include "TerminationSignals.h"
#include "uCloudActions.h"
#include "uHTTPS.h"
#include "uMain.h"
#include "utSystemConst.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: cashierdesk_screens OUTDIR [SECONDS]\n");
        return 2;
    }
    const int staySeconds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 0;
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    TCloudsimRun cloud;
    if (!cloud.start())
        return 1;
    TDeskRig rig(cloud.loginUrl(), cloud.syncUrl());

    // A dinner under way: new orders, printed ones, a paid one and a booking.
    QStringList bills;
    for (const QString &table : {"A01", "A02", "A03", "A05", "B02", "V01"})
        bills.append(cloud.placeOrder(table, {Dish(1001, 2), Dish(1011, 1)}).value("billno").toString());
    for (int i : {1, 2, 4})
        HttpGet(SetPrintTagRequest(CurrentLogin(), bills[i], TPrintTag::Head));
    HttpGet(SetPaidRequest(CurrentLogin(), bills[2], "200", "", "casher"));
    HttpGet(SetBookOrderRequest(CurrentLogin(), "A10", "13800000000",
                                QDateTime::currentDateTime().addSecs(3600).toString("yyyy-MM-dd HH:mm:ss")));

    TfrmMain window(rig.services(), HttpGet);
    for (const QSize size : {QSize(1366, 768), QSize(1920, 1080)}) {
        window.resize(size);
        window.show();
        WaitUntil([&] {
            window.TimerRefreshTimer();
            return window.board().rowCount() > 0;
        });
        window.TimerRefreshTimer();
        SaveScreen(window, QStringLiteral("%1/main-%2x%3.png").arg(out).arg(size.width()).arg(size.height()));
    }
    window.pages()->setCurrentIndex(TfrmMain::pgNew);
    SaveScreen(window, out + QStringLiteral("/orders-1920x1080.png"));
    if (staySeconds > 0) {
        // Ended early by SIGTERM, it still stops its cloud simulator on the way out.
        TTerminationSignals termination;
        QObject::connect(&termination, &TTerminationSignals::received, &app, &QApplication::quit);
        window.pages()->setCurrentIndex(TfrmMain::pgBoard);
        std::printf("showing\n");
        std::fflush(stdout);
        QTimer::singleShot(staySeconds * 1000, &app, &QApplication::quit);
        app.exec();
    }
    return 0;
}
