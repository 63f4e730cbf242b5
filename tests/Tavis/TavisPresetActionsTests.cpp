/*
 * Drives the preset actions of the editor from end to end: walking, saving, renaming, deleting,
 * importing, exporting, and copying the state. The fixture pairs a live product core with a preset
 * database of its own, and scripted dialogs stand in for the user. A test queues answers, calls an
 * action, then checks the dialogs that were raised, the database and the core's source preset. One
 * parameter serves as a marker for which state was stored or loaded. Some tests reach past the
 * actions to the database, the clipboard or the disk to set up conditions that the actions alone
 * would not produce.
 */
#include "Tavis/app_Vantor/ProductFixture.h"
#include "vj/gui/AlertWindowDriver.h"
#include "vj/gui/ScriptedDialogs.h"

#include "Tavis/TavisAlertWindowLookAndFeel.h"
#include "Tavis/TavisBanksAndPresetsPanel.h"
#include "Tavis/TavisPresetActions.h"
#include "Tavis/TavisResources.h"
#include "vj/core/PluginResources.h"
#include "vj/core/PreferencesSet.h"
#include "vj/core/StateBlob.h"
#include "vj/presets/PresetFileReader.h"

namespace
{
// The marker parameter: tests give each state its own value here and later recognise the state by
// it.
const vj::ParameterRef threshold{0, "threshold"};

/** A product core and a preset database of its own (variable or fixed bank size) with one bank. */
class PresetActionsTest : public ProductTest
{
protected:
    // The base fixture has to be ready before a processor is created, and the core must exist
    // before useDatabase builds the actions on it.
    void SetUp() override
    {
        ProductTest::SetUp();
        processor = createProcessor();
        core = coreOf(*processor);
        ASSERT_NE(core, nullptr) << vj::PluginResources::getInitialisationError();
        useDatabase(0);
    }

    // Takes things down in reverse order of dependence: the actions were built on the core and the
    // presets, and the core was obtained from the processor. After the processor is gone, core
    // must not be used.
    void TearDown() override
    {
        actions.reset();
        presets.reset();
        processor.reset();
        ProductTest::TearDown();
    }

    // Replaces the database and the actions, and may be called again within a test because each
    // call makes a new file with a unique name. A presetsPerBank of 0 gives a bank that grows and
    // shrinks; a positive number gives that many permanent slots. Pointers or slots from the
    // earlier database mean nothing afterwards.
    void useDatabase(int presetsPerBank, bool useBanks = false)
    {
        actions.reset();
        presets.reset();
        const auto file = userFolder().getChildFile("test-" + juce::Uuid().toString() + ".db");
        ASSERT_TRUE(vj::PresetManager::createDatabase(file));
        presets = std::make_unique<vj::PresetManager>("Tavi Vantor", presetsPerBank, file);
        ASSERT_TRUE(presets->open(true));
        ASSERT_TRUE(presets->insertBank(0, "Presets", {}));
        actions = std::make_unique<TavisPresetActions>(*core, *presets, useBanks);
    }

    /** Stores a preset whose threshold sits at the normalised value, in the next free slot. */
    int addPreset(const juce::String& name, float normalised, int bank = 0)
    {
        // Capturing the state goes through the live core, so the threshold stays at this value
        // after the call. Tests that need another current state must load or set it afterwards.
        core->setParameterNormalised(threshold, normalised, true);
        vj::PresetManager::PresetData data;
        data.name = name;
        data.productName = "Tavi Vantor";
        core->writeState(data.content, vj::PluginCore::kPresetState);
        if (presets->hasFixedBankSize())
        {
            // In a fixed bank the count includes empty slots, so the first empty one is searched
            // for and filled in place. A full bank records a failure and returns -1.
            for (int slot = 0; slot < presets->getNumPresets(bank); ++slot)
                if (presets->isPresetEmpty(bank, slot))
                {
                    EXPECT_TRUE(presets->storePresetData(false, bank, slot, data));
                    return slot;
                }
            ADD_FAILURE() << "bank full";
            return -1;
        }
        // A growing bank appends instead, so the new preset has the last index, the count less
        // one.
        EXPECT_TRUE(presets->storePresetData(true, bank, -1, data));
        return presets->getNumPresets(bank) - 1;
    }

    // Loads the stored content into a separate processor, which leaves the core under test and its
    // dirty flag alone. When the content cannot be read the answer is -1, which lies outside the
    // normalised range and so cannot match an expected value.
    float storedThreshold(int bank, int slot)
    {
        juce::MemoryBlock content;
        if (!presets->getPresetContent(bank, slot, content))
            return -1.0f;
        auto probe = createProcessor();
        auto* other = coreOf(*probe);
        other->readState(content.getData(), content.getSize(), vj::PluginCore::kPresetState);
        return other->getParameterNormalised(threshold);
    }

    juce::String sourceName() const { return core->getSetup()->getSourcePresetName(); }
    juce::String sourceId() const { return core->getSetup()->getSourcePresetId(); }

    /** The flat index as "name@slot" entries joined by ", ". */
    juce::String indexNames() const
    {
        // The bank is left out, so entries from different banks with the same name and slot would
        // look alike; the tests using this work within bank 0.
        juce::StringArray names;
        for (const auto& e : actions->getPresetNameIndex())
            names.add(e.name + "@" + juce::String(e.slot));
        return names.joinIntoString(", ");
    }

    static void setPreference(int id, const juce::var& value)
    {
        vj::PluginResources::getInstance()->getPreferences()->setValue(id, value, false, true);
    }

    /** Runs the action of the menu item with that text; false when there is none or it is disabled. */
    static bool choose(const juce::PopupMenu& menu, const juce::String& text)
    {
        // The iterator also enters submenus, and the first usable item with the text is taken. The
        // action runs right here, so its effects can be checked as soon as this returns.
        for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
        {
            auto& item = it.getItem();
            if (item.text == text && item.isEnabled && item.action)
            {
                item.action();
                return true;
            }
        }
        return false;
    }

    // The pointer refers into the menu, which must outlive its use. A menu passed as a temporary
    // lasts until the end of the full expression, long enough to read one field. The answer is
    // null when no item has the text.
    static const juce::PopupMenu::Item* findItem(const juce::PopupMenu& menu, const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
            if (it.getItem().text == text)
                return &it.getItem();
        return nullptr;
    }

