/*
 * Writes each line as UTF-8 after the local time to the millisecond; the mutex keeps lines from
 * several threads whole, and each is flushed at once.
 */
#include "RequestLog.h"

#include <QDateTime>

TRequestLog::TRequestLog(std::ostream &out) : out_(out) {}

void TRequestLog::write(const QString &line) {
    const QByteArray text =
        (QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz ")) + line).toUtf8() + '\n';
    std::lock_guard lock(mutex_);
    out_.write(text.constData(), text.size());
    out_.flush();
}
