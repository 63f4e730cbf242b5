/*
 * Drives the toolbar of a running plug-in editor with simulated mouse clicks and checks what
 * reaches the core, the preset database, the clipboard and the dialogs. The fixture empties bank 0
 * and switches both confirmations on, and tests then add presets made from the live state. Menus
 * are exercised in two ways: by clicking items of the real menu window, or by building a fresh
 * menu model and calling an item's action directly. Dialog answers are queued before the action
 * that needs them, and the requests are recorded for checking afterwards.
 */
#include "EditorTestSupport.h"
#include "vj/gui/ScriptedDialogs.h"

#include "vj/core/StateBlob.h"
#include "vj/presets/PresetManager.h"

// Last: Xlib's macros would rename what the headers above declare.
#include "vj/gui/ClipboardOwner.h"

namespace
{
using editor_test::EditorTest;
using editor_test::runFor;
using editor_test::runUntil;

/** The product editor with bank 0 of the user database holding exactly the presets a test adds;
    dialogs are answered from scripts. */
class ToolbarTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it is checked here
        // before anything relies on what the base has set up.
        ASSERT_FALSE(HasFatalFailure());
        presets = vj::PluginResources::getInstance()->getPresetManager();
        // Slot 0 is deleted until the bank is empty; the ASSERT leaves at the first delete that
        // fails, so the loop cannot spin forever.
        while (presets->getNumPresets(0) > 0)
            ASSERT_TRUE(presets->deletePreset(0, 0));
        // With both confirmations on, an empty list of alerts proves that an action needed no
        // question, not that asking was switched off.
        preferences().setValue(vj::PreferencesSet::kConfirmLosingChanges, true, false, false);
        preferences().setValue(vj::PreferencesSet::kConfirmOverwritingPreset, true, false, false);
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        // Closing a menu is finished on the message loop, so the loop runs before the base fixture
        // tears down what the menu may still refer to.
        runFor(20);
        EditorTest::TearDown();
    }

    TavisToolbar& toolbar() { return editor->getToolbar(); }

    // Looks through the toolbar's direct children only and takes the first one with that name. A
    // miss is recorded as a failure and the toolbar itself is returned, so the reference stays
    // valid and the test can go on.
    juce::Component& widget(const juce::String& name)
    {
        for (auto* child : toolbar().getChildren())
            if (child->getName() == name)
                return *child;
        ADD_FAILURE() << "no toolbar widget " << name;
        return toolbar();
    }

    // The cast is to a reference, so a widget that is not a button throws std::bad_cast instead of
    // giving a null pointer.
    juce::Button& button(const juce::String& name) { return dynamic_cast<juce::Button&>(widget(name)); }

    void clickWidget(const juce::String& name)
    {
        click(at(widget(name), widget(name).getLocalBounds().getCentre()));
        runFor(5);
    }

    void setThreshold(float normalisedValue)
    {
        core->setParameterNormalised(ref("threshold"), normalisedValue, true);
    }

    /** Stores a preset at the end of bank 0 whose threshold sits at the normalised value. */
    int addPreset(const juce::String& name, float threshold)
    {
        // The content is written from the live core, so the threshold has to be set first. The
        // core keeps that value afterwards without having loaded the preset: after adding 0.10,
        // 0.20 and 0.30 it stands at 0.30.
        setThreshold(threshold);
        vj::PresetManager::PresetData data;
        data.name = name;
        data.productName = "Tavi Vantor";
        core->writeState(data.content, vj::PluginCore::kPresetState);
        EXPECT_TRUE(presets->storePresetData(true, 0, -1, data));
        // Slot -1 appends, so the new preset has the last index: the first one in an empty bank
        // gives 1 - 1 = 0. A failed store does not stop here, and the index returned is then not
        // that of a new preset.
        return presets->getNumPresets(0) - 1;
    }

    juce::String sourceName() const { return core->getSetup()->getSourcePresetName(); }

    /** The menu window the last click opened, once it is on screen. */
    juce::Component* openMenuWindow()
    {
        juce::Component* menu = nullptr;
        // The pointer keeps the value of the last poll, so after a time-out the result is null or
        // a modal component that is not showing yet.
        runUntil(
            [&]
            {
                menu = juce::Component::getCurrentlyModalComponent();
                return menu != nullptr && menu->isShowing();
            },
            1000);
        return menu;
    }

    /** Clicks the item at that position of the menu's top level (separators count) with the mouse,
        then waits for the menu to close and its action to run. */
    void clickMenuItem(juce::Component& menu, int itemIndex)
    {
        // A menu closes when a window of another process takes the focus.
        const juce::Component::SafePointer<juce::Component> open(&menu);
        // A menu ignores a release in its first quarter second.
        runFor(300);
        // The SafePointer turns null when the window is deleted, so the reference is not touched
        // after a menu has closed during the wait.
        ASSERT_NE(open, nullptr) << "the menu closed before its item was clicked";
        ASSERT_GE(itemIndex, 0);
        ASSERT_LT(itemIndex, menu.getNumChildComponents());
        // The position in the menu model serves as the child index in the window, so the index has
        // to come from a model with the same entries in the same order.
        auto* item = menu.getChildComponent(itemIndex);
        auto* peer = menu.getPeer();
        ASSERT_NE(peer, nullptr);
        // The point is in the menu's own coordinates, which also suit the peer as long as the menu
        // window is the component that the peer belongs to.
        const auto p = menu.getLocalPoint(item, item->getLocalBounds().getCentre()).toFloat();
        // The menu follows the display's pointer itself, so the pointer goes there too.
        juce::Desktop::setMousePosition(menu.localPointToGlobal(p).roundToInt());
        runFor(50);
        // Three events at one point: a move with no button, the left button going down, and no
        // button again, which is the release that chooses the item.
        for (const int modifiers : {0, (int)juce::ModifierKeys::leftButtonModifier, 0})
        {
            // Checked before each event, because the loop runs in between and a closed menu would
            // leave the peer pointer dangling.
            ASSERT_NE(open, nullptr) << "the menu closed before its item was clicked";
            time += 300;
            // JUCE code that asks for the current modifiers instead of the event's own has to see
            // the same button state; the last pass leaves it with no button held.
            juce::ModifierKeys::currentModifiers = juce::ModifierKeys(modifiers);
            peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, p,
                                   juce::ModifierKeys(modifiers), juce::MouseInputSource::defaultPressure,
                                   juce::MouseInputSource::defaultOrientation, time);
            runFor(20);
        }
        runUntil([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }, 1000);
        // The modal state can end before the chosen action has been called, so the loop runs a
        // little longer.
        runFor(20);
    }

    // Walks the top level only and counts separators, as clickMenuItem expects. A missing text
    // gives -1, which clickMenuItem turns into a failure.
    static int indexOf(const juce::PopupMenu& menu, const juce::String& text)
    {
        int index = 0;
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next(); ++index)
            if (it.getItem().text == text)
                return index;
        return -1;
    }

    // Searches submenus too and returns the first item with that text, or null. The pointer leads
    // into the menu that was passed in: calling action() on a temporary menu within one expression
    // works, but a pointer kept for longer needs a named menu.
    static juce::PopupMenu::Item* findItem(const juce::PopupMenu& menu, const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
            if (it.getItem().text == text)
                return &it.getItem();
        return nullptr;
    }

    // Being a member, it is in place before SetUp runs and until after TearDown.
    vj::test::ScriptedDialogs dialogs;
    vj::PresetManager* presets = nullptr;
};

