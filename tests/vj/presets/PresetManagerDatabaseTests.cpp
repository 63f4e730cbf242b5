/*
 * Tests how PresetManager creates, opens, repairs and closes its database file, and what it
 * reports when that file is damaged, locked, replaced or gone. Many tests put a state into the
 * file with plain SQL or raw bytes, open a manager on it and compare its getters with what the
 * file holds. Repairs are tried read-only first, which must leave the file as it is, and then
 * writable, which writes the result back. Later tests lock, damage or exchange the file and check
 * whether the manager fails, closes itself or opens the new file.
 */
#include "PresetTestSupport.h"

#include <numeric>

using namespace vj;
using namespace vj::test;

namespace
{
using PresetDatabase = DatabaseTest;

// The banks table without the version code and the allow condition, the two columns that a
// writable opening has to add.
const char* const kOldBanksTable = "CREATE TABLE banks(bankid INTEGER PRIMARY KEY,bankindex INTEGER NOT NULL,"
                                   "name VARCHAR(255) NOT NULL)";
const char* const kContentsTable =
    "CREATE TABLE presetcontents(contentid INTEGER PRIMARY KEY,content BLOB NOT NULL)";
// contentid may be NULL, which makes the row an empty slot whatever its name and flag say.
const char* const kPresetsTable =
    "CREATE TABLE presets(presetid INTEGER PRIMARY KEY,bankid INTEGER NOT NULL,"
    "presetindex INTEGER NOT NULL,name VARCHAR(255) NOT NULL,flag INTEGER DEFAULT 0,"
    "contentid INTEGER)";
} // namespace

TEST_F(PresetDatabase, ANewDatabaseHoldsThreeEmptyTablesAndOpensWithNoBanks)
{
    createDatabase();

    EXPECT_EQ(queryInt(file, "SELECT COUNT(1) FROM sqlite_master WHERE type = 'table' AND name IN "
                             "('banks', 'presets', 'presetcontents')"),
              3);
    // SQLite lists the indexes it makes by itself for UNIQUE constraints here too, so the tables
    // have none of those either.
    EXPECT_EQ(queryInt(file, "SELECT COUNT(1) FROM sqlite_master WHERE type = 'index'"), 0);
    EXPECT_EQ(queryInt(file, "PRAGMA user_version"), 0);

    auto manager = makeManager(0);
    EXPECT_TRUE(manager->isOpen());
    EXPECT_EQ(manager->getNumBanks(), 0);
    EXPECT_EQ(manager->getUserVersion(), 0);
}

TEST_F(PresetDatabase, CreatingOverAFileThatIsNotADatabaseFailsAndKeepsTheFile)
{
    ASSERT_TRUE(file.replaceWithText("my notes"));
    EXPECT_FALSE(PresetManager::createDatabase(file));
    EXPECT_EQ(file.loadFileAsString(), "my notes");
}

TEST_F(PresetDatabase, OpeningAMissingFileFailsInBothModesAndCreatesNothing)
{
    for (const bool writable : {false, true})
    {
        PresetManager manager(kProduct, 0, file);
        RecordingListener listener;
        manager.addListener(&listener);

        EXPECT_FALSE(manager.open(writable));
        EXPECT_FALSE(manager.isOpen());
        EXPECT_FALSE(manager.getLastError().isEmpty());
        EXPECT_FALSE(manager.isDatabaseDamaged());
        // SQLite creates a missing file on a writable open unless it is told not to, so a mistyped
        // path could otherwise leave an empty database behind.
        EXPECT_FALSE(file.exists());
        EXPECT_TRUE(listener.calls.empty());
        manager.removeListener(&listener);
    }
}

TEST_F(PresetDatabase, AnOldBanksTableGainsItsColumnsWhenWritableAndFailsReadOnly)
{
    ASSERT_TRUE(file.create());
    runSql(file, std::string(kOldBanksTable) + ";" + kContentsTable + ";" + kPresetsTable +
                     "; INSERT INTO banks VALUES (1, 0, 'Old');");

    {
        PresetManager readOnly(kProduct, 0, file);
        // Adding the columns is a write, so the read-only manager has to fail here, but the file
        // is merely old and must not be called damaged.
        EXPECT_FALSE(readOnly.open(false));
        EXPECT_FALSE(readOnly.isDatabaseDamaged());
    }

    auto manager = makeManager(0);
    ASSERT_EQ(manager->getNumBanks(), 1);
    // The bank was written before the columns existed; 65537 and the empty condition are what such
    // a row reads after they were added.
    EXPECT_EQ(manager->getBankCreatedWithVersionCode(0), 65537);
    EXPECT_EQ(manager->getBankAllowCondition(0), "");
}

