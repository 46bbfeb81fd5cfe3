// dialog_stall_benchmark: figures, not a test. The longest stall of the screen's event loop while a dialog of the
// cashier desk waits:
//   1. a bill printed from the desk to a printer that takes the connection and never reads;
//   2. the booking (setbookorder) and its cancellation (cancelorder) against a cloud that answers after 3 s.
#include "CloudsimRun.h"
#include "DeskRig.h"
#include "DialogWork.h"
#include "PrinterBank.h"
#include "Unt_PrintBase.h"
#include "dmPub.h"
#include "frm_DlgBookTable.h"
#include "frm_DlgCancelOrder.h"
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
    while (busy() && probe.elapsedMs() < 120000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

void BillToAPrinterThatNeverReads() {
    TPrinterBank printers({QStringLiteral("80")});
    if (!printers.started() || !printers.setMode(0, QStringLiteral("stall")))
        return;
    TDeskRig rig(QStringLiteral("http://127.0.0.1:9/login.php"), QStringLiteral("http://127.0.0.1:9/syn.php"));
    DmConn().Exec(QStringLiteral("insert into t_Printer(userno,PrintName,Printer,Model,pageSize) "
                                 "values('8001','订单打印机',:address,'网络模式','80MM')"),
                  {{QStringLiteral("address"), printers.address(0)}});
    const QString billNo = QStringLiteral("C2612131742314711");
    DmConn().Exec(QStringLiteral("insert into t_orderHead(billno,tablenum,amount,paid,qty) "
                                 "values(:b,'A01',70,0,4)"),
                  {{QStringLiteral("b"), billNo}});
    for (int line = 0; line < 40; ++line)
        DmConn().Exec(QStringLiteral("insert into t_orderBody(billno,tablenum,foodno,foodname,unit,price,qty) "
                                     "values(:b,'A01',1007,'宫保鸡丁','份',32,1)"),
                      {{QStringLiteral("b"), billNo}});

    QWidget screen;
    screen.resize(800, 600);
    screen.show();
    // The job is filled on the screen's thread (two indexed reads) and printed on a worker.
    auto job = std::make_shared<TPrintBase>();
    job->SetPrinter(TPrintBase::OrderPrinterName);
    job->SetBillPrepared(billNo, QStringLiteral("2026-12-13 17:42:31"), QStringLiteral("A01"), QStringLiteral("70"),
                         QStringLiteral("0"), QStringLiteral("王店长"), 0);
    bool busy = false;
    QString ended;
    TStallProbe probe;
    RunDialogWork<TPrintOutcome>(
        &screen, busy, QStringLiteral("正在打印..."), [job] { return job->PrintBill(); },
        [&](const TPrintOutcome &outcome) {
            ended = outcome.printed ? QStringLiteral("printed") : QStringLiteral("not printed: ") + outcome.notices.join('/');
        });
    TurnWhile(probe, [&] { return busy; });
    std::printf("bill of 40 lines to a printer that never reads: ended after %lld ms (%s), longest event-loop stall "
                "%lld ms\n",
                static_cast<long long>(probe.elapsedMs()), qPrintable(ended),
                static_cast<long long>(probe.worstMs()));
}

void BookingAgainstASlowCloud() {
    TCloudsimRun cloud;
    if (!cloud.start())
        return;
    TDeskRig rig(cloud.loginUrl(), cloud.syncUrl());
    cloud.setFault({{QStringLiteral("kind"), QStringLiteral("delay")}, {QStringLiteral("ms"), 3000}});
    {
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
    cloud.clearFaults();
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
    TStallProbe probe;
    dialog.btnCancelClick();
    TurnWhile(probe, [&] { return dialog.busy(); });
    std::printf("cancelorder against a cloud answering after 3 s: answered after %lld ms, longest event-loop stall "
                "%lld ms, dialog %s\n",
                static_cast<long long>(probe.elapsedMs()), static_cast<long long>(probe.worstMs()),
                dialog.result() == QDialog::Accepted ? "cancelled" : "not cancelled");
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    BillToAPrinterThatNeverReads();
    BookingAgainstASlowCloud();
    return 0;
}
