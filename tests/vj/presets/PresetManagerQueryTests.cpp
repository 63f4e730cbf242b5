/*
 * Checks what PresetManager answers when it is closed, when a position does not exist and when
 * content is missing, and how it announces changes. The query tests set up banks through the
 * manager and read them back, often with a pre-filled block to see whether a failed read touches
 * it. The announcement tests run a table of changes, each on a fresh database with the same three
 * banks, and expect exactly one message and one listener call for each change.
 */
#include "PresetTestSupport.h"

using namespace vj;
using namespace vj::test;

namespace
{
using PresetQueries = DatabaseTest;

// Refuses just the condition "refused". Every other one is allowed, including the empty condition
// of banks that have none.
class RefuseCondition : public PresetManager::BankConditionEvaluator
{
public:
    bool isAllowed(const juce::String& condition) override { return condition != "refused"; }
};
} // namespace

TEST_F(PresetQueries, AClosedManagerAnswersEveryQueryWithoutTheCache)
{
    createDatabase();
    auto manager = makeManager(0);
    addBanks(*manager, {"A"}, 1);
    manager->close(false);

    // Filled beforehand so that the last check can tell an untouched block from one that a failed
    // read emptied.
    juce::MemoryBlock block = bytes("kept");
    EXPECT_FALSE(manager->isOpen());
    EXPECT_EQ(manager->getNumBanks(), 0);
    EXPECT_EQ(manager->getNumPresets(0), 0);
    EXPECT_EQ(manager->getBankName(0), "");
    EXPECT_EQ(manager->getBankCreatedWithVersionCode(0), -1);
    EXPECT_FALSE(manager->isBankAvailable(0));
    EXPECT_TRUE(manager->isBankEmpty(0));
    EXPECT_EQ(manager->getPresetId(0, 0), -1);
    EXPECT_EQ(manager->getPresetName(0, 0), "");
    EXPECT_TRUE(manager->isPresetEmpty(0, 0));
    EXPECT_FALSE(manager->getPresetContent(0, 0, block));
    EXPECT_FALSE(manager->findPresetById(1).has_value());
    EXPECT_EQ(block, bytes("kept"));
}

TEST_F(PresetQueries, PositionsOutsideTheCacheAreAnsweredAsEmpty)
{
    createDatabase();
    auto manager = makeManager(0);
    addBanks(*manager, {"A"}, 2);

    // The database has one bank with two presets, so only {0, 0} and {0, 1} exist. {1, 0} and {0,
    // 2} lie just behind the end, where an off-by-one error would show.
    const std::pair<int, int> outside[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 2}, {1000000, 1000000}};
    for (const auto& [bank, preset] : outside)
    {
        juce::MemoryBlock block;
        EXPECT_EQ(manager->getPresetId(bank, preset), -1);
        EXPECT_TRUE(manager->isPresetEmpty(bank, preset));
        EXPECT_FALSE(manager->getPresetContent(bank, preset, block));
        // Changes must be refused at such positions too, not just queries. The names compared at
        // the end show that nothing was written.
        EXPECT_FALSE(manager->renamePreset(bank, preset, "x"));
        EXPECT_FALSE(manager->setPresetContent(bank, preset, bytes("x")));
        EXPECT_EQ(manager->presetToXml(bank, preset, false), nullptr);
    }
    EXPECT_EQ(manager->getBankName(1), "");
    // The bank to move exists, but with a single bank the target 1 does not.
    EXPECT_FALSE(manager->moveBank(0, 1));
    EXPECT_FALSE(manager->deleteBank(5));
    EXPECT_EQ(presetNames(*manager, 0), (std::vector<std::string>{"A/0", "A/1"}));
}