TEST_F(PresetDatabase, FixedSizeBanksAreRepairedWhenWritableAndRefusedReadOnly)
{
    createDatabase();
    // Bank 1 has one row for slot 0, two for slot 1 (ids 11 and 12) and one for slot 200, which
    // lies outside 128. The slots 2 to 127 have no row. The four presets share the content 1.
    runSql(file, "INSERT INTO banks VALUES (1, 0, 'B', 65537, '');"
                 "INSERT INTO presetcontents VALUES (1, x'01');"
                 "INSERT INTO presets VALUES (10, 1, 0, 'zero', 0, 1), (11, 1, 1, 'first one', 0, 1),"
                 "(12, 1, 1, 'second one', 0, 1), (13, 1, 200, 'far', 0, 1);");

    {
        PresetManager readOnly(kProduct, 128, file);
        // Getting from these four rows to 128 slots takes writes, so a read-only opening is
        // refused and the four rows stay.
        EXPECT_FALSE(readOnly.open(false));
        EXPECT_EQ(queryInt(file, "SELECT COUNT(1) FROM presets"), 4);
    }

    auto manager = makeManager(128);
    EXPECT_EQ(queryInt(file, "SELECT COUNT(1) FROM presets WHERE bankid = 1"), 128);
    // Of two rows for one slot the lower id is kept, so 11 stays and 12 goes, and 13 goes for
    // being out of range. The rows of slots 0 and 1 remain, and 126 empty ones bring the bank to
    // 128.
    EXPECT_EQ(queryInts(file, "SELECT presetid FROM presets WHERE presetindex = 1"),
              std::vector<juce::int64>{11});
    EXPECT_TRUE(queryInts(file, "SELECT presetid FROM presets WHERE presetid IN (12, 13)").empty());
    EXPECT_EQ(
        queryInt(file,
                 "SELECT COUNT(1) FROM presets WHERE presetindex BETWEEN 2 AND 127 AND contentid IS NULL"),
        126);
    // The removed rows 12 and 13 pointed to the same content as 10 and 11, which still need it, so
    // the blob must not be deleted with them.
    EXPECT_EQ(queryInt(file, "SELECT COUNT(1) FROM presetcontents"), 1);

    ASSERT_EQ(manager->getNumPresets(0), 128);
    EXPECT_EQ(manager->getPresetName(0, 1), "first one");
    EXPECT_TRUE(manager->isPresetEmpty(0, 127));
}

