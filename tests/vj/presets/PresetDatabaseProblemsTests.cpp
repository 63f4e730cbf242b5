/*
 * Puts the factory and user databases into various failed states and checks what the user is told,
 * which file or folder is revealed and whether a damaged file is moved aside. The fixture supplies
 * a temporary folder, helpers that open managers or expect them to fail, and a reporter that
 * records instead of showing anything. A typical test prepares a file, opens a manager on it,
 * passes the manager to report() and compares the recorded text and the returned file. What has
 * already been told is remembered in the PresetDatabaseProblems object, so a test that expects a
 * further message uses a new one.
 */
#include "vj/presets/PresetDatabaseProblems.h"
#include "vj/presets/UserDatabaseRestore.h"

#include "PresetTestSupport.h"

using namespace vj;
using namespace vj::test;

namespace
{
// Records messages and revealed files in order, so tests can check both their content and their
// number. Titles and messages are kept as std::string, which GoogleTest can print when a
// comparison fails.
class RecordingReporter : public PresetProblemReporter
{
public:
    std::vector<std::pair<std::string, std::string>> problems;
    std::vector<juce::File> revealed;

    void showProblem(const juce::String& title, const juce::String& message) override
    {
        problems.emplace_back(title.toStdString(), message.toStdString());
    }
    void revealFile(const juce::File& file) override { revealed.push_back(file); }
};

class DatabaseProblems : public ::testing::Test
{
protected:
    // Declared first, because the two file members below are initialised from it, and so destroyed
    // last.
    TemporaryFolder folder;
    juce::File factoryFile = folder.file("factory-presets.db");
    juce::File userFile = folder.file("presets.db");
    PresetDatabaseProblems problems; // fresh once-per-process flags for each test
    RecordingReporter reporter;

    // Reports through the fixture's own problems object, so repeated calls within one test share
    // its flags. Either manager may be null. The result is the place a damaged file was moved to,
    // or an empty File if nothing was moved.
    juce::File report(PresetManager* factory, PresetManager* user)
    {
        return problems.report(factory, user, "Tavi Vantor", "Vireon", reporter);
    }

    // The caller prepares userFile first: absent, damaged or lacking a table. The manager is
    // returned although it is not open, because report() reads the reason from it.
    std::unique_ptr<PresetManager> failedUserManager()
    {
        auto manager = std::make_unique<PresetManager>(kProduct, 0, userFile);
        EXPECT_FALSE(manager->open(true));
        return manager;
    }

    // A healthy factory database, so that any problem recorded comes from the user database.
    std::unique_ptr<PresetManager> openFactory()
    {
        EXPECT_TRUE(PresetManager::createDatabase(factoryFile));
        auto manager = std::make_unique<PresetManager>(kProduct, 0, factoryFile);
        EXPECT_TRUE(manager->open(false));
        return manager;
    }
};
} // namespace

TEST_F(DatabaseProblems, OpenDatabasesReportNothing)
{
    auto factory = openFactory();
    ASSERT_TRUE(PresetManager::createDatabase(userFile));
    PresetManager user(kProduct, 0, userFile);
    ASSERT_TRUE(user.open(true));

    EXPECT_EQ(report(factory.get(), &user), juce::File());
    EXPECT_TRUE(reporter.problems.empty());
    EXPECT_TRUE(reporter.revealed.empty());
}

TEST_F(DatabaseProblems, AFactoryProblemIsToldOncePerProcess)
{
    // The factory file was not created, so opening fails because it is missing.
    PresetManager missing(kProduct, 0, factoryFile);
    EXPECT_FALSE(missing.open(false));
    report(&missing, nullptr);
    // The second call must stay silent; the size check below would count a repeat.
    report(&missing, nullptr);
    ASSERT_EQ(reporter.problems.size(), 1u);
    EXPECT_EQ(reporter.problems[0].first, "Tavi Vantor error");
    EXPECT_EQ(reporter.problems[0].second,
              "Installation corrupted! The database of factory presets is missing.\n\n"
              "Re-run the installer to fix the problem");

    // The fixture's object has already told its factory problem, so a new one is needed to hear
    // the next.
    PresetDatabaseProblems fresh;
    ASSERT_TRUE(factoryFile.replaceWithText("garbage"));
    // The manager is not opened again after the file changed, yet the message turns from missing
    // to malformed: it follows the file as it is at the time of the report.
    fresh.report(&missing, nullptr, "Tavi Vantor", "Vireon", reporter);
    ASSERT_EQ(reporter.problems.size(), 2u);
    EXPECT_NE(reporter.problems[1].second.find("is malformed."), std::string::npos);
}

