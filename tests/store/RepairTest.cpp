/*
 * Damages the station database in three ways: garbage content, overwritten table pages, or a
 * missing file. It pairs each with a good spare copy kdb.back, a damaged one or none, then checks
 * what start does with the operator's answer to the repair prompt. Each parameterized case
 * prepares a clean database holding a marker and keeps its bytes as the good copy. It then damages
 * the files, scripts the answer and starts. A Ready start must show the marker from the spare, a
 * cancelled start must leave both files untouched, and a failed start must show a second message.
 */
#include "StoreFixture.h"

#include "Prompts.h"

#include <QFile>
#include <QFileInfo>

namespace {

enum class Damage { NotADatabase, BrokenPages, Missing };
enum class Spare { Good, Damaged, None };

struct RepairCase {
    const char *name;
    Damage damage;
    Spare spare;
    // The MsgBox answer id given as the reply to the repair prompt.
    int answer;
    TDmStartResult expected;
};

class RepairTestUnanswered : public StoreTest {};

class RepairTest : public StoreTest, public ::testing::WithParamInterface<RepairCase> {
protected:
    // A good station database holding a marker, closed, kept as the spare copy and as the working file.
    void PrepareStation() {
        ASSERT_EQ(StartDataModule(), TDmStartResult::Ready);
        dm->Exec("update t_system set userno='from-the-spare-copy'");
        StopDataModule();
        // Stopping must have moved everything out of the WAL into the main file, or copying kdb.db
        // alone would miss the marker.
        ASSERT_FALSE(QFileInfo::exists(station.file("Data/kdb.db-wal"))); // everything is in the file
        good = station.readFile("Data/kdb.db");
        // More than eight 4096-byte blocks, so overwriting four blocks after the first one stays
        // inside the file.
        ASSERT_GT(good.size(), 8 * 4096);
    }

