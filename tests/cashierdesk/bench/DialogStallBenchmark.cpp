// dialog_stall_benchmark: figures, not a test. The longest stall of the screen's event loop while a dialog of the
// cashier desk waits:
//   1. a bill printed from the print dialog to a printer that takes the connection and never reads;
//   2. the booking (setbookorder) and its cancellation (cancelorder) against a cloud that answers after 3 s.
#include "CloudsimRun.h"
#include "DeskRig.h"
#include "PrinterBank.h"
#include "PrinterPicker.h"
#include "Unt_PrintBase.h"
#include "dmPub.h"
#include "frm_DlgBookTable.h"
#include "frm_DlgCancelOrder.h"
#include "frm_DlgPrintOrderBill.h"
#include "uCloudActions.h"
#include "uHTTPS.h"
#include "utSystemConst.h"

#include <QApplication>
#include <QLineEdit>

#include <cstdio>
#include <memory>

namespace {

// Turns the event loop until busy() is false (at most two minutes).
template <typename Busy> void TurnWhile(const TStallProbe &probe, Busy busy) {
    // Each turn waits at most 50 ms, so busy() is checked at least that often even when no events
    // come; the two-minute cap counts from the probe's making, not from this call.
    while (busy() && probe.elapsedMs() < 120000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

void BillToAPrinterThatNeverReads() {
    TPrinterBank printers({QStringLiteral("80")});
    // Without a started printer bank in stall mode there is nothing to measure, so the function
    // prints nothing.
    if (!printers.started() || !printers.setMode(0, QStringLiteral("stall")))
        return;
    TDeskRig rig(QStringLiteral("http://127.0.0.1:9/login.php"), QStringLiteral("http://127.0.0.1:9/syn.php"));
    // The order printer's row carries the bank's first address, the same one the scripted picker
    // returns below.
    DmConn().Exec(QStringLiteral("insert into t_Printer(userno,PrintName,Printer,Model,pageSize) "
                                 "values('8001','订单打印机',:address,'网络模式','80MM')"),
                  {{QStringLiteral("address"), printers.address(0)}});
    // The head and the 40 body rows share this bill number, which the dialog is then opened with.
    const QString billNo = QStringLiteral("C2612131742314711");
    DmConn().Exec(QStringLiteral("insert into t_orderHead(billno,tablenum,amount,paid,qty) "
                                 "values(:b,'A01',70,0,4)"),
                  {{QStringLiteral("b"), billNo}});
    for (int line = 0; line < 40; ++line)
        DmConn().Exec(QStringLiteral("insert into t_orderBody(billno,tablenum,foodno,foodname,unit,price,qty) "
                                     "values(:b,'A01',1007,'宫保鸡丁','份',32,1)"),
                      {{QStringLiteral("b"), billNo}});

    // The print dialog's "打印订单" with the order printer picked: the bill goes out on a worker.
    TScriptedPrinterPicker picker;
    picker.setNextChoice({true, TPrintBase::OrderPrinterName, printers.address(0), TPrintBase::ModelNetwork, QString(),
                          QStringLiteral("80MM")});
    // Set before the press and unset after the wait, since picker is a local that ends with this
    // function.
    SetPrinterPicker(&picker);
    TfrmDlgPrintOrderBill dialog(billNo, QStringLiteral("王店长"));
    dialog.resize(1200, 720);
    dialog.show();
    // Made just before the press, so the elapsed time and the worst stall cover only the print.
    TStallProbe probe;
    dialog.btnPrintClick();
    TurnWhile(probe, [&] { return dialog.busy(); });
    SetPrinterPicker(nullptr);
    std::printf("print dialog, bill of 40 lines to a printer that never reads: ended after %lld ms (%s), longest "
                "event-loop stall %lld ms\n",
                static_cast<long long>(probe.elapsedMs()),
                dialog.result() == QDialog::Accepted ? "printed" : "not printed",
                static_cast<long long>(probe.worstMs()));
}

void BookingAgainstASlowCloud() {
    TCloudsimRun cloud;
    if (!cloud.start())
        return;
    TDeskRig rig(cloud.loginUrl(), cloud.syncUrl());
    // From here every cloud answer comes 3000 ms late, until clearFaults.
    cloud.setFault({{QStringLiteral("kind"), QStringLiteral("delay")}, {QStringLiteral("ms"), 3000}});
    {
        // In its own block, so the booking dialog is gone before the cancellation dialog is made.
        TfrmDlgBookTable dialog(QStringLiteral("A02"));
        dialog.show();
        dialog.phoneEdit()->setText(QStringLiteral("13812345678"));
        TStallProbe probe;
        dialog.btnOkClick();
        TurnWhile(probe, [&] { return dialog.busy(); });
        std::printf("setbookorder against a cloud answering after 3 s: answered after %lld ms, longest event-loop "
                    "stall %lld ms, dialog %s\n",
                    static_cast<long long>(probe.elapsedMs()), static_cast<long long>(probe.worstMs()),
                    dialog.result() == QDialog::Accepted ? "booked" : "not booked");
    }
    // The delay is lifted while the booked order is read back, then set again for the
    // cancellation.
    cloud.clearFaults();
    // The first order the simulator holds; with no orders, at(0) gives an undefined value and
    // billNo ends up empty.
    const QString billNo = cloud.state()
                               .value(QStringLiteral("orders"))
                               .toArray()
                               .at(0)
                               .toObject()
                               .value(QStringLiteral("billno"))
                               .toString();
    cloud.setFault({{QStringLiteral("kind"), QStringLiteral("delay")}, {QStringLiteral("ms"), 3000}});
    TfrmDlgCancelOrder dialog(billNo);
    dialog.show();
    // A fresh probe, so the cancellation's figures do not include the booking.
    TStallProbe probe;
    dialog.btnCancelClick();
    TurnWhile(probe, [&] { return dialog.busy(); });
    std::printf("cancelorder against a cloud answering after 3 s: answered after %lld ms, longest event-loop stall "
                "%lld ms, dialog %s\n",
                static_cast<long long>(probe.elapsedMs()), static_cast<long long>(probe.worstMs()),
                dialog.result() == QDialog::Accepted ? "cancelled" : "not cancelled");
}

} // namespace

// The printer case runs first; each case builds its own rig when it runs.
int main(int argc, char **argv) {
    QApplication app(argc, argv);
    BillToAPrinterThatNeverReads();
    BookingAgainstASlowCloud();
    return 0;
}