TEST_F(DatabaseProblems, ADamagedUserDatabaseIsKeptAsideAndNamedToTheUser)
{
    auto factory = openFactory();
    // 4800 bytes of plain text, which SQLite does not recognise as a database.
    ASSERT_TRUE(userFile.replaceWithText(juce::String::repeatedString("damaged ", 600)));
    // A journal left under the old name could be applied by SQLite to the database later created
    // there, so it has to go along with the damaged file.
    ASSERT_TRUE(userFile.getSiblingFile("presets.db-journal").replaceWithText("journal"));
    auto user = failedUserManager();
    ASSERT_TRUE(user->isDatabaseDamaged());

    const auto moved = report(factory.get(), user.get());
    EXPECT_EQ(moved, folder.file("malformed_presets.db"));
    EXPECT_FALSE(userFile.exists());
    // The moved file keeps its content unchanged, as it is meant for investigation.
    EXPECT_EQ(moved.loadFileAsString(), juce::String::repeatedString("damaged ", 600));
    EXPECT_FALSE(userFile.getSiblingFile("presets.db-journal").exists());

    ASSERT_EQ(reporter.problems.size(), 1u);
    EXPECT_EQ(reporter.problems[0].second,
              "The database of presets is malformed.\n\nPlease send the following file to "
              "Vireon for investigation:\n" +
                  moved.getFullPathName().toStdString() +
                  "\n\nRestart Tavi Vantor to rebuild a valid database");
    EXPECT_EQ(reporter.revealed, std::vector<juce::File>{moved});

    // The next damaged file is moved again, silently, and never over the first one.
    ASSERT_TRUE(userFile.replaceWithText(juce::String::repeatedString("again ", 600)));
    user = failedUserManager();
    const auto second = report(factory.get(), user.get());
    // The name malformed_presets.db is taken by now, so the second file needs another one.
    EXPECT_NE(second, moved);
    EXPECT_TRUE(second.getFileName().startsWith("malformed_"));
    EXPECT_TRUE(moved.existsAsFile());
    EXPECT_EQ(reporter.problems.size(), 1u);
}

TEST_F(DatabaseProblems, AUserDatabaseThatIsNotDamagedStaysWhereItIs)
{
    auto factory = openFactory();
    ASSERT_TRUE(PresetManager::createDatabase(userFile));
    // The file remains a sound SQLite database but lacks a table, so it fails to open without
    // counting as damaged.
    runSql(userFile, "DROP TABLE presets");
    auto user = failedUserManager();
    ASSERT_FALSE(user->isDatabaseDamaged());

    EXPECT_EQ(report(factory.get(), user.get()), juce::File());
    EXPECT_TRUE(userFile.existsAsFile());
    // Just the factory and the user database: no copy was set aside.
    EXPECT_EQ(folder.get().getNumberOfChildFiles(juce::File::findFiles), 2);
    ASSERT_EQ(reporter.problems.size(), 1u);
    EXPECT_NE(reporter.problems[0].second.find(user->getLastError().toStdString()), std::string::npos);
    EXPECT_NE(reporter.problems[0].second.find(userFile.getFullPathName().toStdString()), std::string::npos);
    EXPECT_EQ(reporter.revealed, std::vector<juce::File>{userFile});
}