TEST_F(ToolbarTest, TheToolbarIsLaidOutByItsMarginsAndButtonSizes)
{
    // The product's toolbar: 40 high (margin 5, buttons 30 square), the preset button 320 wide,
    // SAVE over SAVE AS, undo and redo at the right before the menu button.
    const int w = toolbar().getWidth();
    ASSERT_EQ(toolbar().getBounds(), juce::Rectangle<int>(0, 0, editor->getWidth(), 40));
    // Neighbours within a group are 1 apart and groups 5 apart: 71 + 30 + 1 = 102, and 423 + 75 +
    // 5 = 503. The dot and the name lie inside the preset button, and the two copy buttons share
    // one place because only the one that fits the active slot is needed.
    const struct
    {
        const char* name;
        juce::Rectangle<int> bounds;
    } placements[] = {{"burger menu", {w - 35, 5, 30, 30}},
                      {"powerSwitch", {5, 5, 30, 30}},
                      {"loadPreviousPresetButton", {40, 5, 30, 30}},
                      {"loadNextPresetButton", {71, 5, 30, 30}},
                      {"openMenuButton", {102, 5, 320, 30}},
                      {"saveButton", {423, 5, 75, 15}},
                      {"saveAsButton", {423, 20, 75, 15}},
                      {"presetDirtyIndicator", {107, 5, 10, 30}},
                      {"presetName", {122, 5, 270, 30}},
                      {"aButton", {503, 5, 30, 30}},
                      {"abCopyButton", {534, 5, 30, 30}},
                      {"baCopyButton", {534, 5, 30, 30}},
                      {"bButton", {565, 5, 30, 30}},
                      {"redoButton", {w - 70, 5, 30, 30}},
                      {"undoButton", {w - 101, 5, 30, 30}}};
    for (const auto& p : placements)
        EXPECT_EQ(widget(p.name).getBounds(), p.bounds) << p.name;
}

