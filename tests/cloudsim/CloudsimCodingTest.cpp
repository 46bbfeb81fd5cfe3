/*
 * Unit tests for the cloud simulator's pure helpers, run without a server. They cover the request
 * signature, the frame check that needs keys in a fixed order, decoding of query values and order
 * forms, encoding of answers, masking of passwords in logged paths, and the countdown of fault
 * rules. SignedQuery builds a correctly signed frame, and each refused case changes one thing
 * about it.
 */
#include "CloudFrame.h"
#include "FaultPlan.h"
#include "TextCoding.h"

#include <gtest/gtest.h>

namespace {

// Keys come in the order v, m, gid, t, uno, a, uid, so index 0 is v, 1 is m and 2 is gid in the
// cases below.
TQueryItems SignedQuery(const QByteArray &t, const QByteArray &gid,
                        const QString &salt = QString::fromLatin1(kDefaultSalt)) {
    const QByteArray m = CloudSignature(salt, t, gid).toLatin1();
    return SplitQuery(
        ("/syn.php?v=1&m=" + m + "&gid=" + gid + "&t=" + t + "&uno=8001&a=getorders&uid=8001").toStdString());
}

} // namespace

TEST(CloudsimCoding, SignatureIsTheMd5OfSaltTimeAndInstallation) {
    // Computed apart: md5 of "Qh7#pX2m!Lr9$Wc4@Tz6&Nb8*Kd3^" + "1700000000" + "abc".
    EXPECT_EQ(CloudSignature(QString::fromLatin1(kDefaultSalt), "1700000000", "abc"),
              QStringLiteral("dcd37812452f8e6df4570179e89cb90d"));
    // Checks the salt length on its own, so a changed constant fails here as well as in the digest
    // check.
    EXPECT_EQ(QByteArray(kDefaultSalt).size(), 29);
}

TEST(CloudsimCoding, FrameNeedsItsKeysInOrderAndTheRightSignature) {
    const auto good = CheckFrame(SignedQuery("1700000000", "6f9619ff-8b86-d011-b42d-00c04fc964ff"), kDefaultSalt);
    ASSERT_TRUE(good.has_value());
    EXPECT_EQ(good->action, QStringLiteral("getorders"));
    EXPECT_EQ(good->uno, QStringLiteral("8001"));
    ASSERT_EQ(good->params.size(), 1);
    EXPECT_EQ(good->params[0].key, QStringLiteral("uid"));
    // Before the first login ever the installation id is empty; the digest covers salt + t only.
    EXPECT_TRUE(CheckFrame(SignedQuery("1700000000", ""), kDefaultSalt).has_value());

    struct TCase {
        const char *what;
        TQueryItems items;
    };
    TQueryItems swapped = SignedQuery("1700000000", "x");
    std::swap(swapped[1], swapped[2]);
    TQueryItems upperCase = SignedQuery("1700000000", "x");
    // Only lower-case hex is accepted as the digest.
    upperCase[1].raw = upperCase[1].raw.toUpper();
    TQueryItems version2 = SignedQuery("1700000000", "x");
    version2[0].raw = "2";
    const TCase refused[] = {
        {"other salt", SignedQuery("1700000000", "x", QStringLiteral("another salt"))},
        {"m and gid swapped", swapped},
        {"m in upper case", upperCase},
        {"v=2", version2},
        {"signed time with a sign", SignedQuery("-1700000000", "x")},
        {"no a", SignedQuery("1700000000", "x").mid(0, 5)},
    };
    for (const TCase &item : refused)
        EXPECT_FALSE(CheckFrame(item.items, kDefaultSalt).has_value()) << item.what;
}

