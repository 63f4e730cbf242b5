// Two processes on one user database, each with its own connection and cache: a change made from
// an out-of-date cache fails with a reason and reloads, and never hides, takes or leaves rows.

#include "PresetTestSupport.h"

using namespace vj;
using namespace vj::test;

namespace
{
// gtest calls SetUp() once before each test body, and the looping tests call it again for each
// case, so no case starts from rows or caches that an earlier one changed.
class SharedDatabase : public DatabaseTest
{
protected:
    // Both managers go before the file is deleted, so no connection stays open on it. `second` is
    // made after the bank is filled, so its cache starts out equal to the file: one bank holding
    // "bank/0", "bank/1" and "bank/2". From then on, what `first` writes makes it out of date.
    void SetUp() override
    {
        second.reset();
        first.reset();
        file.deleteFile();
        createDatabase();
        first = makeManager(0);
        addBanks(*first, {"bank"}, 3);
        second = makeManager(0);
    }

    // The state value repeats the name, so a test can tell from the content alone which save wrote
    // it.
    PresetManager::PresetData preset(const juce::String& name)
    {
        PresetManager::PresetData data;
        data.name = name;
        data.content = stateBlob(name);
        data.productName = kProduct;
        return data;
    }

    /** The change failed because the file moved on, and the cache now shows the file. */
    void expectStaleChangeRefused(bool changed, const char* what)
    {
        // The argument `changed` is worked out before this body runs, so getLastError() here
        // describes that very change.
        EXPECT_FALSE(changed) << what;
        EXPECT_TRUE(second->getLastError().contains("another program changed the preset database"))
            << what << ": " << second->getLastError();
    }

    // Counts in the file through a connection of its own, so neither manager's cache can colour
    // the result.
    juce::int64 rows(const char* table) const
    {
        return queryInt(file, std::string("SELECT COUNT(1) FROM ") + table);
    }

    // Members of the derived class are destroyed before those of its base, so both connections
    // close before DatabaseTest removes the temporary folder.
    std::unique_ptr<PresetManager> first, second;
};
} // namespace

TEST_F(SharedDatabase, AStaleInsertIntoABankThatLostPresetsFailsInsteadOfHidingTheRow)
{
    // Slot 3 is the end of the bank as `second` remembers it, with slots 0 to 2 filled. In the
    // file only slot 0 is left by then, so a row written at 3 would sit behind a gap at 1 and 2.
    const std::pair<const char*, std::function<bool(PresetManager&)>> inserts[] = {
        {"an empty slot", [](PresetManager& m) { return m.insertEmptyPreset(0, 3); }},
        {"a stored preset",
         [this](PresetManager& m) { return m.storePresetData(true, 0, 3, preset("late")); }},
    };
    for (const auto& [what, insert] : inserts)
    {
        SetUp();
        ASSERT_TRUE(first->deletePreset(0, 2));
        ASSERT_TRUE(first->deletePreset(0, 1));

        expectStaleChangeRefused(insert(*second), what);
        // Nothing asked `second` to reload, so the single name shows that the refused insertion
        // refreshed its cache.
        EXPECT_EQ(presetNames(*second, 0), std::vector<std::string>{"bank/0"}) << what;
        EXPECT_EQ(rows("presets"), 1) << what;

        // Once the cache shows the bank, the insertion goes through and every manager sees it.
        ASSERT_TRUE(second->storePresetData(true, 0, 1, preset("new"))) << second->getLastError();
        ASSERT_TRUE(first->reloadIfChangedElsewhere());
        EXPECT_EQ(presetNames(*first, 0), (std::vector<std::string>{"bank/0", "new"})) << what;
    }
}