TEST_F(ToolbarTest, ThePowerSwitchFollowsAndSetsThePowerParameter)
{
    ASSERT_TRUE(button("powerSwitch").getToggleState());
    // Both directions are checked: the click has to reach the parameter, and the later change of
    // the parameter has to move the button without a click.
    clickWidget("powerSwitch");
    EXPECT_EQ(value("power"), 0.0f);
    EXPECT_FALSE(button("powerSwitch").getToggleState());
    set("power", 1.0f);
    EXPECT_TRUE(button("powerSwitch").getToggleState());
}

TEST_F(ToolbarTest, PreviousAndNextLoadTheNeighboursByName)
{
    addPreset("B", 0.10f);
    addPreset("A", 0.20f);
    addPreset("C", 0.30f);
    // Stored as B, A, C but stepped through as A, B, C. From C, next wraps round to A, where
    // storage order would give B; previous wraps back to C and then goes to B, where storage order
    // would give A.
    ASSERT_TRUE(core->loadPreset(*presets, 0, 2).isEmpty());

    clickWidget("loadNextPresetButton");
    EXPECT_EQ(sourceName(), "A");
    EXPECT_NEAR(normalised("threshold"), 0.20f, 1e-4f);
    clickWidget("loadPreviousPresetButton");
    EXPECT_EQ(sourceName(), "C");
    clickWidget("loadPreviousPresetButton");
    EXPECT_EQ(sourceName(), "B");
    EXPECT_EQ(dynamic_cast<juce::Label&>(widget("presetName")).getText(), "B");
}

TEST_F(ToolbarTest, ThePresetMenuOpensOnTheNameAndLoadsTheChosenPreset)
{
    addPreset("Second", 0.15f);
    addPreset("First", 0.25f);

    // The name label lets the click through to the menu button under it.
    click(at(widget("presetName"), widget("presetName").getLocalBounds().getCentre()));
    auto* menu = openMenuWindow();
    ASSERT_NE(menu, nullptr);

    // A second model built in the same state tells at which position of the open window the wanted
    // item sits.
    const auto model = toolbar().getPresetActions().createPresetMenu(false);
    clickMenuItem(*menu, indexOf(model, "Second"));
    EXPECT_EQ(sourceName(), "Second");
    // Adding "First" left the core at 0.25, so 0.15 can only come from the load.
    EXPECT_NEAR(normalised("threshold"), 0.15f, 1e-4f);
}

