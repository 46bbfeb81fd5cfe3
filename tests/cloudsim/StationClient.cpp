#include "StationClient.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QUrl>

TStationClient::TStationClient(int port, QString uno, QString gid, QString salt)
    : http_("127.0.0.1", port), uno_(std::move(uno)), gid_(std::move(gid)), salt_(std::move(salt)) {
    // Off so httplib sends the target as built: get must carry raw values, and getEncoded has
    // already encoded its target.
    http_.set_url_encode(false);
    // A request that gets no bytes for 20 s fails.
    http_.set_read_timeout(20, 0);
}

std::string TStationClient::prefix(const char *endpoint) const {
    // Seconds from 1970 to now, both read on the local clock.
    const QDateTime now = QDateTime::currentDateTime();
    // The local date and time are read as if they were UTC, so the count is the wall-clock reading
    // with no zone offset applied.
    const QString t = QString::number(QDateTime(now.date(), now.time(), Qt::UTC).toSecsSinceEpoch());
    // m is the lowercase hex MD5 of salt, t and gid joined in that order, so the t sent in the
    // query must be exactly the string that was hashed.
    const QString m =
        QString::fromLatin1(QCryptographicHash::hash((salt_ + t + gid_).toLatin1(), QCryptographicHash::Md5).toHex());
    // The keys go out in the fixed order v, m, gid, t, uno, a. With "getorders&uid=8001" appended,
    // a is "getorders" and uid becomes its own key.
    return endpoint + (QStringLiteral("?v=1&m=") + m + QStringLiteral("&gid=") + gid_ + QStringLiteral("&t=") + t +
                       QStringLiteral("&uno=") + uno_ + QStringLiteral("&a="))
                          .toStdString();
}

QJsonObject TStationClient::get(const QString &actionAndKeys, const char *endpoint) {
    return parse(http_.Get(prefix(endpoint) + actionAndKeys.toStdString()), false);
}

QJsonObject TStationClient::getEncoded(const QString &actionAndKeys) {
    const QString target = QString::fromStdString(prefix()) + actionAndKeys;
    // The listed characters, '%' included, stay as they are, so delimiters and existing %XX
    // sequences survive; blanks and non-ASCII UTF-8 bytes become %XX.
    const QByteArray encoded = QUrl::toPercentEncoding(target, "/?&=:;,+$@!*'()#%.-_~");
    return parse(http_.Get(encoded.toStdString()), true);
}

QJsonObject TStationClient::postOrder(const QJsonObject &form) {
    QByteArray body;
    for (const QChar c : QString::fromUtf8(QJsonDocument(form).toJson(QJsonDocument::Compact))) {
        // A character above U+00FF becomes one %XX triple per UTF-8 byte. A character such as '{',
        // '"' or 'é' is sent as one raw byte, so é goes out as the single byte 0xE9.
        if (c.unicode() > 0xFF)
            body += QString(c).toUtf8().toPercentEncoding();
        else
            body += char(c.unicode());
    }
    return parse(http_.Post(prefix() + "setorder", body.toStdString(), "application/x-www-form-urlencoded"), false);
}

httplib::Result TStationClient::raw(const std::string &target) {
    return http_.Get(target);
}

QJsonObject TStationClient::parse(const httplib::Result &result, bool percentDecode) const {
    // With no response there is no body to read; the caller sees the same empty object as for a
    // non-JSON answer.
    if (!result)
        return {};
    const QByteArray body = QByteArray::fromStdString(result->body);
    return QJsonDocument::fromJson(percentDecode ? QByteArray::fromPercentEncoding(body) : body).object();
}

QString EncodeValue(const QString &value) {
    QString encoded;
    for (const char c : value.toUtf8()) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        // ASCII letters, digits and the listed marks pass. Bytes of a multibyte UTF-8 sequence
        // fail every range test and fall through to %XX.
        if (plain || QByteArrayView("!$'()*-._@").contains(c))
            encoded += QLatin1Char(c);
        else if (c == ' ')
            encoded += QLatin1Char('+');
        else
            encoded += QStringLiteral("%%1").arg(uchar(c), 2, 16, QLatin1Char('0')).toUpper();
    }
    return encoded;
}

QJsonArray Rows(const QJsonObject &answer) {
    // A missing or non-array "data" gives an empty array.
    return answer.value(QLatin1String("data")).toArray();
}

QStringList MemberNames(const QJsonObject &row) {
    QStringList names = row.keys();
    names.sort();
    return names;
}

QJsonObject Admin(int port, const std::string &path, const QJsonObject &body) {
    httplib::Client http("127.0.0.1", port);
    // An empty body selects GET, so a POST with an empty JSON object cannot be sent this way.
    const httplib::Result result =
        body.isEmpty()
            ? http.Get(path)
            : http.Post(path, QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(), "application/json");
    // Without a response the result is an empty object, as it is when the answer is not a JSON
    // object.
    return result ? QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object() : QJsonObject();
}
