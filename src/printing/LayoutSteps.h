#pragma once

#include "PosPort.h"
#include "PrinterText.h"

#include <QString>

// The steps the receipt layouts are written in: one text at a place, so many line feeds.
inline void PrintText(const QString &text, int x, int widthScale, int heightScale, int fontType, int style) {
    POS_S_TextOut(ToPrinterBytes(text), x, widthScale, heightScale, fontType, style);
}

inline void Feed(int lines) {
    for (int i = 0; i < lines; ++i)
        POS_FeedLine();
}

// Receipt styles.
constexpr int Plain = 0;
constexpr int Bold = 8;
