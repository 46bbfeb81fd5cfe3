#pragma once

#include "PrintData.h"

#include <QString>

class TPosPort;
class ISpooler;

// The receipts, as functions over plain bill and ticket data that write to a print job's port. The receipt
// printer layouts expect the port open and close it at their end; the test pages are printed on a port that was
// just opened. The texts of the shop come from the login, handed in as plain values.

// What the receipts take from the login.
struct TReceiptShop {
    QString CompanyName;
    QString Address;
    QString Tel;
    QString Fax;
    // Kitchen ticket scale, 0..3 each.
    int TicketWidth = 2;
    int TicketHeight = 2;
};

// How a layout ended.
enum class TLayoutEnd {
    Printed,
    NotReady,     // the printer did not report itself ready: nothing was printed, the port stays open
    NotDelivered, // the printer did not take the whole receipt
};

// Customer bills.
TLayoutEnd LayoutBill56(const TBill &bill, const TReceiptShop &shop, TPosPort &port);
TLayoutEnd LayoutBill80(const TBill &bill, const TReceiptShop &shop, TPosPort &port);
// Only the dishes added since the last print, under "【加菜】".
TLayoutEnd LayoutAddedDishes80(const TBill &bill, const TReceiptShop &shop, TPosPort &port);
// The test page of the printer setup, 56 or 80 mm.
TLayoutEnd LayoutTestPage(bool wide, const TReceiptShop &shop, TPosPort &port);

// A recorded job printed again: the lines "重印" and "重印时间：" + printedAt, then the job's bytes as they were
// (they end with their own cut).
TLayoutEnd LayoutCopy(const QByteArray &jobBytes, const QString &printedAt, TPosPort &port);

// The kitchen ticket: one body, the paper widths differ by their columns.
struct TTicketColumns {
    QString holdText;                    // the hold line of a dish held until called
    int (*centerX)(const QString &text); // centres the double-width hold line
    int holdFeeds;                       // feeds after the hold line
    QString tableLabel;                  // before the table
    QString dishLabel;                   // before the dish name
    QString remarkEnd;                   // closes the remark's bracket
    QString timeLabel, timeFormat;       // the print time line
    bool bookingReplacesTime;            // a booked time takes the place of the print time, not a line after it
    int endFeeds;                        // feeds before the cut
};
extern const TTicketColumns Ticket56;
extern const TTicketColumns Ticket80;
TLayoutEnd LayoutKitchenTicket(const TTicket &ticket, const TTicketColumns &columns, const TReceiptShop &shop,
                               TPosPort &port);

// Spooler pages: plain text lines for an installed printer. NotDelivered when it is not installed or the spooler
// refused the job.
TLayoutEnd SpoolBill(const TBill &bill, const TReceiptShop &shop, const QString &printer, ISpooler &spooler);
TLayoutEnd SpoolKitchenTicket(const TTicket &ticket, const QString &printer, ISpooler &spooler);

// The x origin (motion units) that centres a text printed at double width on 56 / 80 mm paper.
int CenterX56(const QString &text);
int CenterX80(const QString &text);
