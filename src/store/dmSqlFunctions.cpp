/*
 * Adds the SQL functions now, datediff and format to an SQLite connection, and converts dates
 * between QDateTime and the text form the database stores. All three SQL functions read date
 * arguments through ReadWallClock, which accepts the stored form and a few looser ones and yields
 * a date and time with no time zone. datediff passes two such readings to CountBoundaries, and
 * format passes one to FormatWallClock. RegisterSqlFunctions must run on an open connection before
 * any statement calls these functions. SqliteHandle gets the native handle out of the Qt driver,
 * both for registration and for callers that bind values directly.
 */
#include "dmSqlFunctions.h"

#include "Clock.h"
#include "dmSql.h"

#include <QRegularExpression>
#include <QSqlDriver>

#include <optional>
#include <sqlite3.h>

namespace {

// Text written by DbDateText in this form reads back through ReadWallClock.
const QString kStoredForm = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// A wall-clock reading as stored: no time zone, so no daylight-saving jump can change a difference.
struct TWallClock {
    QDate date;
    QTime time;
};

// Accepts "yyyy-m-d", optionally followed by a space or 'T' and "h:mm", then an optional ":ss" and
// a fraction; the fraction is matched but dropped. Whitespace around the text is allowed. Missing
// seconds read as 0 because the empty capture converts to 0.
std::optional<TWallClock> ReadWallClock(const QString &text) {
    // Static, so the pattern is compiled once and shared by all calls.
    static const QRegularExpression form(
        QStringLiteral(R"(^\s*(\d{4})-(\d{1,2})-(\d{1,2})(?:[ T](\d{1,2}):(\d{2})(?::(\d{2})(?:\.\d+)?)?)?\s*$)"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // Out-of-range parts do not wrap but make the date invalid, and the check below rejects it;
    // for example "2024-02-30" gives nullopt.
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // A date without a time reads as midnight.
    const QTime time = m.captured(4).isEmpty()
                           ? QTime(0, 0)
                           : QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return TWallClock{date, time};
}

// SQL NULL and unreadable text both give nullopt, and the callers turn either one into a NULL
// result.
std::optional<TWallClock> ArgWallClock(sqlite3_value *value) {
    if (sqlite3_value_type(value) == SQLITE_NULL)
        return std::nullopt;
    return ReadWallClock(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(value))));
}

QString ArgText(sqlite3_value *value) {
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(value)));
}

void ResultText(sqlite3_context *ctx, const QString &text) {
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 is destroyed when this function
    // returns.
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// Boundaries of the unit crossed from a to b; nullopt for a unit the station does not use.
std::optional<qint64> CountBoundaries(const QString &unit, const TWallClock &a, const TWallClock &b) {
    // Counts calendar boundaries, not elapsed time, so any parts smaller than the unit are
    // ignored. From 23:59 to 00:01 the next day, days is 1: 'd' gives 1, 'h' gives 24+(0-23)=1,
    // and 'n' gives 1440+1-1439=2. If a is later than b the count is negative.
    const qint64 days = a.date.daysTo(b.date);
    if (unit == QLatin1String("d"))
        return days;
    if (unit == QLatin1String("h"))
        return days * 24 + (b.time.hour() - a.time.hour());
    if (unit == QLatin1String("n"))
        return days * 1440 + (b.time.hour() * 60 + b.time.minute()) - (a.time.hour() * 60 + a.time.minute());
    if (unit == QLatin1String("s"))
        return days * 86400 + (b.time.msecsSinceStartOfDay() / 1000 - a.time.msecsSinceStartOfDay() / 1000);
    // Months use only the year and month: Jan 31 to Feb 1 counts 1, while Feb 1 to Feb 28 counts
    // 0.
    if (unit == QLatin1String("m"))
        return (b.date.year() - a.date.year()) * 12 + (b.date.month() - a.date.month());
    // The caller lowercases the unit, so 'D' works like 'd'; any other letter ends up here.
    return std::nullopt;
}

// Registered without SQLITE_DETERMINISTIC because each call may return a different value. The
// result is in the stored form, so it compares directly with stored dates and can be passed to
// datediff.
void SqlNow(sqlite3_context *ctx, int, sqlite3_value **) {
    ResultText(ctx, DbDateText(Now()));
}

// A NULL unit or an unreadable date gives NULL, but an unknown unit raises an SQL error, which
// stops the statement.
void SqlDateDiff(sqlite3_context *ctx, int, sqlite3_value **argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString unit = ArgText(argv[0]).toLower();
    const std::optional<TWallClock> a = ArgWallClock(argv[1]);
    const std::optional<TWallClock> b = ArgWallClock(argv[2]);
    if (!a || !b) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::optional<qint64> count = CountBoundaries(unit, *a, *b);
    if (!count) {
        sqlite3_result_error(ctx, "datediff: unknown unit", -1);
        return;
    }
    sqlite3_result_int64(ctx, *count);
}

// Walks the pattern in runs of one letter, ignoring case, so "YYYY" and "yyyy" are the same. Three
// or more y's give four digits and fewer give two; the other letters are zero-padded to two digits
// for a run of two or more, with no padding otherwise. Characters other than y, m, d, h, n and s
// are copied as they are.
QString FormatWallClock(const TWallClock &when, const QString &pattern) {
    QString out;
    // Only the date letters and n and s clear this flag; literal characters do not. So in "hh:mm"
    // the ':' leaves it set and "mm" prints minutes, while in "yyyy-mm" it prints the month.
    bool afterHour = false; // "mm" right after an hour means minutes
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i).toLower();
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern.at(i + run).toLower() == c)
            ++run;
        const auto number = [&](int value, int width) {
            out += QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
        };
        // Runs longer than two still print one number of width 2, so "ddd" is the day padded to
        // two digits.
        const int width = run >= 2 ? 2 : 1;
        switch (c.unicode()) {
        case 'y':
            if (run >= 3)
                number(when.date.year(), 4);
            else
                number(when.date.year() % 100, 2);
            afterHour = false;
            break;
        case 'm':
            number(afterHour ? when.time.minute() : when.date.month(), width);
            afterHour = false;
            break;
        case 'd':
            number(when.date.day(), width);
            afterHour = false;
            break;
        case 'h':
            number(when.time.hour(), width);
            afterHour = true;
            break;
        case 'n':
            number(when.time.minute(), width);
            afterHour = false;
            break;
        case 's':
            number(when.time.second(), width);
            afterHour = false;
            break;
        default:
            out += pattern.mid(i, run);
            break;
        }
        i += run;
    }
    return out;
}

