#pragma once

#include "dmPrintHealth.h"

#include <QDateTime>
#include <QString>

// The print health as the service desk's window, tray tip and tray warning say it.
namespace PrintHealthTexts {
// "45 秒", "2 分 5 秒", "1 小时 3 分".
QString Duration(qint64 secs);
// "账单 1 张，厨房单 2 张".
QString Waiting(const TPrintHealth &health);
// "75 秒（厨房打印机01）", or "无" when nothing waits.
QString Oldest(const TPrintHealth &health, const QDateTime &now);
// "12 秒", or "暂无" before the day's first paper.
QString Median(const TPrintHealth &health);
// A time of today as "HH:mm:ss", of another day as "MM-dd HH:mm"; "—" when there is none.
QString When(const QDateTime &when, const QDateTime &now);
// The tray icon's tip: the caption, then the figures, then one line per printer.
QString Tip(const QString &caption, const TPrintHealth &health, const QDateTime &now);
// The tray warning when the oldest row has waited longer than alertAfterSecs.
QString Alert(const TPrintHealth &health, const QDateTime &now, int alertAfterSecs);
} // namespace PrintHealthTexts
