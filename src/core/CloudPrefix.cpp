/*
 * Builds the signed query that starts every cloud request and stores the login and sync prefixes
 * in SysInfo. LocalTimeStamp supplies the time value, SignedQuery signs it with the salt, and
 * MakeCloudUrls joins the query onto both configured URLs.
 */
#include "CloudPrefix.h"

#include "Clock.h"
#include "StationSettings.h"
#include "mtMD5.h"
#include "utFunctions.h"
#include "utSystemConst.h"

qint64 LocalTimeStamp(const QDateTime &localNow) {
    // The local wall-clock reading taken as if it were UTC: the cloud expects the local time, not Unix time.
    return QDateTime(localNow.date(), localNow.time(), Qt::UTC).toSecsSinceEpoch();
}

QString SignedQuery(const QString &salt, qint64 t, const QString &gid, const QString &uno) {
    const QString stamp = QString::number(t);
    // The salt enters only the digest, never the query. The same stamp string is both signed and
    // sent, so the two cannot disagree.
    const QString m = MD5Hex(salt + stamp + gid);
    return QStringLiteral("?v=1&m=") + m + QStringLiteral("&gid=") + gid + QStringLiteral("&t=") + stamp +
           QStringLiteral("&uno=") + uno + QStringLiteral("&a=");
}

void MakeCloudUrls() {
    SysInfo.VerType = QStringLiteral("ZORVATILLS");
    SysInfo.VerCode = GetAppVersion();
    SysInfo.sysCompile = QStringLiteral("   (Build 18012633)");
    const TStationSettings &settings = Settings();
    // One query built inside the ChangeLogin callback serves both prefixes, so they carry the same
    // stamp.
    SysInfo.ChangeLogin([&] {
        const QString query = SignedQuery(settings.salt, LocalTimeStamp(Now()), SysInfo.UUID, SysInfo.UserCode);
        SysInfo.LoginURL = settings.loginUrl + query;
        SysInfo.Url = settings.syncUrl + query;
    });
    SysInfo.Path = StationFolder();
    SysInfo.SHOWWARING = settings.showWarnings;
}