    // Creates the folder when needed, so a test can use the result at once and call this as often
    // as it likes.
    juce::File scratchFolder()
    {
        auto folder = userFolder().getChildFile("exchange");
        folder.createDirectory();
        return folder;
    }

    // Answers are taken from the queues texts, buttons and files, and what was asked is recorded.
    // A std::nullopt or an exhausted text queue cancels a name prompt. With no button queued a
    // question is answered by going ahead, which several tests below use without saying so.
    vj::test::ScriptedDialogs dialogs;
    std::unique_ptr<juce::AudioProcessor> processor;
    // Not owned: it points to the core of processor and is valid only as long as that lives.
    Core* core = nullptr;
    std::unique_ptr<vj::PresetManager> presets;
    std::unique_ptr<TavisPresetActions> actions;
};

//==============================================================================
TEST_F(PresetActionsTest, TheFlatIndexListsPresetsByNameAndKeepsEveryPresetOfAName)
{
    addPreset("B", 0.1f);
    addPreset("A", 0.2f);
    addPreset("C", 0.3f);
    addPreset("A", 0.4f);
    EXPECT_EQ(indexNames(), "A@1, A@3, B@0, C@2");

    // Slots behind the deleted one move down: with B gone from slot 0, the two A presets go from 1
    // and 3 to 0 and 2, and C goes from 2 to 1.
    presets->deletePreset(0, 0);
    EXPECT_EQ(indexNames(), "A@0, A@2, C@1") << "the index follows the database";
}

TEST_F(PresetActionsTest, NextAndPreviousWalkTheIndexAndWrapAround)
{
    addPreset("B", 0.1f);
    addPreset("A", 0.2f);
    addPreset("C", 0.3f);
    addPreset("A", 0.4f);

    // A loadedSlot of -1 stands for no source preset at all. Next then begins at the front of the
    // index, A@1, and previous at its end, C@2. From C@2, next wraps round to A@1.
    struct Step
    {
        int loadedSlot;
        bool next;
        int expectedSlot;
    };
    // Index order: A@1, A@3, B@0, C@2.
    for (const auto& step : {Step{2, true, 1}, Step{2, false, 0}, Step{1, true, 3}, Step{3, false, 1},
                             Step{3, true, 0}, Step{-1, true, 1}, Step{-1, false, 2}})
    {
        if (step.loadedSlot >= 0)
            ASSERT_TRUE(core->loadPreset(*presets, 0, step.loadedSlot).isEmpty());
        else
            core->setSourcePreset({}, {}, {});
        actions->loadAdjacentPreset(step.next);
        // Compared by id, because two of the presets share the name A and the name could not tell
        // which one was loaded.
        EXPECT_EQ(sourceId(), juce::String(presets->getPresetId(0, step.expectedSlot)))
            << "from slot " << step.loadedSlot << (step.next ? " next" : " previous");
    }
}

TEST_F(PresetActionsTest, BanksModeWalksEveryBankAndComesBackToASinglePreset)
{
    useDatabase(0, true);
    ASSERT_TRUE(presets->insertBank(1, "Second", {}));
    // Bank 0 stays empty here, so the walk has to pass over an empty bank and arrive at the same
    // preset in both directions.
    const int only = addPreset("Only", 0.5f, 1);
    ASSERT_TRUE(core->loadPreset(*presets, 1, only).isEmpty());
    for (bool next : {true, false})
    {
        // Moves the marker away from 0.5, so that a walk that loaded nothing would be noticed.
        core->setParameterNormalised(threshold, 0.9f, true);
        actions->loadAdjacentPreset(next);
        EXPECT_NEAR(core->getParameterNormalised(threshold), 0.5f, 1e-4f) << "reloads the same preset";
    }

    const int second = addPreset("Second", 0.7f, 0);
    actions->loadAdjacentPreset(true);
    EXPECT_EQ(sourceId(), juce::String(presets->getPresetId(0, second))) << "wraps to the first bank";
}

//==============================================================================
TEST_F(PresetActionsTest, SaveStoresIntoTheCurrentPresetWithoutAsking)
{
    const int slot = addPreset("Warm", 0.2f);
    ASSERT_TRUE(core->loadPreset(*presets, 0, slot).isEmpty());
    core->setParameterNormalised(threshold, 0.6f, true);
    // Marks the state as changed, so the final check shows that saving is what cleared the flag.
    core->setStateDirty(true, true);

    actions->savePreset();
    EXPECT_TRUE(dialogs.alerts.empty());
    EXPECT_TRUE(dialogs.textRequests.empty());
    EXPECT_NEAR(storedThreshold(0, slot), 0.6f, 1e-4f);
    EXPECT_FALSE(core->isStateDirty());
}

TEST_F(PresetActionsTest, SaveWithTheInitialPresetLoadedAsksForANewNameWithATimeStamp)
{
    ASSERT_EQ(sourceName(), "Initial Preset");
    dialogs.texts.push_back(juce::String("Fresh"));
    actions->savePreset();

    ASSERT_EQ(dialogs.textRequests.size(), 1u);
    EXPECT_EQ(dialogs.textRequests[0].title, "New preset");
    EXPECT_EQ(dialogs.textRequests[0].maxLength, 63);
    // A loose check for the am or pm of a time: the text itself depends on the clock and cannot be
    // compared.
    EXPECT_TRUE(dialogs.textRequests[0].text.containsAnyOf("apm")) << dialogs.textRequests[0].text;
    ASSERT_EQ(presets->getNumPresets(0), 1);
    EXPECT_EQ(presets->getPresetName(0, 0), "Fresh");
    EXPECT_EQ(sourceName(), "Fresh");
}

TEST_F(PresetActionsTest, TheNameDialogRefusesEmptyAndReservedNamesAndKeepsAsking)
{
    // Three answers for three prompts. The blank one is refused without an alert and the reserved
    // name with one. The last is trimmed to "initial preset" and accepted, since the comparison
    // respects letter case.
    dialogs.texts = {juce::String("   "), juce::String("Initial Preset"), juce::String("  initial preset ")};
    actions->savePresetAs();

    ASSERT_EQ(dialogs.textRequests.size(), 3u);
    EXPECT_EQ(dialogs.textRequests[2].text, "Initial Preset") << "the dialog keeps the refused text";
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts[0].title, "Reserved name");
    EXPECT_EQ(dialogs.alerts[0].message,
              "\"Initial Preset\" is a reserved name and it cannot be used for a regular preset");
    EXPECT_EQ(presets->getPresetName(0, 0), "initial preset") << "another letter case is a regular name";