TEST_F(ToolbarTest, SaveStoresIntoTheLoadedPresetAndHidesTheDot)
{
    const int slot = addPreset("Keep", 0.13f);
    ASSERT_TRUE(core->loadPreset(*presets, 0, slot).isEmpty());
    setThreshold(0.35f);
    // The mark is set by hand, so the test does not depend on a parameter change raising it.
    core->setStateDirty(true, true);
    EXPECT_TRUE(widget("presetDirtyIndicator").isVisible());

    clickWidget("saveButton");
    EXPECT_FALSE(widget("presetDirtyIndicator").isVisible());
    // Overwriting confirmation is on, yet saving into the loaded preset itself asks nothing.
    EXPECT_TRUE(dialogs.alerts.empty());

    // Moves the core away from 0.35, so that the value checked below has to come from the stored
    // preset.
    setThreshold(0.10f);
    ASSERT_TRUE(core->loadPreset(*presets, 0, slot).isEmpty());
    EXPECT_NEAR(normalised("threshold"), 0.35f, 1e-4f);
}

TEST_F(ToolbarTest, SaveAsAddsAPresetUnderTheEnteredName)
{
    addPreset("Existing", 0.13f);
    // The answer is queued first, because the dialog asks for it while the click is being handled.
    dialogs.texts.push_back(juce::String("Entered"));
    clickWidget("saveAsButton");

    ASSERT_EQ(dialogs.textRequests.size(), 1u);
    ASSERT_EQ(presets->getNumPresets(0), 2);
    EXPECT_EQ(presets->getPresetName(0, 1), "Entered");
    EXPECT_EQ(sourceName(), "Entered");
    EXPECT_EQ(dynamic_cast<juce::Label&>(widget("presetName")).getText(), "Entered");
}

/** The current state as a host would store it, naming the source preset by these attributes. */
juce::String stateTextNaming(vj::PluginCore& core, const juce::String& presetName,
                             const juce::String& presetId, const juce::String& bankName = {})
{
    auto state = core.createStateXml(vj::PluginCore::kHostState);
    state->setAttribute("source_preset_name", presetName);
    state->setAttribute("source_preset_id", presetId);
    // With no bank name given, the attribute stays as createStateXml left it.
    if (bankName.isNotEmpty())
        state->setAttribute("source_bank_name", bankName);
    return state->toString();
}

TEST_F(ToolbarTest, SaveWritesOnlyIntoAPresetWhoseIdNameAndBankAgreeWithTheState)
{
    addPreset("Drum Bus Glue", 0.11f);
    const int bass = addPreset("Bass Control", 0.12f);
    // Every case carries this same id, so only the name and the bank decide whether the preset
    // counts as the source.
    const auto bassId = juce::String(presets->getPresetId(0, bass));
    const auto bank = presets->getBankName(0);

    struct Case
    {
        juce::String name, bank;
        bool isSource; // SAVE overwrites "Bass Control" without asking
    };
    // A state made with another database names an id of this one under another name or bank; the
    // Initial Preset has no preset, whatever id the state gives it.
    const Case cases[] = {
        {"Lead From Elsewhere", {}, false},   {"Initial Preset", {}, false},
        {"Bass Control", "Elsewhere", false}, {"Bass Control", bank, true},
        {"Bass Control", {}, true},
    };
    // Raised by 0.02 in each of the ten passes, from 0.32 to 0.50, so a save always has content
    // that differs from what the preset held before.
    float threshold = 0.3f;
    for (const bool pasted : {false, true})
        for (const auto& c : cases)
        {
            SCOPED_TRACE((pasted ? "pasted " : "host state ") + c.name + " / " + c.bank);
            juce::MemoryBlock before;
            ASSERT_TRUE(presets->getPresetContent(0, bass, before));
            dialogs.textRequests.clear();
            dialogs.alerts.clear();

            setThreshold(threshold += 0.02f);
            // Marked clean, so that replacing the state has no unsaved changes to ask about while
            // kConfirmLosingChanges is on.
            core->setStateDirty(false, true);
            const auto text = stateTextNaming(*core, c.name, bassId, c.bank);
            if (pasted)
            {
                juce::SystemClipboard::copyTextToClipboard(text);
                findItem(toolbar().createBurgerMenu(false), "Paste current state")->action();
                ASSERT_TRUE(dialogs.alerts.empty()) << dialogs.alertTitles();
            }
            else
            {
                juce::MemoryBlock blob;
                // A host hands back binary data, not text, so the edited XML is packed by
                // StateBlob before the processor reads it.
                vj::StateBlob::write(*juce::parseXML(text), blob);
                processor->setStateInformation(blob.getData(), (int)blob.getSize());
            }
            runFor(5);
            EXPECT_EQ(dynamic_cast<juce::Label&>(widget("presetName")).getText(), c.name);
            // Kept in a variable because the item found below points into it.
            const auto menu = toolbar().getPresetActions().createPresetMenu(false);
            const auto* item = findItem(menu, "Bass Control");
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->isTicked, c.isSource);

            clickWidget("saveButton");
            juce::MemoryBlock after;
            ASSERT_TRUE(presets->getPresetContent(0, bass, after));
            if (c.isSource)
            {
                EXPECT_TRUE(dialogs.textRequests.empty());
                EXPECT_NE(after, before);
                continue;
            }
            ASSERT_EQ(dialogs.textRequests.size(), 1u) << "SAVE goes through SAVE AS";
            if (c.name == "Initial Preset")
                EXPECT_NE(dialogs.textRequests[0].text, c.name) << "a reserved name is never proposed";
            else
                EXPECT_EQ(dialogs.textRequests[0].text, c.name) << "the state's name is proposed";
            EXPECT_EQ(after, before) << "the preset with that id is untouched";
            // No name was queued for the SAVE AS dialog, so the count also shows that an
            // unanswered dialog adds nothing.
            EXPECT_EQ(presets->getNumPresets(0), 2);
        }
}

