#pragma once

#include "TCurrency.h"

#include <QList>
#include <QString>

#include <optional>

// What a bill or a kitchen ticket is made of, as plain values: the store loads them, the layouts print them.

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

// A customer bill: its head and its dish lines.
struct TBill {
    QString BillNo;
    QString TableNum;
    QString BillDateTime;
    QString UserName;
    // Shown in the 80 mm title when not empty.
    QString BillType;
    // The head's amount as stored (the spooler bill prints it as it is); nothing when the head has none.
    std::optional<TCurrency> Amount;
    // Amount received.
    TCurrency Paid;
    // The head's printed mark: not 0 holds only the dishes not printed yet, 2 or more is the added-dishes bill.
    int PlugIn = 0;
    QList<TDetailLine> Lines;
};

// A kitchen ticket: one dish for one kitchen station.
struct TTicket {
    QString TableNum;
    QString FoodName;
    QString Unit;
    QString DateTime; // the dish's date and time
    // "叫上": hold until called; any other text: a booked time (or the note of a fallback print); empty: neither.
    QString OrderTime;
    QString Cooker;
    QString UserName;
    QString Qty;
    QString Remark; // the cooking wish
    QString BillNo; // the dish's bill, for the print journal
};

// A printer the shop has set up (t_Printer).
struct TPrinterRow {
    QString PrintName; // the shop's own name of the printer
    QString Printer;   // port, IP address or installed printer's name
    QString Model;     // connection mode
    QString Brand;
    QString PageSize; // "56MM" or "80MM"
    bool operator==(const TPrinterRow &) const = default;
};