    // With no answers left the prompt counts as cancelled.
    dialogs.texts.clear();
    actions->savePresetAs();
    EXPECT_EQ(presets->getNumPresets(0), 1) << "a cancelled dialog stores nothing";
}

TEST_F(PresetActionsTest, SaveAsOntoAnExistingNameAsksOnlyWhileThePreferenceIsOn)
{
    // Button 0 agrees to overwrite and button 1 declines. With confirmation off there is no
    // question, so the queued button goes unused and the preset is overwritten.
    struct Case
    {
        bool confirm;
        int button;
        bool overwritten;
        size_t questions;
    };
    for (const auto& c : {Case{true, 1, false, 1}, Case{true, 0, true, 1}, Case{false, 1, true, 0}})
    {
        // A new database for every case, so that Lead is alone and holds 0.2 again whatever the
        // case before did to it.
        useDatabase(0);
        dialogs.alerts.clear();
        const int slot = addPreset("Lead", 0.2f);
        setPreference(vj::PreferencesSet::kConfirmOverwritingPreset, c.confirm);
        core->setParameterNormalised(threshold, 0.8f, true);
        dialogs.texts.push_back(juce::String("Lead"));
        dialogs.buttons.push_back(c.button);

        actions->savePresetAs();
        EXPECT_EQ(dialogs.alerts.size(), c.questions);
        if (c.questions > 0)
        {
            EXPECT_EQ(dialogs.alerts[0].title, "Overwriting preset");
        }
        EXPECT_EQ(presets->getNumPresets(0), 1) << "no second preset of that name";
        EXPECT_NEAR(storedThreshold(0, slot), c.overwritten ? 0.8f : 0.2f, 1e-4f);
    }
}

TEST_F(PresetActionsTest, AFixedBankTakesANewPresetInItsFirstEmptySlotAndReportsWhenFull)
{
    useDatabase(3);
    addPreset("One", 0.1f);
    addPreset("Two", 0.2f);
    // Leaves slot 0 empty, Two in slot 1 and slot 2 empty. Three must go to slot 0 and Four to
    // slot 2, after which Five finds no room.
    presets->clearPreset(0, 0);

    dialogs.texts.push_back(juce::String("Three"));
    actions->savePresetAs();
    EXPECT_EQ(presets->getPresetName(0, 0), "Three");
    EXPECT_EQ(presets->getNumPresets(0), 3);

    dialogs.texts.push_back(juce::String("Four"));
    actions->savePresetAs();
    EXPECT_EQ(presets->getPresetName(0, 2), "Four");

    dialogs.texts.push_back(juce::String("Five"));
    actions->savePresetAs();
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts[0].title, "Save error");
    EXPECT_TRUE(dialogs.alerts[0].message.contains("full")) << dialogs.alerts[0].message;
    EXPECT_EQ(indexNames(), "Four@2, Three@0, Two@1");
    EXPECT_EQ(sourceName(), "Four") << "the failed save leaves the source as it was";
}

TEST_F(PresetActionsTest, AFailedStoreAndAFailedLoadAreReported)
{
    const int slot = addPreset("Broken", 0.3f);
    // Puts four bytes that are no state behind a valid preset entry, so the preset is still listed
    // but loading it must fail.
    ASSERT_TRUE(presets->setPresetContent(0, slot, juce::MemoryBlock("junk", 4)));
    core->setParameterNormalised(threshold, 0.9f, true);
    actions->loadPresetAt(0, slot);
    // Changing the threshold made the state dirty, so the question about unsaved changes comes
    // first. It is answered by going ahead, and the load then fails.
    ASSERT_EQ(dialogs.alertTitles(), "Unsaved changes|Load error");
    EXPECT_NEAR(core->getParameterNormalised(threshold), 0.9f, 1e-4f) << "the state stays";

    // With the database closed the next store cannot succeed. Alerts accumulate over the test, so
    // its Save error appears as the third title.
    presets->close(false);
    core->setSourcePreset({}, "Broken", juce::String(presets->getPresetId(0, slot)));
    dialogs.texts.push_back(juce::String("Elsewhere"));
    actions->savePresetAs();
    EXPECT_EQ(dialogs.alertTitles(), "Unsaved changes|Load error|Save error");
}

TEST_F(PresetActionsTest, TheInitialPresetNeverBecomesARegularPresetThatSaveOverwrites)
{
    // The natural route: export the unchanged Initial Preset and import the file again.
    dialogs.files.push_back({scratchFolder().getChildFile("Initial Preset.vrp")});
    actions->exportCurrentState();
    ASSERT_EQ(dialogs.fileRequests.back().initialFileOrFolder.getFileName(), "Initial Preset.vrp");
    dialogs.files.push_back({scratchFolder().getChildFile("Initial Preset.vrp")});
    actions->importPresets();
    // The import adds a suffix to the reserved name, so the file does not become a regular preset
    // called Initial Preset.
    EXPECT_EQ(indexNames(), "Initial Preset (imported)@0");

    // A database that already holds a regular preset of that name, as older versions let in.
    const int namesake = addPreset("Initial Preset", 0.25f);
    // Loads the initial state straight through the core, so the source is the Initial Preset while
    // a regular preset of the same name is in the database.
    ASSERT_TRUE(core->loadStateFromFile(core->getInitialStateFile(), {}).isEmpty());
    core->setParameterNormalised(threshold, 0.9f, true);
    core->setStateDirty(true, true);
    dialogs.texts.push_back(std::nullopt);
    actions->savePreset();
    ASSERT_EQ(dialogs.textRequests.size(), 1u) << "SAVE on the Initial Preset goes through SAVE AS";
    EXPECT_TRUE(dialogs.alerts.empty());
    // The prompt was cancelled, so the regular preset of that name must still hold 0.25 and not
    // the 0.9 of the changed state.
    EXPECT_NEAR(storedThreshold(0, namesake), 0.25f, 1e-4f);
    EXPECT_FALSE(findItem(actions->createPresetMenu(false), "Initial Preset (imported)")->isTicked);
}

