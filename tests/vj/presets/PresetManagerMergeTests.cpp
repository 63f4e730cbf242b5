/*
 * Checks how a user preset database takes over banks from a factory database, how one bank is
 * restored through XML, and how a database file is copied. Tests build the files in a temporary
 * folder with makeFactory() and makeUser(), act through PresetManager, then compare its answers
 * with raw SQL on the file. Merging compares each bank's version code with the user database's
 * user_version, and a successful merge raises that version, so a second run adds nothing. The
 * merge returns the number of banks added, or -1 when it could not run.
 */
#include "PresetTestSupport.h"

using namespace vj;
using namespace vj::test;

namespace
{
class FactoryMerge : public ::testing::Test
{
protected:
    TemporaryFolder folder;
    juce::File factoryFile = folder.file("factory-presets.db");
    juce::File userFile = folder.file("presets.db");
    std::unique_ptr<PresetManager> factory, user;

    /** A factory database of banks "F0", "F1"... with the given version codes, one preset each. */
    void makeFactory(std::initializer_list<int> versionCodes)
    {
        ASSERT_TRUE(PresetManager::createDatabase(factoryFile));
        {
            // The writing manager lives in its own block, so it is gone before the same file is
            // opened read-only as `factory`.
            PresetManager writer(kProduct, 0, factoryFile);
            ASSERT_TRUE(writer.open(true));
            int i = 0;
            for (const int code : versionCodes)
            {
                PresetManager::BankData bank;
                bank.name = "F" + juce::String(i++);
                bank.createdWithVersionCode = code;
                bank.allowCondition = "cond" + bank.name;
                // Only slot 1 is filled. Slot 0 comes into being as an empty one, which is why the
                // tests expect two presets per bank.
                bank.presets[1].name = bank.name + " preset";
                bank.presets[1].flag = 1;
                bank.presets[1].content = stateBlob(bank.name);
                ASSERT_TRUE(writer.insertBankData(-1, bank));
            }
        }
        factory = std::make_unique<PresetManager>(kProduct, 0, factoryFile);
        ASSERT_TRUE(factory->open(false));
    }

    void makeUser(int userVersion = 0)
    {
        ASSERT_TRUE(PresetManager::createDatabase(userFile));
        // The version is written with plain SQL before the manager opens the file, so that opening
        // has to cope with whatever value a test chose.
        runSql(userFile, "PRAGMA user_version = " + std::to_string(userVersion));
        user = std::make_unique<PresetManager>(kProduct, 0, userFile);
        ASSERT_TRUE(user->open(true));
    }
};
} // namespace

TEST_F(FactoryMerge, ANewUserDatabaseReceivesEveryFactoryBankInOrder)
{
    makeFactory({65537, 65537, 65537, 65537, 65537, 65537, 65537, 65537, 65537, 65537});
    makeUser();
    RecordingListener listener;
    user->addListener(&listener);

    EXPECT_EQ(user->mergeNewFactoryBanks(*factory), 10);
    ASSERT_EQ(user->getNumBanks(), 10);
    for (int b = 0; b < 10; ++b)
    {
        EXPECT_EQ(user->getBankName(b), "F" + juce::String(b));
        EXPECT_EQ(user->getBankAllowCondition(b), "condF" + juce::String(b));
        EXPECT_EQ(user->getBankCreatedWithVersionCode(b), 65537);
        EXPECT_EQ(user->getNumPresets(b), 2);
        EXPECT_TRUE(user->isPresetEmpty(b, 0));
        EXPECT_EQ(user->getPresetFlag(b, 1), 1);
        juce::MemoryBlock content;
        ASSERT_TRUE(user->getPresetContent(b, 1, content));
        EXPECT_EQ(content, stateBlob("F" + juce::String(b)));
    }
    // One call per bank, numbered from 0, so the tenth and last is "bankInserted 9".
    EXPECT_EQ(listener.calls.size(), 10u);
    EXPECT_EQ(listener.calls.back(), "bankInserted 9");
    EXPECT_EQ(user->getUserVersion(), 65537);
    EXPECT_EQ(queryInt(userFile, "PRAGMA user_version"), 65537);

    // The user version has reached 65537, and no factory bank has a higher code, so nothing is
    // left to add.
    EXPECT_EQ(user->mergeNewFactoryBanks(*factory), 0);
    EXPECT_EQ(user->getNumBanks(), 10);
    user->removeListener(&listener);
}

TEST_F(FactoryMerge, OnlyBanksNewerThanTheUserVersionAreAppended)
{
    // F0 has code 65536, equal to the user version, and is skipped. F1 has 65537 and is appended
    // behind "mine".
    makeFactory({65536, 65537});
    makeUser(65536);
    ASSERT_TRUE(user->insertBank(-1, "mine", {}));

    EXPECT_EQ(user->mergeNewFactoryBanks(*factory), 1);
    EXPECT_EQ(bankNames(*user), (std::vector<std::string>{"mine", "F1"}));
}

