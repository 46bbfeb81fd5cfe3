#pragma once

#include "PosPort.h"
#include "PrinterText.h"

#include <QString>

// The steps the receipt layouts are written in: one text at a place, so many line feeds, on the job's port.
inline void PrintText(TPosPort &port, const QString &text, int x, int widthScale, int heightScale, int fontType,
                      int style) {
    port.POS_S_TextOut(ToPrinterBytes(text), x, widthScale, heightScale, fontType, style);
}

inline void Feed(TPosPort &port, int lines) {
    for (int i = 0; i < lines; ++i)
        port.POS_FeedLine();
}

// Cut, then close: the printer has the whole receipt only when both went through.
inline bool CutAndClose(TPosPort &port) {
    const bool cut = port.POS_CutPaper(0, 0) == POS_SUCCESS;
    return port.POS_Close() == POS_SUCCESS && cut;
}

// A dish as the receipts name it: name + "/" + unit. A line without a unit (the till's local orders carry the unit
// in the name) gets no dangling "/".
inline QString WithUnit(const QString &name, const QString &unit) {
    return unit.isEmpty() ? name : name + QLatin1Char('/') + unit;
}

// Receipt styles.
constexpr int Plain = 0;
constexpr int Bold = 8;
