/*
 * Runs the changing methods of PresetManager against a real database file and checks them through
 * the manager's getters, through SQL run on the file and through the recorded listener calls. The
 * first tests cover changes that succeed or are refused. The parameterized tests let a trigger
 * abort one step and compare snapshots from before and after it. The last tests put two managers
 * on one file, so that one of them works from an outdated cache. Listeners are attached after the
 * setup, so they record just the change under test.
 */
#include "PresetTestSupport.h"

using namespace vj;
using namespace vj::test;

namespace
{
using PresetChanges = DatabaseTest;

// The content is derived from the name, so a test can tell from the stored bytes alone which
// preset it has read.
PresetManager::PresetData presetData(const char* name, int flag = 0)
{
    PresetManager::PresetData data;
    data.name = name;
    data.flag = flag;
    data.content = stateBlob(name);
    data.productName = kProduct;
    return data;
}
} // namespace

TEST_F(PresetChanges, BanksAreInsertedAtAPositionLimitedToTheEnd)
{
    createDatabase();
    auto manager = makeManager(128);
    addBanks(*manager, {"A", "B", "C"});

    // With three banks, position 99 is cut to 3 and lands behind C. -1 appends, so "end" follows
    // "far", and 0 then pushes the other five up by one. That puts "far" at index 4, the bank the
    // getters below ask about.
    ASSERT_TRUE(manager->insertBank(99, "far", {}));
    ASSERT_TRUE(manager->insertBank(-1, "end", {}));
    ASSERT_TRUE(manager->insertBank(0, "first", "cond"));

    EXPECT_EQ(bankNames(*manager), (std::vector<std::string>{"first", "A", "B", "C", "far", "end"}));
    // In a manager of fixed size a new bank has its 128 slots from the start, and they are empty.
    EXPECT_EQ(manager->getNumPresets(4), 128);
    EXPECT_TRUE(manager->isBankEmpty(4));
    EXPECT_EQ(manager->getBankCreatedWithVersionCode(4), 65537);
    EXPECT_EQ(manager->getBankAllowCondition(0), "cond");
}

TEST_F(PresetChanges, MovingABankKeepsThePositionsDense)
{
    struct Case
    {
        int from, to;
        std::vector<std::string> expected;
    };
    // The target is the position the bank has afterwards: moving 0 to 2 takes A out, shifts B and
    // C down by one and leaves A last.
    const Case cases[] = {{0, 2, {"B", "C", "A"}}, {2, 0, {"C", "A", "B"}}, {1, 2, {"A", "C", "B"}}};

    createDatabase();
    for (const auto& c : cases)
    {
        // Each case needs a new file, because the move of the previous one left the banks in
        // another order.
        ASSERT_TRUE(file.deleteFile());
        createDatabase();
        auto manager = makeManager(0);
        addBanks(*manager, {"A", "B", "C"});

        ASSERT_TRUE(manager->moveBank(c.from, c.to));
        EXPECT_EQ(bankNames(*manager), c.expected);
        EXPECT_EQ(queryInts(file, "SELECT bankindex FROM banks ORDER BY bankindex"),
                  (std::vector<juce::int64>{0, 1, 2}));
        // A move onto the bank's own position is refused, unlike a rename to the same name, which
        // returns true.
        EXPECT_FALSE(manager->moveBank(1, 1));
    }
}

