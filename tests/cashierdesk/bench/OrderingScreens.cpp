// Pictures of the ordering, portion and checkout dialogs with the demo shop, for a look:
//     ordering_screens OUTDIR
// writes OUTDIR/order.png (1366 x 768, after the demo shop's dishes and pictures were fetched), OUTDIR/cookway.png
// and OUTDIR/checkout.png. Offscreen unless QT_QPA_PLATFORM says otherwise.
#include "CloudsimRun.h"
#include "DeskRig.h"
#include "DishGrid.h"
#include "DishPictures.h"
#include "dmMasterData.h"
#include "dmPub.h"
#include "dmTillOrders.h"
#include "frm_DlgOrder.h"
#include "frm_DlgSelectCookWay.h"
#include "frm_dlgcasher.h"
#include "utSystemConst.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Exits with 2 on a missing OUTDIR and with 1 when the simulator does not start, before any
    // picture is written.
    if (argc < 2) {
        std::fprintf(stderr, "usage: ordering_screens OUTDIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    TCloudsimRun cloud;
    if (!cloud.start())
        return 1;
    TDeskRig rig(cloud.loginUrl(), cloud.syncUrl());
    // Fills the local data from the cloud before the dialog opens, so its dish grid has the demo
    // shop's dishes.
    SyscLocaData(TMasterDataAccount::Current(), 0);
    // The demo shop's dishes with preparations; the master-data sync does not copy that mark (yet).
    DmConn().Exec(QStringLiteral("update t_book set cookway=1 where SID in (1007,1008,1009,1010,1011,1014)"));

    TfrmDlgOrder order(QStringLiteral("A01"), QStringLiteral("0"), QStringLiteral("订单打印机"));
    // Cleared so that the resize below, not a window state, sets the picture's size.
    order.setWindowState(Qt::WindowNoState);
    order.resize(1366, 768);
    order.show();
    // The indexes below need at least 27 dishes; dish 10 goes in twice, both times with 1 and
    // "微辣", the others with 0 and no text.
    QList<TDish> dishes = order.dishGrid()->dishes();
    for (int i : {0, 10, 10, 26})
        order.basket()->append(MakePick(dishes.at(i), i == 10 ? 1 : 0, i == 10 ? QStringLiteral("微辣") : QString()));
    QElapsedTimer wait;
    wait.start();
    auto *pictures = order.findChild<TDishPictures *>();
    // Waits until 36 pictures are decoded, or every dish's if there are fewer, for at most 10 s;
    // the picture is taken either way.
    while (pictures->decodedCount() < qMin<int>(36, dishes.size()) && wait.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    SaveScreen(order, out + QStringLiteral("/order.png"));

    TfrmDlgSelectCookWay cookway(dishes.at(10));
    cookway.show();
    SaveScreen(cookway, out + QStringLiteral("/cookway.png"));

    SysInfo.LoginModel = lmLocalData;
    // The line prices 58 + 78 + 2 make the head's 138, and the three lines make its qty 3.
    const QString billNo = SaveTillOrder(
        {QStringLiteral("A05"), QString(), QStringLiteral("8001"), QStringLiteral("王店长"), QStringLiteral("8001"),
         QStringLiteral("订单打印机"), 138, 3},
        {{1011, QStringLiteral("水煮牛肉/中份"), 58, 1, 100, QStringLiteral("微辣"), QStringLiteral("王师傅"),
          QStringLiteral("厨房打印机01")},
         {1014, QStringLiteral("辣子鸡/大份"), 78, 1, 100, QString(), QString(), QStringLiteral("厨房打印机01")},
         {1027, QStringLiteral("米饭/碗"), 2, 1, 100, QString(), QString(), QStringLiteral("不打印")}});
    // Stores 50 against the bill before the checkout dialog opens on it.
    StoreTillPayment(billNo, QString(), 50, false);
    Tfrmdlgcasher checkout(billNo);
    checkout.show();
    SaveScreen(checkout, out + QStringLiteral("/checkout.png"));
    return 0;
}