TEST_F(PresetDatabase, StoredBankPositionsAreMadeDenseAndWrittenBack)
{
    createDatabase();
    // Position 1 is missing and 2 occurs twice. Banks with the same position are ordered by id, so
    // B (id 2) comes before C (id 3), and D moves from 5 to 3.
    runSql(file, "INSERT INTO banks VALUES (4, 0, 'A', 65537, ''), (2, 2, 'B', 65537, ''),"
                 "(3, 2, 'C', 65537, ''), (1, 5, 'D', 65537, '');");

    {
        PresetManager readOnly(kProduct, 0, file);
        // The read-only manager sorts the banks in its cache alone; the stored positions 5, 2, 2
        // and 0 stay in the file.
        ASSERT_TRUE(readOnly.open(false));
        EXPECT_EQ(bankNames(readOnly), (std::vector<std::string>{"A", "B", "C", "D"}));
    }
    EXPECT_EQ(queryInts(file, "SELECT bankindex FROM banks ORDER BY bankid"),
              (std::vector<juce::int64>{5, 2, 2, 0}));

    auto manager = makeManager(0);
    EXPECT_EQ(bankNames(*manager), (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_EQ(queryInts(file, "SELECT bankid FROM banks ORDER BY bankindex"),
              (std::vector<juce::int64>{4, 2, 3, 1}));
    EXPECT_EQ(queryInts(file, "SELECT bankindex FROM banks ORDER BY bankindex"),
              (std::vector<juce::int64>{0, 1, 2, 3}));
}

TEST_F(PresetDatabase, VariableSizeBanksWithInconsistentSlotRowsOpenAndKeepEveryRow)
{
    // Each case: preset rows (id, index as SQL, name), then the names the bank's slots read: every
    // row, in the order of the stored indices and then of the ids, so none is hidden.
    struct Case
    {
        const char* name;
        const char* rows;
        std::vector<std::string> slots;
    };
    // 9223372036854775807 is the largest signed 64-bit integer, so adding one to such an index
    // would overflow. A text like 'one' can't be turned into a number, and SQLite keeps it as text
    // even in an INTEGER column, so an index read from the file need not be a number.
    const Case cases[] = {
        {"two rows for an index", "(1, 0, 'a'), (2, 0, 'b'), (3, 1, 'c')", {"a", "b", "c"}},
        {"an index beyond the bank", "(1, 0, 'a'), (2, 7, 'b')", {"a", "b"}},
        {"a negative index", "(1, -1, 'a'), (2, 0, 'b')", {"a", "b"}},
        {"the largest index", "(1, 0, 'a'), (2, 9223372036854775807, 'b')", {"a", "b"}},
        {"indices stored as text", "(1, 'one', 'a'), (2, 'two', 'b')", {"a", "b"}},
    };

    for (const auto& c : cases)
    {
        file.deleteFile();
        createDatabase();
        // SQLite names the columns of a VALUES list column1, column2 and so on. The SELECT adds
        // bank 1, flag 0 and content 1 to each row, so that every slot counts as filled and shows
        // its name.
        runSql(file, std::string("INSERT INTO banks VALUES (1, 0, 'B', 65537, '');"
                                 "INSERT INTO presetcontents VALUES (1, x'01');"
                                 "INSERT INTO presets (presetid, presetindex, name, bankid, flag, contentid) "
                                 "SELECT column1, column2, column3, 1, 0, 1 FROM (VALUES ") +
                         c.rows + ");");

        // Read-only comes first, while the indices in the file are still inconsistent; after the
        // writable opening there would be nothing left to sort out.
        for (const bool writable : {false, true})
        {
            PresetManager manager(kProduct, 0, file);
            ASSERT_TRUE(manager.open(writable)) << c.name;
            std::vector<std::string> slots;
            // A slot with no row behind it would appear as a dash, which none of the expected
            // lists contains.
            for (int i = 0; i < manager.getNumPresets(0); ++i)
                slots.push_back(manager.getPresetId(0, i) < 0 ? "-"
                                                              : manager.getPresetName(0, i).toStdString());
            EXPECT_EQ(slots, c.slots) << c.name;
            manager.close(false);
        }
        EXPECT_EQ(queryInt(file, "SELECT COUNT(1) FROM presets"), (juce::int64)c.slots.size()) << c.name;

        // The writable opening wrote the indices back dense.
        std::vector<juce::int64> dense(c.slots.size());
        std::iota(dense.begin(), dense.end(), 0);
        EXPECT_EQ(queryInts(file, "SELECT presetindex FROM presets ORDER BY presetindex"), dense) << c.name;
    }
}

TEST_F(PresetDatabase, ASlotWithoutContentReadsEmptyWhateverItsNameAndFlag)
{
    createDatabase();
    // Both rows have a name and a flag. The first has no content id and the second has 0, which no
    // row in presetcontents carries, and either way the slot counts as empty.
    runSql(file, "INSERT INTO banks VALUES (1, 0, 'B', 65537, '');"
                 "INSERT INTO presets VALUES (1, 1, 0, 'stale', 1, NULL), (2, 1, 1, 'zero', 1, 0);");

    auto manager = makeManager(0);
    for (int slot : {0, 1})
    {
        EXPECT_TRUE(manager->isPresetEmpty(0, slot));
        EXPECT_EQ(manager->getPresetName(0, slot), "");
        EXPECT_EQ(manager->getPresetFlag(0, slot), 0);
    }
}

TEST_F(PresetDatabase, TheUserVersionOfAClosedManagerIsMinusOne)
{
    createDatabase();
    PresetManager manager(kProduct, 0, file);
    EXPECT_EQ(manager.getUserVersion(), -1);

    ASSERT_TRUE(manager.open(true));
    ASSERT_TRUE(manager.setUserVersion(7));
    // readUserVersion asks the file, while getUserVersion returns the value taken at the opening,
    // so the two differ after setUserVersion.
    EXPECT_EQ(manager.readUserVersion(), 7);
    EXPECT_EQ(manager.getUserVersion(), 0) << "the cached value stays until the next opening";

    manager.close(false);
    EXPECT_EQ(manager.getUserVersion(), -1);
}

TEST_F(PresetDatabase, OpeningAndClosingAreAnnouncedOnce)
{
    createDatabase();
    PresetManager manager(kProduct, 0, file);
    RecordingListener listener;
    MessageRecorder messages(manager);
    manager.addListener(&listener);

    ASSERT_TRUE(manager.open(true));
    manager.close(true);
    // The manager is closed already, so this second call must announce nothing.
    manager.close(true);

    EXPECT_EQ(listener.calls, (std::vector<std::string>{"databaseOpened", "databaseClosed"}));
    EXPECT_EQ(messages.deliver(), (std::vector<std::string>{"pm_do", "pm_dc"}));
    manager.removeListener(&listener);
}

//==============================================================================
// Damaged and crafted databases: each fails to open with a reason, says whether SQLite itself
// found the file damaged, and leaves the file exactly as it was.

namespace
{
// One way to spoil a file. damagedPerSqlite is true where the manager has to report damage, and
// false where SQLite can read the file but it lacks what the manager needs.
struct DamagedCase
{
    const char* name;
    int presetsPerBank;
    // Gets a path where nothing exists yet and must leave a file there, because the test loads it
    // right afterwards.
    std::function<void(const juce::File&)> damage;
    bool damagedPerSqlite;

    friend void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }
};

// Fills the tables with long names so that they take up several pages, for the cases that cut or
// overwrite the file. Bank ids count from 1 and positions from 0. The inserts share one
// transaction, since SQLite would otherwise commit each of them separately.
void fillBanks(const juce::File& file, int numBanks, int slotsPerBank)
{
    std::string sql = "BEGIN;";
    for (int b = 1; b <= numBanks; ++b)
    {
        sql += "INSERT INTO banks VALUES (" + std::to_string(b) + ", " + std::to_string(b - 1) +
               ", 'bank with a "
               "reasonably long name to take up some room in the table pages', 65537, '');";
        for (int s = 0; s < slotsPerBank; ++s)
            sql += "INSERT INTO presets (bankid, presetindex, name, flag, contentid) VALUES (" +
                   std::to_string(b) + ", " + std::to_string(s) +
                   ", 'a preset name that takes some room as well', 0, NULL);";
    }
    runSql(file, sql + "COMMIT;");
}

std::vector<DamagedCase> damagedCases()
{
    // The last two cases are sound files to SQLite, which takes an empty file for a database with
    // no tables. They fail for want of tables and must not be reported as damage.
    return {
        {"NotSqlite", 0,
         [](const juce::File& f) { f.replaceWithText(juce::String::repeatedString("not sqlite ", 500)); },
         true},
        {"Truncated", 0,
         [](const juce::File& f)
         {
             PresetManager::createDatabase(f);
             fillBanks(f, 40, 40);
             juce::MemoryBlock data;
             f.loadFileAsData(data);
             // 40 banks of 40 slots make 1600 preset rows. The first third keeps the header at the
             // start of the file, while pages that belong to the tables are cut off.
             data.setSize(data.getSize() / 3);
             f.replaceWithData(data.getData(), data.getSize());
         },
         true},
        {"HeaderOverwritten", 0,
         [](const juce::File& f)
         {
             PresetManager::createDatabase(f);
             fillBanks(f, 3, 3);
             juce::MemoryBlock data;
             f.loadFileAsData(data);
             // The header of an SQLite file is 100 bytes long. The 16 bytes of its signature stay,
             // and the 84 after them are overwritten, so the file still claims to be a database
             // but its header makes no sense.
             std::memset(static_cast<char*>(data.getData()) + 16, 0xff, 84);
             f.replaceWithData(data.getData(), data.getSize());
         },
         true},
        {"MissingPresetsTable", 0,
         [](const juce::File& f)
         {
             PresetManager::createDatabase(f);
             runSql(f, "DROP TABLE presets;");
         },
         false},
        {"EmptyFile", 0, [](const juce::File& f) { f.create(); }, false},
    };
}

class DamagedDatabase : public ::testing::TestWithParam<DamagedCase>
{
};
} // namespace

TEST_P(DamagedDatabase, FailsToOpenWithAReasonAndLeavesTheFileUntouched)
{
    TemporaryFolder folder;
    const auto file = folder.file("presets.db");
    GetParam().damage(file);
    juce::MemoryBlock before;
    ASSERT_TRUE(file.loadFileAsData(before));

    for (const bool writable : {false, true})
    {
        PresetManager manager(kProduct, GetParam().presetsPerBank, file);
        EXPECT_FALSE(manager.open(writable));
        EXPECT_FALSE(manager.isOpen());
        EXPECT_FALSE(manager.getLastError().isEmpty());
        EXPECT_EQ(manager.isDatabaseDamaged(), GetParam().damagedPerSqlite) << manager.getLastError();

        EXPECT_EQ(manager.getNumBanks(), 0);
        // There are no banks, so index 0 is out of range; the getter has to answer "empty" instead
        // of failing.
        EXPECT_TRUE(manager.isPresetEmpty(0, 0));
        EXPECT_FALSE(manager.insertBank(-1, "x", {}));
    }

    // A writable opening may rewrite the header's change counter, never the rows.
    juce::MemoryBlock after;
    ASSERT_TRUE(file.loadFileAsData(after));
    EXPECT_EQ(before.getSize(), after.getSize());
    // The change counter lies within the 100 bytes of the header, so the comparison starts behind
    // them. The empty file is left out, because its unsigned size minus 100 would wrap around to a
    // huge number.
    if (before.getSize() > 100)
    {
        EXPECT_EQ(std::memcmp(before.begin() + 100, after.begin() + 100, before.getSize() - 100), 0);
    }
    // The database is the one file in the folder, so no journal or copy was left beside it.
    EXPECT_EQ(folder.get().getNumberOfChildFiles(juce::File::findFiles), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedDatabase, ::testing::ValuesIn(damagedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PresetDatabase, AnotherProcessInTheMiddleOfATransactionNeitherFailsTheOpeningNorLosesItsReason)
{
    createDatabase();
    // The manager is a temporary and is gone at the end of this statement, before the other
    // program takes its lock.
    addBanks(*makeManager(0), {"A"});
    const auto versionBefore = queryInt(file, "PRAGMA user_version");

    // BEGIN IMMEDIATE takes the write lock but lets other connections go on reading. The update
    // sets each name to itself, so the data stays the same.
    TransactionInAnotherProgram other(file, "BEGIN IMMEDIATE; UPDATE banks SET name = name");
    ASSERT_TRUE(other.isOpen());

    // Opening writes nothing, so it does not wait for the other process's write lock.
    PresetManager manager(kProduct, 0, file);
    const auto started = juce::Time::getMillisecondCounter();
    ASSERT_TRUE(manager.open(true)) << manager.getLastError();
    EXPECT_LT(juce::Time::getMillisecondCounter() - started, 1000u);
    EXPECT_EQ(bankNames(manager), std::vector<std::string>{"A"});

    // A change waits for the lock a while, then fails naming SQLite's reason.
    EXPECT_FALSE(manager.renameBank(0, "B"));
    EXPECT_TRUE(manager.getLastError().contains("database is locked")) << manager.getLastError();

    ASSERT_TRUE(other.release("COMMIT"));
    EXPECT_TRUE(manager.renameBank(0, "B")) << manager.getLastError();
    EXPECT_EQ(queryInt(file, "PRAGMA user_version"), versionBefore);
}

namespace
{
/** A database whose only preset's content spills into overflow pages at the end of the file; the
    damage is written over those pages, so the file opens and only reading that content finds it. */
void damageContentPages(const juce::File& file)
{
    const auto size = file.getSize();
    juce::FileOutputStream out(file);
    ASSERT_TRUE(out.openedOk());
    // A stream on an existing file starts at its end and does not cut it. Going back 8192 bytes
    // and writing as many keeps the file's size.
    ASSERT_TRUE(out.setPosition(size - 8192));
    for (int i = 0; i < 8192; ++i)
        out.writeByte((char)0xa5);
}
} // namespace

TEST_F(PresetDatabase, DamageFoundAfterTheOpeningClosesTheManagerAndIsReportedAsDamage)
{
    for (const bool byAChange : {false, true})
    {
        file.deleteFile();
        createDatabase();
        {
            auto manager = makeManager(0);
            // The content is stored last, so that its pages come to lie at the end of the file,
            // where the damage is written.
            ASSERT_TRUE(manager->insertBank(-1, "A", {}));
            ASSERT_TRUE(manager->insertEmptyPreset(0, 0));
            ASSERT_TRUE(manager->setPresetContent(0, 0, stateBlob(juce::String::repeatedString("x", 40000))));
        }
        damageContentPages(file);

        PresetManager manager(kProduct, 0, file);
        ASSERT_TRUE(manager.open(true)) << manager.getLastError();
        EXPECT_FALSE(manager.isDatabaseDamaged());
        RecordingListener listener;
        manager.addListener(&listener);

        if (byAChange)
        {
            // Deleting a preset deletes its content too, and SQLite has to follow the overflow
            // pages to free them. The damage is thus met within the change itself, which closes
            // the manager at once.
            EXPECT_FALSE(manager.deletePreset(0, 0));
        }
        else
        {
            juce::MemoryBlock block;
            EXPECT_FALSE(manager.getPresetContent(0, 0, block));
            EXPECT_TRUE(manager.isDatabaseDamaged());
            EXPECT_TRUE(manager.isOpen()) << "a read only marks the damage";
            // The rename needs none of the broken pages. It fails because the earlier read marked
            // the damage, and it closes the manager, so the checks below hold for both ways.
            EXPECT_FALSE(manager.renameBank(0, "B"));
        }
        EXPECT_TRUE(manager.isDatabaseDamaged()) << byAChange;
        EXPECT_FALSE(manager.isOpen()) << byAChange;
        EXPECT_EQ(listener.calls, std::vector<std::string>{"databaseClosed"}) << byAChange;
        EXPECT_FALSE(manager.getLastError().isEmpty());
        manager.removeListener(&listener);
    }
}

TEST_F(PresetDatabase, AFileAnotherProgramKeepsLockedFailsTheOpeningAsLockedNotDamaged)
{
    createDatabase();
    addBanks(*makeManager(0), {"A"});

    // BEGIN EXCLUSIVE keeps readers out as well, unlike the BEGIN IMMEDIATE used above, so even a
    // read-only opening can't get at the file.
    TransactionInAnotherProgram other(file, "BEGIN EXCLUSIVE; UPDATE banks SET name = name");
    ASSERT_TRUE(other.isOpen());

    PresetManager manager(kProduct, 0, file);
    for (const bool writable : {true, false})
    {
        const auto started = juce::Time::getMillisecondCounter();
        // The second argument is the time to wait for a lock. With 0 the call has to return in
        // less than half of kLockWaitMs, so an opening that waited the usual time anyway would be
        // noticed.
        EXPECT_FALSE(manager.open(writable, 0));
        EXPECT_LT(juce::Time::getMillisecondCounter() - started, (juce::uint32)PresetManager::kLockWaitMs / 2)
            << "the opening waited for the lock";
        EXPECT_TRUE(manager.isDatabaseLocked()) << manager.getLastError();
        EXPECT_FALSE(manager.isDatabaseDamaged());
    }

    ASSERT_TRUE(other.release("COMMIT"));
    ASSERT_TRUE(manager.open(true, 0)) << manager.getLastError();
    // The successful opening has cleared the locked state that the two failed ones left.
    EXPECT_FALSE(manager.isDatabaseLocked());
    EXPECT_FALSE(manager.isDatabaseReadOnly());
    EXPECT_EQ(bankNames(manager), std::vector<std::string>{"A"});
}

TEST_F(PresetDatabase, ADatabaseOpenedReadOnlySaysSo)
{
    createDatabase();
    auto manager = makeManager(0, false);
    EXPECT_TRUE(manager->isDatabaseReadOnly());
    EXPECT_FALSE(manager->insertBank(-1, "A", {}));
    manager->close(false);
    // The read-only state belongs to the open database and ends with the closing.
    EXPECT_FALSE(manager->isDatabaseReadOnly());
}

namespace
{
// One thing that can happen to the file under an open manager. change may use other, a second
// complete database, and told is a part of the error text, not the whole of it.
struct ChangedFileCase
{
    const char* name;
    void (*change)(const juce::File& database, const juce::File& other);
    bool reopened; // the file at the path is a database again
    const char* told;
};

class ChangedDatabaseFile : public DatabaseTest, public ::testing::WithParamInterface<ChangedFileCase>
{
};

// This and the next two helpers return void, because ASSERT_TRUE leaves the function without a
// value when it fails.
void deleteIt(const juce::File& database, const juce::File&)
{
    ASSERT_TRUE(database.deleteFile());
}

// The test looks for aside.db by this name at its end, so the two have to match.
void moveItAside(const juce::File& database, const juce::File&)
{
    ASSERT_TRUE(database.moveFileTo(database.getSiblingFile("aside.db")));
}

void replaceIt(const juce::File& database, const juce::File& other)
{
    // The path now leads to a different file, while the manager's connection still belongs to the
    // one it opened.
    ASSERT_TRUE(other.moveFileTo(database));
}
} // namespace

TEST_P(ChangedDatabaseFile, IsFoundByTheNextChangeAndOpenedAnewOrTold)
{
    createDatabase();
    auto manager = makeManager(0);
    addBanks(*manager, {"A"}, 1);

    const auto other = folder.file("other.db");
    ASSERT_TRUE(PresetManager::createDatabase(other));
    {
        // The writer goes out of scope before the change, so the other database is not open when
        // it is moved.
        PresetManager writer(kProduct, 0, other);
        ASSERT_TRUE(writer.open(true));
        addBanks(writer, {"Other"});
    }

    GetParam().change(file, other);
    RecordingListener listener;
    manager->addListener(&listener);

    // The rename fails even where the path holds a database again: index 0 was meant for A, and
    // carrying it out would rename "Other" instead.
    EXPECT_FALSE(manager->renameBank(0, "Renamed"));
    EXPECT_TRUE(manager->getLastError().contains(GetParam().told)) << manager->getLastError();
    EXPECT_EQ(manager->isOpen(), GetParam().reopened);
    EXPECT_EQ(bankNames(*manager),
              GetParam().reopened ? std::vector<std::string>{"Other"} : std::vector<std::string>{});
    manager->removeListener(&listener);
    ASSERT_FALSE(listener.calls.empty());
    // The old file is closed first. A replaced one ends with databaseOpened, while for a missing
    // file nothing may follow the closing.
    EXPECT_EQ(listener.calls.front(), "databaseClosed");
    EXPECT_EQ(listener.calls.back(), GetParam().reopened ? "databaseOpened" : "databaseClosed");

    // The file that was opened is not written through the old connection.
    const auto aside = folder.file("aside.db");
    // Just the case that moves the file aside leaves it here; the other two have no old file left
    // to look at.
    if (aside.existsAsFile())
    {
        EXPECT_EQ(queryText(aside, "SELECT name FROM banks"), "A");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChangedDatabaseFile,
    ::testing::Values(ChangedFileCase{"Deleted", deleteIt, false, "was deleted or moved while it was open"},
                      ChangedFileCase{"MovedAside", moveItAside, false,
                                      "was deleted or moved while it was open"},
                      ChangedFileCase{"Replaced", replaceIt, true, "was replaced while it was open"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PresetDatabase, AReplacedFileIsOpenedAnewWhenThePresetsAreCheckedForChanges)
{
    createDatabase();
    auto manager = makeManager(0);
    addBanks(*manager, {"A"});
    const auto other = folder.file("other.db");
    ASSERT_TRUE(PresetManager::createDatabase(other));
    runSql(other,
           "INSERT INTO banks (bankindex, name, created_with_version_code) VALUES (0, 'Other', 65537)");
    ASSERT_TRUE(other.moveFileTo(file));

    // No change is attempted here. The check alone notices the exchanged file, opens it and
    // reports that like changed data, and the second check finds nothing new.
    EXPECT_TRUE(manager->reloadIfChangedElsewhere());
    EXPECT_EQ(bankNames(*manager), std::vector<std::string>{"Other"});
    EXPECT_FALSE(manager->reloadIfChangedElsewhere());
}
