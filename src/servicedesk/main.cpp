// DUKAPOSVR, the print service desk: polls the cloud for orders and prints due bills and kitchen tickets,
// unattended, from the notification area.
#include "MemoryTrim.h"
#include "PrintDispatch.h"
#include "ProcessList.h"
#include "QtSpooler.h"
#include "SingleInstance.h"
#include "Spooler.h"
#include "StationAssets.h"
#include "StationSettings.h"
#include "StopChannel.h"
#include "TerminationSignals.h"
#include "UnattendedPrompts.h"
#include "dmPub.h"
#include "dmWriteWatch.h"
#include "uSvrMain.h"
#include "utSystemConst.h"

#include <QApplication>

#include <unistd.h>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    TSingleInstance instance(QStringLiteral("DUKAPOSVR"));
    if (!instance.acquired())
        return 0; // another copy serves this station
    QApplication::setApplicationName(QStringLiteral("DUKAPOSVR"));
    QApplication::setApplicationDisplayName(QStringLiteral("青禾收银打印控制台"));
    QApplication::setQuitOnLastWindowClosed(false);

    TUnattendedPrompts prompts;
    SetPrompts(&prompts);
    TQtSpooler spooler;
    SetSpooler(&spooler);
    InstallStationAssets();

    TDmConn dataModule;
    if (dataModule.Start() != TDmStartResult::Ready)
        return 1;

    TPrintDispatch dispatch;
    TDbWriteWatch writeWatch([](const QString &text) { Prompts().notify(QStringLiteral("青禾收银打印服务台"), text); });
    TfrmMain window(dispatch,
                    {[] { return IsProcessRunning(QStringLiteral("DUKAPO.exe")); }, [] { DmConn().ReloadLoginData(); },
                     [] { TrimWorkingSet(); }, [&writeWatch] { writeWatch.check(); }});
    // Notices come from the print worker too; the tray icon is the window's thread's.
    prompts.setNotifyHandler([&window](const QString &title, const QString &text) {
        QMetaObject::invokeMethod(
            &window, [&window, title, text] { window.showTrayMessage(title, text); }, Qt::QueuedConnection);
    });

    // SIGTERM is handled before the stop channel answers: whoever can reach the channel may send SIGTERM next.
    TTerminationSignals termination;
    QObject::connect(&termination, &TTerminationSignals::received, &window, &TfrmMain::StopSequence);
    TStopChannel stopChannel;
    stopChannel.listen(ServiceDeskCaption());
    QObject::connect(&stopChannel, &TStopChannel::messageReceived, &window, [&window](const QString &message) {
        if (message == StopMessage())
            window.StopSequence();
    });
    QObject::connect(&window, &TfrmMain::terminateRequested, &app, &QApplication::quit);

    if (Settings().showServiceWindow)
        window.N11Click();
    app.exec();
    // A sync thread that was asked to stop may still wait on the cloud; the program does not wait for it.
    SetPrompts(nullptr);
    SetSpooler(nullptr);
    ::_exit(0);
}
