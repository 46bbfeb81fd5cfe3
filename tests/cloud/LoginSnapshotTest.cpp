/*
 * Checks that a TLoginSnapshot taken by CurrentLogin never mixes members of two logins written
 * through SysInfo.ChangeLogin, and that a snapshot keeps its values after SysInfo changes.
 * WriteLogin derives every member from one tag, so Whole can tell a torn copy from a whole one.
 * Each test ends by writing an empty login so later tests do not start logged in.
 */
#include "TestSupport.h"
#include "utSystemConst.h"

#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>

namespace {
// Writes a whole login into SysInfo field by field, as a login or the service desk's reload does.
void WriteLogin(const QString &tag) {
    // All members change inside one ChangeLogin call; a reader may only ever see all of them from
    // a single tag.
    SysInfo.ChangeLogin([&] {
        SysInfo.Url = "http://h/syn.php?uno=" + tag + "&a=";
        SysInfo.LoginURL = "http://h/login.php?uno=" + tag + "&a=";
        SysInfo.UserCode = tag;
        SysInfo.admin = tag;
        SysInfo.LoginModel = tag == "8001" ? lmCloudService : lmLocalData;
    });
}

// Rebuilds the expected members from UserCode; UserCode 8101 with a Url ending uno=8001 returns
// false.
bool Whole(const TLoginSnapshot &login) {
    const QString tag = login.UserCode;
    return login.Url == "http://h/syn.php?uno=" + tag + "&a=" &&
           login.LoginURL == "http://h/login.php?uno=" + tag + "&a=" && login.admin == tag &&
           login.LoginModel == (tag == "8001" ? lmCloudService : lmLocalData);
}
} // namespace

TEST(LoginSnapshot, AWorkerNeverSeesHalfOfOneLoginAndHalfOfTheNext) {
    WriteLogin("8001");
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::atomic<int> reads{0};
    QThread *reader = QThread::create([&] {
        while (!done) {
            if (!Whole(CurrentLogin()))
                ++torn;
            ++reads;
        }
    });
    reader->start();
    // The writer goes on until the reader has looked many times while it wrote (bounded in time).
    QElapsedTimer elapsed;
    elapsed.start();
    // Ends after 20000 reads or 20000 ms, whichever comes first; odd i writes 8001, even i writes
    // 8101.
    for (int i = 0; reads < 20000 && elapsed.elapsed() < 20000; ++i)
        WriteLogin(i % 2 ? "8001" : "8101");
    // Set before wait, or the reader loop never ends.
    done = true;
    reader->wait();
    delete reader;
    EXPECT_EQ(torn, 0);
    WriteLogin("");
}

TEST(LoginSnapshot, ACopyKeepsItsValuesWhenSysInfoChanges) {
    WriteLogin("8001");
    SysInfo.AUTOPRTBILL = true;
    const TLoginSnapshot given = CurrentLogin();
    WriteLogin("8101");
    SysInfo.AUTOPRTBILL = false;
    EXPECT_EQ(given.admin, "8001");
    EXPECT_EQ(given.Url, "http://h/syn.php?uno=8001&a=");
    EXPECT_TRUE(given.AUTOPRTBILL);
    EXPECT_NE(given, CurrentLogin());
    WriteLogin("");
}
