/*
 * Hashes text with MD5 after reducing each UTF-16 unit to its low byte, so U+00E9 becomes byte
 * 0xE9.
 */
#include "mtMD5.h"

#include <QCryptographicHash>

QString MD5Hex(const QString &text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar c : text)
        bytes.append(char(c.unicode() & 0xFF));
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}
