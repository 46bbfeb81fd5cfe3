/*
 * Turns the print health figures into Chinese texts for a tooltip and for an overdue alert.
 * Duration picks seconds, minutes or hours, and the other helpers build the waiting counts, the
 * oldest wait with its printer, the median time to paper, and each printer's last success and
 * failure; Tip and Alert join these pieces.
 */
#include "PrintHealthTexts.h"

#include <QStringList>

namespace PrintHealthTexts {

// Shows the two largest units only: 125 gives "2 分 5 秒", and 3725 gives "1 小时 2 分", dropping the 5
// seconds.
QString Duration(qint64 secs) {
    if (secs < 60)
        return QStringLiteral("%1 秒").arg(secs);
    if (secs < 3600)
        return QStringLiteral("%1 分 %2 秒").arg(secs / 60).arg(secs % 60);
    return QStringLiteral("%1 小时 %2 分").arg(secs / 3600).arg(secs % 3600 / 60);
}

QString Waiting(const TPrintHealth &health) {
    return QStringLiteral("账单 %1 张，厨房单 %2 张").arg(health.bills).arg(health.tickets);
}

QString Oldest(const TPrintHealth &health, const QDateTime &now) {
    // An empty queue reads 无 without asking for an age.
    if (health.waiting() == 0)
        return QStringLiteral("无");
    return Duration(health.oldestAgeSecs(now)) + QStringLiteral("（") + health.oldestPrinter + QStringLiteral("）");
}

QString Median(const TPrintHealth &health) {
    // With no median yet, the text is 暂无.
    return health.medianToPaperSecs ? Duration(*health.medianToPaperSecs) : QStringLiteral("暂无");
}

QString When(const QDateTime &when, const QDateTime &now) {
    // A time that was never set shows a dash.
    if (!when.isValid())
        return QStringLiteral("—");
    // A time from the same day shows only the clock time; an older one also shows month and day.
    return when.date() == now.date() ? when.toString(QStringLiteral("HH:mm:ss"))
                                     : when.toString(QStringLiteral("MM-dd HH:mm"));
}

QString Tip(const QString &caption, const TPrintHealth &health, const QDateTime &now) {
    // Four summary lines come first, then one line per printer, all joined with newlines.
    QStringList lines{caption, QStringLiteral("待打印：") + Waiting(health),
                      QStringLiteral("最久等待：") + Oldest(health, now),
                      QStringLiteral("今日下单到出纸（中位数）：") + Median(health)};
    for (const TPrinterHealth &printer : health.printers)
        lines << printer.printer + QStringLiteral("：成功 ") + When(printer.lastSuccess, now) +
                     QStringLiteral("，失败 ") + When(printer.lastFailure, now);
    return lines.join(QLatin1Char('\n'));
}

QString Alert(const TPrintHealth &health, const QDateTime &now, int alertAfterSecs) {
    // Names the printer reported by overduePrinter and states the threshold in the same form
    // Duration uses.
    return health.overduePrinter(now, alertAfterSecs) + QStringLiteral("：有单据等待打印已超过 ") +
           Duration(alertAfterSecs) + QStringLiteral("（") + Waiting(health) + QStringLiteral("），请检查打印机！");
}

} // namespace PrintHealthTexts
