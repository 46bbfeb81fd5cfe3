/*
 * Checks the SQL functions RegisterSqlFunctions adds to a SQLite connection (datediff, now,
 * format), the stored date text helpers and named-value binding. Each test runs SQL through Scalar
 * on a fresh in-memory connection and compares the first column of the first row, with the clock
 * fixed at 2018-03-02 00:01:00.
 */
#include "TestSupport.h"
#include "dmSql.h"
#include "dmSqlFunctions.h"

#include <QSqlDatabase>

#include <gtest/gtest.h>

namespace {

// A private in-memory connection with the station's SQL functions.
class SqlFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sql-functions-test"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(db.open());
        RegisterSqlFunctions(db);
    }
    void TearDown() override {
        db.close();
        // The handle is dropped before removeDatabase, because Qt warns and keeps the connection
        // while any QSqlDatabase still refers to it.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("sql-functions-test"));
    }
    QVariant Scalar(const QString &sql, const QVariantMap &params = {}) {
        QSqlQuery query = RunSql(db, sql, params);
        // A query with no row gives a null QVariant, the same as a NULL first column.
        return query.next() ? query.value(0) : QVariant();
    }

    TScopedClock clock{QDateTime(QDate(2018, 3, 2), QTime(0, 1, 0))};
    QSqlDatabase db;
};

struct DateDiffCase {
    const char *unit;
    const char *a;
    const char *b;
    qint64 expected;
};

// datediff(unit, a, b) counts the unit boundaries passed going from a to b, not whole units. 23:59
// to 00:01 the next day crosses one midnight, so it gives 1, while a full day within one date
// gives 0. Going backwards is negative. The units are d, h, n (minutes), s and m (months), so
// 2018-03-02 back to 2017-03-02 is -12.
TEST_F(SqlFunctionsTest, DateDiffCountsUnitBoundariesCrossed) {
    const DateDiffCase cases[] = {
        {"d", "2018-03-01 23:59:00", "2018-03-02 00:01:00", 1}, // 23:59 yesterday is one day back
        {"d", "2018-03-02 00:01:00", "2018-03-01 23:59:00", -1},
        {"d", "2018-03-02 00:00:00", "2018-03-02 23:59:59", 0},
        {"d", "2018-02-27 12:00:00", "2018-03-02 00:00:00", 3},
        {"h", "2018-03-02 16:59:59", "2018-03-02 17:00:00", 1},
        {"n", "2018-03-02 16:59:59", "2018-03-02 17:00:00", 1},
        {"s", "2018-03-02 16:59:59", "2018-03-02 17:00:00", 1},
        {"h", "2018-03-02 16:00:00", "2018-03-02 16:59:59", 0},
        {"n", "2018-03-02 16:59:00", "2018-03-02 16:59:59", 0},
        {"h", "2018-03-01 23:30:00", "2018-03-02 00:10:00", 1},
        {"n", "2018-03-01 23:59:30", "2018-03-02 00:00:10", 1},
        {"s", "2018-03-01 23:59:59", "2018-03-02 00:00:01", 2},
        {"s", "2018-03-02 17:00:00", "2018-03-02 16:59:54", -6},
        {"m", "2018-02-28 23:59:59", "2018-03-01 00:00:00", 1},
        {"m", "2017-12-31 23:59:59", "2018-01-01 00:00:00", 1},
        {"m", "2018-03-01 00:00:00", "2018-03-31 23:59:59", 0},
        {"m", "2018-03-02 00:00:00", "2017-03-02 00:00:00", -12},
        // Other written forms of the same moments.
        {"n", "2018-03-02T16:59:59", "2018-03-02 17:00:00", 1},
        {"s", "2018-03-02T16:59:59.999", "2018-03-02T17:00:00.000", 1},
        {"d", "2018-03-01", "2018-03-02 12:00:00", 1},
        {"h", "2018-3-2 9:05:03", "2018-03-02 10:00:00", 1},
        {"D", "2018-03-01 23:59:00", "2018-03-02 00:01:00", 1},
    };
    for (const DateDiffCase &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 -> %3").arg(c.unit, c.a, c.b).toStdString());
        // The cases also accept a T separator, milliseconds, a bare date, unpadded fields and an
        // upper-case unit. With milliseconds, .999 to .000 crosses one second, so it gives 1.
        const QVariant result = Scalar(QStringLiteral("select datediff(:unit, :a, :b)"),
                                       {{QStringLiteral("unit"), QString::fromLatin1(c.unit)},
                                        {QStringLiteral("a"), QString::fromLatin1(c.a)},
                                        {QStringLiteral("b"), QString::fromLatin1(c.b)}});
        EXPECT_EQ(result.toLongLong(), c.expected);
    }
}