TEST_F(PresetChanges, DeletingABankRemovesItsSlotsAndContent)
{
    createDatabase();
    auto manager = makeManager(0);
    // Two presets in each of three banks make six rows in presets and six in presetcontents, so
    // four of each must remain once one bank is gone.
    addBanks(*manager, {"A", "B", "C"}, 2);

    ASSERT_TRUE(manager->deleteBank(1));
    EXPECT_EQ(bankNames(*manager), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(queryInt(file, "SELECT COUNT(1) FROM presets"), 4);
    EXPECT_EQ(queryInt(file, "SELECT COUNT(1) FROM presetcontents"), 4);
    // C has moved down from index 2 to 1 and kept its own slots.
    EXPECT_EQ(presetNames(*manager, 1), (std::vector<std::string>{"C/0", "C/1"}));
}

TEST_F(PresetChanges, SlotsAreInsertedAndDeletedOnlyInVariableSize)
{
    createDatabase();
    {
        // The number of slots is fixed at 4, so the three calls that would add or remove one are
        // refused.
        auto fixed = makeManager(4);
        addBanks(*fixed, {"F"});
        EXPECT_FALSE(fixed->storePresetData(true, 0, 0, presetData("x")));
        EXPECT_FALSE(fixed->insertEmptyPreset(0, 0));
        EXPECT_FALSE(fixed->deletePreset(0, 0));
        // The first argument chooses between inserting a new slot (true) and writing over the one
        // at the index (false). Writing over a slot keeps the count at 4, so a bank of fixed size
        // allows it.
        EXPECT_TRUE(fixed->storePresetData(false, 0, 2, presetData("stored", 3)));
        EXPECT_EQ(presetNames(*fixed, 0), (std::vector<std::string>{"", "", "stored", ""}));
        EXPECT_EQ(fixed->getPresetFlag(0, 2), 3);
    }

    // The bank F is still in the file at index 0, so V becomes bank 1.
    auto variable = makeManager(0);
    ASSERT_TRUE(variable->insertBank(-1, "V", {}));
    // -1 appends and other indices insert in front of the slot there. The bank grows from "a" to
    // "b, a" and then to "b, empty, a".
    ASSERT_TRUE(variable->storePresetData(true, 1, -1, presetData("a")));
    ASSERT_TRUE(variable->storePresetData(true, 1, 0, presetData("b")));
    ASSERT_TRUE(variable->insertEmptyPreset(1, 1));
    EXPECT_EQ(presetNames(*variable, 1), (std::vector<std::string>{"b", "", "a"}));

    ASSERT_TRUE(variable->deletePreset(1, 0));
    EXPECT_EQ(presetNames(*variable, 1), (std::vector<std::string>{"", "a"}));
    // Three blobs had been stored, "stored", "a" and "b", and deleting the preset b took its blob
    // along.
    EXPECT_EQ(queryInt(file, "SELECT COUNT(1) FROM presetcontents"), 2) << "the fixed bank's slot and 'a'";

    ASSERT_TRUE(variable->movePreset(1, 1, 0));
    EXPECT_EQ(presetNames(*variable, 1), (std::vector<std::string>{"a", ""}));
}

TEST_F(PresetChanges, MovingAPresetUpOrDownShiftsTheSlotsBetween)
{
    struct Case
    {
        int from, to;
        std::vector<std::string> expected;
    };
    // The second number is the index the preset has after the move. From 1 to 3, the presets at 2
    // and 3 step down by one; from 3 to 1, those at 1 and 2 step up. Presets outside that range,
    // here A/0 and A/4, stay where they are.
    const Case cases[] = {{1, 3, {"A/0", "A/2", "A/3", "A/1", "A/4"}},
                          {0, 4, {"A/1", "A/2", "A/3", "A/4", "A/0"}},
                          {3, 1, {"A/0", "A/3", "A/1", "A/2", "A/4"}},
                          {4, 0, {"A/4", "A/0", "A/1", "A/2", "A/3"}}};

    createDatabase();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        ASSERT_TRUE(file.deleteFile());
        createDatabase();
        auto manager = makeManager(0);
        addBanks(*manager, {"A"}, 5);

        ASSERT_TRUE(manager->movePreset(0, c.from, c.to));
        EXPECT_EQ(presetNames(*manager, 0), c.expected);
        // Read from the file itself, because a gap or a duplicate among the stored indices need
        // not show in the list of names.
        EXPECT_EQ(queryInts(file, "SELECT presetindex FROM presets ORDER BY presetindex"),
                  (std::vector<juce::int64>{0, 1, 2, 3, 4}));
    }
}

