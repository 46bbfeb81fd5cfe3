#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <httplib.h>

#include <string>

// Sends requests to a cloudsim the way the station builds them: the signed frame
// "?v=1&m=..&gid=..&t=..&uno=..&a=" followed by the action and its keys with raw values, the local-clock
// time stamp, the order form as JSON sent one byte per character. Written for the tests only: it shares
// no code with the station.
class TStationClient {
public:
    TStationClient(int port, QString uno, QString gid = QStringLiteral("6f9619ff-8b86-d011-b42d-00c04fc964ff"),
                   QString salt = QStringLiteral("Qh7#pX2m!Lr9$Wc4@Tz6&Nb8*Kd3^"));

    // Endpoint path + the signed query ending in "&a=".
    std::string prefix(const char *endpoint = "/syn.php") const;
    // GET prefix + actionAndKeys (e.g. "getorders&uid=8001"), values inserted raw.
    QJsonObject get(const QString &actionAndKeys, const char *endpoint = "/syn.php");
    // The same with the whole request URI-encoded and the answer percent-decoded before it is parsed, as the
    // station sends setbatchroom and setbookorder.
    QJsonObject getEncoded(const QString &actionAndKeys);
    // The order form: POST of prefix + "setorder", body = the form JSON with characters above U+00FF
    // percent-encoded as UTF-8 and every other character sent as one byte.
    QJsonObject postOrder(const QJsonObject &form);
    // Any target, as it is.
    httplib::Result raw(const std::string &target);

private:
    QJsonObject parse(const httplib::Result &result, bool percentDecode) const;

    httplib::Client http_;
    QString uno_;
    QString gid_;
    QString salt_;
};

// The percent-encoding of one query value as the printer list sends it: letters, digits and !$'()*-._@
// plain, a blank as "+", everything else as %XX of its UTF-8 bytes.
QString EncodeValue(const QString &value);

// The data rows of an answer, and the names of the members of a row.
QJsonArray Rows(const QJsonObject &answer);
QStringList MemberNames(const QJsonObject &row);

// An admin request to a cloudsim: POST with a JSON body, or GET when body is empty; the JSON answer.
QJsonObject Admin(int port, const std::string &path, const QJsonObject &body = {});
