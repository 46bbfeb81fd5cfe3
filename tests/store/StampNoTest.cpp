/*
 * Checks MakeStampNo. A number is the prefix, then the clock's date and time to the second as
 * yyMMddHHmmss, then four digits, and those digits must cover 1000 to 9998 when drawn from several
 * threads at once.
 */
#include "TestSupport.h"
#include "utStampNo.h"

#include <QRegularExpression>

#include <gtest/gtest.h>
#include <thread>

namespace {

TEST(MakeStampNo, PrefixThenTheClockToTheSecondThenFourDigits) {
    TScopedClock clock(QDateTime(QDate(2018, 3, 2), QTime(9, 5, 3)));
    const struct {
        const char *prefix;
        qsizetype length;
    } cases[] = {{"C", 17}, {"P", 17}, {"Img", 19}};
    for (const auto &c : cases) {
        const QString number = MakeStampNo(QString::fromLatin1(c.prefix));
        EXPECT_EQ(number.size(), c.length) << number.toStdString();
        EXPECT_TRUE(
            QRegularExpression(QLatin1Char('^') + QLatin1String(c.prefix) + QStringLiteral("180302090503\\d{4}$"))
                .match(number)
                .hasMatch())
            << number.toStdString();
    }
}

TEST(MakeStampNo, RandomPartRunsFrom1000To9998AcrossThreads) {
    TScopedClock clock(QDateTime(QDate(2018, 1, 26), QTime(14, 30, 5)));
    constexpr int threads = 4;
    constexpr int perThread = 50000; // each of the 8999 values is then missed with odds below 1e-9
    // Each thread keeps its own low and high in its own slot, starting at 10000 and 0 so the first
    // draw replaces both. No slot is shared, so no lock is needed.
    std::vector<std::pair<int, int>> ranges(threads, {10000, 0});
    std::vector<std::thread> drawers;
    for (int t = 0; t < threads; ++t)
        drawers.emplace_back([&ranges, t] {
            for (int i = 0; i < perThread; ++i) {
                const int part = MakeStampNo(QStringLiteral("C")).right(4).toInt();
                ranges[t] = {std::min(ranges[t].first, part), std::max(ranges[t].second, part)};
            }
        });
    for (std::thread &d : drawers)
        d.join();

    int lowest = 10000, highest = 0;
    for (auto [low, high] : ranges) {
        lowest = std::min(lowest, low);
        highest = std::max(highest, high);
    }
    // Both ends of the range must appear, 8999 values in all.
    EXPECT_EQ(lowest, 1000);
    EXPECT_EQ(highest, 9998);
}

} // namespace
