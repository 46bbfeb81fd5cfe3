#pragma once

#include "Layouts.h"
#include "PosPort.h"
#include "PrintData.h"
#include "dmPrintJournal.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

// A text that should be a number and is not (the amount received of an 80 mm bill).
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How one print ended, handed to the layer that decides how the staff hear of it.
struct TPrintOutcome {
    bool printed = false;
    // The printer failed (did not open, was not ready, did not take the whole receipt): the printer's other jobs of
    // the moment would fail the same way.
    bool printerFailed = false;
    // What the staff are to be told, in order; empty when there is nothing to tell.
    QStringList notices;
    // The bill itself cannot be printed (a value that is no number): for the log. It says nothing about the
    // printer, whose other bills go on.
    QString badData;
};

// The print job of both programs: one object per bill or kitchen ticket, filled, printed and freed.
// It looks its printer up among the shop's printers, opens the printer's port (its own port: jobs on other
// threads or started in the middle of this one never share it), picks the layout by connection mode and paper
// width, and after a bill has been printed marks its dishes printed.
//
// A bill:   SetPrinter (or fill Printer()), SetBillPrepared (or fill Bill()), PrintBill / PrintBillText, on
//           success updateDetailStatus(0).
// A ticket: SetPrinter, SetCookerBillPrepared (or fill Ticket()), PrintCookerBill / PrintCookerBillText.
// Every job that goes to a printer, printed or failed, is recorded in the print journal with the bytes it sent.
// PrintBill and PrintCookerBill hand the outcome back and show nothing, so a job may run on any thread;
// PrintBillText and PrintCookerBillText show its notices through ShowWarning (so on the screen's thread) and give
// only whether it printed. Database errors are raised as TDbError.
class TPrintBase {
public:
    // Connection modes.
    static const QString ModelSerial;   // "串口模式"
    static const QString ModelParallel; // "并口模式"
    static const QString ModelUsb;      // "USB模式"
    static const QString ModelDriver;   // "驱动模式"
    static const QString ModelNetwork;  // "网络模式"
    // The shop's bill printer and the fallback of every kitchen printer.
    static const QString OrderPrinterName; // "订单打印机"

    // A job for the shop of the login in force (SysInfo), copied once now.
    TPrintBase();
    // A job for the given shop: its receipt texts, and admin, the shop account whose printers SetPrinter finds.
    TPrintBase(const TReceiptShop &shop, const QString &admin);
    // Closes the job's port in every case.
    ~TPrintBase();
    TPrintBase(const TPrintBase &) = delete;
    TPrintBase &operator=(const TPrintBase &) = delete;

    // Empties the bill, the ticket and the printer.
    void initValues();
    // Looks the printer up by the shop's name (empty = "订单打印机"); false when it is not set up.
    bool SetPrinter(const QString &sPrintName);
    // 1 when the printer's port opens, -1 when it does not; the port is closed again.
    int checkPrintter();
    // Takes the bill's head and loads its dish lines (with plugIn not 0 only the new ones); true when there are any.
    // The texts are the head's columns as text; an amount that is no number prints nothing (sBillAmount), or
    // stops the 80 mm bill (sPaid, see PrintBillText).
    bool SetBillPrepared(const QString &sBillNo, const QString &sBillDate, const QString &sBillTableNum,
                         const QString &sBillAmount, const QString &sPaid, const QString &sUserName, int plugIn);
    // The same for a head read with its money exact (BillOfHeadRow); head.PlugIn is the plugIn.
    bool SetBillPrepared(const TBill &head);
    // Stores the texts of one kitchen ticket; always true.
    bool SetCookerBillPrepared(const QString &sTableName, const QString &sFoodName, const QString &sUnit,
                               const QString &sDateTime, const QString &sOrderTime, const QString &sCooker,
                               const QString &sOperator, const QString &sQty, const QString &sRemark);

    // Prints the prepared bill in the layout of the printer's mode and paper width.
    TPrintOutcome PrintBill();
    // Prints the prepared kitchen ticket.
    TPrintOutcome PrintCookerBill();
    // PrintBill with its notices shown. Throws EConvertError (before anything is printed) when an 80 mm bill's
    // amount received was given as a text that is no number.
    bool PrintBillText();
    // PrintCookerBill with its notices shown.
    bool PrintCookerBillText();
    // Marks every line of the bill printed (status 1) in t_orderBody; iPrint is not used.
    void updateDetailStatus(int iPrint);

    // The layouts on their own, with their notices shown: the receipt printer layouts expect the port open.
    bool NetPrint56();
    bool NetPrint80();
    bool NetPrintPlugin80();
    bool NetPrintCookBill56();
    bool NetPrintCookBill80();
    bool DreivePrint56();
    bool DriverPrintCookBill56();
    // Test pages of the printer setup: they open the port themselves. 1 when the page went out, else 0.
    int NetPrintTest56();
    int NetPrintTest80();
    // The test page (80 mm when wide) with its outcome handed back, nothing shown: it may run on a worker.
    TPrintOutcome PrintTestPage(bool wide);
    // A recorded job printed again on the printer set (SetPrinter): a header "重印" with the time of now, then the
    // job's bytes as they were (a spooler page: its lines). Recorded as a reprint.
    TPrintOutcome PrintCopy(const TPrintJobRecord &job);

    TPrinterRow &Printer() { return FPrinter; }
    TBill &Bill() { return FBill; }
    TTicket &Ticket() { return FTicket; }
    // The bill's dish lines.
    QList<TDetailLine> &Datase() { return FBill.Lines; }
    const QList<TDetailLine> &Datase() const { return FBill.Lines; }

private:
    static constexpr int PortNotReady = -404;

    int OpenPort(QStringList &notices);
    int OpenPortOfModel();
    QString PortFailureNotice(const QString &tableNum) const;
    QString BillPortFailureNotice() const;
    QString CookerPortFailureNotice() const;
    TPrintOutcome BillOnOpenPort(ISpooler &spooler);
    TPrintOutcome Bill80OnOpenPort();
    TPrintOutcome TicketOnOpenPort(ISpooler &spooler);
    TPrintOutcome BillEnded(TLayoutEnd end) const;
    TPrintOutcome TicketEnded(TLayoutEnd end) const;
    TPrintJobKind BillKind() const;
    TPrintJobKind TicketKind() const;
    // Runs one print and records it in the journal; print gets the spooler to write to.
    TPrintOutcome Journaled(TPrintJobKind kind, const QString &billNo, const QString &tableNum, const QString &dish,
                            const std::function<TPrintOutcome(ISpooler &spooler)> &print);
    TPrintOutcome JournaledBill(const std::function<TPrintOutcome(ISpooler &spooler)> &print);
    TPrintOutcome JournaledTicket(const std::function<TPrintOutcome(ISpooler &spooler)> &print);

    const TReceiptShop FShop;
    const QString FAdmin;
    TPosPort FPort;
    int FHandle = 0;
    TPrinterRow FPrinter;
    TBill FBill;
    TTicket FTicket;
    bool FCanPrint = true;
    // An amount received given as a text that is no number.
    QString FBadPaid;
};
