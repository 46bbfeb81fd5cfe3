/*
 * Builds ESC/POS byte strings for the decoder and virtual-printer tests, one small function per
 * command, so a test can join commands and text with +. textOut bundles the four steps the station
 * takes for each text, and sampleBill strings these into a whole bill that other tests decode,
 * render and send.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringEncoder>

// Hand-built ESC/POS bytes for the tests, written out command by command.
namespace escpos {

// Each value keeps only its low byte, so 0xB0 or 0xFF go in as single raw bytes.
inline QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// Chinese text reaches the printer in GBK, under the name QStringEncoder uses for it.
inline QByteArray gbk(const QString &text) {
    return QStringEncoder("GBK").encode(text);
}

inline QByteArray init() {
    return bytes({0x1B, '@', 0x1C, '&'});
}
inline QByteArray motion(int x, int y) {
    return bytes({0x1D, 'P', x, y});
}
inline QByteArray standardMode() {
    return bytes({0x1B, 'S'});
}
inline QByteArray lineSpacing(int n) {
    return bytes({0x1B, '3', n});
}
inline QByteArray rightSpacing(int n) {
    return bytes({0x1B, ' ', n});
}
// The position is a little-endian dot count: 295 gives 39, then 1.
inline QByteArray at(int x) {
    return bytes({0x1B, '$', x % 256, x / 256});
}
// Width and height are scale factors from 1, packed into one byte with the width high: scale(2, 2)
// gives 0x11 and scale(8, 8) gives 0x77.
inline QByteArray scale(int w, int h) {
    return bytes({0x1D, '!', ((w - 1) << 4) | (h - 1)});
}
inline QByteArray bold(bool on) {
    return bytes({0x1B, 'E', on ? 1 : 0});
}
// Each newline is one line feed, so feed(3) ends the current line and adds two blank ones.
inline QByteArray feed(int n = 1) {
    return QByteArray(n, '\n');
}
inline QByteArray cut() {
    return bytes({0x1D, 'V', 66, 0});
}
inline QByteArray status(int n) {
    return bytes({0x10, 0x04, n});
}

// One text as the station prints it: position, scale, emphasis, then the GBK text.
inline QByteArray textOut(const QString &text, int x, int w = 1, int h = 1, bool emphasised = false) {
    return at(x) + scale(w, h) + bold(emphasised) + gbk(text);
}

// A short bill in the 56 mm arrangement.
inline QByteArray sampleBill() {
    // Written the way the station writes a 56 mm bill. The closing nine feeds end the welcome line
    // and leave eight blank lines before the cut.
    return init() + motion(180, 180) + standardMode() + rightSpacing(0) + lineSpacing(50) +
           textOut(QStringLiteral("老王川菜馆"), 5, 2, 2, true) + feed() + lineSpacing(35) + rightSpacing(2) +
           textOut(QStringLiteral("台号：A08"), 50, 2, 2, true) + feed(2) +
           textOut(QStringLiteral("单号：001      点菜：张三"), 0, 1, 1, true) + feed() + lineSpacing(25) +
           rightSpacing(4) + textOut(QString(24, QLatin1Char('-')), 0) + feed() + rightSpacing(2) +
           textOut(QStringLiteral("宫保鸡丁/份"), 0) + rightSpacing(0) + feed() +
           textOut(QStringLiteral("2     12.50   25.00   "), 150) + feed(2) +
           textOut(QStringLiteral("合计：             ￥25.00"), 0, 1, 1, true) + feed(2) +
           textOut(QStringLiteral("----------- 欢迎光临 ----------"), 0) + feed(9) + cut();
}

} // namespace escpos
