/*
 * Builds ESC/POS commands into a pending buffer and tracks what the printer is known to be set to,
 * so a setter whose value is already in force appends nothing. Callers start with initialize, add
 * text and feeds, and collect the bytes with takePending, which empties the buffer. rawBytes and a
 * new motion unit make the tracked values unknown, so the next setter sends its command again.
 */
#include "EscPosWriter.h"

#include "PrinterText.h"

#include <algorithm>

namespace {

constexpr char ESC = 0x1B;
constexpr char GS = 0x1D;
constexpr char FS = 0x1C;
constexpr char LF = 0x0A;

// Every numeric argument is clamped into one byte, so -5 becomes 0 and 300 becomes 255.
char Byte(int value) {
    return static_cast<char>(std::clamp(value, 0, 255));
}

void Append(QByteArray &bytes, std::initializer_list<char> command) {
    for (const char byte : command)
        bytes += byte;
}

} // namespace

void TEscPosWriter::initialize() {
    Append(pending_, {ESC, '@', FS, '&'});
    // ESC @ puts size, bold, character spacing and mode back to their defaults; the line spacing default is the
    // printer's own.
    characterSize_ = 0;
    bold_ = false;
    rightSpacing_ = 0;
    lineSpacing_.reset();
    standardMode_ = true;
    atLineStart_ = true;
}

void TEscPosWriter::setMotionUnit(int horizontal, int vertical) {
    Append(pending_, {GS, 'P', Byte(horizontal), Byte(vertical)});
    lineSpacing_.reset();
    // No spacing stays no spacing in any unit.
    if (rightSpacing_ != 0)
        rightSpacing_.reset();
}

void TEscPosWriter::setStandardMode() {
    // standardMode_ starts false, so the first call on a writer that was never initialized sends
    // ESC S.
    if (standardMode_)
        return;
    Append(pending_, {ESC, 'S'});
    standardMode_ = true;
}

void TEscPosWriter::setLineSpacing(int n) {
    const int value = std::clamp(n, 0, 255);
    if (lineSpacing_ == value)
        return;
    Append(pending_, {ESC, '3', Byte(value)});
    lineSpacing_ = value;
}

void TEscPosWriter::setRightSpacing(int n) {
    const int value = std::clamp(n, 0, 255);
    if (rightSpacing_ == value)
        return;
    Append(pending_, {ESC, ' ', Byte(value)});
    rightSpacing_ = value;
}

void TEscPosWriter::textOut(const QByteArray &gbkText, int x, int widthScale, int heightScale, bool bold) {
    const int position = std::clamp(x, 0, 0xFFFF);
    // ESC $ takes x low byte first: x 295 gives 0x27, then 0x01.
    if (position != 0 || !atLineStart_)
        Append(pending_, {ESC, '$', Byte(position & 0xFF), Byte(position >> 8)});
    // Example: width 2 and height 2 give (1 << 4) | 1 = 0x11.
    const int size = ((std::clamp(widthScale, 1, 8) - 1) << 4) | (std::clamp(heightScale, 1, 8) - 1);
    if (characterSize_ != size) {
        Append(pending_, {GS, '!', Byte(size)});
        characterSize_ = size;
    }
    if (bold_ != bold) {
        Append(pending_, {ESC, 'E', Byte(bold ? 1 : 0)});
        bold_ = bold;
    }
    pending_ += PrintableBytes(gbkText);
    atLineStart_ = false;
}

void TEscPosWriter::feedLine() {
    pending_ += LF;
    atLineStart_ = true;
}

void TEscPosWriter::cutPaper() {
    Append(pending_, {GS, 'V', 66, 0});
    atLineStart_ = true;
}

QByteArray TEscPosWriter::takePending() {
    QByteArray bytes;
    bytes.swap(pending_);
    return bytes;
}

void TEscPosWriter::rawBytes(const QByteArray &bytes) {
    pending_ += bytes;
    lineSpacing_.reset();
    rightSpacing_.reset();
    characterSize_.reset();
    bold_.reset();
    standardMode_ = false;
    atLineStart_ = false;
}