TEST_F(SharedDatabase, RowsOfAnotherProcessAreNeverMistakenForTheOnesTheCacheSaw)
{
    using Change = std::function<void(PresetManager&)>;
    using Stale = std::function<bool(PresetManager&)>;
    // Each pair lets `first` change the file and then has `second` act on what it remembers.
    // Several changes put back the same position and name on purpose, so that comparing only those
    // would not notice them.
    const struct
    {
        const char* name;
        Change other; // what the first process does meanwhile
        Stale stale;  // what the second process then tries from its old cache
    } cases[] = {
        {"a delete meant for a preset replaced in its slot",
         [this](PresetManager& m)
         {
             // The new preset has the slot, name and state value of the deleted one, which leaves
             // its row identity to tell them apart.
             ASSERT_TRUE(m.deletePreset(0, 2));
             ASSERT_TRUE(m.storePresetData(true, 0, 2, preset("bank/2")));
         },
         [](PresetManager& m) { return m.deletePreset(0, 2); }},
        {"an overwrite of a preset saved meanwhile",
         [this](PresetManager& m) { ASSERT_TRUE(m.storePresetData(false, 0, 1, preset("bank/1"))); },
         [this](PresetManager& m) { return m.storePresetData(false, 0, 1, preset("stale")); }},
        {"a store into a preset renamed meanwhile",
         [](PresetManager& m) { ASSERT_TRUE(m.renamePreset(0, 1, "renamed")); },
         [](PresetManager& m) { return m.setPresetContent(0, 1, stateBlob("stale")); }},
        {"a rename of a preset flagged meanwhile",
         [](PresetManager& m) { ASSERT_TRUE(m.setPresetFlag(0, 1, 3)); },
         [](PresetManager& m) { return m.renamePreset(0, 1, "stale"); }},
        {"a bank delete meant for a bank replaced by a new one",
         [this](PresetManager& m)
         {
             // The new bank again is called "bank" and starts with "bank/0", but it is another row
             // and holds one preset instead of three.
             ASSERT_TRUE(m.deleteBank(0));
             ASSERT_TRUE(m.insertBank(0, "bank", {}));
             ASSERT_TRUE(m.storePresetData(true, 0, 0, preset("bank/0")));
         },
         [](PresetManager& m) { return m.deleteBank(0); }},
        {"a bank rename over another rename",
         [](PresetManager& m) { ASSERT_TRUE(m.renameBank(0, "theirs")); },
         [](PresetManager& m) { return m.renameBank(0, "stale"); }},
    };

    for (const auto& c : cases)
    {
        SetUp();
        c.other(*first);
        // queryInts() reads one column, so both ids are packed into one number: preset 2 with
        // content 2 gives 2002. IFNULL keeps the preset id visible for a slot without content,
        // where the sum would otherwise be NULL and read as 0.
        const auto snapshot =
            queryInts(file, "SELECT presetid * 1000 + IFNULL(contentid, 0) FROM presets UNION ALL "
                            "SELECT bankid FROM banks");
        // Lengths stand in for the names, since only integers are read. "stale" has 5 characters
        // while "bank/1" and "theirs" have 6, so a stale name that got through would change the
        // list.
        const auto names =
            queryInts(file, "SELECT length(name) FROM presets UNION ALL SELECT length(name) FROM banks");

        expectStaleChangeRefused(c.stale(*second), c.name);
        EXPECT_EQ(queryInts(file,
                            "SELECT presetid * 1000 + IFNULL(contentid, 0) FROM presets UNION ALL SELECT "
                            "bankid FROM banks"),
                  snapshot)
            << c.name;
        EXPECT_EQ(
            queryInts(file, "SELECT length(name) FROM presets UNION ALL SELECT length(name) FROM banks"),
            names)
            << c.name;
        // `first` reloads to serve as the reference for the file. `second` is not told to, so
        // equal names mean that its refused change did the reload.
        ASSERT_TRUE(first->reloadCache());
        EXPECT_EQ(bankNames(*second), bankNames(*first)) << c.name;
        EXPECT_EQ(presetNames(*second, 0), presetNames(*first, 0)) << c.name;
    }
}