TEST_F(PresetQueries, ContentIsReadOnDemandAndAnEmptySlotLeavesTheBlockAlone)
{
    createDatabase();
    // Banks have two slots and addBanks() fills one, so slot 1 is the empty slot read below.
    auto manager = makeManager(2);
    addBanks(*manager, {"A"}, 1);

    juce::MemoryBlock block = bytes("kept");
    EXPECT_FALSE(manager->getPresetContent(0, 1, block));
    EXPECT_EQ(block, bytes("kept"));

    ASSERT_TRUE(manager->getPresetContent(0, 0, block));
    EXPECT_EQ(block, stateBlob("A/0"));
    ASSERT_TRUE(manager->getPresetContentById(manager->getPresetId(0, 0), block));
    EXPECT_EQ(block, stateBlob("A/0"));

    // A content row that went missing behind the manager's back is a failed read, never an empty
    // preset.
    runSql(file, "PRAGMA foreign_keys = 0; DELETE FROM presetcontents;");
    // The slot still exists and has its id, so the failure has to come from the read itself. The
    // block keeps the content of the last successful read.
    EXPECT_FALSE(manager->getPresetContent(0, 0, block));
    EXPECT_FALSE(manager->getPresetContentById(manager->getPresetId(0, 0), block));
    EXPECT_EQ(block, stateBlob("A/0"));
}

TEST_F(PresetQueries, PresetsAreFoundByIdInBankAndSlotOrder)
{
    createDatabase();
    auto manager = makeManager(0);
    addBanks(*manager, {"A", "B"}, 3);

    const auto id = manager->getPresetId(1, 2);
    int bank = -1, preset = -1;
    // One overload fills in the two positions and returns whether the id was found, the other
    // returns an optional.
    ASSERT_TRUE(manager->findPresetById(id, bank, preset));
    EXPECT_EQ(std::make_pair(bank, preset), std::make_pair(1, 2));
    EXPECT_FALSE(manager->findPresetById(id + 1000).has_value());
}

TEST_F(PresetQueries, EmptyBanksDependOnTheBankSize)
{
    createDatabase();
    {
        // The inner block ends this manager before one with another bank size opens the same file.
        auto fixed = makeManager(4);
        addBanks(*fixed, {"A"});
        EXPECT_EQ(fixed->getNumPresets(0), 4);
        // With a fixed size the four slots are always there, so a bank is empty when none of them
        // holds a preset.
        EXPECT_TRUE(fixed->isBankEmpty(0));
    }
    auto variable = makeManager(0);
    ASSERT_TRUE(variable->insertBank(-1, "V", {}));
    EXPECT_TRUE(variable->isBankEmpty(1));
    ASSERT_TRUE(variable->insertEmptyPreset(1, 0));
    // With a variable size the number of slots decides: a single slot, though empty itself, makes
    // the bank count as not empty.
    EXPECT_FALSE(variable->isBankEmpty(1));
}

TEST_F(PresetQueries, ARefusedBankIsReevaluatedAfterEveryChange)
{
    createDatabase();
    auto manager = makeManager(0);
    ASSERT_TRUE(manager->insertBank(-1, "open", {}));
    ASSERT_TRUE(manager->insertBank(-1, "closed", "refused"));

    RecordingListener listener;
    manager->addListener(&listener);
    EXPECT_TRUE(manager->setBankConditionEvaluator(std::make_unique<RefuseCondition>()));
    EXPECT_TRUE(manager->isBankAvailable(0));
    EXPECT_FALSE(manager->isBankAvailable(1));

    ASSERT_TRUE(manager->renameBank(0, "still open"));
    // The first call comes from setting the evaluator. The rename adds the other two, with the
    // availability announced before the change itself.
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"banksAvailabilityChanged",
                                                        "banksAvailabilityChanged", "bankChanged 0"}));
    EXPECT_FALSE(manager->isBankAvailable(1));
    manager->removeListener(&listener);
}

//==============================================================================
// Every change is announced as a "pm_" message and through the listener, with the positions
// the items had before the change (the new one for insertions).

namespace
{
// One row of the table: a change, and the message and listener call it must cause.
struct AnnouncementCase
{
    // Also becomes the last part of the test's name, so it must be unique and made of letters,
    // digits or underscores.
    const char* name;
    // 0 lets the banks grow and shrink. With 4, the three presets put into each bank leave slot 3
    // empty.
    int presetsPerBank;
    std::function<bool(PresetManager&)> change;
    const char* message;
    const char* listenerCall;