TEST(CloudsimCoding, QueryValuesArriveRawOrPercentEncoded) {
    struct TCase {
        QByteArray raw;
        bool plusIsSpace;
        QString text;
    };
    // Raw UTF-8 bytes pass unchanged, "+" stays literal unless plusIsSpace is set, and a "%"
    // without two hex digits after it stays as it is.
    const TCase cases[] = {
        {"A01", false, QStringLiteral("A01")},
        {"%E7%89%A1%E4%B8%B9%E5%8E%85", false, QStringLiteral("牡丹厅")},
        {QStringLiteral("牡丹厅").toUtf8(), false, QStringLiteral("牡丹厅")},
        {"a+b", false, QStringLiteral("a+b")},
        {"Microsoft+Print+to+PDF", true, QStringLiteral("Microsoft Print to PDF")},
        {"100%", false, QStringLiteral("100%")},
    };
    for (const TCase &item : cases)
        EXPECT_EQ(DecodeQueryValue(item.raw, item.plusIsSpace), item.text) << item.raw.constData();
}

TEST(CloudsimCoding, OrderFormKeepsAsciiAndDecodesChinese) {
    // Characters above U+00FF come percent-encoded, "&", "=", "+" and quotes stay as they are, and
    // U+0080..U+00FF come as single bytes.
    const QByteArray body = R"({"head":{"tablenum":"A&1=+"},"body":[{"foodname":"%E5%AE%AB%E4%BF%9D/)"
                            "\xB0"
                            R"("}]})";
    // The single byte 0xB0 is read as the Latin-1 character U+00B0, while the percent-encoded
    // UTF-8 bytes become Chinese text.
    EXPECT_EQ(DecodeOrderForm(body), QStringLiteral(R"({"head":{"tablenum":"A&1=+"},"body":[{"foodname":"宫保/°"}]})"));
    EXPECT_EQ(DecodeOrderForm(QStringLiteral(R"({"x":"宫保"})").toUtf8()), QStringLiteral(R"({"x":"宫保"})"));
}

TEST(CloudsimCoding, EncodedAnswersDecodeBackUnchanged) {
    const QString answer = QStringLiteral(R"({"msg":"已生成3个房台 100%","success":"1"})");
    const QByteArray encoded = PercentEncodeNonAscii(answer);
    // Every byte of the result is below 0x80; a literal "%" in the text must still decode back
    // unchanged.
    EXPECT_TRUE(std::all_of(encoded.begin(), encoded.end(), [](char c) { return uchar(c) < 0x80; }));
    EXPECT_EQ(QString::fromUtf8(QByteArray::fromPercentEncoding(encoded)), answer);
}

TEST(CloudsimCoding, PasswordsNeverReachTheLog) {
    EXPECT_EQ(MaskSecrets("/login.php?v=1&uno=&a=syn&uid=8001&upass=secret"),
              QStringLiteral("/login.php?v=1&uno=&a=syn&uid=8001&upass=***"));
    EXPECT_EQ(MaskSecrets("/syn.php?a=setpass&uid=8001&pass=old&newpass=new"),
              QStringLiteral("/syn.php?a=setpass&uid=8001&pass=***&newpass=***"));
}

TEST(CloudsimCoding, FaultsForTheNextRequestsCountDown) {
    // "close" applies to the next two requests only, while "delay" with share=1 applies to every
    // request.
    TFaultPlan plan({TFaultRule::fromText(QStringLiteral("close:next=2")),
                     TFaultRule::fromText(QStringLiteral("delay:ms=30,share=1"))});
    for (int i = 0; i < 2; ++i) {
        const TFaultDecision decision = plan.next();
        EXPECT_EQ(decision.outcome, TFaultKind::Close);
        EXPECT_EQ(decision.delayMs, 30);
    }
    // Once the close rule has counted down, there is no outcome but the delay still applies.
    const TFaultDecision third = plan.next();
    EXPECT_FALSE(third.outcome.has_value());
    EXPECT_EQ(third.delayMs, 30);

    // An unknown kind, a kind with no options, a share above 1, a negative count and an unknown
    // option all throw.
    for (const char *bad : {"explode", "delay", "close:share=2", "http500:next=-1", "nonjson:often=1"})
        EXPECT_THROW(TFaultRule::fromText(QString::fromLatin1(bad)), std::invalid_argument) << bad;
}