// A null unit or date, text that is not a date, and an impossible day like 30 February give NULL
// rather than an error.
TEST_F(SqlFunctionsTest, DateDiffOfNullOrUnreadableDateIsNull) {
    const QVariant someDate = QStringLiteral("2018-03-02 00:00:00");
    const QVariant cases[][3] = {
        {QStringLiteral("d"), QVariant(), someDate},
        {QStringLiteral("d"), someDate, QVariant()},
        {QVariant(), someDate, someDate},
        {QStringLiteral("d"), QStringLiteral("not a date"), someDate},
        {QStringLiteral("d"), QStringLiteral("2018-02-30 00:00:00"), someDate},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c[1].toString().toStdString());
        const QVariant result =
            Scalar(QStringLiteral("select datediff(:unit, :a, :b)"),
                   {{QStringLiteral("unit"), c[0]}, {QStringLiteral("a"), c[1]}, {QStringLiteral("b"), c[2]}});
        EXPECT_TRUE(result.isNull()) << result.toString().toStdString();
    }
}

TEST_F(SqlFunctionsTest, DateDiffRefusesAnUnknownUnit) {
    // An unknown unit instead fails the statement, and Scalar throws TDbError.
    EXPECT_THROW(Scalar(QStringLiteral("select datediff('q', '2018-01-01', '2018-03-02')")), TDbError);
}

// now() is the clock written as stored date text, so it diffs against stored values. Advancing the
// clock 59 s takes it from 00:01:00 to 00:01:59.
TEST_F(SqlFunctionsTest, NowIsTheClocksLocalTimeAsStoredText) {
    EXPECT_EQ(Scalar(QStringLiteral("select now()")).toString(), QStringLiteral("2018-03-02 00:01:00"));
    EXPECT_EQ(Scalar(QStringLiteral("select datediff('d', '2018-03-01 23:59:00', now())")).toInt(), 1);
    EXPECT_EQ(Scalar(QStringLiteral("select datediff('d', now(), '2018-03-02 00:00:00')")).toInt(), 0);
    clock.clock().advance(59);
    EXPECT_EQ(Scalar(QStringLiteral("select now()")).toString(), QStringLiteral("2018-03-02 00:01:59"));
}

// Patterns ignore case. mm is minutes beside h (hh:mm:ss gives 09:05:03) but month in yyyy-mm-dd.
// Single letters drop leading zeros (18/3/2 9), text that is not a date comes back as given, and a
// NULL date gives NULL.
TEST_F(SqlFunctionsTest, FormatWritesADateByPattern) {
    const char *cases[][3] = {
        {"2018-03-02 09:05:03", "yyyy-mm-dd", "2018-03-02"},
        {"2018-03-02T09:05:03", "yyyy-mm-dd hh:nn:ss", "2018-03-02 09:05:03"},
        {"2018-03-02 09:05:03", "hh:mm:ss", "09:05:03"},
        {"2018-03-02 09:05:03", "yy/m/d h", "18/3/2 9"},
        {"2018-12-31", "YYYY-MM-DD", "2018-12-31"},
        {"not a date", "yyyy-mm-dd", "not a date"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c[1]);
        EXPECT_EQ(Scalar(QStringLiteral("select format(:d, :p)"), {{QStringLiteral("d"), QString::fromLatin1(c[0])},
                                                                   {QStringLiteral("p"), QString::fromLatin1(c[1])}})
                      .toString(),
                  QString::fromLatin1(c[2]));
    }
    EXPECT_TRUE(Scalar(QStringLiteral("select format(null, 'yyyy-mm-dd')")).isNull());
}

// ParseDbDate reads DbDateText's form back to the same moment. It takes a bare date as midnight
// and refuses a dotted day-first date with an invalid QDateTime.
TEST_F(SqlFunctionsTest, StoredDateTextRoundTrips) {
    const QDateTime when(QDate(2018, 3, 2), QTime(9, 5, 3));
    EXPECT_EQ(DbDateText(when), QStringLiteral("2018-03-02 09:05:03"));
    EXPECT_EQ(ParseDbDate(DbDateText(when)), when);
    EXPECT_EQ(ParseDbDate(QStringLiteral("2018-03-02")), QDateTime(QDate(2018, 3, 2), QTime(0, 0)));
    EXPECT_FALSE(ParseDbDate(QStringLiteral("02.03.2018")).isValid());
}

// Both uses of :x are bound, and a'b keeps its quote, so the value is bound rather than pasted
// into the SQL text.
TEST_F(SqlFunctionsTest, NamedValueUsedTwiceIsBoundInBothPlaces) {
    EXPECT_EQ(
        Scalar(QStringLiteral("select :x || '/' || :x"), {{QStringLiteral("x"), QStringLiteral("a'b")}}).toString(),
        QStringLiteral("a'b/a'b"));
}

} // namespace
