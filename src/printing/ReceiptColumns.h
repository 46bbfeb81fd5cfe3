#pragma once

#include "utFunctions.h"

#include <QString>

// A number in a fixed-width receipt column: padded with blanks like any column text, but never cut, so that a
// large amount stays readable and only pushes the columns after it to the right.
inline QString NumberColumn(const QString &number, int width) {
    return number.size() >= width ? number : PadToWidth(number, width);
}