TEST_F(PresetActionsTest, TheBanksPanelRenamesAnIncomingInitialPresetToo)
{
    addPreset("Initial Preset", 0.25f);
    // The clipboard is the only link between the two sides: the bank comes from the test's
    // database, while the browser pastes into the user presets of its own.
    juce::SystemClipboard::copyTextToClipboard(presets->bankToXml(0, false)->toString());
    TavisToolbar::PresetManagerComponent browser(*core);
    auto& user = *browser.getUserPresets();
    browser.pasteBank(-1);
    EXPECT_TRUE(dialogs.alerts.empty()) << dialogs.alertTitles();
    // The pasted bank is looked up as the last one, where pasting with index -1 puts it.
    EXPECT_EQ(user.getPresetName(user.getNumBanks() - 1, 0), "Initial Preset (imported)");
}

TEST_F(PresetActionsTest, AnIncomingPresetNameIsCutToTheLengthAUserCanType)
{
    const juce::String longName = juce::String::repeatedString("n", 70);
    // Goes directly to the database and not through the name prompt, so all 70 characters reach
    // the copied XML and the cut has to happen while pasting.
    addPreset(longName, 0.25f);
    juce::SystemClipboard::copyTextToClipboard(presets->bankToXml(0, false)->toString());
    TavisToolbar::PresetManagerComponent browser(*core);
    auto& user = *browser.getUserPresets();
    browser.pasteBank(-1);
    EXPECT_TRUE(dialogs.alerts.empty()) << dialogs.alertTitles();
    EXPECT_EQ(user.getPresetName(user.getNumBanks() - 1, 0),
              longName.substring(0, vj::PresetManager::kMaxPresetNameLength));
}

TEST_F(PresetActionsTest, TheRealNamePromptRefusesTheReservedNameAndTakesAtMostItsLimit)
{
    using Driver = vj::test::AlertWindowDriver;
    vj::UserDialogs::setForTesting(nullptr); // the real windows, not the script
    actions->setDialogParent(nullptr, &TavisAlertWindowLookAndFeel::getSharedInstance());
    // Select all comes before typing, so the text replaces the name the prompt offers instead of
    // being added to it.
    auto retype = [](juce::AlertWindow& window, const juce::String& text)
    {
        ASSERT_TRUE(Driver::focusField(window, "name"));
        Driver::press(window, juce::KeyPress('a', juce::ModifierKeys::commandModifier, 0));
        Driver::type(window, text);
    };

    // With real windows this returns while the prompt is still open; the answers follow below as
    // key presses.
    actions->savePreset(); // the Initial Preset is loaded: SAVE goes through SAVE AS
    auto* prompt = Driver::waitForWindow();
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->getName(), "New preset");
    EXPECT_TRUE(prompt->getTextEditorContents("name").containsAnyOf("apm")) << "a time stamp is offered";
    retype(*prompt, "Initial Preset");
    Driver::press(*prompt, juce::KeyPress(juce::KeyPress::returnKey));

    auto* refusal = Driver::waitForWindow(prompt);
    ASSERT_NE(refusal, nullptr);
    EXPECT_EQ(refusal->getName(), "Reserved name");
    Driver::press(*refusal, juce::KeyPress(juce::KeyPress::escapeKey));

    // Dismissing the refusal must lead back to a name prompt, so this waits for the next window
    // after it.
    prompt = Driver::waitForWindow(refusal);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->getTextEditorContents("name"), "Initial Preset") << "asked again with the text";
    retype(*prompt, juce::String::repeatedString("n", 70));
    Driver::press(*prompt, juce::KeyPress(juce::KeyPress::returnKey));
    // The store takes place once the message loop has handled the closed prompt, so messages are
    // pumped for at most a second until the preset appears.
    EXPECT_TRUE(vj::test::pumpUntil([&] { return presets->getNumPresets(0) == 1; }, 1000));
    EXPECT_EQ(presets->getPresetName(0, 0), juce::String::repeatedString("n", 63));
    Driver::closeAll();
    // Undoes the switch to real windows, so that the fixture's script answers again.
    vj::UserDialogs::setForTesting(&dialogs);
}

TEST_F(PresetActionsTest, AfterDeletingTheLoadedPresetSaveAsksInsteadOfOverwritingItsNamesake)
{
    const int first = addPreset("Lead", 0.2f);
    // Two presets share a name and the second one is loaded. Deleting it leaves slot 0 as a
    // namesake that code going by name would take for the current preset.
    const int loaded = addPreset("Lead", 0.3f);
    ASSERT_TRUE(core->loadPreset(*presets, 0, loaded).isEmpty());
    ASSERT_TRUE(choose(actions->createPresetMenu(false), "Delete"));
    ASSERT_EQ(indexNames(), "Lead@0");

    const auto menu = actions->createPresetMenu(false);
    EXPECT_FALSE(findItem(menu, "Rename")->isEnabled) << "the namesake is not the current preset";
    EXPECT_FALSE(findItem(menu, "Lead")->isTicked);

    core->setParameterNormalised(threshold, 0.8f, true);
    dialogs.texts.push_back(std::nullopt);
    actions->savePreset();
    ASSERT_EQ(dialogs.textRequests.size(), 1u);
    // The name of the deleted preset survives as the suggestion, although its link to the database
    // is gone.
    EXPECT_EQ(dialogs.textRequests[0].text, "Lead");
    EXPECT_NEAR(storedThreshold(0, first), 0.2f, 1e-4f);
}

TEST_F(PresetActionsTest, TheInitialPresetHasNoIdAndExportingAllWithItsChangesAsksNothing)
{
    EXPECT_EQ(sourceName(), "Initial Preset");
    EXPECT_TRUE(sourceId().isEmpty()) << "at start-up";
    actions->saveInitialPreset();
    EXPECT_TRUE(sourceId().isEmpty()) << "after saving it";

    addPreset("Kept", 0.4f);
    core->setStateDirty(true, true);
    // Saving the Initial Preset raised a question of its own; clearing it lets the check below
    // concern the export alone.
    dialogs.alerts.clear();
    dialogs.files.push_back({scratchFolder()});
    actions->exportAllPresets();
    EXPECT_TRUE(dialogs.alerts.empty());
    EXPECT_TRUE(scratchFolder().getChildFile("Kept.vrp").existsAsFile());
}

