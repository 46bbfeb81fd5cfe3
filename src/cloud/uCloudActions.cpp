/*
 * Builds each cloud request as one string. A public function picks the action name and its keys in
 * order, and Request appends them to a prefix: LoginURL for syn, and Url for every other action
 * through Sync. Values go in raw unless wrapped by Typed or UrlEncodeValue. Three actions also run
 * the finished request through UriEncoded, with KeptInValue guarding one typed value inside it.
 * SetOrderBody instead writes a JSON text with its own string escaper, and DecodeAnswer undoes the
 * percent-encoding of answers.
 */
#include "uCloudActions.h"

#include "utFunctions.h"

#include <QUrl>

#include <cctype>
#include <initializer_list>
#include <utility>

namespace {
using TKeys = std::initializer_list<std::pair<const char *, QString>>;

// prefix + action + "&key=value" for each key in order, values as given.
QString Request(const QString &prefix, const char *action, TKeys keys) {
    // For example, prefix P, action "getroom" and key uid=S give P + "getroom&uid=S". With no
    // keys, as for setorder, the result is just the prefix and the action.
    QString request = prefix + QLatin1String(action);
    for (const auto &[key, value] : keys) {
        request += QLatin1Char('&');
        request += QLatin1String(key);
        request += QLatin1Char('=');
        request += value;
    }
    return request;
}

// A value the staff typed (account, password): percent-encoded, so that no character of it can end the value or
// add a key.
QString Typed(const QString &value) {
    // toPercentEncoding keeps only letters, digits and "-._~". So "a&b=c" becomes "a%26b%3Dc" and
    // cannot end the value or add a key.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString Sync(const TLoginSnapshot &login, const char *action, TKeys keys) {
    return Request(login.Url, action, keys);
}

// The whole request URI-encoded: characters outside printable ASCII become percent-encoded UTF-8, the request's
// own punctuation stays.
QString UriEncoded(const QString &request) {
    QString encoded;
    for (const char byte : request.toUtf8()) {
        const auto code = static_cast<unsigned char>(byte);
        // Bytes 0x21 to 0x7E stay as they are, including "%", "&" and "=", so the request's keys
        // survive and escapes already present pass through. A blank, control bytes and every byte
        // of a multi-byte UTF-8 character become uppercase %XX; for example, "a b" gives "a%20b".
        if (code > 0x20 && code < 0x7F)
            encoded += QLatin1Char(byte);
        else
            encoded += QStringLiteral("%%1").arg(code, 2, 16, QLatin1Char('0')).toUpper();
    }
    return encoded;
}

// A typed text inside a request that is URI-encoded as a whole: the characters that would end the value or start
// another key are percent-encoded first, so the text stays one value; everything else is left to the whole.
QString KeptInValue(const QString &text) {
    // "%" is encoded too, so a typed "%" cannot pass for an escape. For example, "A&1" becomes
    // "A%261", which UriEncoded then leaves untouched because it keeps "%".
    QString kept;
    for (const QChar c : text) {
        if (QStringLiteral("%&=#+?").contains(c))
            kept += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            kept += c;
    }
    return kept;
}

QString JsonString(const QString &text) {
    QString quoted = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            quoted += QLatin1String("\\\"");
            break;
        case '\\':
            quoted += QLatin1String("\\\\");
            break;
        case '\n':
            quoted += QLatin1String("\\n");
            break;
        case '\r':
            quoted += QLatin1String("\\r");
            break;
        case '\t':
            quoted += QLatin1String("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                quoted += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                quoted += c;
        }
    }
    quoted += QLatin1Char('"');
    return quoted;
}

// {"k1":"v1",...} with the members in the given order.
QString JsonObject(TKeys members) {
    // Keys are escaped the same way as values; members keep the order given, and repeated keys are
    // not merged.
    QStringList parts;
    for (const auto &[key, value] : members)
        parts << JsonString(QLatin1String(key)) + QStringLiteral(":") + JsonString(value);
    return QStringLiteral("{") + parts.join(QLatin1Char(',')) + QStringLiteral("}");
}

