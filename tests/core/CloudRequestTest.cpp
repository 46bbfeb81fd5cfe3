/*
 * Tests the station's cloud request code against a temporary station directory and a loopback HTTP
 * server. They check that MakeCloudUrls builds the signed sync and login prefixes from the ini,
 * the scoped clock and the global SysInfo fields, and that RedactSecrets masks password values.
 * They check that HttpGet, HttpGetStream and HttpGetChecked return text, or empty text with one
 * log entry after an error, a time-out or an oversized answer. CloudPostForm must send its body
 * one byte per character. Tests that set SysInfo fields clear them again, so later tests start
 * from empty values.
 */
#include "CloudPrefix.h"
#include "LoopbackHttpServer.h"
#include "TestSupport.h"
#include "mtMD5.h"
#include "uHTTPS.h"
#include "utFunctions.h"
#include "utSystemConst.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

TEST(SignedPrefix, KeysInOrderAndTheDigestOfSaltStampAndGid) {
    TTempStation station;
    station.setIni("cloud/salt", "SALT");
    station.setIni("cloud/sync_url", "http://cloud.example/syn.php");
    station.setIni("cloud/login_url", "http://cloud.example/login.php");
    TScopedClock clock(QDateTime(QDate(2018, 1, 26), QTime(10, 0, 0)));
    const qint64 t = LocalTimeStamp(clock.clock().now());
    // The stamp counts the fixed wall-clock time as if it were UTC.
    EXPECT_EQ(t, 1516960800); // local wall-clock seconds, no time-zone shift

    // With empty gid and user code, the digest covers salt and stamp only, and gid= and uno= go
    // out empty.
    SysInfo.UUID = "";
    SysInfo.UserCode = "";
    MakeCloudUrls();
    EXPECT_EQ(QString(SysInfo.Url),
              "http://cloud.example/syn.php?v=1&m=" + MD5Hex("SALT1516960800") + "&gid=&t=1516960800&uno=&a=");
    EXPECT_EQ(QString(SysInfo.LoginURL),
              "http://cloud.example/login.php?v=1&m=" + MD5Hex("SALT1516960800") + "&gid=&t=1516960800&uno=&a=");
    EXPECT_EQ(QString(SysInfo.Path), station.path());
    EXPECT_EQ(QString(SysInfo.VerCode), "1.3.1.87");
    EXPECT_EQ(QString(SysInfo.sysCompile), "   (Build 18012633)");
    EXPECT_TRUE(SysInfo.SHOWWARING);

    SysInfo.UUID = "3F2504E0-4F89-11D3-9A0C-0305E82C3301";
    SysInfo.UserCode = "8001";
    MakeCloudUrls();
    // With a gid set, the digest covers salt, stamp and gid in that order.
    const QString built = SysInfo.Url;
    EXPECT_EQ(built,
              "http://cloud.example/syn.php?v=1&m=" + MD5Hex("SALT15169608003F2504E0-4F89-11D3-9A0C-0305E82C3301") +
                  "&gid=3F2504E0-4F89-11D3-9A0C-0305E82C3301&t=1516960800&uno=8001&a=");
    // The prefix is signed once: later requests carry the stamp of the last build.
    clock.clock().advance(8 * 3600);
    EXPECT_EQ(QString(SysInfo.Url), built);
    SysInfo.UUID = "";
    SysInfo.UserCode = "";
}

TEST(RedactSecrets, PasswordsNeverReachTheLog) {
    EXPECT_EQ(RedactSecrets("http://h/login.php?v=1&a=syn&uid=8001&upass=s3cret"),
              "http://h/login.php?v=1&a=syn&uid=8001&upass=***");
    EXPECT_EQ(RedactSecrets("http://h/syn.php?a=setpass&uid=1&pass=old&newpass=new&x=1"),
              "http://h/syn.php?a=setpass&uid=1&pass=***&newpass=***&x=1");
    // The value "passport" is kept because uid is not a password key; only the values of the keys
    // upass, pass and newpass are masked.
    EXPECT_EQ(RedactSecrets("http://h/syn.php?a=getroom&uid=passport"), "http://h/syn.php?a=getroom&uid=passport");
}

class HttpGetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The time-out is set to 1.5 s so the silent-server test ends quickly.
        station.setIni("cloud/timeout_ms", 1500);
        // Logging is on so each failure writes an entry; TearDown turns it off.
        SysInfo.wlog = 1;
    }
    void TearDown() override { SysInfo.wlog = 0; }
    QStringList logEntries() const {
        // Entries go to one file per day named after the date and are separated by a blank CRLF
        // line.
        const QString day = Now().toString("yyyy-MM-dd");
        return QString::fromUtf8(station.readFile("Logs/" + day + ".txt")).split("\r\n\r\n", Qt::SkipEmptyParts);
    }
    TTempStation station;
};