TEST_F(PresetActionsTest, AnExportAllThatTheSaveBeforeItDropsIsReported)
{
    const int slot = addPreset("Edited", 0.2f);
    ASSERT_TRUE(core->loadPreset(*presets, 0, slot).isEmpty());
    // Deleting through the database and not through the menu leaves the core holding an id that
    // matches nothing. The save then cannot store in place and goes on to ask for a name.
    ASSERT_TRUE(presets->deletePreset(0, slot)) << "deleted elsewhere: the id names no preset";
    core->setStateDirty(true, true);

    dialogs.buttons = {0};
    dialogs.texts.push_back(std::nullopt); // cancel the name prompt of SAVE AS
    actions->exportAllPresets();
    EXPECT_TRUE(dialogs.fileRequests.empty());
    ASSERT_EQ(dialogs.alertTitles(), "Export all presets|Export all presets");
    // The first alert is the question whether to save, the second the report that the export was
    // dropped. Since the prompt was cancelled, no folder was asked for either.
    EXPECT_EQ(dialogs.alerts[1].message, "The pending changes were not saved, so no preset was exported");
}

TEST_F(PresetActionsTest, TheNamePromptOffersAndAcceptsAtMostSixtyThreeCharacters)
{
    const auto longName = juce::String::repeatedString("x", 80);
    // Both directions are covered: the 80 character source name is cut to 63 for the suggestion,
    // and the answer of 81 characters is cut to 63 when stored.
    core->setSourcePreset({}, longName, {});
    dialogs.texts.push_back(longName + "y");
    actions->savePresetAs();
    ASSERT_EQ(dialogs.textRequests.size(), 1u);
    EXPECT_EQ(dialogs.textRequests[0].text, longName.substring(0, 63));
    EXPECT_EQ(presets->getPresetName(0, 0), longName.substring(0, 63));
}

TEST_F(PresetActionsTest, AnImportFileAboveTheSizeBoundIsRefusedWithAMessage)
{
    const auto big = scratchFolder().getChildFile("big.vrp");
    {
        // The inner scope destroys the stream, which writes out its buffer and closes the file
        // before the import looks at its size.
        juce::FileOutputStream out(big);
        ASSERT_TRUE(out.openedOk());
        // One byte over the limit, the smallest size that must be refused.
        out.writeRepeatedByte(' ', (size_t)vj::PresetFileReader::kMaxBytes + 1);
    }
    dialogs.files.push_back({big});
    actions->importPresets();
    EXPECT_EQ(presets->getNumPresets(0), 0);
    ASSERT_EQ(dialogs.alertTitles(), "Import error");
    EXPECT_TRUE(dialogs.alerts[0].message.contains("big.vrp: it is larger than 4 MB"))
        << dialogs.alerts[0].message;
}

//==============================================================================
TEST_F(PresetActionsTest, DeletingTheCurrentPresetKeepsItsNameDropsItsIdAndMarksTheStateChanged)
{
    const int slot = addPreset("Gone", 0.3f);
    addPreset("Kept", 0.4f);
    ASSERT_TRUE(core->loadPreset(*presets, 0, slot).isEmpty());

    ASSERT_TRUE(choose(actions->createPresetMenu(false), "Delete"));
    EXPECT_EQ(dialogs.alerts.back().message,
              "You are deleting \"Gone\", its content will be lost. Continue?");
    EXPECT_EQ(indexNames(), "Kept@0");
    EXPECT_EQ(sourceName(), "Gone");
    // Without an id a later save has no preset to store into and must ask for a name. The state
    // counts as changed because it no longer exists in the database.
    EXPECT_TRUE(sourceId().isEmpty());
    EXPECT_TRUE(core->isStateDirty());
}

TEST_F(PresetActionsTest, DeletingInAFixedBankClearsTheSlot)
{
    useDatabase(4);
    addPreset("First", 0.1f);
    const int slot = addPreset("Second", 0.2f);
    ASSERT_TRUE(core->loadPreset(*presets, 0, slot).isEmpty());

    ASSERT_TRUE(choose(actions->createPresetMenu(false), "Delete"));
    EXPECT_EQ(presets->getNumPresets(0), 4) << "the bank keeps its slots";
    // A fixed bank does not close the gap: the slot is emptied and the other presets keep their
    // positions.
    EXPECT_TRUE(presets->isPresetEmpty(0, slot));
    EXPECT_TRUE(sourceId().isEmpty());
    EXPECT_EQ(dialogs.alertTitles(), "Delete preset");
}

TEST_F(PresetActionsTest, RenameFromTheMenuRenamesTheSlotAndTheCurrentPreset)
{
    const int slot = addPreset("Old", 0.3f);
    ASSERT_TRUE(core->loadPreset(*presets, 0, slot).isEmpty());
    // The blanks around the name must be trimmed before it is stored.
    dialogs.texts.push_back(juce::String(" New "));

    ASSERT_TRUE(choose(actions->createPresetMenu(false), "Rename"));
    EXPECT_EQ(dialogs.textRequests[0].title, "Rename preset");
    EXPECT_EQ(dialogs.textRequests[0].text, "Old");
    EXPECT_EQ(presets->getPresetName(0, slot), "New");
    EXPECT_EQ(sourceName(), "New");
    // Renaming keeps the id, so the core still refers to the same preset.
    EXPECT_EQ(sourceId(), juce::String(presets->getPresetId(0, slot)));
}

