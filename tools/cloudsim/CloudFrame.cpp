/*
 * Turns a request target into ordered key/value pairs, checks the signed frame at their head, and
 * masks passwords for logging. SplitQuery decodes keys but keeps values raw. CheckFrame compares
 * the first six keys with kFrameKeys by position, requires v=1 and a decimal t, and matches m
 * against an MD5 of the salt's low bytes followed by raw t and raw gid. It then decodes gid, uno
 * and a, and passes the remaining pairs on still raw.
 */
#include "CloudFrame.h"

#include "TextCoding.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace {

const char *const kFrameKeys[] = {"v", "m", "gid", "t", "uno", "a"};

// Only the low byte of each UTF-16 unit is kept; for example U+0141 becomes 0x41.
QByteArray LowBytes(const QString &text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text)
        bytes.append(char(c.unicode() & 0xFF));
    return bytes;
}

// An empty t fails, as does any sign, blank or letter.
bool IsDecimal(const QByteArray &text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

// A target without "?" yields an empty list. Empty pairs, as from "&&", are skipped, and a pair
// without "=" gets an empty raw value.
TQueryItems SplitQuery(std::string_view target) {
    TQueryItems items;
    const auto mark = target.find('?');
    if (mark == std::string_view::npos)
        return items;
    const QByteArray query(target.data() + mark + 1, qsizetype(target.size() - mark - 1));
    for (const QByteArray &pair : query.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype eq = pair.indexOf('=');
        const QByteArray key = eq < 0 ? pair : pair.left(eq);
        items.append({DecodeQueryValue(key, false), eq < 0 ? QByteArray() : pair.mid(eq + 1)});
    }
    return items;
}

// t and gid are hashed as sent, so percent-escapes in gid count byte for byte.
QString CloudSignature(const QString &salt, const QByteArray &t, const QByteArray &gid) {
    return QString::fromLatin1(QCryptographicHash::hash(LowBytes(salt) + t + gid, QCryptographicHash::Md5).toHex());
}

std::optional<TSignedFrame> CheckFrame(const TQueryItems &items, const QString &salt) {
    constexpr qsizetype frameSize = std::size(kFrameKeys);
    if (items.size() < frameSize)
        return std::nullopt;
    for (qsizetype i = 0; i < frameSize; ++i) {
        if (items[i].key != QLatin1String(kFrameKeys[i]))
            return std::nullopt;
    }
    const QByteArray &t = items[3].raw;
    const QByteArray &gid = items[2].raw;
    // toHex gives lower-case digits and the comparison is exact, so an upper-case m fails.
    if (items[0].raw != "1" || !IsDecimal(t) || items[1].raw != CloudSignature(salt, t, gid).toLatin1())
        return std::nullopt;
    return TSignedFrame{DecodeQueryValue(gid, false), DecodeQueryValue(items[4].raw, false),
                        DecodeQueryValue(items[5].raw, false), items.mid(frameSize)};
}

// The key must follow "?" or "&", and the masked value runs to the next "&"; "\\1" keeps the key
// and its "=".
QString MaskSecrets(std::string_view target) {
    static const QRegularExpression secret(QStringLiteral("([?&](?:upass|pass|newpass)=)[^&]*"));
    return QString::fromUtf8(target.data(), qsizetype(target.size())).replace(secret, QStringLiteral("\\1***"));
}
