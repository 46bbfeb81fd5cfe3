// Money, printer texts, the byte builder and the centring of double-width lines.
#include "EscPosWriter.h"
#include "Layouts.h"
#include "PrinterText.h"
#include "ReceiptColumns.h"
#include "TCurrency.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

TEST(Currency, ReadsAndWritesAmounts) {
    struct Case {
        QString text;
        qint64 units;
        QString fixed2, grouped2, shortest;
    };
    // Amounts are stored as integers scaled by 10000 ("12" is 120000). The two-place forms round
    // half away from zero (0.125 gives 0.13, -0.125 gives -0.13), and the shortest form drops only
    // trailing zeros. Blanks around the text and a missing leading zero are accepted, and " .00005
    // " rounds up to 1 unit, shown as 0.0001.
    const QList<Case> cases{
        {"12", 120000, "12.00", "12.00", "12"},
        {"12.5", 125000, "12.50", "12.50", "12.5"},
        {"1234.5", 12345000, "1234.50", "1,234.50", "1234.5"},
        {"-5", -50000, "-5.00", "-5.00", "-5"},
        {"1234567.891", 12345678910, "1234567.89", "1,234,567.89", "1234567.891"},
        {"0.125", 1250, "0.13", "0.13", "0.125"},
        {"-0.125", -1250, "-0.13", "-0.13", "-0.125"},
        {" .00005 ", 1, "0.00", "0.00", "0.0001"},
        {"999", 9990000, "999.00", "999.00", "999"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto value = TCurrency::Parse(c.text);
        ASSERT_TRUE(value);
        EXPECT_EQ(value->units(), c.units);
        EXPECT_EQ(value->toFixed2(), c.fixed2);
        EXPECT_EQ(value->toGrouped2(), c.grouped2);
        EXPECT_EQ(value->toShortest(), c.shortest);
    }
    for (const QString &wrong :
         {QString(), QStringLiteral("abc"), QStringLiteral("1,5"), QStringLiteral("-"), QStringLiteral("1e5")})
        EXPECT_FALSE(TCurrency::Parse(wrong)) << wrong.toStdString();
    // A double is rounded to the nearest unit. So 12.499999999 becomes 12.5000, not 12.4999.
    EXPECT_EQ(TCurrency::FromDouble(12.499999999).units(), 125000);
    // Arithmetic works on the integer units, so 0.1 × 3 + 0.2 comes out as exactly 0.50, with no
    // binary-float drift.
    EXPECT_EQ((*TCurrency::Parse("0.1") * 3 + *TCurrency::Parse("0.2")).toFixed2(), "0.50");
    EXPECT_TRUE(TCurrency::Parse("11.995")->roundedToCents() == *TCurrency::Parse("12"));
}

TEST(PrinterText, FullWidthSignsAndNoControlBytes) {
    // Text goes out in the printer's double-byte encoding. The half-width yen sign is sent as the
    // full-width one, as the next line checks.
    EXPECT_EQ(ToPrinterBytes(QStringLiteral("合计：\u00A5")), QByteArray("\xBA\xCF\xBC\xC6\xA3\xBA\xA3\xA4"));
    EXPECT_EQ(ToPrinterBytes(QStringLiteral("\u00A5")), ToPrinterBytes(QStringLiteral("￥")));
    // Control bytes, DEL and newlines are removed byte by byte, not as whole commands, so
    // printable bytes inside a sequence stay and the input yields a@bVc. The explicit size 10
    // keeps the embedded zero byte.
    EXPECT_EQ(PrintableBytes(QByteArray("a\x1B\x40"
                                        "b\x7F\n\x1D"
                                        "V\x00"
                                        "c",
                                        10)),
              QByteArray("a@bVc"));
    EXPECT_EQ(FromPrinterBytes(PrintableBytes(ToPrinterBytes(QStringLiteral("鱼香肉丝\t（大）")))),
              QStringLiteral("鱼香肉丝（大）"));
}

// Commands that would not change the printer's state are left out.
TEST(EscPosWriter, SendsOnlyWhatChangesThePrinter) {
    TEscPosWriter writer;
    writer.initialize();
    writer.setMotionUnit(180, 180);
    writer.setStandardMode();
    writer.setRightSpacing(0);
    writer.setLineSpacing(50);
    // Repeating the same spacing changes nothing, so by the rule above it must add no bytes.
    writer.setLineSpacing(50);
    writer.textOut("AB", 0, 1, 1, false);
    writer.textOut("C", 0, 2, 0, true);
    writer.feedLine();
    writer.textOut("D", 300, 9, 2, true);
    writer.feedLine();
    writer.cutPaper();
    // The expected block is given with its length, 38, because it contains zero bytes that would
    // otherwise end the literal.
    EXPECT_EQ(writer.takePending(), QByteArray("\x1B@\x1C&"
                                               "\x1DP\xB4\xB4"
                                               "\x1B\x33\x32"
                                               "AB"
                                               "\x1B$\x00\x00\x1D!\x10\x1B\x45\x01"
                                               "C\n"
                                               "\x1B$\x2C\x01\x1D!\x71"
                                               "D\n"
                                               "\x1DVB\x00",
                                               38));
    EXPECT_FALSE(writer.hasPending());
}

TEST(PrintJob, CentresDoubleWidthLines) {
    struct Case {
        QString text;
        int x56, x80;
    };
    // The expected values fit x = max(0, base − 24 × ⌊bytes / 2⌋), with base 192 for 56 mm and 288
    // for 80 mm and each Chinese character counted as two bytes. For example, 6 and 7 bytes both
    // give 192 − 72 = 120, and 23 bytes give 0 and 288 − 264 = 24.
    const QList<Case> cases{
        {"叫  上", 120, 216},               // 6 bytes
        {"叫  上 ", 120, 216},              // 7 bytes
        {"青禾小馆", 96, 192},              // 8 bytes
        {"1234567890123456", 0, 96},        // 16 bytes
        {"12345678901234567890123", 0, 24}, // 23 bytes
        {"123456789012345678901234", 0, 0}, // 24 bytes
        {"", 192, 288},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CenterX56(c.text), c.x56) << c.text.toStdString();
        EXPECT_EQ(CenterX80(c.text), c.x80) << c.text.toStdString();
    }
}

// Numbers are padded like any column text but never cut.
TEST(PrintJob, NumberColumnsKeepTheWholeNumber) {
    // Shorter text is padded with blanks on the right. Longer text, such as 9 characters in a
    // width of 8, is returned whole.
    EXPECT_EQ(NumberColumn(QStringLiteral("5.00"), 8), QStringLiteral("5.00    "));
    EXPECT_EQ(NumberColumn(QStringLiteral("1,234.50"), 8), QStringLiteral("1,234.50"));
    EXPECT_EQ(NumberColumn(QStringLiteral("12,345.00"), 8), QStringLiteral("12,345.00"));
    EXPECT_EQ(NumberColumn(QStringLiteral("2,469.00"), 6), QStringLiteral("2,469.00"));
}