TEST_F(PresetChanges, EmptySlotsRefuseNamesAndFlagsButTakeContent)
{
    createDatabase();
    auto manager = makeManager(2);
    addBanks(*manager, {"A"});
    RecordingListener listener;
    manager->addListener(&listener);

    // Clearing a slot that is already empty succeeds without an announcement, while a name or a
    // flag for it is refused, since just a slot with content can carry them.
    EXPECT_TRUE(manager->clearPreset(0, 0));
    EXPECT_FALSE(manager->renamePreset(0, 0, "name"));
    EXPECT_FALSE(manager->setPresetFlag(0, 0, 1));
    EXPECT_TRUE(listener.calls.empty());

    // Content alone makes the slot count as filled. The flag of 0 further down shows that the
    // refused setPresetFlag left no 1 behind in the row.
    ASSERT_TRUE(manager->setPresetContent(0, 0, bytes("blob")));
    EXPECT_FALSE(manager->isPresetEmpty(0, 0));
    EXPECT_EQ(manager->getPresetName(0, 0), PresetManager::kUntitledName)
        << "its blank name under the name rule";
    EXPECT_EQ(manager->getPresetFlag(0, 0), 0);

    ASSERT_TRUE(manager->setPresetContent(0, 0, bytes("newer")));
    EXPECT_EQ(queryInt(file, "SELECT COUNT(1) FROM presetcontents"), 1) << "the old blob is deleted";
    manager->removeListener(&listener);
}

TEST_F(PresetChanges, UnchangedNamesAndFlagsWriteAndAnnounceNothing)
{
    createDatabase();
    auto manager = makeManager(0);
    addBanks(*manager, {"A"}, 1);
    ASSERT_TRUE(manager->setPresetFlag(0, 0, 5));

    RecordingListener listener;
    manager->addListener(&listener);
    // The triggers abort updates of both tables, so a call that wrote its unchanged value would
    // fail and return false. A result of true therefore shows that the write was skipped. They are
    // created after the setup, so they meet just the calls below.
    runSql(file,
           "CREATE TRIGGER no_updates BEFORE UPDATE ON banks BEGIN SELECT RAISE(ABORT, 'no'); END;"
           "CREATE TRIGGER no_preset_updates BEFORE UPDATE ON presets BEGIN SELECT RAISE(ABORT, 'no'); END;");

    EXPECT_TRUE(manager->renameBank(0, "A"));
    EXPECT_TRUE(manager->setBankAllowCondition(0, "", true));
    EXPECT_TRUE(manager->renamePreset(0, 0, "A/0"));
    EXPECT_TRUE(manager->setPresetFlag(0, 0, 5));
    EXPECT_TRUE(listener.calls.empty());
    manager->removeListener(&listener);
}

TEST_F(PresetChanges, ClearingABankEmptiesItsSlotsOnce)
{
    createDatabase();
    auto manager = makeManager(4);
    addBanks(*manager, {"A"}, 2);
    RecordingListener listener;
    manager->addListener(&listener);

    // Two of the four slots have content. Clearing removes both blobs but keeps the four slots,
    // and it is announced once for the bank instead of once for each slot.
    ASSERT_TRUE(manager->clearBank(0, true));
    EXPECT_TRUE(manager->isBankEmpty(0));
    EXPECT_EQ(manager->getNumPresets(0), 4);
    EXPECT_EQ(queryInt(file, "SELECT COUNT(1) FROM presetcontents"), 0);
    EXPECT_EQ(listener.calls, std::vector<std::string>{"bankCleared 0"});

    // With no content left, clearing the bank again returns false, unlike clearPreset, which
    // returns true for an empty slot.
    EXPECT_FALSE(manager->clearBank(0, true));
    manager->removeListener(&listener);
}

