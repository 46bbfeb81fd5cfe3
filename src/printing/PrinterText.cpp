#include "PrinterText.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

// Latin-1 signs without a GBK code, and the full-width forms that GBK does have.
QChar FullWidthForm(QChar c) {
    switch (c.unicode()) {
    case 0x00A2:
        return QChar(0xFFE0); // ￠
    case 0x00A3:
        return QChar(0xFFE1); // ￡
    case 0x00A5:
        return QChar(0xFFE5); // ￥
    case 0x00A6:
        return QChar(0xFFE4); // ￤
    case 0x00AC:
        return QChar(0xFFE2); // ￢
    case 0x00AF:
        return QChar(0xFFE3); // ￣
    default:
        return c;
    }
}

} // namespace

QByteArray ToPrinterBytes(const QString &text) {
    QString printable = text;
    for (QChar &c : printable)
        c = FullWidthForm(c);
    QStringEncoder gbk("GBK");
    return gbk.encode(printable);
}

QByteArray PrintableBytes(const QByteArray &gbk) {
    // Inside GBK a lead byte is 0x81..0xFE and a trail byte 0x40..0xFE without 0x7F, so dropping these bytes never
    // splits a two-byte character.
    QByteArray kept;
    kept.reserve(gbk.size());
    for (const char byte : gbk) {
        const auto b = static_cast<unsigned char>(byte);
        if (b >= 0x20 && b != 0x7F)
            kept += byte;
    }
    return kept;
}

QString FromPrinterBytes(const QByteArray &gbk) {
    QStringDecoder decoder("GBK");
    return decoder.decode(gbk);
}