TEST_F(DatabaseProblems, AMissingUserDatabaseNamesItsFolder)
{
    auto factory = openFactory();
    // No user file was created, so there is no file to reveal and the folder is named and shown
    // instead.
    auto user = failedUserManager();

    report(factory.get(), user.get());
    ASSERT_EQ(reporter.problems.size(), 1u);
    EXPECT_EQ(reporter.problems[0].second,
              "The database of presets cannot be created.\n\nCheck that you have write "
              "permissions for the following folder:\n" +
                  folder.get().getFullPathName().toStdString());
    EXPECT_EQ(reporter.revealed, std::vector<juce::File>{folder.get()});
}

TEST_F(DatabaseProblems, NewFactoryBanksAreCounted)
{
    // Zero and negative counts must produce no message, so the one for 3 is the single entry.
    PresetDatabaseProblems::reportNewFactoryBanks(0, reporter);
    PresetDatabaseProblems::reportNewFactoryBanks(-1, reporter);
    PresetDatabaseProblems::reportNewFactoryBanks(3, reporter);
    ASSERT_EQ(reporter.problems.size(), 1u);
    EXPECT_EQ(reporter.problems[0].first, "New banks added!");
    EXPECT_EQ(reporter.problems[0].second,
              "3 new factory banks have been found and\nhave been added at the bottom of your bank list");
}

TEST_F(DatabaseProblems, AUserDatabaseFoundDamagedAfterItsOpeningIsMovedAsideLikeOneThatFailedToOpen)
{
    auto factory = openFactory();
    ASSERT_TRUE(PresetManager::createDatabase(userFile));
    {
        // The scope closes the writer before the file is altered from outside.
        PresetManager writer(kProduct, 0, userFile);
        ASSERT_TRUE(writer.open(true));
        ASSERT_TRUE(writer.insertBank(-1, "A", {}));
        ASSERT_TRUE(writer.insertEmptyPreset(0, 0));
        // The large content makes the file extend over many pages, so the damage done below can
        // miss what opening reads.
        ASSERT_TRUE(writer.setPresetContent(0, 0, stateBlob(juce::String::repeatedString("x", 40000))));
    }
    {
        const auto size = userFile.getSize();
        // JUCE opens an existing file for appending, so the position is moved back by 8192 bytes.
        // The loop overwrites exactly the end of the file and leaves its size unchanged.
        juce::FileOutputStream out(userFile);
        ASSERT_TRUE(out.setPosition(size - 8192));
        for (int i = 0; i < 8192; ++i)
            out.writeByte((char)0xa5);
    }

    PresetManager user(kProduct, 0, userFile);
    // Opening succeeds and the damage comes to light when the content is read, so the manager is
    // still open when it is reported.
    ASSERT_TRUE(user.open(true));
    juce::MemoryBlock block;
    EXPECT_FALSE(user.getPresetContent(0, 0, block));

    const auto moved = report(factory.get(), &user);
    // The report closes the manager itself, which has to happen before the file can be moved away
    // from under it.
    EXPECT_FALSE(user.isOpen());
    EXPECT_EQ(moved, folder.file("malformed_presets.db"));
    EXPECT_FALSE(userFile.exists());
    ASSERT_EQ(reporter.problems.size(), 1u);
    EXPECT_EQ(reporter.problems[0].second,
              "The database of presets is malformed.\n\nPlease send the following file to "
              "Vireon for investigation:\n" +
                  moved.getFullPathName().toStdString() +
                  "\n\nRestart Tavi Vantor to rebuild a valid database");
}

