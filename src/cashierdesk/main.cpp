// DUKAPO, the cashier desk: the touch-screen till of the shop. One copy per station; it logs in, shows the board of
// rooms and tables and today's orders, and keeps the print service desk running.
#include "DeskWiring.h"
#include "QtPrompts.h"
#include "QtSpooler.h"
#include "SingleInstance.h"
#include "StationAssets.h"
#include "dmPub.h"
#include "frm_DlgSelectPrinter.h"
#include "uHTTPS.h"
#include "uMain.h"

#include <QApplication>

#include <unistd.h>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    TSingleInstance instance(QStringLiteral("DUKAPOSOFTWARE"));
    if (!instance.acquired())
        return 0; // another copy serves this station
    QApplication::setApplicationName(QStringLiteral("DUKAPO"));
    QApplication::setApplicationDisplayName(QStringLiteral("青禾收银打印台"));

    TQtPrompts prompts;
    SetPrompts(&prompts);
    TQtSpooler spooler; // the installed printers of the printer setup's "驱动模式"
    SetSpooler(&spooler);
    TQtPrinterPicker printerPicker; // a bill or ticket printed from a dialog on a printer the operator picks
    SetPrinterPicker(&printerPicker);
    InstallStationAssets();

    int exitCode = 0;
    {
        TDmConn dataModule;
        if (dataModule.Start() != TDmStartResult::Ready)
            return 1;
        const TDeskServices services = CashierDeskServices();
        TfrmMain window(services, HttpGet);
        // Without a successful login the program ends here, the main window never shown.
        if (services.login(nullptr)) {
            window.showMaximized();
            exitCode = app.exec();
        }
    }
    SetPrompts(nullptr);
    SetSpooler(nullptr);
    SetPrinterPicker(nullptr);
    // A refresh request that still waits on the cloud is not waited for.
    ::_exit(exitCode);
}