TEST_F(PresetActionsTest, ThePresetMenuListsTheIndexTicksTheCurrentPresetAndOffersTheInitialPreset)
{
    addPreset("Zed", 0.1f);
    const int current = addPreset("Alpha", 0.2f);
    ASSERT_TRUE(core->loadPreset(*presets, 0, current).isEmpty());

    const auto plain = actions->createPresetMenu(false);
    EXPECT_EQ(findItem(plain, "Restore Initial Preset to default settings"), nullptr);
    ASSERT_NE(findItem(plain, "Alpha"), nullptr);
    EXPECT_TRUE(findItem(plain, "Alpha")->isTicked);
    // Index entries are numbered from 6 in index order, not slot order: Alpha is first in the
    // index although it sits in slot 1.
    EXPECT_EQ(findItem(plain, "Alpha")->itemID, 6);
    EXPECT_EQ(findItem(plain, "Zed")->itemID, 7);
    EXPECT_TRUE(findItem(plain, "Initial Preset")->isEnabled);
    EXPECT_NE(findItem(actions->createPresetMenu(true), "Restore Initial Preset to default settings"),
              nullptr);

    // Uses the menu built earlier: its action must still load the right preset.
    ASSERT_TRUE(choose(plain, "Zed"));
    EXPECT_EQ(sourceName(), "Zed");

    // The entry depends on the file that holds the initial state, so without it the item stays
    // listed but disabled.
    core->getInitialStateFile().deleteFile();
    EXPECT_FALSE(findItem(actions->createPresetMenu(false), "Initial Preset")->isEnabled);
}

TEST_F(PresetActionsTest, TheInitialPresetIsOverwrittenRestoredAndLoaded)
{
    core->setParameterNormalised(threshold, 0.77f, true);
    actions->saveInitialPreset();
    EXPECT_EQ(dialogs.alerts.back().title, "Overwriting Initial Preset");
    EXPECT_FALSE(core->getInitialStateFile().hasIdenticalContentTo(core->getDefaultStateFile()));

    core->setParameterNormalised(threshold, 0.1f, true);
    core->setStateDirty(true, true);
    // Only one answer is queued. The first load is declined and keeps 0.1; the second finds no
    // queued button, goes ahead and brings back the saved 0.77.
    dialogs.buttons = {1}; // No to losing the changes
    actions->loadInitialPreset();
    EXPECT_NEAR(core->getParameterNormalised(threshold), 0.1f, 1e-4f);
    actions->loadInitialPreset();
    EXPECT_NEAR(core->getParameterNormalised(threshold), 0.77f, 1e-4f);
    EXPECT_EQ(sourceName(), "Initial Preset");

    actions->restoreInitialPreset();
    EXPECT_TRUE(core->getInitialStateFile().hasIdenticalContentTo(core->getDefaultStateFile()));

    core->getInitialStateFile().deleteFile();
    // A directory in place of the file still exists under that path but cannot be read as a state,
    // which provokes the load error.
    core->getInitialStateFile().createDirectory();
    actions->loadInitialPreset();
    EXPECT_EQ(dialogs.alerts.back().title, "Load error");
    core->getInitialStateFile().deleteRecursively();
}

//==============================================================================
TEST_F(PresetActionsTest, ExportingTheCurrentStateWritesAPresetFileUnderTheChosenName)
{
    const int slot = addPreset("Bright", 0.35f);
    ASSERT_TRUE(core->loadPreset(*presets, 0, slot).isEmpty());
    core->setStateDirty(true, true);
    const auto target = scratchFolder().getChildFile("mine");
    dialogs.files.push_back({target});

    actions->exportCurrentState();
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    // The dirty flag is what adds "(modified)" to the suggested name.
    EXPECT_EQ(dialogs.fileRequests[0].initialFileOrFolder.getFileName(), "Bright (modified).vrp");
    EXPECT_NE(dialogs.fileRequests[0].flags & juce::FileBrowserComponent::warnAboutOverwriting, 0);

    const auto written = target.withFileExtension(".vrp");
    auto data = presets->parsePresetXml(juce::parseXML(written), {});
    ASSERT_TRUE(data.has_value());
    // The name inside the file follows the file the user chose and not the preset the state came
    // from. The chosen file had no extension, so .vrp is added.
    EXPECT_EQ(data->name, "mine");
    EXPECT_EQ(actions->getLastImportExportFolder(), scratchFolder());

    dialogs.files.push_back({scratchFolder().getChildFile("missing-folder/inner/x.vrp")});
    // An ordinary file now occupies the path of the parent folder, so the folder for the export
    // cannot be made and writing must fail.
    scratchFolder().getChildFile("missing-folder").replaceWithText("a file where a folder should be");
    actions->exportCurrentState();
    EXPECT_EQ(dialogs.alertTitles(), "Export error");
}

TEST_F(PresetActionsTest, ExportingAllPresetsAsksBeforeOverwritingAndSkipsEmptySlots)
{
    useDatabase(4);
    addPreset("Twin", 0.1f);
    addPreset("Twin", 0.2f);
    addPreset("Solo", 0.3f);
    // Emptied slots are reused: Solo goes into slot 2, is cleared, is stored there again and is
    // cleared once more. Both Twins remain, followed by two empty slots that must give no files.
    presets->clearPreset(0, 2);
    addPreset("Solo", 0.4f);
    presets->clearPreset(0, 2);
    // Adding presets changed the parameter and with it the dirty state; resetting it keeps the
    // question about saving out of this test.
    core->setStateDirty(false, true);
    dialogs.files.push_back({scratchFolder()});
    dialogs.buttons = {1}; // keep the first Twin

    actions->exportAllPresets();
    ASSERT_EQ(dialogs.alertTitles(), "Export preset");
    EXPECT_EQ(dialogs.alerts[0].message, "File \"Twin.vrp\" exists.\nOverwrite?");
    EXPECT_EQ(scratchFolder().getNumberOfChildFiles(juce::File::findFiles), 1);
    EXPECT_TRUE(scratchFolder().getChildFile("Twin.vrp").existsAsFile());
}

TEST_F(PresetActionsTest, ExportingAllPresetsWithUnsavedChangesSavesFirstOrStops)
{
    const int slot = addPreset("Edited", 0.2f);
    ASSERT_TRUE(core->loadPreset(*presets, 0, slot).isEmpty());
    core->setParameterNormalised(threshold, 0.6f, true);
    core->setStateDirty(true, true);

    // Button 1 cancels before a folder is asked for and leaves the state dirty. Button 0 in the
    // second round saves into the loaded preset and then exports.
    dialogs.buttons = {1};
    actions->exportAllPresets();
    EXPECT_TRUE(dialogs.fileRequests.empty());
    EXPECT_TRUE(core->isStateDirty());

    dialogs.buttons = {0};
    dialogs.files.push_back({scratchFolder()});
    actions->exportAllPresets();
    EXPECT_EQ(dialogs.alerts.back().buttons, juce::StringArray({"Yes, save then export", "Cancel"}));
    EXPECT_NEAR(storedThreshold(0, slot), 0.6f, 1e-4f);
    EXPECT_TRUE(scratchFolder().getChildFile("Edited.vrp").existsAsFile());
}