TEST_F(SharedDatabase, OlderFilesOpenAndNeverReuseAnIdAfterTheUpgrade)
{
    // A file of the earlier schema, which reuses the highest deleted id.
    second.reset();
    first.reset();
    file.deleteFile();
    ASSERT_TRUE(file.create());
    // These tables lack AUTOINCREMENT, so SQLite gives a new row the highest present id plus one:
    // with row 2 deleted, the next row would be 2 again.
    runSql(
        file,
        "CREATE TABLE banks(bankid INTEGER PRIMARY KEY,bankindex INTEGER NOT NULL,name VARCHAR(255) NOT "
        "NULL,created_with_version_code INTEGER NOT NULL,allow_condition TEXT NOT NULL DEFAULT '');"
        "CREATE TABLE presetcontents(contentid INTEGER PRIMARY KEY,content BLOB NOT NULL);"
        "CREATE TABLE presets(presetid INTEGER PRIMARY KEY,bankid INTEGER NOT NULL,presetindex INTEGER NOT "
        "NULL,name VARCHAR(255) NOT NULL,flag INTEGER DEFAULT 0,contentid INTEGER,FOREIGN KEY(bankid) "
        "REFERENCES banks(bankid) DEFERRABLE INITIALLY DEFERRED,FOREIGN KEY(contentid) REFERENCES "
        "presetcontents(contentid) DEFERRABLE INITIALLY DEFERRED);"
        "INSERT INTO banks VALUES (1, 0, 'old', 65537, '');"
        "INSERT INTO presetcontents VALUES (1, x'01'), (2, x'02');"
        "INSERT INTO presets VALUES (1, 1, 0, 'a', 4, 1), (2, 1, 1, 'b', 0, 2);"
        "PRAGMA user_version = 65537;");

    // Read-only, as the factory database is opened, it reads as it is and stays as it is.
    {
        // The block ends this manager's life before the writable one below opens the same file.
        PresetManager factory(kProduct, 0, file);
        ASSERT_TRUE(factory.open(false)) << factory.getLastError();
        EXPECT_EQ(presetNames(factory, 0), (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(queryInt(file, "SELECT COUNT(1) FROM sqlite_master WHERE sql LIKE '%AUTOINCREMENT%'"), 0);
    }

    auto manager = std::make_unique<PresetManager>(kProduct, 0, file);
    ASSERT_TRUE(manager->open(true)) << manager->getLastError();
    // sqlite_master keeps the CREATE text of each table, so this counts the tables that carry the
    // keyword: none after the read-only opening, three after the writable one.
    EXPECT_EQ(queryInt(file, "SELECT COUNT(1) FROM sqlite_master WHERE sql LIKE '%AUTOINCREMENT%'"), 3);
    EXPECT_EQ(presetNames(*manager, 0), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(manager->getPresetFlag(0, 0), 4);
    EXPECT_EQ(manager->getUserVersion(), 65537);
    juce::MemoryBlock content;
    ASSERT_TRUE(manager->getPresetContent(0, 1, content));
    // The byte 02 belonged to "b", so the upgrade has kept presets and contents paired.
    EXPECT_EQ(content, juce::MemoryBlock("\x02", 1));

    ASSERT_TRUE(manager->deletePreset(0, 1));
    ASSERT_TRUE(manager->storePresetData(true, 0, 1, preset("c")));
    // The deleted "b" had preset id 2 and content id 2. Both new ids must be 3, or an old
    // reference to 2 could reach "c".
    EXPECT_EQ(manager->getPresetId(0, 1), 3);
    EXPECT_EQ(queryInt(file, "SELECT contentid FROM presets WHERE name = 'c'"), 3);
    EXPECT_EQ(queryText(file, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(queryInt(file, "SELECT COUNT(1) FROM pragma_foreign_key_check"), 0);

    // Opening it again changes nothing.
    manager = std::make_unique<PresetManager>(kProduct, 0, file);
    // The assignment above has already destroyed the previous manager, so this opening reads what
    // was stored in the file.
    ASSERT_TRUE(manager->open(true));
    EXPECT_EQ(presetNames(*manager, 0), (std::vector<std::string>{"a", "c"}));
}

TEST_F(SharedDatabase, ABankDeleteFailsWhenTheBankHoldsAPresetTheCacheHasNotSeen)
{
    const std::pair<const char*, std::function<bool(PresetManager&)>> changes[] = {
        {"delete", [](PresetManager& m) { return m.deleteBank(0); }},
        {"clear", [](PresetManager& m) { return m.clearBank(0, true); }},
    };
    for (const auto& [what, change] : changes)
    {
        SetUp();
        // The cache of `second` ends at slot 2, so it knows nothing of this fourth preset, which a
        // delete or clear of the bank would take along.
        ASSERT_TRUE(first->storePresetData(true, 0, 3, preset("added")));

        expectStaleChangeRefused(change(*second), what);
        EXPECT_EQ(rows("presets"), 4) << what;
        EXPECT_EQ(rows("presetcontents"), 4) << what;

        // Seen, every slot goes with its content.
        ASSERT_TRUE(change(*second)) << second->getLastError();
        EXPECT_EQ(rows("presets"), 0) << what;
        EXPECT_EQ(rows("presetcontents"), 0) << what;
    }
}

TEST_F(SharedDatabase, AStaleReadFailsAndSoDoesAnExportOfItsSlot)
{
    ASSERT_TRUE(first->storePresetData(false, 0, 1, preset("replaced")));

    // The block starts with known bytes to show that a failed read leaves the caller's data alone
    // instead of emptying it.
    juce::MemoryBlock block("kept", 4);
    EXPECT_FALSE(second->getPresetContent(0, 1, block));
    EXPECT_EQ(block, juce::MemoryBlock("kept", 4));
    EXPECT_EQ(second->presetToXml(0, 1, false), nullptr);
    EXPECT_EQ(second->bankToXml(0, false), nullptr);

    // This returns true only if there still is something to catch up with, so the failed reads
    // above did not refresh the cache, unlike a refused change.
    ASSERT_TRUE(second->reloadIfChangedElsewhere());
    const auto exported = second->bankToXml(0, false);
    ASSERT_NE(exported, nullptr);
    // parseBankXml() takes ownership of an element, and `exported` is const and cannot be moved
    // from, so it gets a copy.
    const auto data = second->parseBankXml(std::make_unique<juce::XmlElement>(*exported), {});
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(data->presets.at(1).content, stateBlob("replaced"));
}
