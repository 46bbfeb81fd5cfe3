#pragma once

#include <QDateTime>
#include <QString>

// The daily run-time log: Logs/yyyy-MM-dd.txt in the station folder. Writes nothing unless SysInfo.wlog is 1.
// Entries of both programs go to the same file; writers are serialised by a file lock.
void WriteLog(const QString &text, bool isError = false);
// The entry text as written (without the file handling): date time, the message, CR LF CR LF.
QString LogEntryText(const QDateTime &when, const QString &text, bool isError);

// Notices, all through Prompts().
int ShowMsgBox(const QString &text, const QString &caption, int flags);
// The self-closing question; 0 at once while it is already showing.
int ShowWarnMsg(const QString &text);
// The self-closing notice; 0 while SysInfo.SHOWWARING is off or a warning is already showing.
int ShowWarning(const QString &text);
void ShowDoing(const QString &text);
void SetDoingText(const QString &text);
void CloseDoing();

bool IsMobileNo(const QString &text);
// Characters above U+00FF become their percent-encoded UTF-8 bytes; everything else passes unchanged.
QString UrlEncodeWide(const QString &text);
// Encoding of one query value: A-Z a-z 0-9 ! $ ' ( ) * - . _ @ pass, blank becomes "+", the rest percent-encoded UTF-8.
QString UrlEncodeValue(const QString &text);
int WideCharCount(const QString &text);
// Cuts or pads a text for a fixed-width receipt column; fill is not used.
QString PadToWidth(const QString &text, int width, QChar fill = QLatin1Char(' '));
// The program's built-in version, "1.3.1.87".
QString GetAppVersion();
// Part-by-part difference a - b ("1.3.1.87", "1.3.1.80" -> "0.0.0.7"); empty when the part counts differ.
// Throws std::invalid_argument on a part that is not a number.
QString VersionDiff(const QString &a, const QString &b);
// Sum of the parts; -1 as soon as one part is not a non-negative integer.
int VersionSum(const QString &version);
