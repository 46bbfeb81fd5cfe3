/*
 * Checks that the Data directory gets mode 0700 and the SQLite main, WAL and shared-memory files
 * get mode 0600, in three situations: a database created new, one left with wider modes by an
 * earlier release, and one restored from its spare copy. The fixture forces a 022 umask, so plain
 * creation would leave the files group- and world-readable, and each test fails unless the data
 * module narrows the modes itself.
 */
#include "StoreFixture.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

// Returns only the permission bits, including setuid, setgid and sticky, or -1 when stat fails, as
// it does for a file that does not exist.
int Mode(const QString &path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// The database keeps the signed request prefix and the saved password: its files are the user's only, under the
// usual umask of a desktop session.
class PrivateDatabaseTest : public StoreTest {
protected:
    // The previous mask is restored in TearDown, so later tests run under the process's own umask.
    void SetUp() override { oldMask_ = ::umask(022); }
    void TearDown() override { ::umask(oldMask_); }

    void ExpectPrivateFiles() {
        EXPECT_EQ(Mode(station.file("Data")), 0700);
        for (const char *file : {"Data/kdb.db", "Data/kdb.db-wal", "Data/kdb.db-shm"})
            EXPECT_EQ(Mode(station.file(file)), 0600) << file;
    }

private:
    mode_t oldMask_ = 0;
};

} // namespace

TEST_F(PrivateDatabaseTest, ANewStationsDatabaseAndItsJournalsArePrivate) {
    ASSERT_EQ(StartDataModule(), TDmStartResult::Ready);
    // The write makes sure the WAL and shared-memory files are in use when their modes are
    // checked.
    dm->Exec("update t_system set userpass='8888'");
    ExpectPrivateFiles();
}

TEST_F(PrivateDatabaseTest, ADatabaseOfAnEarlierReleaseIsNarrowedAtStart) {
    ASSERT_EQ(StartDataModule(), TDmStartResult::Ready);
    dm->Exec("update t_system set userpass='8888'");
    StopDataModule();
    // The closed file is widened to 0644. The next start must narrow it again and keep the stored
    // password.
    ASSERT_EQ(::chmod(QFile::encodeName(station.file("Data/kdb.db")).constData(), 0644), 0);

    ASSERT_EQ(StartDataModule(), TDmStartResult::Ready);
    dm->Exec("update t_system set userpass='8888'");
    ExpectPrivateFiles();
    EXPECT_EQ(Scalar("select userpass from t_system").toString(), "8888");
}

TEST_F(PrivateDatabaseTest, ADatabaseRepairedFromItsSpareCopyIsPrivate) {
    ASSERT_EQ(StartDataModule(), TDmStartResult::Ready);
    StopDataModule();
    ASSERT_TRUE(QFile::copy(station.file("Data/kdb.db"), station.file("Data/kdb.back")));
    ASSERT_EQ(::chmod(QFile::encodeName(station.file("Data/kdb.back")).constData(), 0644), 0);
    QFile::remove(station.file("Data/kdb.db"));
    // The spare copy is world-readable and the main file is gone. The scripted OK accepts the
    // repair, so the start copies the spare back, and the restored file must still end up 0600.
    prompts->setNextAnswer(MsgBox::IdOK);

    ASSERT_EQ(StartDataModule(), TDmStartResult::Ready);
    dm->Exec("update t_system set userpass='8888'");
    ExpectPrivateFiles();
}
