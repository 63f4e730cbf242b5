/*
 * Exercises restoring a user preset database from a factory file: the full copy, the fallback left
 * when copying fails, and the cases where the existing file is kept. The tests set up the files,
 * call restore, then check the returned Result and read the user file back through a fresh
 * PresetManager. Several call restore twice, because a fallback holding no user data may be
 * replaced by a later call, while one with a bank in it must survive.
 */
#include "vj/presets/UserDatabaseRestore.h"

#include "PresetTestSupport.h"

using namespace vj;
using namespace vj::test;

namespace
{
using Result = UserDatabaseRestore::Result;

class UserDatabaseRestoreTest : public ::testing::Test
{
protected:
    TemporaryFolder folder;
    // Only names the file; it doesn't exist until makeFactory runs, which some tests delay to
    // force a fallback. It is built from folder, so folder must be declared first.
    juce::File factoryFile = folder.file("factory-presets.db");

    /** A factory database of one bank holding presets of about the given size each. */
    void makeFactory(int presets, int bytesPerPreset = 100)
    {
        ASSERT_TRUE(PresetManager::createDatabase(factoryFile));
        PresetManager writer(kProduct, 0, factoryFile);
        ASSERT_TRUE(writer.open(true));
        PresetManager::BankData bank;
        bank.name = "Factory";
        for (int i = 0; i < presets; ++i)
        {
            bank.presets[i].name = "F" + juce::String(i);
            bank.presets[i].content = stateBlob(juce::String::repeatedString("x", bytesPerPreset));
        }
        ASSERT_TRUE(writer.insertBankData(-1, bank));
    }

    static std::vector<std::string> banksOf(const juce::File& file)
    {
        PresetManager manager(kProduct, 0, file);
        EXPECT_TRUE(manager.open(false)) << manager.getLastError();
        return bankNames(manager);
    }
};
} // namespace

TEST_F(UserDatabaseRestoreTest, ACopyThatDoesNotFitLeavesAMarkedFallbackThatALaterRestoreReplaces)
{
    SmallDisk disk(256);
    if (!disk.isMounted())
        GTEST_SKIP() << "no permission to mount a small disk";

    // 30 presets of 4000 characters make about 120,000 bytes, against the 60 * 1024 = 61,440 left
    // on the disk, so the copy can't fit.
    makeFactory(30, 4000);
    const auto user = disk.file("presets.db");
    disk.fillLeaving(60 * 1024);
    ASSERT_GT(factoryFile.getSize(), 60 * 1024);

    EXPECT_EQ(UserDatabaseRestore::restore(factoryFile, user), Result::fallback);
    EXPECT_TRUE(UserDatabaseRestore::isUntouchedFallback(user));
    EXPECT_TRUE(UserDatabaseRestore::lacksRoomFor(disk.get(), factoryFile.getSize()));
    EXPECT_EQ(banksOf(user), std::vector<std::string>{});
    EXPECT_EQ(disk.get().findChildFiles(juce::File::findFiles, false, "*.tmp").size(), 0);

    // Still no room: the fallback stays.
    EXPECT_EQ(UserDatabaseRestore::restore(factoryFile, user), Result::kept);
    EXPECT_TRUE(UserDatabaseRestore::isUntouchedFallback(user));

    disk.makeRoom();
    EXPECT_FALSE(UserDatabaseRestore::lacksRoomFor(disk.get(), factoryFile.getSize()));
    EXPECT_EQ(UserDatabaseRestore::restore(factoryFile, user), Result::restored);
    EXPECT_FALSE(UserDatabaseRestore::isUntouchedFallback(user));
    EXPECT_EQ(banksOf(user), std::vector<std::string>{"Factory"});
}

TEST_F(UserDatabaseRestoreTest, AFallbackTheUserHasWrittenIntoIsKept)
{
    const auto user = folder.file("presets.db");
    // No factory file to copy: the fallback takes the user file's place.
    ASSERT_EQ(UserDatabaseRestore::restore(factoryFile, user), Result::fallback);
    {
        PresetManager manager(kProduct, 0, user);
        ASSERT_TRUE(manager.open(true));
        addBanks(manager, {"Mine"}, 1);
    }
    // The factory file appears only now, so the kept result below comes from the user's bank and
    // not from a missing source.
    makeFactory(2);

    EXPECT_FALSE(UserDatabaseRestore::isUntouchedFallback(user));
    EXPECT_EQ(UserDatabaseRestore::restore(factoryFile, user), Result::kept);
    EXPECT_EQ(banksOf(user), std::vector<std::string>{"Mine"});
}

TEST_F(UserDatabaseRestoreTest, AFallbackLockedByAnotherProgramIsKeptUntilALaterRestore)
{
    const auto user = folder.file("presets.db");
    ASSERT_EQ(UserDatabaseRestore::restore(factoryFile, user), Result::fallback);
    makeFactory(2);

    // BEGIN IMMEDIATE takes SQLite's write lock without changing anything. After the rollback the
    // fallback is still untouched, so the second restore may replace it.
    TransactionInAnotherProgram other(user, "BEGIN IMMEDIATE");
    ASSERT_TRUE(other.isOpen());
    EXPECT_EQ(UserDatabaseRestore::restore(factoryFile, user), Result::kept);
    other.release("ROLLBACK");

    EXPECT_EQ(UserDatabaseRestore::restore(factoryFile, user), Result::restored);
    EXPECT_EQ(banksOf(user), std::vector<std::string>{"Factory"});
}

TEST_F(UserDatabaseRestoreTest, JournalsLeftBesideAMissingDatabaseAreNotPlayedIntoTheCopy)
{
    makeFactory(3);
    runSql(factoryFile, "PRAGMA journal_mode = WAL");
    const auto user = folder.file("presets.db");

    // A write-ahead log of a copy whose content rows were deleted, left behind when that copy went.
    ASSERT_TRUE(factoryFile.copyFileTo(user));
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(user.getFullPathName().toRawUTF8(), &db, SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        // Without automatic checkpoints the deletion stays in the log and isn't moved into the
        // main file.
        sqlite3_wal_autocheckpoint(db, 0);
        ASSERT_EQ(sqlite3_exec(db, "PRAGMA foreign_keys = 0; DELETE FROM presetcontents", nullptr, nullptr,
                               nullptr),
                  SQLITE_OK);
        const auto wal = user.getSiblingFile("presets.db-wal");
        ASSERT_TRUE(wal.getSize() > 0);
        // The log is copied while the connection is open, because closing the last connection
        // checkpoints it and removes the file.
        ASSERT_TRUE(wal.copyFileTo(folder.file("kept-wal")));
        sqlite3_close(db);
    }
    ASSERT_TRUE(user.deleteFile());
    ASSERT_TRUE(folder.file("kept-wal").moveFileTo(user.getSiblingFile("presets.db-wal")));
    ASSERT_TRUE(user.getSiblingFile("presets.db-journal").replaceWithText("left by a crashed process"));

    ASSERT_EQ(UserDatabaseRestore::restore(factoryFile, user), Result::restored);
    for (const char* journal : {"presets.db-wal", "presets.db-shm", "presets.db-journal"})
        EXPECT_FALSE(folder.file(journal).exists()) << journal;

    // Bank names would look right even if the stale log had been applied, since it deletes only
    // content rows. Reading the content of all three presets shows that it wasn't.
    PresetManager manager(kProduct, 0, user);
    ASSERT_TRUE(manager.open(true)) << manager.getLastError();
    juce::MemoryBlock content;
    for (int preset = 0; preset < 3; ++preset)
        EXPECT_TRUE(manager.getPresetContent(0, preset, content)) << preset;
}