TEST_F(DatabaseProblems, AUserDatabaseLockedByAnotherProgramIsToldAsBusyAndNeitherShownNorMoved)
{
    auto factory = openFactory();
    ASSERT_TRUE(PresetManager::createDatabase(userFile));
    // Setting the names to themselves changes no data, while the exclusive transaction keeps other
    // connections out.
    TransactionInAnotherProgram other(userFile, "BEGIN EXCLUSIVE; UPDATE banks SET name = name");
    ASSERT_TRUE(other.isOpen());
    PresetManager user(kProduct, 0, userFile);
    ASSERT_FALSE(user.open(true, 0));

    EXPECT_EQ(report(factory.get(), &user), juce::File());
    // Released after the report, so the lock was held during the whole of it.
    other.release("ROLLBACK");

    ASSERT_EQ(reporter.problems.size(), 1u);
    EXPECT_EQ(reporter.problems[0].second,
              "The database of presets is in use by another program:\n" +
                  userFile.getFullPathName().toStdString() +
                  "\n\nTavi Vantor opens it as soon as that program releases it.");
    EXPECT_TRUE(reporter.revealed.empty());
    EXPECT_TRUE(userFile.existsAsFile());
}

TEST_F(DatabaseProblems, AUserDatabaseOpenReadOnlyIsToldOnce)
{
    auto factory = openFactory();
    ASSERT_TRUE(PresetManager::createDatabase(userFile));
    PresetManager user(kProduct, 0, userFile);
    // False opens the file without write access. The manager is open and usable, and that alone is
    // still reported.
    ASSERT_TRUE(user.open(false));

    report(factory.get(), &user);
    report(factory.get(), &user);
    ASSERT_EQ(reporter.problems.size(), 1u);
    EXPECT_EQ(reporter.problems[0].second,
              "The database of presets is read-only: presets can be loaded, but none can be stored, renamed "
              "or deleted.\n\nCheck the permissions of the following file and restart Tavi Vantor to change "
              "presets:\n" +
                  userFile.getFullPathName().toStdString());
    EXPECT_TRUE(reporter.revealed.empty());
    EXPECT_TRUE(user.isOpen());
}

TEST_F(DatabaseProblems, AFullDiskIsNamedAsTheReason)
{
    SmallDisk disk(256);
    // Mounting needs rights that a test machine may not grant, in which case the test is skipped
    // rather than failed.
    if (!disk.isMounted())
        GTEST_SKIP() << "no permission to mount a small disk";
    auto factory = openFactory();
    const auto onDisk = disk.file("presets.db");
    const auto folderPath = disk.get().getFullPathName().toStdString();

    // No room for a new database.
    disk.fillLeaving(20 * 1024);
    {
        // The scope ends this manager before the disk is emptied and filled again.
        PresetManager user(kProduct, 0, onDisk);
        ASSERT_FALSE(user.open(true));
        report(factory.get(), &user);
    }
    ASSERT_EQ(reporter.problems.size(), 1u);
    EXPECT_EQ(reporter.problems[0].second,
              "The database of presets cannot be created: the disk is full.\n\nFree "
              "some space on the disk that holds the following folder and restart "
              "Tavi Vantor:\n" +
                  folderPath);

    // Room for an empty fallback database, none for the factory presets.
    disk.makeRoom();
    // 48 KB instead of the earlier 20 KB is the difference between no database at all and an empty
    // one.
    disk.fillLeaving(48 * 1024);
    // The source does not exist, so the restore ends with the empty fallback database.
    ASSERT_EQ(UserDatabaseRestore::restore(folder.file("missing.db"), onDisk),
              UserDatabaseRestore::Result::fallback);
    // A new object, since the fixture's has already told its problem with the user database.
    PresetDatabaseProblems later;
    {
        PresetManager user(kProduct, 0, onDisk);
        // The database opens, so the message has to come from the missing factory presets and not
        // from a failed opening.
        ASSERT_TRUE(user.open(true)) << user.getLastError();
        later.report(factory.get(), &user, "Tavi Vantor", "Vireon", reporter);
    }
    ASSERT_EQ(reporter.problems.size(), 2u);
    EXPECT_EQ(
        reporter.problems[1].second,
        "The factory presets could not be copied into the database of presets: the disk is full.\n\nFree "
        "some space on the disk that holds the following folder and restart Tavi Vantor to copy them:\n" +
            folderPath);
    // Two problems were told, but the folder was revealed once.
    EXPECT_EQ(reporter.revealed, std::vector<juce::File>{disk.get()});
}
