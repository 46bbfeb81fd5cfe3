#pragma once

#include "PrintData.h"

#include <QList>
#include <QString>

// dmPrinterSetup: the shop's printer rows (t_Printer) as the printer setup edits them. Each call uses the calling
// thread's connection; database errors are raised as TDbError.

// One printer row of the setup list.
struct TPrinterSetting {
    qint64 id = 0; // row number, the order of the list
    TPrinterRow printer;
    QString Remark;
    bool operator==(const TPrinterSetting &) const = default;
};

// The shop's printers in id order.
QList<TPrinterSetting> ShopPrinters(const QString &admin);
// True when the shop has a printer of that name.
bool PrinterNameUsed(const QString &admin, const QString &printName);
// Adds a printer of the shop (brand as given) and returns its id.
qint64 AddPrinter(const QString &admin, const TPrinterSetting &setting);
// Writes name, port, mode, brand, page width and remark of the row setting.id.
void UpdatePrinter(const TPrinterSetting &setting);
void DeletePrinter(qint64 id);