// A value outside the three named kinds also falls out below the switch and gets "L", the same
// code as Payments.
QString SyncKindCode(TSyncKind kind) {
    switch (kind) {
    case TSyncKind::Heads:
        return QStringLiteral("H");
    case TSyncKind::Dishes:
        return QStringLiteral("B");
    case TSyncKind::Payments:
        break;
    }
    return QStringLiteral("L");
}
} // namespace

QString SynRequest(const TLoginSnapshot &login, const QString &account, const QString &password) {
    return Request(login.LoginURL, "syn", {{"uid", Typed(account)}, {"upass", Typed(password)}});
}

QString SynTypeRequest(const TLoginSnapshot &login) {
    return Sync(login, "syntype", {{"uid", login.admin}});
}

QString SynBooksRequest(const TLoginSnapshot &login) {
    return Sync(login, "synbooks", {{"uid", login.admin}});
}

QString GetRoomRequest(const TLoginSnapshot &login) {
    return Sync(login, "getroom", {{"uid", login.admin}});
}

QString GetPrinterRequest(const TLoginSnapshot &login) {
    return Sync(login, "getprinter", {{"uid", login.admin}});
}

QString GetOrdersRequest(const TLoginSnapshot &login) {
    return Sync(login, "getorders", {{"uid", login.admin}});
}

QString GetOrderBodyRequest(const TLoginSnapshot &login, qint64 maxId) {
    return Sync(login, "getorderbody", {{"uid", login.admin}, {"maxid", QString::number(maxId)}});
}

QString SynPayLogRequest(const TLoginSnapshot &login, qint64 maxId) {
    return Sync(login, "synpaylog", {{"uid", login.admin}, {"maxid", QString::number(maxId)}});
}

// An empty list sends "il=" with nothing after it.
QString SetSynTagRequest(const TLoginSnapshot &login, TSyncKind kind, const QStringList &ids) {
    return Sync(login, "setsyntag",
                {{"uid", login.admin}, {"h", SyncKindCode(kind)}, {"il", ids.join(QLatin1Char(','))}});
}

QString SetPrintTagRequest(const TLoginSnapshot &login, const QString &sid, TPrintTag tag) {
    // This action carries no uid key, and printed is always "1".
    return Sync(login, "setprinttag",
                {{"sid", sid},
                 {"printed", QStringLiteral("1")},
                 {"type", tag == TPrintTag::Head ? QStringLiteral("head") : QStringLiteral("body")}});
}

QString SetFinishRequest(const TLoginSnapshot &login, const QString &billno) {
    return Sync(login, "setfinish", {{"billno", billno}, {"uid", login.admin}});
}

QString SetOrderUrl(const TLoginSnapshot &login) {
    return Sync(login, "setorder", {});
}

QString SetOrderBody(const TLoginSnapshot &login, const TSetOrderHead &head, const QList<TSetOrderLine> &lines) {
    // The head and every line carry discount "100" plus the login's UserCode and admin. Every
    // value is written as a JSON string.
    const QString hundred = QStringLiteral("100");
    QStringList body;
    for (const TSetOrderLine &line : lines)
        body << JsonObject({{"foodno", line.foodno},
                            {"foodname", line.foodname},
                            {"price", line.price},
                            {"qty", line.qty},
                            {"image", line.image},
                            {"discount", hundred},
                            {"hobby", line.hobby},
                            {"userno", login.UserCode},
                            {"admin", login.admin},
                            {"print", line.print},
                            {"cooker", line.cooker}});
    const QString headObject = JsonObject({{"tablenum", head.tablenum},
                                           {"userno", login.UserCode},
                                           {"username", login.UserName},
                                           {"admin", login.admin},
                                           {"qty", head.qty},
                                           {"amount", head.amount},
                                           {"discount", hundred},
                                           {"print", head.print}});
    // With no lines the result ends in "body":[]}.
    return QStringLiteral("{\"head\":") + headObject + QStringLiteral(",\"body\":[") + body.join(QLatin1Char(',')) +
           QStringLiteral("]}");
}

