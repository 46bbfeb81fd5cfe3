#pragma once

#include "PrintData.h"
#include "utFunctions.h"

#include <QString>

// A number in a fixed-width receipt column: padded with blanks like any column text, but never cut, so that a
// large amount stays readable and only pushes the columns after it to the right.
inline QString NumberColumn(const QString &number, int width) {
    return number.size() >= width ? number : PadToWidth(number, width);
}

// A dish name with the bill's markers: 【取消】 for a cancelled line (and nothing after it), 【赠送】 for a dish
// given free, 【优惠】 for one sold below its list price.
inline QString WithMarkers(QString name, const TDetailLine &line) {
    if (line.status == -1)
        return name + QStringLiteral("【取消】");
    if (line.price.isZero())
        name += QStringLiteral("【赠送】");
    if (line.price.roundedToCents() < line.costprice.roundedToCents())
        name += QStringLiteral("【优惠】");
    return name;
}