TEST_F(PresetChanges, BankDataFillsTheSlotsUpToEachEntry)
{
    PresetManager::BankData data;
    data.name = "Imported";
    data.allowCondition = "c";
    data.createdWithVersionCode = 65536;
    // Entries exist for 1 and 4 alone, so the slots 0, 2 and 3 have to be made as empty ones. A
    // bank of variable size ends at the highest entry and has 4 + 1 = 5 slots, while a fixed one
    // is filled up to 128.
    data.presets[1] = presetData("one", 1);
    data.presets[4] = presetData("four");

    createDatabase();
    for (const int size : {0, 128})
    {
        auto manager = makeManager(size);
        ASSERT_TRUE(manager->insertBankData(-1, data));
        // Both sizes run on the same file, so in the second round the bank of the first is already
        // there. The new bank is therefore looked up as the last one.
        const int bank = manager->getNumBanks() - 1;

        EXPECT_EQ(manager->getNumPresets(bank), size == 0 ? 5 : 128);
        // The code comes from the data here, whereas insertBank writes 65537 by itself.
        EXPECT_EQ(manager->getBankCreatedWithVersionCode(bank), 65536);
        EXPECT_EQ(manager->getPresetName(bank, 1), "one");
        EXPECT_EQ(manager->getPresetFlag(bank, 1), 1);
        EXPECT_EQ(manager->getPresetName(bank, 4), "four");
        for (const int empty : {0, 2, 3})
            EXPECT_TRUE(manager->isPresetEmpty(bank, empty));
        juce::MemoryBlock block;
        ASSERT_TRUE(manager->getPresetContent(bank, 4, block));
        EXPECT_EQ(block, stateBlob("four"));
    }
}

