#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <string_view>

// The salt that both the station and the cloud put in front of every signed text: the default of the
// station's setting cloud/salt. A different salt is given with --salt.
inline constexpr char kDefaultSalt[] = "Qh7#pX2m!Lr9$Wc4@Tz6&Nb8*Kd3^";

// One key=value pair of a query, the value as it was sent.
struct TQueryItem {
    QString key;
    QByteArray raw;
};
using TQueryItems = QList<TQueryItem>;

// The pairs of the query of a request target ("/syn.php?v=1&m=..."), in the order they were sent.
TQueryItems SplitQuery(std::string_view target);

// m of the frame: MD5 of salt + t + gid, 32 lower-case hexadecimal digits. Each character counts as the
// low 8 bits of its UTF-16 code unit.
QString CloudSignature(const QString &salt, const QByteArray &t, const QByteArray &gid);

// A request whose frame (v=1, m, gid, t, uno, a in this order) is complete and correctly signed.
struct TSignedFrame {
    QString gid;
    QString uno;
    QString action;
    TQueryItems params; // the pairs after "a", as sent
};

// The signed frame of the query, or nothing when a key is missing, out of order or the signature is wrong.
std::optional<TSignedFrame> CheckFrame(const TQueryItems &items, const QString &salt);

// The query of a target with the values of password keys (upass, pass, newpass) replaced by "***".
QString MaskSecrets(std::string_view target);
