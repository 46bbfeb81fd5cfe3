/*
 * Decodes percent-encoded query values and order-form bodies, and encodes answers. Both decoders
 * read %XX with two hex digits of either case as one byte. Anything else, such as % near the end
 * or %zz, is copied as it stands. Bytes that are not valid UTF-8 after decoding fall back to one
 * character per byte.
 */
#include "TextCoding.h"

#include <QStringDecoder>

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Byte value of the %XX sequence starting at i, or -1 when there is none there.
int EscapedByte(const QByteArray &text, qsizetype i) {
    // Two characters must follow the %: "%4" at the end of the text gives -1.
    if (text[i] != '%' || i + 2 >= text.size())
        return -1;
    const int high = HexDigit(text[i + 1]);
    const int low = HexDigit(text[i + 2]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

QByteArray PercentDecode(const QByteArray &raw, bool plusIsSpace) {
    QByteArray bytes;
    bytes.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const int escaped = EscapedByte(raw, i);
        if (escaped >= 0) {
            bytes.append(char(escaped));
            i += 2;
        } else {
            bytes.append(plusIsSpace && raw[i] == '+' ? ' ' : raw[i]);
        }
    }
    return bytes;
}

bool DecodeUtf8(const QByteArray &bytes, QString &text) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text = utf8(bytes);
    return !utf8.hasError();
}

} // namespace

QString DecodeQueryValue(const QByteArray &raw, bool plusIsSpace) {
    const QByteArray bytes = PercentDecode(raw, plusIsSpace);
    QString text;
    // Bytes that are not valid UTF-8 are read as Latin-1, one character per byte.
    return DecodeUtf8(bytes, text) ? text : QString::fromLatin1(bytes);
}

QString DecodeOrderForm(const QByteArray &body) {
    QString text;
    if (DecodeUtf8(PercentDecode(body, false), text))
        return text;
    // Single bytes U+0080..U+00FF between percent-encoded runs: each run is UTF-8, each other byte is the
    // character of that code.
    text.clear();
    // A raw byte 0xE9 becomes U+00E9. Each pending run of escaped bytes is decoded as UTF-8 before
    // the next raw byte and at the end.
    QByteArray run;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const int escaped = EscapedByte(body, i);
        if (escaped >= 0) {
            run.append(char(escaped));
            i += 2;
            continue;
        }
        text += QString::fromUtf8(run);
        run.clear();
        text += QChar(uchar(body[i]));
    }
    return text + QString::fromUtf8(run);
}

QByteArray PercentEncodeNonAscii(const QString &text) {
    static const char hex[] = "0123456789ABCDEF";
    QByteArray encoded;
    for (const char c : text.toUtf8()) {
        const auto byte = uchar(c);
        // % is escaped too, so a literal percent sign is not read back as an escape: "%" gives
        // "%25" and é gives "%C3%A9".
        if (byte >= 0x80 || c == '%') {
            encoded.append('%').append(hex[byte >> 4]).append(hex[byte & 0x0F]);
        } else {
            encoded.append(c);
        }
    }
    return encoded;
}