TEST_F(PresetChanges, AReadOnlyManagerRefusesEveryChange)
{
    createDatabase();
    {
        // A read-only manager can't fill the file, so a writable one does it and goes out of scope
        // first.
        auto writer = makeManager(0);
        addBanks(*writer, {"A", "B"}, 2);
    }
    auto manager = makeManager(0, false);
    // Methods that write to the database belong in this table. The bank and slot indices used here
    // exist in the file, so a result of false can't be put down to a bad index.
    const std::function<bool(PresetManager&)> changes[] = {
        [](PresetManager& m) { return m.insertBank(-1, "x", {}); },
        [](PresetManager& m) { return m.renameBank(0, "x"); },
        [](PresetManager& m) { return m.setBankAllowCondition(0, "x", true); },
        [](PresetManager& m) { return m.moveBank(0, 1); },
        [](PresetManager& m) { return m.clearBank(0, true); },
        [](PresetManager& m) { return m.deleteBank(0); },
        [](PresetManager& m) { return m.insertBankData(0, {}); },
        [](PresetManager& m) { return m.storePresetData(false, 0, 0, presetData("x")); },
        [](PresetManager& m) { return m.insertEmptyPreset(0, 0); },
        [](PresetManager& m) { return m.deletePreset(0, 0); },
        [](PresetManager& m) { return m.setPresetFlag(0, 0, 9); },
        [](PresetManager& m) { return m.setPresetContent(0, 0, bytes("x")); },
        [](PresetManager& m) { return m.renamePreset(0, 0, "x"); },
        [](PresetManager& m) { return m.clearPreset(0, 0); },
        [](PresetManager& m) { return m.movePreset(0, 0, 1); },
        [](PresetManager& m) { return m.setUserVersion(3); },
    };
    for (const auto& change : changes)
        EXPECT_FALSE(change(*manager));

    EXPECT_EQ(bankNames(*manager), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(presetNames(*manager, 0), (std::vector<std::string>{"A/0", "A/1"}));
}

//==============================================================================
// A statement that fails in the middle of a change, or a commit that fails, leaves the database
// and the cache as they were, announces nothing and returns false. Triggers make SQLite refuse
// exactly one step of each change.

namespace
{
// One change and the trigger that stops it part way. The trigger must be called t, because the
// test drops it by that name. The change runs twice, refused first and then with the trigger gone,
// so it has to be valid on the same starting data both times.
struct FailureCase
{
    const char* name;
    // 0 gives banks of variable size; another number is the fixed count of slots in a bank.
    int presetsPerBank;
    const char* trigger;
    std::function<bool(PresetManager&)> change;

    // GoogleTest finds this overload through the argument's type and prints the case name with it;
    // otherwise a failing case would be shown as raw bytes.
    friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

std::vector<FailureCase> failureCases()
{
    // The WHEN clauses are written for the test's data, three banks with two presets each.
    // InsertBankSlotRows refuses the highest of the new bank's slots 0 to 3. MoveBankAfterTheShift
    // refuses just the row that goes from 0 to 2 and lets B and C shift.
    // CommitRefusedByAForeignKey lets the rename itself pass but adds a preset for bank 999, which
    // has no row.
    return {
        {"InsertBankSlotRows", 4,
         "CREATE TRIGGER t BEFORE INSERT ON presets WHEN NEW.presetindex = 3 BEGIN SELECT RAISE(ABORT, 'x'); "
         "END",
         [](PresetManager& m) { return m.insertBank(0, "new", {}); }},
        {"DeleteBankAfterItsContent", 0,
         "CREATE TRIGGER t BEFORE DELETE ON banks BEGIN SELECT RAISE(ABORT, 'x'); END",
         [](PresetManager& m) { return m.deleteBank(0); }},
        {"MoveBankAfterTheShift", 0,
         "CREATE TRIGGER t BEFORE UPDATE OF bankindex ON banks WHEN NEW.bankindex = 2 AND OLD.bankindex = 0 "
         "BEGIN SELECT RAISE(ABORT, 'x'); END",
         [](PresetManager& m) { return m.moveBank(0, 2); }},
        {"ReplaceAfterDeletingTheOldContent", 0,
         "CREATE TRIGGER t BEFORE INSERT ON presetcontents BEGIN SELECT RAISE(ABORT, 'x'); END",
         [](PresetManager& m)
         {
             // The preset has no content, yet storing it still inserts a row into presetcontents;
             // without that insert the trigger would not fire.
             PresetManager::PresetData d;
             d.name = "new";
             return m.storePresetData(false, 0, 0, d);
         }},
        {"ClearBankAtItsLastSlot", 4,
         "CREATE TRIGGER t BEFORE DELETE ON presetcontents WHEN (SELECT presetindex FROM presets WHERE "
         "contentid = OLD.contentid) = 0 BEGIN SELECT RAISE(ABORT, 'x'); END",
         [](PresetManager& m) { return m.clearBank(0, true); }},
        {"DeletePresetShift", 0,
         "CREATE TRIGGER t BEFORE UPDATE OF presetindex ON presets BEGIN SELECT RAISE(ABORT, 'x'); END",
         [](PresetManager& m) { return m.deletePreset(0, 0); }},
        {"CommitRefusedByAForeignKey", 0,
         "CREATE TRIGGER t AFTER UPDATE OF name ON banks BEGIN INSERT INTO presets (bankid, presetindex, "
         "name) "
         "VALUES (999, 0, 'orphan'); END",
         [](PresetManager& m) { return m.renameBank(0, "renamed"); }},
        {"BankDataContent", 0,
         "CREATE TRIGGER t BEFORE INSERT ON presetcontents WHEN length(NEW.content) = 2 BEGIN SELECT "
         "RAISE(ABORT, "
         "'x'); END",
         [](PresetManager& m)
         {
             // The blob "1" is one byte long and passes the trigger, while "22" has the length of
             // 2 that it refuses. The new bank and whatever was stored for it must be taken back.
             PresetManager::BankData data;
             data.name = "bank";
             data.presets[0].content = bytes("1");
             data.presets[1].content = bytes("22");
             return m.insertBankData(1, data);
         }},
    };
}

class FailedChange : public ::testing::TestWithParam<FailureCase>
{
protected:
    TemporaryFolder folder;
    // Has to stay below folder, because members are initialized in the order of their declaration
    // and this one uses the folder.
    juce::File file = folder.file("presets.db");

    // Holds the rows found in the file next to what the manager's cache reports, so a difference
    // in either one makes two snapshots unequal.
    struct Snapshot
    {
        std::vector<juce::int64> rows;
        std::vector<std::string> banks;
        std::vector<std::string> presets;
        bool operator==(const Snapshot& o) const
        {
            return rows == o.rows && banks == o.banks && presets == o.presets;
        }
    };

    Snapshot snapshot(const PresetManager& m)
    {
        Snapshot s;
        // Each row is packed into one number: bank 2 at index 1 gives 2000001, and preset 5 at
        // slot 1 with content 7 gives 5001007. The parts stay apart as long as slot indices and
        // content ids are below 1000, as they are with these few presets.
        s.rows = queryInts(
            file, "SELECT bankid * 1000000 + bankindex FROM banks UNION ALL SELECT presetid * 1000000 "
                  "+ presetindex * 1000 + IFNULL(contentid, 0) FROM presets UNION ALL SELECT "
                  "contentid FROM presetcontents");
        for (int b = 0; b < m.getNumBanks(); ++b)
        {
            s.banks.push_back(m.getBankName(b).toStdString());
            // The id goes in beside the name, so a slot whose row was replaced under a new id
            // counts as changed even if its name is the same.
            for (int p = 0; p < m.getNumPresets(b); ++p)
                s.presets.push_back(m.getPresetName(b, p).toStdString() + "#" +
                                    std::to_string(m.getPresetId(b, p)));
        }
        return s;
    }
};
} // namespace

TEST_P(FailedChange, LeavesDatabaseAndCacheAsTheyWere)
{
    ASSERT_TRUE(PresetManager::createDatabase(file));
    PresetManager manager(kProduct, GetParam().presetsPerBank, file);
    ASSERT_TRUE(manager.open(true));
    addBanks(manager, {"A", "B", "C"}, 2);

    // The trigger is added after the banks are filled, because some of the triggers refuse the
    // very inserts that addBanks needs.
    runSql(file, GetParam().trigger);
    const auto before = snapshot(manager);
    RecordingListener listener;
    MessageRecorder messages(manager);
    manager.addListener(&listener);

    EXPECT_FALSE(GetParam().change(manager));
    EXPECT_FALSE(manager.getLastError().isEmpty());
    // SQLite's own reason stays in the text, also when the commit failed and was rolled back.
    EXPECT_TRUE(manager.getLastError().contains(" (")) << manager.getLastError();
    EXPECT_TRUE(snapshot(manager) == before);
    EXPECT_TRUE(listener.calls.empty());
    // Changes are announced through listeners and through messages, and a failed one must stay
    // silent on both.
    EXPECT_TRUE(messages.deliver().empty());

    // The manager stays usable once the cause is gone.
    runSql(file, "DROP TRIGGER t");
    EXPECT_TRUE(GetParam().change(manager)) << manager.getLastError();
    // A success clears the text left by the failure before it.
    EXPECT_TRUE(manager.getLastError().isEmpty());
    manager.removeListener(&listener);
}

// The case names become part of the test names, so they must differ and be made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Steps, FailedChange, ::testing::ValuesIn(failureCases()),
                         [](const auto& info) { return std::string(info.param.name); });

//==============================================================================
// Two processes on one file: each manager has its own connection and cache.

TEST_F(PresetChanges, AChangeThroughAStaleCacheFailsReloadsAndLeavesTheOtherProcessPresetAlone)
{
    using Change = std::function<bool(PresetManager&)>;
    // The changes aim at slot 1 of bank 0 or at bank 0 as a whole, which the first manager alters
    // before they run.
    const std::pair<const char*, Change> changes[] = {
        {"store", [](PresetManager& m) { return m.setPresetContent(0, 1, stateBlob("stale")); }},
        {"replace", [](PresetManager& m) { return m.storePresetData(false, 0, 1, presetData("stale")); }},
        {"rename", [](PresetManager& m) { return m.renamePreset(0, 1, "stale"); }},
        {"flag", [](PresetManager& m) { return m.setPresetFlag(0, 1, 1); }},
        {"clear", [](PresetManager& m) { return m.clearPreset(0, 1); }},
        {"delete", [](PresetManager& m) { return m.deletePreset(0, 1); }},
        {"move", [](PresetManager& m) { return m.movePreset(0, 1, 0); }},
        {"clear the bank", [](PresetManager& m) { return m.clearBank(0, true); }},
        {"delete the bank", [](PresetManager& m) { return m.deleteBank(0); }},
    };

    for (const auto& [name, change] : changes)
    {
        file.deleteFile();
        createDatabase();
        auto first = makeManager(0);
        addBanks(*first, {"first"}, 2);
        ASSERT_TRUE(first->insertBank(-1, "second", {}));
        auto second = makeManager(0);
        // The second manager's cache goes on holding this id after the first one has deleted the
        // row.
        const auto staleId = second->getPresetId(0, 1);

        // The first process deletes the last preset and stores a new one, which older files gave
        // the deleted row's ids.
        ASSERT_TRUE(first->deletePreset(0, 1));
        ASSERT_TRUE(first->storePresetData(true, 1, 0, presetData("other")));
        // Ids must not be used again. If the new preset had the deleted row's id, a write by the
        // id in the stale cache would land in the other manager's preset.
        ASSERT_GT(first->getPresetId(1, 0), staleId) << name;

        juce::MemoryBlock read;
        // The row is gone, so the read fails and leaves the block empty instead of handing out
        // another preset's bytes.
        EXPECT_FALSE(second->getPresetContent(0, 1, read)) << name;
        EXPECT_TRUE(read.isEmpty()) << name;

        EXPECT_FALSE(change(*second)) << name;
        EXPECT_TRUE(second->getLastError().contains("another program")) << name;
        // The refused change has reloaded the second manager's cache, so it lists the current
        // presets without a call to reloadCache.
        EXPECT_EQ(presetNames(*second, 0), std::vector<std::string>{"first/0"}) << name;
        EXPECT_EQ(presetNames(*second, 1), std::vector<std::string>{"other"}) << name;

        // The rows of "first/0" and "other": the refused change neither removed one nor added one.
        EXPECT_EQ(queryInt(file, "SELECT COUNT(1) FROM presets"), 2) << name;
        // The first manager answers from a cache too, so it is read again before it is asked what
        // the file holds.
        ASSERT_TRUE(first->reloadCache());
        EXPECT_EQ(presetNames(*first, 1), std::vector<std::string>{"other"}) << name;
        EXPECT_EQ(first->getPresetFlag(1, 0), 0) << name;
        juce::MemoryBlock other;
        ASSERT_TRUE(first->getPresetContent(1, 0, other));
        EXPECT_EQ(other, stateBlob("other")) << name;
    }
}

TEST_F(PresetChanges, ACacheIsReadAgainWhenAnotherConnectionChangedTheFile)
{
    createDatabase();
    auto first = makeManager(0);
    addBanks(*first, {"first"}, 2);
    auto second = makeManager(0);

    EXPECT_FALSE(second->reloadIfChangedElsewhere());
    ASSERT_TRUE(first->renamePreset(0, 0, "renamed"));
    ASSERT_TRUE(first->insertBank(-1, "added", {}));
    // The getter answers from the cache, which keeps the old name until the reload in the next
    // line.
    EXPECT_EQ(second->getPresetName(0, 0), "first/0");
    EXPECT_TRUE(second->reloadIfChangedElsewhere());
    EXPECT_EQ(second->getPresetName(0, 0), "renamed");
    EXPECT_EQ(bankNames(*second), (std::vector<std::string>{"first", "added"}));
    // A change is reported once; with nothing new in the file the next check returns false.
    EXPECT_FALSE(second->reloadIfChangedElsewhere());

    // A change of a row the other process left as it was goes through on a cache that lags behind.
    ASSERT_TRUE(first->renamePreset(0, 0, "again"));
    EXPECT_TRUE(second->setPresetContent(0, 1, stateBlob("kept")));
    // The write has also brought in the name the first manager gave slot 0, so the cache was
    // refreshed along the way.
    EXPECT_EQ(second->getPresetName(0, 0), "again");
    // Seen from the first manager, the content written by the second is a change made elsewhere.
    EXPECT_TRUE(first->reloadIfChangedElsewhere());
    juce::MemoryBlock kept;
    ASSERT_TRUE(first->getPresetContent(0, 1, kept));
    EXPECT_EQ(kept, stateBlob("kept"));
}