TEST_F(ToolbarTest, NamesFromAPastedStateMeetTheNameRule)
{
    const auto rtl = juce::String::charToString(0x202e);
    // Three kinds of unwanted character have to end in the same name: a line break inside becomes
    // a space, white space at the ends is trimmed, and the invisible right-to-left override is
    // dropped.
    for (const auto& name :
         {juce::String("Bass\nLead"), juce::String("\tBass Lead  "), "Bass" + rtl + " Lead"})
    {
        juce::SystemClipboard::copyTextToClipboard(stateTextNaming(*core, name, {}));
        findItem(toolbar().createBurgerMenu(false), "Paste current state")->action();
        EXPECT_EQ(dynamic_cast<juce::Label&>(widget("presetName")).getText(), "Bass Lead") << name;
    }
}

TEST_F(ToolbarTest, TheABGroupSwitchesSlotsAndCopiesTheCurrentState)
{
    setThreshold(0.17f);
    // B receives 0.17, then A moves on to 0.40. Finding 0.17 in B and 0.40 back in A shows that
    // the copy was a snapshot and that each slot keeps its own state.
    clickWidget("abCopyButton");
    setThreshold(0.40f);

    clickWidget("bButton");
    EXPECT_FALSE(core->isSlotAActive());
    EXPECT_NEAR(normalised("threshold"), 0.17f, 1e-4f);
    EXPECT_TRUE(button("bButton").getToggleState());
    EXPECT_FALSE(button("aButton").getToggleState());
    EXPECT_FALSE(widget("abCopyButton").isVisible());
    EXPECT_TRUE(widget("baCopyButton").isVisible());

    clickWidget("aButton");
    EXPECT_TRUE(core->isSlotAActive());
    EXPECT_NEAR(normalised("threshold"), 0.40f, 1e-4f);
}

TEST_F(ToolbarTest, UndoAndRedoStepThroughTheHistory)
{
    // Leaves a known starting entry, so the single push below is exactly one step away from it.
    core->resetUndoHistory("start");
    setThreshold(0.22f);
    core->pushUndoState("threshold", true);
    EXPECT_TRUE(button("undoButton").isEnabled());
    EXPECT_FALSE(button("redoButton").isEnabled());

    clickWidget("undoButton");
    // The test does not know the starting value, only that it is not 0.22.
    EXPECT_NE(normalised("threshold"), 0.22f);
    EXPECT_TRUE(button("redoButton").isEnabled());
    clickWidget("redoButton");
    EXPECT_NEAR(normalised("threshold"), 0.22f, 1e-4f);
}