TEST_F(HttpGetTest, AGoodAnswerComesBackAsText) {
    TLoopbackHttpServer server({200, "application/json", R"({"success":"1","msg":"青禾"})"});
    EXPECT_EQ(HttpGet(server.url("/syn.php?a=getroom&uid=8001")), R"({"success":"1","msg":"青禾"})");
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(server.requests()[0].head.startsWith("GET /syn.php?a=getroom&uid=8001 HTTP/1.1"));
    // A successful request writes no log entry.
    EXPECT_TRUE(logEntries().isEmpty());

    // The answer is declared GBK and must come back as the same characters in Unicode.
    TLoopbackHttpServer gbk({200, "text/plain; charset=GBK", QByteArray("\xC7\xE0\xBA\xCC")});
    EXPECT_EQ(HttpGet(gbk.url("/")), "青禾");

    TLoopbackHttpServer picture({200, "image/png", QByteArray("\x89PNG\r\n", 6)});
    QByteArray stream = "kept";
    HttpGetStream(picture.url("/img/1.png"), stream);
    // HttpGetStream appends the body after the bytes already in the buffer.
    EXPECT_EQ(stream, QByteArray("kept\x89PNG\r\n", 10));
}

TEST_F(HttpGetTest, AServerErrorGivesEmptyTextAndOneLogLineWithoutThePassword) {
    TLoopbackHttpServer server({500, "text/html", "<html>boom</html>"});
    const QByteArray url = server.url("/login.php?v=1&a=syn&uid=8001&upass=s3cret");
    EXPECT_EQ(HttpGet(url), "");
    const QStringList entries = logEntries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(
        entries[0].contains("  错误信息:IndyHttpGet Get出错：" + server.url("/login.php?v=1&a=syn&uid=8001&upass=***")))
        << entries[0].toStdString();
    EXPECT_FALSE(entries[0].contains("s3cret"));

    QByteArray stream;
    HttpGetStream(server.url("/img/missing.png"), stream);
    EXPECT_TRUE(stream.isEmpty());
    HttpGetStream("", stream);
    // The failed GET and the two stream calls leave two entries in all.
    EXPECT_EQ(logEntries().size(), 2);
}

TEST_F(HttpGetTest, ASilentServerCostsAtMostTheTimeOut) {
    TLoopbackHttpServer server({200, "", "", true});
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_EQ(HttpGet(server.url("/syn.php?a=getorders&uid=8001")), "");
    EXPECT_LT(elapsed.elapsed(), 10000); // bounded by the 1.5 s time-out, with room for a slow machine
    ASSERT_EQ(logEntries().size(), 1);
    EXPECT_TRUE(logEntries()[0].contains("IndyHttpGet Get出错："));

    // A port with nothing listening: the refused connection also gives empty text and a log entry.
    const int deadPort = FreeTcpPort();
    EXPECT_EQ(HttpGet(QString("http://127.0.0.1:%1/syn.php").arg(deadPort)), "");
    EXPECT_EQ(logEntries().size(), 2);
}

TEST_F(HttpGetTest, TheFormPostSendsOneBytePerCharacter) {
    TLoopbackHttpServer server({200, "text/html; charset=utf-8", R"({"success":"1","msg":"下单成功"})"});
    EXPECT_EQ(CloudPostForm(server.url("/syn.php?a=setorder"), "宫保鸡丁data={\"qty\":2}"),
              R"({"success":"1","msg":"下单成功"})");
    ASSERT_EQ(server.requests().size(), 1);
    const auto request = server.requests()[0];
    EXPECT_TRUE(request.head.startsWith("POST /syn.php?a=setorder HTTP/1.1"));
    EXPECT_TRUE(request.head.contains("Content-Type: application/x-www-form-urlencoded"));
    // The non-ASCII characters arrive as %XX triples of their UTF-8 bytes; '{', '"' and '=' arrive
    // as themselves.
    EXPECT_EQ(request.body, "%E5%AE%AB%E4%BF%9D%E9%B8%A1%E4%B8%81data={\"qty\":2}");

    const int deadPort = FreeTcpPort();
    // A failed post returns a fixed failure text, not an empty string.
    EXPECT_EQ(CloudPostForm(QString("http://127.0.0.1:%1/syn.php?a=setorder").arg(deadPort), "x=1"), "提交失败");
}

TEST_F(HttpGetTest, AnAnswerLargerThanTheLimitIsAFailedRequest) {
    // The limit is 1 MB and the answer is over 3 MB.
    station.setIni("cloud/max_answer_mb", 1);
    const QByteArray huge = "{\"success\":\"1\",\"data\":\"" + QByteArray(3 * 1024 * 1024, 'x') + "\"}";
    TLoopbackHttpServer server({200, "application/json", huge});
    bool failed = false;
    EXPECT_EQ(HttpGetChecked(server.url("/syn.php?a=getorders&uid=8001"), failed), "");
    // The flag separates a failed request from an answer that is empty.
    EXPECT_TRUE(failed);
    ASSERT_EQ(logEntries().size(), 1);
    EXPECT_TRUE(logEntries()[0].contains("IndyHttpGet Get出错：")) << logEntries()[0].toStdString();
    // The same size limit makes the form post fail.
    EXPECT_EQ(CloudPostForm(server.url("/syn.php?a=setorder"), "x=1"), "提交失败");

    // Within the limit the same answer comes through.
    station.setIni("cloud/max_answer_mb", 64);
    EXPECT_EQ(HttpGet(server.url("/syn.php?a=getorders&uid=8001")).size(), huge.size());
}
