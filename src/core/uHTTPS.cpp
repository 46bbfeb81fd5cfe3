#include "uHTTPS.h"

#include "Clock.h"
#include "HttpClient.h"
#include "StationSettings.h"
#include "mtMD5.h"
#include "utFunctions.h"
#include "utSystemConst.h"

#include <QRegularExpression>

qint64 LocalTimeStamp(const QDateTime &localNow) {
    // The local wall-clock reading taken as if it were UTC: the cloud expects the local time, not Unix time.
    return QDateTime(localNow.date(), localNow.time(), Qt::UTC).toSecsSinceEpoch();
}

QString SignedQuery(const QString &salt, qint64 t, const QString &gid, const QString &uno) {
    const QString stamp = QString::number(t);
    const QString m = MD5Hex(salt + stamp + gid);
    return QStringLiteral("?v=1&m=") + m + QStringLiteral("&gid=") + gid + QStringLiteral("&t=") + stamp +
           QStringLiteral("&uno=") + uno + QStringLiteral("&a=");
}

void MakeCloudUrls() {
    SysInfo.VerType = QStringLiteral("ZORVATILLS");
    SysInfo.VerCode = GetAppVersion();
    SysInfo.sysCompile = QStringLiteral("   (Build 18012633)");
    const TStationSettings &settings = Settings();
    const QString query = SignedQuery(settings.salt, LocalTimeStamp(Now()), SysInfo.UUID, SysInfo.UserCode);
    SysInfo.LoginURL = settings.loginUrl + query;
    SysInfo.Url = settings.syncUrl + query;
    SysInfo.Path = StationFolder();
    SysInfo.SHOWWARING = settings.showWarnings;
}

QString RedactSecrets(const QString &url) {
    static const QRegularExpression secret(QStringLiteral("([?&](?:upass|pass|newpass)=)[^&]*"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString redacted = url;
    return redacted.replace(secret, QStringLiteral("\\1***"));
}

QString HttpGet(const QString &url) {
    const THttpResult result = THttpClient(Settings().timeoutMs).get(url);
    if (!result.ok) {
        WriteLog(QStringLiteral("IndyHttpGet Get出错：") + RedactSecrets(url) + result.error, true);
        return {};
    }
    return result.text();
}

void HttpGetStream(const QString &url, QByteArray &stream) {
    if (url.isEmpty())
        return;
    const THttpResult result = THttpClient(Settings().timeoutMs).get(url);
    if (!result.ok) {
        WriteLog(QStringLiteral("IndyHttpGet Get出错：") + result.error, true);
        return;
    }
    stream.append(result.body);
}

QString CloudPostForm(const QString &url, const QString &body) {
    const QString encoded = UrlEncodeWide(body);
    QByteArray bytes;
    bytes.reserve(encoded.size());
    for (QChar c : encoded)
        bytes.append(char(c.unicode() & 0xFF));
    const THttpResult result =
        THttpClient(Settings().timeoutMs).post(url, bytes, QByteArrayLiteral("application/x-www-form-urlencoded"));
    if (result.status == 0) {
        WriteLog(QStringLiteral("提交失败：") + RedactSecrets(url) + result.error, true);
        return QStringLiteral("提交失败");
    }
    return result.text();
}
