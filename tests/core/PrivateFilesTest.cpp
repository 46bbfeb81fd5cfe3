/*
 * Checks that the station's folders, files, database companions, daily log and settings file end
 * up with owner-only permission bits even under a 022 umask. Mode reads the permission bits of a
 * path with stat, and WriteFile makes a one-byte file and then forces its mode. Each test works
 * inside its own TTempStation folder. The fixture sets the umask before each test, then restores
 * the old mask and clears SysInfo.wlog afterwards, so neither leaks into later tests.
 */
#include "PrivateFiles.h"
#include "StationSettings.h"
#include "TestSupport.h"
#include "utFunctions.h"
#include "utSystemConst.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Masks with 07777 so a regular file of mode 0100644 reads 0644; a failed stat gives -1, which
// never equals an expected mode, so a missing file fails the check.
int Mode(const QString &path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

void WriteFile(const QString &path, int mode) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    // The chmod comes after the write because the 022 umask would turn a requested 0666 into 0644.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
}

// The usual umask of a desktop session: files would come out readable by everybody unless made private.
class PrivateFilesTest : public ::testing::Test {
protected:
    // umask returns the previous mask, which is kept for TearDown.
    void SetUp() override { oldMask_ = ::umask(022); }
    void TearDown() override {
        ::umask(oldMask_);
        // Log tests switch wlog on; turning it off here keeps later tests from writing logs.
        SysInfo.wlog = 0;
    }
    TTempStation station;

private:
    mode_t oldMask_ = 0;
};

} // namespace

TEST_F(PrivateFilesTest, FoldersAreMadeForTheUserOnly) {
    // Every created level, not just the leaf, must come out 0700; with umask 022 a plain mkdir
    // would give 0755.
    ASSERT_TRUE(MakePrivateFolder(station.file("a/b/c")));
    for (const char *folder : {"a", "a/b", "a/b/c"})
        EXPECT_EQ(Mode(station.file(folder)), 0700) << folder;

    // A folder that exists is left alone: the station folder may be the program's folder.
    ASSERT_EQ(::chmod(QFile::encodeName(station.file("a")).constData(), 0755), 0);
    EXPECT_TRUE(MakePrivateFolder(station.file("a/b")));
    EXPECT_EQ(Mode(station.file("a")), 0755);
}

TEST_F(PrivateFilesTest, FilesAreMadeOrNarrowedForTheUserOnly) {
    struct Case {
        const char *what;
        int before; // -1: missing
        int after;
    };
    // The group and other bits are cleared, but the owner's own bits are kept as they were, so
    // 0444 becomes 0400 rather than 0600.
    const Case cases[] = {
        {"missing", -1, 0600},           {"readable by all", 0644, 0600},
        {"writable by all", 0666, 0600}, {"read-only for all", 0444, 0400},
        {"already private", 0600, 0600}, {"read-only private", 0400, 0400},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // ++n gives each case its own folder, Data1 to Data6, so no case sees an earlier case's
        // file.
        const QString file = station.file(QStringLiteral("Data%1/kdb.db").arg(++n));
        if (c.before >= 0) {
            // In the missing case the folder Data1 is not made either, so MakePrivateFile has to
            // bring up both the folder and an empty file for Mode to read 0600.
            ASSERT_TRUE(MakePrivateFolder(station.file(QStringLiteral("Data%1").arg(n))));
            WriteFile(file, c.before);
        }
        EXPECT_TRUE(MakePrivateFile(file));
        EXPECT_EQ(Mode(file), c.after);
        // The one byte is the "x" that WriteFile wrote; a created file is empty.
        EXPECT_EQ(QFile(file).size(), c.before >= 0 ? 1 : 0) << "the content stays";
    }
}

TEST_F(PrivateFilesTest, DatabaseJournalsLeftByAnEarlierReleaseAreNarrowed) {
    ASSERT_TRUE(MakePrivateFolder(station.file("Data")));
    for (const char *suffix : {"", "-wal", "-shm"})
        WriteFile(station.file(QStringLiteral("Data/kdb.db") + QLatin1String(suffix)), 0644);

    // The database file and its -wal and -shm companions all start at 0644 and must all be
    // narrowed by the one call.
    EXPECT_TRUE(MakePrivateDatabase(station.file("Data/kdb.db")));
    for (const char *suffix : {"", "-wal", "-shm"})
        EXPECT_EQ(Mode(station.file(QStringLiteral("Data/kdb.db") + QLatin1String(suffix))), 0600) << suffix;
    EXPECT_FALSE(QFile::exists(station.file("Data/kdb.db-journal"))) << "a missing journal is not made";
}

TEST_F(PrivateFilesTest, TheDailyLogIsPrivate) {
    SysInfo.wlog = 1;
    WriteLog(QStringLiteral("登录参数赋值错：bad"), true);
    EXPECT_EQ(Mode(station.file("Logs")), 0700);
    // The log's name depends on the date, so the folder is listed and must hold exactly one file.
    const QStringList logs = QDir(station.file("Logs")).entryList(QDir::Files);
    ASSERT_EQ(logs.size(), 1);
    EXPECT_EQ(Mode(station.file("Logs/") + logs[0]), 0600);
}

TEST_F(PrivateFilesTest, TheSettingsFileIsNarrowedWhenRead) {
    // It holds the signature salt of the cloud requests.
    WriteFile(station.file("dukapo.ini"), 0644);
    // Only loading the settings runs here, so the load itself must narrow the file from 0644.
    TStationSettings::Load(station.path());
    EXPECT_EQ(Mode(station.file("dukapo.ini")), 0600);
}
