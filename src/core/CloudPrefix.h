#pragma once

#include <QDateTime>
#include <QString>

// The signed request prefix of the cloud: every request is a prefix built here followed by an action and its keys.

// Builds the signed request prefixes SysInfo.LoginURL and SysInfo.Url from the clock, SysInfo.UUID and
// SysInfo.UserCode, and sets SysInfo.Path and SysInfo.SHOWWARING.
void MakeCloudUrls();
// The query of a signed prefix: "?v=1&m=...&gid=...&t=...&uno=...&a=".
QString SignedQuery(const QString &salt, qint64 t, const QString &gid, const QString &uno);
// Seconds from 1970-01-01 00:00:00 to the given local date and time, both read as local wall-clock time.
qint64 LocalTimeStamp(const QDateTime &localNow);