TEST_F(FactoryMerge, CannotRunWithoutAnOpenFactoryOrAWritableUserDatabase)
{
    makeFactory({65537});
    makeUser();
    factory->close(false);
    EXPECT_EQ(user->mergeNewFactoryBanks(*factory), -1);
    // The version must stay at 0 after a refused merge, or the banks would count as merged and
    // never arrive.
    EXPECT_EQ(queryInt(userFile, "PRAGMA user_version"), 0);

    ASSERT_TRUE(factory->open(false));
    PresetManager readOnly(kProduct, 0, userFile);
    ASSERT_TRUE(readOnly.open(false));
    EXPECT_EQ(readOnly.mergeNewFactoryBanks(*factory), -1);
    // A manager cannot serve as its own factory either.
    EXPECT_EQ(user->mergeNewFactoryBanks(*user), -1);
}

TEST_F(FactoryMerge, AFailedMergeChangesNothingAndCanRunAgain)
{
    makeFactory({65537, 65537, 65537});
    makeUser();
    // The trigger refuses the third bank, when F0 and F1 have already been inserted, so the zero
    // counts below show that those two were taken back as well.
    runSql(
        userFile,
        "CREATE TRIGGER t BEFORE INSERT ON banks WHEN NEW.name = 'F2' BEGIN SELECT RAISE(ABORT, 'x'); END");

    EXPECT_EQ(user->mergeNewFactoryBanks(*factory), -1);
    EXPECT_EQ(user->getNumBanks(), 0);
    EXPECT_EQ(queryInt(userFile, "SELECT COUNT(1) FROM banks"), 0);
    EXPECT_EQ(queryInt(userFile, "PRAGMA user_version"), 0);

    runSql(userFile, "DROP TRIGGER t");
    EXPECT_EQ(user->mergeNewFactoryBanks(*factory), 3);
    EXPECT_EQ(user->getNumBanks(), 3);
}

TEST_F(FactoryMerge, ABankIsRestoredFromTheFactoryAtItsPosition)
{
    makeFactory({65537});
    makeUser(65537);
    for (const char* name : {"A", "B", "C"})
        ASSERT_TRUE(user->insertBank(-1, name, {}));

    ASSERT_TRUE(user->deleteBank(1));
    // The import inserts a bank rather than replacing one: after the deletion A and C remain, and
    // position 1 puts F0 between them.
    ASSERT_TRUE(user->importBankXml(1, factory->bankToXml(0, false), {}));
    EXPECT_EQ(bankNames(*user), (std::vector<std::string>{"A", "F0", "C"}));
    EXPECT_EQ(user->getBankAllowCondition(1), "condF0");
}

TEST_F(FactoryMerge, ADatabaseIsCopiedWhole)
{
    // The codes descend on purpose: a copy keeps both banks in their order whatever their
    // versions.
    makeFactory({65537, 65536});
    const auto copy = folder.file("copy.db");
    ASSERT_TRUE(factory->copyDatabaseTo(copy));

    PresetManager copied(kProduct, 0, copy);
    ASSERT_TRUE(copied.open(false));
    EXPECT_EQ(bankNames(copied), (std::vector<std::string>{"F0", "F1"}));
    // Copying a database onto itself is refused, and so is a target whose folder does not exist.
    EXPECT_FALSE(factory->copyDatabaseTo(factoryFile));
    EXPECT_FALSE(factory->copyDatabaseTo(folder.file("missing folder/copy.db")));
}

TEST_F(FactoryMerge, ANegativeUserVersionOpensAsAnOlderDatabaseThatTheMergeBringsUpToDate)
{
    makeFactory({65537});
    makeUser(-5);
    ASSERT_TRUE(user->isOpen());
    // The file holds -5, but the manager reports 0, so each bank with a positive code counts as
    // newer.
    EXPECT_EQ(user->getUserVersion(), 0);

    PresetManager readOnly(kProduct, 0, userFile);
    EXPECT_TRUE(readOnly.open(false)) << readOnly.getLastError();
    readOnly.close(false);

    EXPECT_EQ(user->mergeNewFactoryBanks(*factory), 1);
    EXPECT_EQ(bankNames(*user), std::vector<std::string>{"F0"});
    EXPECT_EQ(queryInt(userFile, "PRAGMA user_version"), 65537);
}

TEST_F(FactoryMerge, BanksAnotherProcessMergedMeanwhileAreNotAddedTwice)
{
    makeFactory({65537, 65537});
    makeUser();
    PresetManager other(kProduct, 0, userFile);
    ASSERT_TRUE(other.open(true));
    // `user` still holds version 0 from its opening while `other` is about to raise the one in the
    // file.
    ASSERT_EQ(user->getUserVersion(), 0);

    ASSERT_EQ(other.mergeNewFactoryBanks(*factory), 2);
    // Going by the remembered 0 would add both banks again. The result 0 requires the version now
    // in the file, and the names below show that `user` has picked up the other manager's banks
    // too.
    EXPECT_EQ(user->mergeNewFactoryBanks(*factory), 0);
    EXPECT_EQ(bankNames(*user), (std::vector<std::string>{"F0", "F1"}));
    EXPECT_EQ(user->getUserVersion(), PresetManager::kVersionCode);
    EXPECT_EQ(queryInt(userFile, "SELECT COUNT(1) FROM banks"), 2);
}