TEST_F(ToolbarTest, TheBurgerMenuCopiesAndPastesTheStateThroughTheClipboard)
{
    // Foreign text keeps the paste entry enabled, so the failure has to come from choosing it.
    juce::SystemClipboard::copyTextToClipboard("nothing of ours");
    setThreshold(0.28f);

    clickWidget("burger menu");
    auto* menu = openMenuWindow();
    ASSERT_NE(menu, nullptr);
    auto model = toolbar().createBurgerMenu(false);
    ASSERT_TRUE(findItem(model, "Paste current state")->isEnabled) << "the text is parsed only when chosen";
    // Run from the separate model while the real window stays open; that window is clicked
    // afterwards to copy the state with 0.28.
    findItem(model, "Paste current state")->action();
    EXPECT_EQ(dialogs.alertTitles(), "Paste error");
    EXPECT_EQ(dialogs.alerts[0].associatedComponent, editor) << "over the editor, as every dialog";
    EXPECT_NEAR(normalised("threshold"), 0.28f, 1e-4f);
    clickMenuItem(*menu, indexOf(model, "Copy current state"));
    EXPECT_TRUE(juce::SystemClipboard::getTextFromClipboard().contains("TA_TAVI_VANTOR"));

    setThreshold(0.10f);
    core->setStateDirty(false, true);
    clickWidget("burger menu");
    menu = openMenuWindow();
    ASSERT_NE(menu, nullptr);
    // Built before the clipboard changes below, so its positions still match the open window.
    model = toolbar().createBurgerMenu(false);
    ASSERT_TRUE(findItem(model, "Paste current state")->isEnabled);
    // The clipboard changes twice while the window is open. A newly built menu sees it empty and
    // disables the entry, but the open one still pastes the 0.28 state it found when it opened.
    juce::SystemClipboard::copyTextToClipboard({});
    EXPECT_FALSE(findItem(toolbar().createBurgerMenu(false), "Paste current state")->isEnabled);
    juce::SystemClipboard::copyTextToClipboard("changed after the menu opened");
    clickMenuItem(*menu, indexOf(model, "Paste current state"));
    EXPECT_NEAR(normalised("threshold"), 0.28f, 1e-4f) << "the text the clipboard held at the opening";
}

TEST_F(ToolbarTest, APasteLoadsWhatAnotherProgramHoldsOrSaysItCouldNotReadIt)
{
    setThreshold(0.33f);
    // The plug-in puts its own state with 0.33 on the clipboard first; if a paste fell back on
    // that older copy, the threshold would leave 0.12.
    findItem(toolbar().createBurgerMenu(false), "Copy current state")->action();
    ASSERT_TRUE(juce::SystemClipboard::getTextFromClipboard().contains("TA_TAVI_VANTOR"));
    setThreshold(0.12f);
    core->setStateDirty(false, true);

    struct Case
    {
        vj::test::ClipboardOwner::Answer answer;
        const char* message;
    };
    for (const auto& c : {Case{vj::test::ClipboardOwner::Answer::anyText,
                               "The clipboard does not hold a state of this plug-in"},
                          Case{vj::test::ClipboardOwner::Answer::never, "The clipboard could not be read"}})
    {
        // A large text goes over in increments; the plug-in's own older copy is still the primary
        // selection.
        vj::test::ClipboardOwner owner(std::string(20 * 1024 * 1024, 'z'), c.answer);
        ASSERT_TRUE(owner.owns());
        dialogs.alerts.clear();
        const auto menu = toolbar().createBurgerMenu(false);
        auto* paste = findItem(menu, "Paste current state");
        // The entry is enabled even for an owner that never answers, so enabling it cannot depend
        // on having received the text.
        ASSERT_TRUE(paste->isEnabled);
        paste->action();
        EXPECT_EQ(dialogs.alertTitles(), "Paste error");
        // A missing alert is compared as an empty string, so the list is not indexed while empty
        // and the next case still runs.
        EXPECT_EQ(dialogs.alerts.empty() ? juce::String() : dialogs.alerts[0].message, c.message);
        EXPECT_NEAR(normalised("threshold"), 0.12f, 1e-4f) << "the older copy is not pasted";
    }
}