    // GoogleTest finds this function by itself and prints the name in failure reports instead of
    // the raw bytes of the struct.
    friend void PrintTo(const AnnouncementCase& c, std::ostream* os) { *os << c.name; }
};

std::vector<AnnouncementCase> announcementCases()
{
    // Captured by value in the cases below, because they are run long after this function has
    // returned.
    const auto data = []
    {
        PresetManager::PresetData d;
        d.name = "new";
        d.content = stateBlob("new");
        return d;
    };
    // The positions refer to banks A, B, C with presets 0 to 2 each. Appending is the case to
    // watch: insertEmptyPreset(2, -1) is announced with the position the slot received, 3, and not
    // with the -1 that was passed.
    return {
        {"InsertBank", 0, [](PresetManager& m) { return m.insertBank(1, "X", {}); }, "pm_bi;1",
         "bankInserted 1"},
        {"DeleteBank", 0, [](PresetManager& m) { return m.deleteBank(2); }, "pm_bd;2", "bankDeleted 2"},
        {"ClearBank", 4, [](PresetManager& m) { return m.clearBank(1, true); }, "pm_be;1", "bankCleared 1"},
        {"RenameBank", 0, [](PresetManager& m) { return m.renameBank(2, "Z"); }, "pm_bh;2", "bankChanged 2"},
        {"SetBankCondition", 0, [](PresetManager& m) { return m.setBankAllowCondition(0, "c", true); },
         "pm_bh;0", "bankChanged 0"},
        {"MoveBank", 0, [](PresetManager& m) { return m.moveBank(0, 2); }, "pm_bm;0;2", "bankMoved 0 2"},
        {"InsertPreset", 0, [data](PresetManager& m) { return m.storePresetData(true, 1, 1, data()); },
         "pm_pi;1;1", "presetInserted 1 1"},
        {"InsertEmptyPreset", 0, [](PresetManager& m) { return m.insertEmptyPreset(2, -1); }, "pm_pi;2;3",
         "presetInserted 2 3"},
        {"DeletePreset", 0, [](PresetManager& m) { return m.deletePreset(1, 2); }, "pm_pd;1;2",
         "presetDeleted 1 2"},
        {"ReplacePreset", 4, [data](PresetManager& m) { return m.storePresetData(false, 2, 3, data()); },
         "pm_ph;2;3", "presetChanged 2 3"},
        {"FlagPreset", 0, [](PresetManager& m) { return m.setPresetFlag(0, 1, 1); }, "pm_ph;0;1",
         "presetChanged 0 1"},
        {"SetContent", 0, [](PresetManager& m) { return m.setPresetContent(0, 0, bytes("c")); }, "pm_ph;0;0",
         "presetChanged 0 0"},
        {"RenamePreset", 0, [](PresetManager& m) { return m.renamePreset(2, 0, "r"); }, "pm_ph;2;0",
         "presetChanged 2 0"},
        {"ClearPreset", 4, [](PresetManager& m) { return m.clearPreset(1, 1); }, "pm_ph;1;1",
         "presetChanged 1 1"},
        {"MovePreset", 0, [](PresetManager& m) { return m.movePreset(2, 0, 2); }, "pm_pm;2;0;2",
         "presetMoved 2 0 2"},
    };
}

class Announcements : public ::testing::TestWithParam<AnnouncementCase>
{
protected:
    TemporaryFolder folder;
};
} // namespace

TEST_P(Announcements, AreSentOnceAsMessageAndListenerCall)
{
    const auto file = folder.file("presets.db");
    ASSERT_TRUE(PresetManager::createDatabase(file));
    PresetManager manager(kProduct, GetParam().presetsPerBank, file);
    ASSERT_TRUE(manager.open(true));
    addBanks(manager, {"A", "B", "C"}, 3);

    RecordingListener listener;
    MessageRecorder messages(manager);
    // Takes out whatever the setup left waiting, so that the second deliver() returns only
    // messages of the tested change.
    messages.deliver();
    manager.addListener(&listener);

    ASSERT_TRUE(GetParam().change(manager)) << manager.getLastError();

    // The whole list is compared, so a repeated or additional call fails as surely as a missing
    // one.
    EXPECT_EQ(listener.calls, std::vector<std::string>{GetParam().listenerCall});
    EXPECT_EQ(messages.deliver(), std::vector<std::string>{GetParam().message});
    manager.removeListener(&listener);
}

// Names each test after its case, such as
// "Changes/Announcements.AreSentOnceAsMessageAndListenerCall/MoveBank", instead of by a number
// that shifts when a case is added.
INSTANTIATE_TEST_SUITE_P(Changes, Announcements, ::testing::ValuesIn(announcementCases()),
                         [](const auto& info) { return std::string(info.param.name); });
