/*
 * Holds the shared helpers: the daily log writer, wrappers that route notices through Prompts(),
 * URL encoders built on one percent-encoding routine, receipt padding and version arithmetic. Each
 * self-closing notice kind is guarded by a process-wide atomic flag, which TShowingFlag holds for
 * the call. A notice asked for while the same kind is on screen therefore returns 0 instead of
 * stacking.
 */
#include "utFunctions.h"

#include "Clock.h"
#include "LogFile.h"
#include "Prompts.h"
#include "StationSettings.h"
#include "utSystemConst.h"

#include <QStringList>

#include <atomic>
#include <stdexcept>

namespace {
const QString BuiltInVersion = QStringLiteral("1.3.1.87");

QString LogFolder() {
    const QString path = SysInfo.Path;
    // The path is joined directly, so a configured SysInfo.Path has to end with a separator.
    return (path.isEmpty() ? StationFolder() : path) + QStringLiteral("Logs/");
}

// Set while a notice of that kind is on screen; a second call in the meantime returns at once.
std::atomic<bool> warnMsgShowing{false};
std::atomic<bool> warningShowing{false};

class TShowingFlag {
public:
    // exchange returns the previous value: only the caller that found false takes the flag, and
    // only that caller clears it again.
    explicit TShowingFlag(std::atomic<bool> &flag) : flag_(flag), taken_(!flag.exchange(true)) {}
    ~TShowingFlag() {
        if (taken_)
            flag_ = false;
    }
    bool taken() const { return taken_; }

private:
    std::atomic<bool> &flag_;
    bool taken_;
};

QString PercentEncodeUtf8(QStringView text) {
    QString out;
    for (const char byte : text.toUtf8())
        out += QStringLiteral("%%1").arg(uint(uchar(byte)), 2, 16, QLatin1Char('0')).toUpper();
    return out;
}
} // namespace

QString LogEntryText(const QDateTime &when, const QString &text, bool isError) {
    const QString stamp = when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Errors get a marker after the stamp, and each entry ends with two CR LF pairs, leaving a
    // blank line between entries.
    return stamp + (isError ? QStringLiteral("  错误信息:") : QStringLiteral(" ")) + text + QStringLiteral("\r\n\r\n");
}

void WriteLog(const QString &text, bool isError) {
    if (SysInfo.wlog != 1)
        return;
    const QDateTime when = Now();
    const QString file = LogFolder() + when.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".txt");
    // A log that cannot be written must not stop the work that wanted to log.
    AppendLocked(file, LogEntryText(when, text, isError).toUtf8());
}

int ShowMsgBox(const QString &text, const QString &caption, int flags) {
    return Prompts().messageBox(text, caption, flags);
}

int ShowWarnMsg(const QString &text) {
    // Declared before the prompt so the flag is released on every way out of this function.
    TShowingFlag showing(warnMsgShowing);
    if (!showing.taken())
        return 0;
    return Prompts().warnMessage(text);
}

int ShowWarning(const QString &text) {
    if (!SysInfo.SHOWWARING)
        return 0;
    TShowingFlag showing(warningShowing);
    if (!showing.taken())
        return 0;
    return Prompts().warning(text);
}

void ShowDoing(const QString &text) {
    Prompts().showDoing(text);
}

void SetDoingText(const QString &text) {
    Prompts().setDoingText(text);
}

void CloseDoing() {
    Prompts().closeDoing();
}

bool IsMobileNo(const QString &text) {
    // Length is counted after trimming, while prefix and digits are read from the text as given;
    // "13812345678" passes because "812345678" parses as an int.
    if (text.trimmed().size() != 11)
        return false;
    const QString head = text.left(2);
    if (head != QLatin1String("13") && head != QLatin1String("15") && head != QLatin1String("17"))
        return false;
    bool ok = false;
    text.mid(2, 9).toInt(&ok);
    return ok;
}

QString UrlEncodeWide(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.unicode() <= 0xFF) {
            out.append(c);
        } else if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += PercentEncodeUtf8(QStringView(text).mid(i, 2));
            ++i;
        } else {
            out += PercentEncodeUtf8(QStringView(text).mid(i, 1));
        }
    }
    return out;
}

QString UrlEncodeValue(const QString &text) {
    static const QString unchanged = QStringLiteral("!$'()*-._@");
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const ushort u = c.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || unchanged.contains(c)) {
            out.append(c);
        } else if (u == ' ') {
            out.append(QLatin1Char('+'));
        } else {
            const qsizetype len = c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
            out += PercentEncodeUtf8(QStringView(text).mid(i, len));
            // Skips the low surrogate already encoded with its pair.
            i += len - 1;
        }
    }
    return out;
}

int WideCharCount(const QString &text) {
    int n = 0;
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            ++n;
    return n;
}

QString PadToWidth(const QString &text, int width, QChar /*fill*/) {
    static const QString blanks(24, QLatin1Char(' '));
    const int length = int(text.size());
    const int wide = WideCharCount(text);
    // A text with any non-ASCII unit is cut to half the width: "ÄÖÜ" at width 2 becomes "Ä".
    if (wide > 0 && width < length)
        return text.left(qMax(0, width / 2));
    if (wide == 0 && width < length)
        return text.left(qMax(0, width));
    // Padding is counted in units and limited to the 24 blanks held: "ABC" at width 5 gets two
    // blanks.
    return text + blanks.left(width - length);
}

QString GetAppVersion() {
    return BuiltInVersion;
}

QString VersionDiff(const QString &a, const QString &b) {
    const QStringList left = a.split(QLatin1Char('.'));
    const QStringList right = b.split(QLatin1Char('.'));
    if (left.size() != right.size())
        return {};
    auto number = [](const QString &part) {
        bool ok = false;
        QString digits = part;
        while (digits.startsWith(QLatin1Char(' ')))
            digits.remove(0, 1);
        const int value = digits.toInt(&ok);
        if (!ok)
            throw std::invalid_argument("'" + part.toStdString() + "' is not a number");
        return value;
    };
    QStringList parts;
    for (qsizetype i = 0; i < left.size(); ++i)
        parts.append(QString::number(number(left[i]) - number(right[i])));
    return parts.join(QLatin1Char('.'));
}

int VersionSum(const QString &version) {
    int sum = 0;
    for (const QString &part : version.split(QLatin1Char('.'))) {
        bool ok = false;
        const int value = part.toInt(&ok);
        if (!ok || value < 0 || part.startsWith(QLatin1Char('+')))
            return -1;
        sum += value;
    }
    return sum;
}