    void Write(const QString &relative, const QByteArray &bytes) {
        QFile file(station.file(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    QByteArray Damaged(Damage damage) const {
        // Repeated text gives about ten kilobytes with no database header at all.
        if (damage == Damage::NotADatabase)
            return QByteArray("this was a database once\r\n").repeated(400);
        QByteArray broken = good; // header intact, the tables' pages overwritten
        // Bytes 4096 to 20479 become 0x5a. The first 4096-byte block is left alone, so the header
        // still identifies a database while the table pages behind it are gone.
        broken.replace(4096, 4 * 4096, QByteArray(4 * 4096, '\x5a'));
        return broken;
    }

    QByteArray good;
};

TEST_P(RepairTest, DatabaseThatDoesNotOpenIsRepairedFromTheSpareCopyWhenTheOperatorAgrees) {
    const RepairCase &c = GetParam();
    PrepareStation();
    if (c.damage == Damage::Missing)
        QFile::remove(station.file("Data/kdb.db"));
    else
        Write("Data/kdb.db", Damaged(c.damage));
    if (c.spare == Spare::Good)
        Write("Data/kdb.back", good);
    else if (c.spare == Spare::Damaged)
        Write("Data/kdb.back", Damaged(Damage::NotADatabase));
    // Recorded before the start, so the cancelled cases can prove that neither file was touched.
    const bool databaseExisted = QFileInfo::exists(station.file("Data/kdb.db"));
    const QByteArray databaseBefore = station.readFile("Data/kdb.db");
    const QByteArray spareBefore = station.readFile("Data/kdb.back");
    prompts->setNextAnswer(c.answer);

    EXPECT_EQ(StartDataModule(), c.expected);

    const QList<TScriptedPrompts::Call> calls = prompts->calls();
    // Whatever the outcome, the first prompt is the OK/Cancel repair question.
    ASSERT_GE(calls.size(), 1);
    EXPECT_EQ(calls[0].text, "连接数据库出库，是修复数据库？");
    EXPECT_EQ(calls[0].caption, "提示");
    EXPECT_EQ(calls[0].flags, MsgBox::OKCancel);
    switch (c.expected) {
    case TDmStartResult::Ready:
        EXPECT_EQ(calls.size(), 1);
        EXPECT_EQ(Scalar("select userno from t_system").toString(), "from-the-spare-copy");
        break;
    case TDmStartResult::RepairCancelled:
        EXPECT_EQ(calls.size(), 1);
        EXPECT_EQ(QFileInfo::exists(station.file("Data/kdb.db")), databaseExisted);
        EXPECT_EQ(station.readFile("Data/kdb.db"), databaseBefore);
        EXPECT_EQ(station.readFile("Data/kdb.back"), spareBefore);
        break;
    case TDmStartResult::RepairFailed:
        // A failed repair shows a second message after the question.
        ASSERT_EQ(calls.size(), 2);
        EXPECT_EQ(calls[1].text, "无法修复，请联系管理员处理!");
        if (c.spare == Spare::None) { // nothing to repair with: the damaged file stays for the administrator
            EXPECT_EQ(station.readFile("Data/kdb.db"), databaseBefore);
        }
        break;
    // No case expects this result, so reaching it fails the test.
    case TDmStartResult::SecondConnectionFailed:
        FAIL();
    }
}

// A program that has no screen to ask on yet (nothing installed) must not overwrite its database with the spare
// copy: the unanswered repair question counts as refused.
TEST_F(RepairTestUnanswered, AnUnansweredRepairQuestionLeavesTheDatabaseAlone) {
    ASSERT_EQ(StartDataModule(), TDmStartResult::Ready);
    StopDataModule();
    ASSERT_TRUE(QFile::copy(station.file("Data/kdb.db"), station.file("Data/kdb.back")));
    {
        QFile damaged(station.file("Data/kdb.db"));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write(QByteArray("orders of tonight, not a database\r\n").repeated(300));
    }
    const QByteArray before = station.readFile("Data/kdb.db");
    // With no prompts object the question gets no answer. The start must count that as refused and
    // return RepairCancelled, leaving the damaged file byte for byte as it was, even though a good
    // spare exists.
    SetPrompts(nullptr);

    EXPECT_EQ(StartDataModule(), TDmStartResult::RepairCancelled);
    EXPECT_EQ(station.readFile("Data/kdb.db"), before);
}

// Each damage kind is paired with a good spare under both OK and Cancel. Two more cases answer OK
// with a damaged spare and with none, and both must fail. The name lambda turns each case's name
// into the suffix of its test.
INSTANTIATE_TEST_SUITE_P(
    Cases, RepairTest,
    ::testing::Values(
        RepairCase{"NotADatabaseOk", Damage::NotADatabase, Spare::Good, MsgBox::IdOK, TDmStartResult::Ready},
        RepairCase{"BrokenPagesOk", Damage::BrokenPages, Spare::Good, MsgBox::IdOK, TDmStartResult::Ready},
        RepairCase{"MissingOk", Damage::Missing, Spare::Good, MsgBox::IdOK, TDmStartResult::Ready},
        RepairCase{"NotADatabaseCancel", Damage::NotADatabase, Spare::Good, MsgBox::IdCancel,
                   TDmStartResult::RepairCancelled},
        RepairCase{"BrokenPagesCancel", Damage::BrokenPages, Spare::Good, MsgBox::IdCancel,
                   TDmStartResult::RepairCancelled},
        RepairCase{"MissingCancel", Damage::Missing, Spare::Good, MsgBox::IdCancel, TDmStartResult::RepairCancelled},
        RepairCase{"DamagedSpareOk", Damage::NotADatabase, Spare::Damaged, MsgBox::IdOK, TDmStartResult::RepairFailed},
        RepairCase{"NoSpareOk", Damage::BrokenPages, Spare::None, MsgBox::IdOK, TDmStartResult::RepairFailed}),
    [](const ::testing::TestParamInfo<RepairCase> &info) { return std::string(info.param.name); });

} // namespace
