/*
 * Table tests for the text helpers: receipt column padding, mobile number checks, version
 * arithmetic, URL encoding, counting non-ASCII characters and MD5 hex digests. Each test states
 * its inputs next to the exact outputs expected, so each case also documents a boundary rule of
 * the helper.
 */
#include "TestSupport.h"
#include "mtMD5.h"
#include "utFunctions.h"

#include <gtest/gtest.h>

TEST(PadToWidth, CutsOrPadsForAReceiptColumn) {
    const struct {
        QString text;
        int width;
        QString expected;
    } cases[] = {
        {"abc", 6, "abc   "},
        {"abcdefgh", 6, "abcdef"},
        {"宫保鸡丁", 6, "宫保鸡丁  "},
        {"宫保鸡丁加大份", 6, "宫保鸡"},
        {"宫保鸡丁加大份", 7, "宫保鸡丁加大份"},
        {"ab宫保", 3, "a"},                // a cut halves the width as soon as one character is wide
        {"x", 30, "x" + QString(24, ' ')}, // at most 24 blanks are added
        {"", 4, "    "},
        {"abc", 0, ""},
    };
    // Text no longer than width characters is padded to width characters, adding at most 24 fill
    // characters. Longer text is cut to width characters, or to width/2 when any character is
    // wide. For example, 宫保鸡丁加大份 has 7 characters: at width 6 it is too long and wide, so 3
    // remain, and at width 7 it stays whole.
    for (const auto &c : cases)
        EXPECT_EQ(PadToWidth(c.text, c.width, ' '), c.expected) << c.text.toStdString() << " width " << c.width;
}

TEST(IsMobileNo, TakesThePrefixBeforeTrimming) {
    const struct {
        QString text;
        bool expected;
    } cases[] = {
        {"13912345678", true},   {"15012345678", true},
        {"17012345678", true},   {"14912345678", false},
        {"1391234567", false},   {"13912345678 ", true},
        {" 13912345678", false}, {"139123456a8", false},
        {"139123456789", false}, {"", false},
    };
    // Prefixes 13, 15 and 17 pass and 14 fails, and exactly 11 digits are needed. The prefix is
    // read before trimming, so a trailing blank is dropped but a leading blank makes the prefix "
    // 1".
    for (const auto &c : cases)
        EXPECT_EQ(IsMobileNo(c.text), c.expected) << c.text.toStdString();
}

TEST(Versions, DifferenceAndSum) {
    // Fields are subtracted pairwise and a negative result keeps its sign.
    EXPECT_EQ(VersionDiff("1.3.1.87", "1.3.1.80"), "0.0.0.7");
    EXPECT_EQ(VersionDiff("1.3.1.80", "1.3.1.87"), "0.0.0.-7");
    // A blank inside a field is tolerated, while different field counts give an empty result.
    EXPECT_EQ(VersionDiff("2. 0.1", "1.3.1"), "1.-3.0");
    EXPECT_EQ(VersionDiff("1.3.1", "1.3.1.87"), "");
    EXPECT_THROW(VersionDiff("1.3.x.87", "1.3.1.80"), std::invalid_argument);

    // 1+3+1+87 gives 92; a field that is not a number or is negative gives -1 instead of a sum.
    EXPECT_EQ(VersionSum("1.3.1.87"), 92);
    EXPECT_EQ(VersionSum("1.3.a.87"), -1);
    EXPECT_EQ(VersionSum("1.-3.1"), -1);
    EXPECT_EQ(GetAppVersion(), "1.3.1.87");
}

TEST(UrlEncoding, WideCharactersBecomeUtf8PercentGroups) {
    // Only characters above U+00FF become uppercase UTF-8 percent groups; =, & and the blank pass
    // unchanged, and the emoji's surrogate pair becomes one four-byte group.
    EXPECT_EQ(UrlEncodeWide("宫保鸡丁a=1&b=x y"), "%E5%AE%AB%E4%BF%9D%E9%B8%A1%E4%B8%81a=1&b=x y");
    EXPECT_EQ(UrlEncodeWide("é½"), "é½"); // up to U+00FF passes unchanged
    EXPECT_EQ(UrlEncodeWide("鸡鸡"), "%E9%B8%A1%E9%B8%A1");
    EXPECT_EQ(UrlEncodeWide(QString::fromUtf8("😀")), "%F0%9F%98%80");

    // Every byte is encoded except letters, digits and !$'()*-._@; a blank becomes +, and :, &, =,
    // # and / become percent groups.
    EXPECT_EQ(UrlEncodeValue("订单打印机"), "%E8%AE%A2%E5%8D%95%E6%89%93%E5%8D%B0%E6%9C%BA");
    EXPECT_EQ(UrlEncodeValue("192.168.1.20:9100"), "192.168.1.20%3A9100");
    EXPECT_EQ(UrlEncodeValue("a b!$'()*-._@c&=#/"), "a+b!$'()*-._@c%26%3D%23%2F");
    // é counts alongside the two wide characters, so the count covers everything beyond ASCII,
    // although UrlEncodeWide leaves é as it is.
    EXPECT_EQ(WideCharCount("ab宫保é"), 3);
}

TEST(MD5Hex, Rfc1321Vectors) {
    const std::pair<QString, QString> vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto &[text, digest] : vectors)
        EXPECT_EQ(MD5Hex(text), digest) << text.toStdString();
}