TEST_F(PresetActionsTest, ImportAppendsNewPresetsAsksBeforeReplacingAndRefusesBadFilesWithAMessage)
{
    addPreset("Existing", 0.2f);
    const auto folder = scratchFolder();
    // Writes a well-formed preset file without touching the database. It captures the live core,
    // so the threshold is changed as a side effect.
    auto writePreset = [&](const juce::String& file, const juce::String& name, float normalised)
    {
        core->setParameterNormalised(threshold, normalised, true);
        vj::PresetManager::PresetData data;
        data.name = name;
        data.productName = "Tavi Vantor";
        core->writeState(data.content, vj::PluginCore::kPresetState);
        folder.getChildFile(file).replaceWithText(data.toXml(false)->toString());
        return folder.getChildFile(file);
    };
    const auto fresh = writePreset("fresh.vrp", "Fresh", 0.5f);
    const auto clash = writePreset("clash.vrp", "Existing", 0.6f);
    const auto hostile = folder.getChildFile("hostile.vrp");
    // Otherwise plain XML, but with a document type that declares an entity; this alone must get
    // the file refused.
    hostile.replaceWithText(
        "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"aaaa\">]><preset name=\"&a;\"/>");
    const auto foreign = folder.getChildFile("foreign.vrp");
    // Names another product, which the import must not accept.
    foreign.replaceWithText("<preset name=\"X\" flag=\"0\" product_name=\"Other\" content=\"\"/>");
    const auto notAState = folder.getChildFile("junk.vrp");
    // Name and product are right, but the content is not a state, so the refusal has to come from
    // examining the content.
    notAState.replaceWithText(
        "<preset name=\"Junk\" flag=\"0\" product_name=\"Tavi Vantor\" content=\"anVuaw==\"/>");

    dialogs.files.push_back({hostile, fresh, clash, foreign, notAState});
    dialogs.buttons = {1}; // keep the existing preset
    actions->importPresets();

    EXPECT_EQ(indexNames(), "Existing@0, Fresh@1");
    EXPECT_NEAR(storedThreshold(0, 0), 0.2f, 1e-4f);
    // The refused files are gathered into a single error after the rest has been handled, so one
    // bad file neither stops the others nor raises an alert of its own.
    ASSERT_EQ(dialogs.alertTitles(), "Import preset|Import error");
    EXPECT_EQ(dialogs.alerts[0].message, "Replace existing preset \"Existing\"");
    for (const auto* name : {"hostile.vrp", "foreign.vrp", "junk.vrp"})
        EXPECT_TRUE(dialogs.alerts[1].message.contains(name)) << name;
    EXPECT_EQ(actions->getLastImportExportFolder(), folder);

    dialogs.files.push_back({clash});
    // The same file again, now agreeing to replace: slot 0 takes the 0.6 stored in the file.
    dialogs.buttons = {0};
    actions->importPresets();
    EXPECT_NEAR(storedThreshold(0, 0), 0.6f, 1e-4f);
    EXPECT_EQ(dialogs.fileRequests.back().initialFileOrFolder, folder);
}

TEST_F(PresetActionsTest, NamesFromFilesAndTheDatabaseMeetTheNameRuleInTheMenuAndInExportedFileNames)
{
    // The right-to-left override, an invisible control character that changes the order in which
    // the text after it is displayed.
    const auto rtl = juce::String::charToString(0x202e);
    const auto emoji = juce::String::charToString(0x1f3b8);
    const auto folder = scratchFolder();
    juce::Array<juce::File> files;
    // Three kinds of name to repair: a blank one is replaced by the file name without its
    // extension, a line break becomes a space while the trailing tab goes, and the override
    // character is dropped.
    for (const auto& [file, name] : {std::pair<juce::String, juce::String>{"blank.vrp", "   "},
                                     {"lines.vrp", "Two\nLines\t"},
                                     {"override.vrp", "Bass" + rtl + " Lead"}})
    {
        vj::PresetManager::PresetData data;
        data.name = name;
        data.productName = "Tavi Vantor";
        core->writeState(data.content, vj::PluginCore::kPresetState);
        ASSERT_TRUE(folder.getChildFile(file).replaceWithText(data.toXml(false)->toString()));
        files.add(folder.getChildFile(file));
    }
    dialogs.files.push_back(files);
    actions->importPresets();
    EXPECT_TRUE(dialogs.alerts.empty()) << dialogs.alertTitles();
    // The slots show the order of import. In the index capitals sort before small letters, which
    // puts blank last.
    EXPECT_EQ(indexNames(), "Bass Lead@2, Two Lines@1, blank@0") << "a blank name takes the file's";

    // Names the database holds as they were written by anything else.
    addPreset("/", 0.1f);
    addPreset(" \n ", 0.2f);
    // This character takes four bytes in UTF-8. With ".vrp" 63 of them would make 256 bytes, more
    // than the 255 that common file systems allow for a name; the 59 kept make 236 + 4 = 240.
    addPreset(juce::String::repeatedString(emoji, 63), 0.3f);
    const auto exported = folder.getChildFile("all");
    ASSERT_TRUE(exported.createDirectory());
    core->setStateDirty(false, true);
    dialogs.files.push_back({exported});
    actions->exportAllPresets();
    EXPECT_EQ(dialogs.alertTitles(), "Export preset") << "the second Untitled.vrp asks first";
    juce::StringArray written;
    for (const auto& file : exported.findChildFiles(juce::File::findFiles, false))
        written.add(file.getFileName());
    // The order in which a folder is listed is not fixed, so the names are sorted before
    // comparing, with letter case respected.
    written.sort(false);
    EXPECT_EQ(written.joinIntoString("|"), "Bass Lead.vrp|Two Lines.vrp|Untitled.vrp|blank.vrp|" +
                                               juce::String::repeatedString(emoji, 59) + ".vrp")
        << "\"/\" and a blank name both make Untitled.vrp";
    for (const auto& entry : actions->getPresetNameIndex())
        EXPECT_TRUE(entry.name.isNotEmpty() && entry.name.trim() == entry.name) << entry.name;
}

