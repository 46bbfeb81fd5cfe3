#pragma once

#include "PrintData.h"

#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <optional>

// dmPrintData: what the print job reads from the station database and the one mark it writes. Each call uses the
// calling thread's connection; database errors are raised as TDbError.

// The shop's printer of that name; nothing when it is not set up.
std::optional<TPrinterRow> FindPrinter(const QString &admin, const QString &printName);
// The shop's printers whose name contains printType (empty: all), in list order.
QList<TPrinterRow> PrintersOffered(const QString &admin, const QString &printType);

// The dish lines of a bill (dishes whose bill or order number is billNo) in SID order; with onlyNew only those
// not printed yet (status 0).
QList<TDetailLine> LoadBillLines(const QString &billNo, bool onlyNew);
// The lines reached paper: status 1. A cancelled dish stays cancelled.
void MarkBillLinesPrinted(const QList<TDetailLine> &lines);

// A money column exactly as stored: a REAL to its nearest 1/10000, an INTEGER, or a decimal text. Nothing for a
// value that is no number or out of range; null counts as zero.
std::optional<TCurrency> CurrencyColumn(const QVariant &value);

// The bill of a t_orderHead row (columns billno, BillDate, tablenum, amount, paid, username, printed), without its
// dish lines. Nothing when a money column holds no number; problem then tells which and what it holds.
std::optional<TBill> BillOfHeadRow(const QSqlRecord &head, QString *problem);
