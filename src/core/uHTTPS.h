#pragma once

#include <QByteArray>
#include <QString>

// One HTTP GET; the body as text (UTF-8 unless the server declares another character set), "" on any failure.
QString HttpGet(const QString &url);
// HttpGet that also tells whether the request itself failed (no connection, time-out, HTTP error) and, when
// failure is given, why.
QString HttpGetChecked(const QString &url, bool &requestFailed, QString *failure = nullptr);
// One HTTP GET into the caller's buffer; the buffer is left as it was on failure. Nothing happens for "".
void HttpGetStream(const QString &url, QByteArray &stream);
// The form POST of the ordering dialog; "提交失败" when the exchange does not complete.
QString CloudPostForm(const QString &url, const QString &body);

// The URL as it may be written to the log: the values of upass, pass and newpass replaced by ***.
QString RedactSecrets(const QString &url);