TEST_F(PresetActionsTest, TheFirstFileChooserStartsInAFolderThatExists)
{
    // A fresh profile: no remembered folder and a home without a documents folder.
    const auto home = scratchFolder().getChildFile("fresh-home");
    ASSERT_TRUE(home.createDirectory());
    const juce::String oldHome = juce::SystemStats::getEnvironmentVariable("HOME", {});
    setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    setPreference(TavisResources::kImportExportDirectory, juce::String());

    const auto folder = actions->getLastImportExportFolder();
    // HOME belongs to the whole process. It is restored before the checks, so later tests see the
    // old value even when one of them fails.
    setenv("HOME", oldHome.toRawUTF8(), 1);
    EXPECT_TRUE(folder.isDirectory()) << folder.getFullPathName();
    // Without a documents folder the home folder itself is the fallback.
    EXPECT_EQ(folder, home);
}

TEST_F(PresetActionsTest, ImportIntoAFullFixedBankReportsInsteadOfDroppingThePreset)
{
    useDatabase(2);
    addPreset("One", 0.1f);
    const auto file = scratchFolder().getChildFile("two.vrp");
    vj::PresetManager::PresetData data;
    data.name = "Two";
    data.productName = "Tavi Vantor";
    core->writeState(data.content, vj::PluginCore::kPresetState);
    file.replaceWithText(data.toXml(false)->toString());

    dialogs.files.push_back({file});
    actions->importPresets();
    EXPECT_EQ(indexNames(), "One@0, Two@1");

    // Reuses the file under another preset name. The bank of two is full by now, so this is a new
    // preset with no slot and not a replacement.
    data.name = "Three";
    file.replaceWithText(data.toXml(false)->toString());
    dialogs.files.push_back({file});
    actions->importPresets();
    ASSERT_EQ(dialogs.alertTitles(), "Import error");
    EXPECT_TRUE(dialogs.alerts[0].message.contains("full"));
}

//==============================================================================
TEST_F(PresetActionsTest, OnlyXmlOfThisProductsEffectIsAcceptedAsAState)
{
    const auto state = core->createStateXml(vj::PluginCore::kHostState)->toString();
    EXPECT_NE(TavisPresetActions::parseStateForThisProduct(state), nullptr);

    // In turn: empty text, text that is no XML, the state of another product, a setup without an
    // effect, and a document type declaration. The last one names the right effect and must be
    // refused all the same.
    for (const auto& text :
         {juce::String(), juce::String("not xml"), state.replace("TA_TAVI_VANTOR", "TA_OTHER_PRODUCT"),
          juce::String("<setup/>"),
          juce::String("<!DOCTYPE s [<!ENTITY e \"x\">]><setup><effect id=\"TA_TAVI_VANTOR\"/></setup>")})
        EXPECT_EQ(TavisPresetActions::parseStateForThisProduct(text), nullptr) << text;
}

TEST_F(PresetActionsTest, CopyAndPasteOfTheStateGoThroughTheClipboard)
{
    core->setParameterNormalised(threshold, 0.42f, true);
    core->setSourcePreset({}, "Copied", {});
    actions->copyCurrentState();

    auto other = createProcessor();
    auto* second = coreOf(*other);
    // A second set of actions on its own core; what it pastes can come only from the clipboard.
    TavisPresetActions secondActions(*second, *presets, false);
    auto pasted = TavisPresetActions::parseStateForThisProduct(juce::SystemClipboard::getTextFromClipboard());
    ASSERT_NE(pasted, nullptr) << "the virtual display's clipboard holds the state";
    second->setStateDirty(true, true);
    // The single queued answer declines, so the first paste is dropped. The second paste finds the
    // queue empty and goes ahead.
    dialogs.buttons = {1};
    secondActions.pasteState(*pasted);
    EXPECT_NE(second->getSetup()->getSourcePresetName(), "Copied") << "No keeps the changes";

    secondActions.pasteState(*pasted);
    EXPECT_NEAR(second->getParameterNormalised(threshold), 0.42f, 1e-4f);
    EXPECT_EQ(second->getSetup()->getSourcePresetName(), "Copied");
}

//==============================================================================
// Another plug-in process shares the user database.

TEST_F(PresetActionsTest, StoringAsNewIntoABankAnotherProcessShrankFailsWithItsReasonAndAddsNoRow)
{
    for (const char* name : {"One", "Two", "Three"})
        addPreset(name, 0.2f);
    // A second manager on the same file plays the other process: it has its own cache, so the
    // first manager does not notice what it deletes.
    vj::PresetManager other("Tavi Vantor", 0, presets->getDatabaseFile());
    ASSERT_TRUE(other.open(true));
    // Deletes from the end, because removing slot 1 first would move Three down into it.
    ASSERT_TRUE(other.deletePreset(0, 2));
    ASSERT_TRUE(other.deletePreset(0, 1));

    dialogs.texts.push_back(juce::String("Fresh"));
    actions->savePresetAs();
    ASSERT_EQ(dialogs.alertTitles(), "Save error");
    EXPECT_EQ(dialogs.alerts[0].message, "Unable to save the preset \"Fresh\": Unable to insert the preset: "
                                         "another program changed the preset database");

    // Reads the database again, so the count would include a row that the failed save had left
    // behind.
    ASSERT_TRUE(other.reloadCache());
    EXPECT_EQ(other.getNumPresets(0), 1) << "no row was left behind, seen or hidden";
    // The stale count was 3. The failed save must also bring this manager up to date, since
    // otherwise the next attempt would fail in the same way.
    EXPECT_EQ(presets->getNumPresets(0), 1) << "the failed store showed the bank as it is";

    // The next attempt stores the preset.
    dialogs.texts.push_back(juce::String("Fresh"));
    actions->savePresetAs();
    // Still the one title from before: the second attempt raised no alert.
    EXPECT_EQ(dialogs.alertTitles(), "Save error");
    ASSERT_EQ(presets->getNumPresets(0), 2);
    EXPECT_EQ(presets->getPresetName(0, 1), "Fresh");
    EXPECT_EQ(sourceName(), "Fresh");
}

} // namespace
