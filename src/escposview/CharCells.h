#pragma once

#include <QChar>

// Character cells of font A, shared by the decoder (which follows the print position) and the picture.
namespace escposview::cells {

constexpr int kSingleWidth = 12; // a single-byte character at scale 1
constexpr int kDoubleWidth = 24; // a double-byte (GBK) character at scale 1
constexpr int kHeight = 24;

// Every character that is not ASCII came from two GBK bytes: the decoder does not accept the one-byte 0x80.
inline bool isDoubleByte(QChar c) {
    return c.unicode() >= 0x80;
}

// How far the print position moves for one character: the right spacing follows single-byte characters only
// and widens with them.
inline int advance(bool doubleByte, int widthScale, int rightSpacing) {
    return doubleByte ? kDoubleWidth * widthScale : (kSingleWidth + rightSpacing) * widthScale;
}

} // namespace escposview::cells