TEST_F(ToolbarTest, TheBurgerMenuOffersItsEntriesByOptionsAltAndPreferences)
{
    preferences().setValue(TavisResources::kShowScribbles, false, false, true);
    auto plain = toolbar().createBurgerMenu(false);
    EXPECT_TRUE(findItem(plain, "Ver. " + core->getVersionText(false)) != nullptr);
    EXPECT_EQ(findItem(plain, "Reveal user data files"), nullptr);
    EXPECT_FALSE(findItem(plain, "Add Scribble")->isEnabled);
    for (const auto* text : {"Manual", "Preferences", "Current state", "All presets", "Import preset(s)"})
        EXPECT_NE(findItem(plain, text), nullptr) << text;

    auto alt = toolbar().createBurgerMenu(true);
    EXPECT_NE(findItem(alt, "Reveal user data files"), nullptr);
    EXPECT_NE(findItem(alt, "Reveal plug-in folder"), nullptr);

    findItem(plain, "Ver. " + core->getVersionText(false))->action();
    EXPECT_TRUE(juce::SystemClipboard::getTextFromClipboard().startsWith("Tavi Vantor "));
    EXPECT_EQ(dialogs.alertTitles(), "Copied to the clipboard");

    // The earlier menu keeps its disabled entry, so a new one is built after the preference has
    // changed.
    preferences().setValue(TavisResources::kShowScribbles, true, false, true);
    const auto before = core->getTavisSetup().getScribbleIds().size();
    findItem(toolbar().createBurgerMenu(false), "Add Scribble")->action();
    EXPECT_EQ(core->getTavisSetup().getScribbleIds().size(), before + 1);
}

TEST_F(ToolbarTest, ExportAndImportRunThroughTheMenuOnRealFiles)
{
    // createTempFile only picks an unused name, so the directory has to be made separately.
    const auto folder = juce::File::createTempFile("toolbar-exchange");
    ASSERT_TRUE(folder.createDirectory());
    addPreset("Shared", 0.19f);
    ASSERT_TRUE(core->loadPreset(*presets, 0, 0).isEmpty());

    dialogs.files.push_back({folder});
    findItem(toolbar().createBurgerMenu(false), "All presets")->action();
    EXPECT_TRUE(folder.getChildFile("Shared.vrp").existsAsFile());

    // With the bank empty again, the one preset counted below must come from the imported file.
    ASSERT_TRUE(presets->deletePreset(0, 0));
    dialogs.files.push_back({folder.getChildFile("Shared.vrp")});
    findItem(toolbar().createBurgerMenu(false), "Import preset(s)")->action();
    ASSERT_EQ(presets->getNumPresets(0), 1);
    EXPECT_EQ(presets->getPresetName(0, 0), "Shared");
    folder.deleteRecursively();
}

TEST_F(ToolbarTest, AMenuActionAfterTheEditorClosedDoesNothing)
{
    addPreset("Late", 0.14f);
    auto presetMenu = editor->getToolbar().getPresetActions().createPresetMenu(false);
    auto burgerMenu = editor->getToolbar().createBurgerMenu(false);
    // Both menus outlive the toolbar that built them, so their actions have to notice that it is
    // gone before they use it.
    closeEditor();

    findItem(presetMenu, "Late")->action();
    findItem(burgerMenu, "Copy current state")->action();
    // addPreset stores without loading, so only the menu action could have made "Late" the source.
    EXPECT_NE(sourceName(), "Late");
    EXPECT_TRUE(dialogs.alerts.empty());
}
} // namespace