// Text that does not read as a date is returned unchanged rather than as NULL, so a column with
// mixed content keeps its non-date values.
void SqlFormat(sqlite3_context *ctx, int, sqlite3_value **argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString text = ArgText(argv[0]);
    const std::optional<TWallClock> when = ReadWallClock(text);
    ResultText(ctx, when ? FormatWallClock(*when, ArgText(argv[1])) : text);
}

// Registers with no user data and no destructor. On failure, the reason from sqlite3_errmsg is
// thrown as a TDbError.
void Register(sqlite3 *handle, const char *name, int argc, int flags,
              void (*function)(sqlite3_context *, int, sqlite3_value **)) {
    if (sqlite3_create_function_v2(handle, name, argc, SQLITE_UTF8 | flags, nullptr, function, nullptr, nullptr,
                                   nullptr) != SQLITE_OK)
        throw TDbError(QString::fromUtf8(sqlite3_errmsg(handle)));
}

} // namespace

// Qt's SQLite driver exposes its handle as a QVariant holding a sqlite3 pointer. The type-name
// check rejects other drivers before the cast, and a closed connection yields an invalid QVariant,
// which also throws.
sqlite3 *SqliteHandle(const QSqlDatabase &db) {
    const QVariant handle = db.isOpen() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw TDbError(QStringLiteral("not an open SQLite connection: ") + db.connectionName());
    // The variant holds the pointer itself, so constData points to a sqlite3* that is dereferenced
    // once.
    return *static_cast<sqlite3 *const *>(handle.constData());
}

// Written in the QDateTime's own time spec, with no offset kept.
QString DbDateText(const QDateTime &when) {
    return when.toString(kStoredForm);
}

QDateTime ParseDbDate(const QString &text) {
    const std::optional<TWallClock> when = ReadWallClock(text);
    // Unreadable text gives an invalid QDateTime; otherwise the result is in local time.
    return when ? QDateTime(when->date, when->time) : QDateTime();
}

// The functions exist only on this connection, so each new connection needs this call. datediff
// and format are deterministic, so SQLite may factor them out of a statement; now is not.
void RegisterSqlFunctions(const QSqlDatabase &db) {
    sqlite3 *handle = SqliteHandle(db);
    Register(handle, "now", 0, 0, SqlNow);
    Register(handle, "datediff", 3, SQLITE_DETERMINISTIC, SqlDateDiff);
    Register(handle, "format", 2, SQLITE_DETERMINISTIC, SqlFormat);
}
