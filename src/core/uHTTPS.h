#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// Builds the signed request prefixes SysInfo.LoginURL and SysInfo.Url from the clock, SysInfo.UUID and
// SysInfo.UserCode, and sets SysInfo.Path and SysInfo.SHOWWARING.
void MakeCloudUrls();
// The query of a signed prefix: "?v=1&m=...&gid=...&t=...&uno=...&a=".
QString SignedQuery(const QString &salt, qint64 t, const QString &gid, const QString &uno);
// Seconds from 1970-01-01 00:00:00 to the given local date and time, both read as local wall-clock time.
qint64 LocalTimeStamp(const QDateTime &localNow);

// One HTTP GET; the body as text (UTF-8 unless the server declares another character set), "" on any failure.
QString HttpGet(const QString &url);
// One HTTP GET into the caller's buffer; the buffer is left as it was on failure. Nothing happens for "".
void HttpGetStream(const QString &url, QByteArray &stream);
// The form POST of the ordering dialog; "提交失败" when the exchange does not complete.
QString CloudPostForm(const QString &url, const QString &body);

// The URL as it may be written to the log: the values of upass, pass and newpass replaced by ***.
QString RedactSecrets(const QString &url);