QString SetPaidRequest(const TLoginSnapshot &login, const QString &billno, const QString &paid, const QString &memberNo,
                       const QString &payType) {
    // Here uid takes login.UserCode, and the shop's admin goes in its own key.
    return Sync(login, "setpaid",
                {{"uid", login.UserCode},
                 {"sid", billno},
                 {"paid", paid},
                 {"nno", memberNo},
                 {"paytype", payType},
                 {"admin", login.admin}});
}

QString DelDetailsRequest(const TLoginSnapshot &login, const QString &sid, const QString &billno) {
    return Sync(login, "deldetails", {{"sid", sid}, {"billno", billno}, {"admin", login.admin}});
}

QString SetBookOrderRequest(const TLoginSnapshot &login, const QString &table, const QString &phone,
                            const QString &entry) {
    // The values go in raw and the whole request is encoded afterwards, so a non-ASCII table name
    // arrives as percent-encoded UTF-8.
    return UriEncoded(
        Sync(login, "setbookorder",
             {{"admin", login.admin}, {"uid", login.UserCode}, {"tab", table}, {"phone", phone}, {"entry", entry}}));
}

QString CancelOrderRequest(const TLoginSnapshot &login, const QString &billno) {
    return UriEncoded(
        Sync(login, "cancelorder", {{"admin", login.admin}, {"uid", login.UserCode}, {"billno", billno}}));
}

QString SetBatchRoomRequest(const TLoginSnapshot &login, const QString &startNo, const QString &endNo,
                            const QString &suffix, const QString &roomType) {
    // Only the suffix goes through KeptInValue before the whole request is encoded; the other
    // values are URI-encoded only as part of the whole.
    return UriEncoded(Sync(login, "setbatchroom",
                           {{"uid", login.UserCode},
                            {"sno", startNo},
                            {"eno", endNo},
                            {"pix", KeptInValue(suffix)},
                            {"type", roomType}}));
}

QString DecodeAnswer(const QString &answer) {
    // Only a "%" followed by two hexadecimal digits is an escape; any other "%" is the text's own.
    const auto isHex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    // Decoding works on UTF-8 bytes, so several escapes that together spell one multi-byte
    // character are joined back before fromUtf8 reads them. For example, "a%26b" gives "a&b", and
    // "50%off" stays as it is because "o" is not a hex digit.
    const QByteArray text = answer.toUtf8();
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && isHex(text[i + 1]) && isHex(text[i + 2])) {
            // Two hex digits give a value from 0 to 255, stored as one byte.
            bytes += char(text.mid(i + 1, 2).toInt(nullptr, 16));
            // This skips the two digits; the loop's ++i then moves past the second.
            i += 2;
        } else {
            bytes += text[i];
        }
    }
    return QString::fromUtf8(bytes);
}

QString SetPassRequest(const TLoginSnapshot &login, const QString &oldPassword, const QString &newPassword) {
    // Unlike most actions, uid is percent-encoded here, as are both passwords.
    return Sync(login, "setpass",
                {{"uid", Typed(login.UserCode)}, {"pass", Typed(oldPassword)}, {"newpass", Typed(newPassword)}});
}

QString SynPrinterRequest(const TLoginSnapshot &login, const QString &printName, const QString &model,
                          const QString &printer, const QString &pageSize, const QString &brand) {
    return Sync(login, "synprinter",
                {{"uid", UrlEncodeValue(login.admin)},
                 {"printname", UrlEncodeValue(printName)},
                 {"model", UrlEncodeValue(model)},
                 {"printer", UrlEncodeValue(printer)},
                 {"pagesize", UrlEncodeValue(pageSize)},
                 {"brand", UrlEncodeValue(brand)}});
}

QString GetRoomStatusRequest(const TLoginSnapshot &login) {
    return Sync(login, "getroomstatus", {{"uid", login.admin}});
}

QString VersionRequest(const TLoginSnapshot &login) {
    // The app value is always "print".
    return Sync(login, "version", {{"app", QStringLiteral("print")}, {"uid", login.UserCode}});
}

QString LogoutRequest(const TLoginSnapshot &login) {
    return Sync(login, "logout", {{"uid", login.UserCode}});
}
