#pragma once

#include "Spooler.h"
#include "TCurrency.h"

#include <QList>
#include <QString>

#include <stdexcept>

// One dish line of a bill.
struct TDetailLine {
    QString SID;
    QString foodname;
    QString unit;
    TCurrency price;     // charged per unit
    TCurrency costprice; // list price per unit
    int qty = 0;
    int status = 0; // 0 new, 1 printed, -1 cancelled
    TCurrency amount;
    QString hobby; // cooking wish
};

// A text that should be a number and is not (the amount received of an 80 mm bill).
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The print job of both programs: one object per bill or kitchen ticket, filled, printed and freed.
// It looks its printer up in t_Printer, opens the printer's port in the way the connection mode asks for, picks
// the layout by mode and paper width, and after a bill has been printed marks its dishes printed.
//
// A bill:   SetPrinter (or set PrintModel, PrinterName, PageSize), SetBillPrepared (or fill the texts and
//           Datase), PrintBillText, on success updateDetailStatus(0).
// A ticket: SetPrinter, SetCookerBillPrepared, PrintCookerBillText.
// Every failure is told through ShowWarning. Database errors are raised as TDbError.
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

    TPrintBase();
    // Closes the current port in every case.
    ~TPrintBase();
    TPrintBase(const TPrintBase &) = delete;
    TPrintBase &operator=(const TPrintBase &) = delete;

    // Empties Datase and every text; Paid becomes "0".
    void initValues();
    // Looks the printer up by the shop's name (empty = "订单打印机"); false when it is not set up.
    bool SetPrinter(const QString &sPrintName);
    // 1 when the port of PrintModel / PrinterName opens, -1 when it does not; the port is closed again.
    int checkPrintter();
    // Loads the bill's dish lines from t_orderBody (with plugIn not 0 only the new ones); true when there are any.
    bool SetBillPrepared(const QString &sBillNo, const QString &sBillDate, const QString &sBillTableNum,
                         const QString &sBillAmount, const QString &sPaid, const QString &sUserName, int plugIn);
    // Stores the texts of one kitchen ticket; always true.
    bool SetCookerBillPrepared(const QString &sTableName, const QString &sFoodName, const QString &sUnit,
                               const QString &sDateTime, const QString &sOrderTime, const QString &sCooker,
                               const QString &sOperator, const QString &sQty, const QString &sRemark);
    // Prints the prepared bill in the layout of the printer's mode and paper width.
    // Throws EConvertError (before anything is printed) when an 80 mm bill's Paid is neither empty nor a number.
    bool PrintBillText();
    // Prints the prepared kitchen ticket.
    bool PrintCookerBillText();
    // Marks every line of Datase printed (status 1) in t_orderBody; iPrint is not used.
    void updateDetailStatus(int iPrint);

    // Receipt printer layouts: they expect the port open and close it at the end.
    bool NetPrint56();
    bool NetPrint80();
    bool NetPrintPlugin80();
    bool NetPrintCookBill56();
    bool NetPrintCookBill80();
    // Spooler layouts.
    bool DreivePrint56();
    bool DriverPrintCookBill56();
    // Test pages of the printer setup: they open the port themselves. 1 when the page went out, else 0.
    int NetPrintTest56();
    int NetPrintTest80();

    // The x origin (motion units) that centres a text printed at double width on 56 / 80 mm paper.
    static int CenterX56(const QString &text);
    static int CenterX80(const QString &text);

    // The bill's dish lines.
    QList<TDetailLine> &Datase() { return FDataSet; }
    const QList<TDetailLine> &Datase() const { return FDataSet; }

    QString PrintModel;   // connection mode, one of the five mode texts
    QString PrinterName;  // port, IP address or installed printer's name
    QString PrintName;    // the shop's name of the printer (t_Printer.PrintName)
    QString PageSize;     // "56MM" or "80MM"
    QString BillType;     // shown in the 80 mm title when not empty
    QString CompanyTitle; // kept with the job; the layouts print SysInfo.CompanyName
    QString BillNo;
    QString TableNum;
    QString BillDateTime; // on a kitchen ticket the dish's date and time
    QString Amount;
    QString Paid = QStringLiteral("0");
    QString Cooker;
    QString UserName;

private:
    static constexpr int PortNotReady = -404;

    int OpenPort();
    int OpenPortOfModel();
    QString BillPortFailureNotice() const;
    QString CookerPortFailureNotice() const;

    // Layout parts.
    bool StartBill();
    bool StartCookerBill();
    bool FinishReceipt(const QString &failureNotice);
    bool PrintTestPage(bool wide);
    bool PrintSpooler(const QList<TSpoolerLine> &lines, const QString &failureNotice);

    QList<TDetailLine> FDataSet;
    int FHandle = 0;
    QString FPrinter2;
    bool FCanPrint = true;
    int FPlugIn = 0;
    QString FOrderTime;
    QString FfoodName;
    QString FUnit;
    QString FQty;
    QString FRemark;
};
