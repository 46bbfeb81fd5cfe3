/*
 * Fills every member of TDeskServices with this build's functions and dialogs. Each order action
 * builds its dialog on the stack from fields of the TOrderRef and runs it modally, so the call
 * returns only after the dialog closes. The paid-table cleaning is handed to a worker through
 * RunOffScreen.
 */
#include "DeskWiring.h"

#include "CleanTick.h"
#include "ExitSequence.h"
#include "OffScreen.h"
#include "PrinterStatusPane.h"
#include "ServiceDeskWatch.h"
#include "UnitAutoDownLoadThread.h"
#include "frm_DlgBookTable.h"
#include "frm_DlgCancelOrder.h"
#include "frm_DlgEditOrder.h"
#include "frm_DlgFoodSet.h"
#include "frm_DlgFoodType.h"
#include "frm_DlgNameCard.h"
#include "frm_DlgOrder.h"
#include "frm_DlgPassowrd.h"
#include "frm_DlgPrintOrderBill.h"
#include "frm_DlgReport.h"
#include "frm_DlgRoomSet.h"
#include "frm_DlgShowOrder.h"
#include "frm_DlgUpgrade.h"
#include "frm_PrintJournal.h"
#include "frm_SysInfomation.h"
#include "frm_SysLogin.h"
#include "frm_dlgcasher.h"
#include "utSystemConst.h"

#include <QApplication>

TDeskServices CashierDeskServices() {
    TDeskServices services;
    services.serviceDeskRunning = ServiceDeskRunning;
    // The wrapper drops StartServiceDesk's bool because this member returns nothing.
    services.startServiceDesk = [] { StartServiceDesk(); };
    services.login = ShowSysLogin;
    services.confirmPassword = CheckLoginPassword;
    services.reports = [](QWidget *parent) { TfrmDlgReport(parent).exec(); };
    // The page is created with parent as its Qt parent, so that widget deletes it along with
    // itself.
    services.printJournal = [](QWidget *parent) { return new TfrmPrintJournal(parent); };
    services.exitSequence = [] { RunExitSequence(QApplication::activeWindow(), TExitServices::Station()); };
    // Login mode and clean minutes are read here, on the caller's thread, and copied into the
    // work, so the work never reads SysInfo; its result is thrown away.
    services.cleanPaidTables = [] {
        const int mode = SysInfo.LoginModel;
        const int minutes = SysInfo.CleanMins;
        RunOffScreen<bool>(
            qApp,
            [mode, minutes] {
                CleanPaidTables(mode, minutes);
                return true;
            },
            [](bool) {});
    };
    services.takeOrder = [](QWidget *parent, const TOrderRef &order) {
        // Only the table, the bill number and the room's bill printer are taken from the order.
        TfrmDlgOrder dialog(order.tableNum, order.billNo, order.print, parent);
        dialog.exec();
    };
    services.bookTable = [](QWidget *parent, const TOrderRef &order) {
        TfrmDlgBookTable dialog(order.tableNum, parent);
        dialog.exec();
    };
    services.cancelBooking = [](QWidget *parent, const TOrderRef &order) {
        TfrmDlgCancelOrder dialog(order.billNo, parent);
        dialog.exec();
    };
    services.checkout = [](QWidget *parent, const TOrderRef &order) {
        Tfrmdlgcasher dialog(order.billNo, parent);
        dialog.exec();
    };
    services.startUpgradeCheck = StartUpgradeCheck;
    services.offerUpgrade = OfferUpgrade;
    services.showOrder = [](QWidget *parent, const TOrderRef &order) {
        TfrmDlgShowOrder dialog(order.billNo, parent);
        dialog.exec();
    };
    services.editOrder = [](QWidget *parent, const TOrderRef &order) {
        // Unlike the other order dialogs, editing also receives the order's status.
        TfrmDlgEditOrder dialog(order.billNo, order.status, parent);
        dialog.exec();
    };
    services.printBill = [](QWidget *parent, const TOrderRef &order) {
        TfrmDlgPrintOrderBill dialog(order.billNo, order.operatorName, parent);
        // Any other result, such as Rejected, gives false, so the caller treats the bill as not
        // printed.
        return dialog.exec() == QDialog::Accepted;
    };
    services.startPrinterMonitor = [](QLabel *pane) {
        // The pane for this label is given the img folder under SysInfo.Path for its pictures and
        // is asked to check now.
        TPrinterStatusPane::of(pane, SysInfo.Path.get() + QStringLiteral("img/"))->check();
    };
    services.members = [](QWidget *parent) { TfrmDlgNameCard(parent).exec(); };
    services.settings = [](QWidget *parent) {
        // The settings window gets three doors; each runs its dialog modally with that settings
        // window as parent.
        ShowSysInfomation(parent, TSettingsDoors{[](QWidget *settings) { TfrmDlgFoodType(settings).exec(); },
                                                 [](QWidget *settings) { TfrmDlgFoodSet(settings).exec(); },
                                                 [](QWidget *settings) { TfrmDlgRoomSet(settings).exec(); }});
    };
    return services;
}
