/*
 * Drives the preset browser in a test window over real preset databases and checks what ends up in
 * the database, the core and the dialogs. The fixture writes the database files first, then starts
 * a core that opens them, and then opens the browser, which works on the same PresetManager as the
 * tests. Answers to dialogs are queued before an action, and the recorded requests and alerts are
 * examined after it. Actions come in through component methods, menu items, or mouse, key and
 * file-drag events. The last test builds its own core, because it needs banks without a fixed
 * number of slots.
 */
#include "vj/gui/GuiTestSupport.h"
#include "vj/gui/ScriptedDialogs.h"

#include "vj/core/PluginResources.h"
#include "vj/core/StateBlob.h"
#include "vj/core/base/Folders.h"
#include "vj/presets/PresetFileReader.h"
#include "vj/presets/browser/BankListBox.h"
#include "vj/presets/browser/PluginPresetManagerComponent.h"
#include "vj/presets/browser/PresetListBox.h"

#include <sqlite3.h>

namespace vj::test
{
namespace
{
// The same subfolder is used under both roots: the user database lies below the user's data folder
// and the factory database below the common one.
juce::File productFolder(const juce::File& root)
{
    return root.getChildFile("Vireon").getChildFile("Tavi Vantor");
}

/** A browser of a product that keeps the name "Reserved" for itself. */
class ReservingBrowser : public PluginPresetManagerComponent
{
public:
    using PluginPresetManagerComponent::PluginPresetManagerComponent;
    // Trimming serves the comparison only: " Reserved " is caught as well, while an admissible
    // name is returned with its spaces intact.
    juce::String admissiblePresetName(const juce::String& name) const override
    {
        return name.trim() == "Reserved" ? "Reserved (renamed)" : name;
    }
};

/** A browser inside the drag-and-drop container its row drags need, as a product supplies it. */
class DraggingBrowser : public PluginPresetManagerComponent, public juce::DragAndDropContainer
{
public:
    using PluginPresetManagerComponent::PluginPresetManagerComponent;
};

/** A core over fresh preset databases (the framework's fixed banks of 128 slots): a user database
    with three banks and, when asked, a factory database with two; the component in a window. */
class PresetBrowserTest : public ::testing::Test
{
protected:
    void SetUp() override { start(true); }

    // Old files are deleted and the factory file is written before the core exists, since the core
    // opens the databases as it starts. A test may call this again after TearDown to get a
    // different setup. A failing ASSERT here leaves only this function, not the test that called
    // it.
    void start(bool withFactory)
    {
        productFolder(getUserApplicationDataRoot()).getChildFile("presets.db").deleteFile();
        const auto factoryFile =
            productFolder(getCommonApplicationDataRoot()).getChildFile("factory-presets.db");
        factoryFile.deleteFile();
        if (withFactory)
        {
            productFolder(getCommonApplicationDataRoot()).createDirectory();
            ASSERT_TRUE(PresetManager::createDatabase(factoryFile));
            // This manager lives only inside the block, so its connection is closed before the
            // core starts.
            PresetManager factory("Tavi Vantor", 128, factoryFile);
            ASSERT_TRUE(factory.open(true));
            for (const auto* name : {"Factory One", "Factory Two"})
                ASSERT_TRUE(factory.insertBank(-1, name, {}));
            PresetManager::PresetData data;
            // Goes into slot 0 of "Factory One", where the restore test later expects to find it
            // in the user's bank.
            data.name = "Factory preset";
            data.productName = "Tavi Vantor";
            juce::XmlElement state("state");
            StateBlob::write(state, data.content);
            ASSERT_TRUE(factory.storePresetData(false, 0, 0, data));
        }
        core = std::make_unique<GuiCore>();
        // Not owned by the fixture. It is fetched again on each start because the resources belong
        // to the core just created.
        presets = PluginResources::getInstance()->getPresetManager();
        ASSERT_TRUE(presets != nullptr && presets->isOpen());
        for (const auto* name : {"Bank A", "Bank B", "Bank C"})
            ASSERT_TRUE(presets->insertBank(-1, name, {}));
        // Opened after the banks are inserted, so the browser has a first bank to show from the
        // beginning.
        openComponent();
    }

    void TearDown() override
    {
        // The window refers to the component and the component to the core, so they go in that
        // order. The short run of the message loop afterwards lets messages still queued be
        // dispatched before the next test.
        window.reset();
        component.reset();
        core.reset();
        runFor(10);
    }

    template <typename Browser = PluginPresetManagerComponent> void openComponent()
    {
        // The window goes first, because assigning the new browser destroys the old one, which the
        // window would still be showing.
        window.reset();
        component = std::make_unique<Browser>("presetManager", *core);
        component->setSize(300, 300);
        window = std::make_unique<TestWindow>(*component, 300, 300);
    }

    void closeComponent()
    {
        window.reset();
        component.reset();
    }

    static void runFor(int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

    // Takes the preset's content from the live core, so the core's threshold is left at the given
    // value afterwards. A test that needs another current value must set it after this call.
    void storePreset(int bank, int slot, const juce::String& name, float normalised)
    {
        core->setParameterNormalised(ref("threshold"), normalised, true);
        PresetManager::PresetData data;
        data.name = name;
        data.productName = "Tavi Vantor";
        core->writeState(data.content, PluginCore::kPresetState);
        ASSERT_TRUE(presets->storePresetData(false, bank, slot, data));
    }

    // A reference has to be returned even when the name isn't found, so the component itself
    // stands in and the failure is recorded without ending the test.
    juce::Component& child(const juce::String& name)
    {
        for (auto* c : component->getChildren())
            if (c->getName() == name)
                return *c;
        ADD_FAILURE() << "no child " << name;
        return *component;
    }

    // Reads the database and not the list box. Joining the names in order lets one comparison
    // check their number, order and spelling.
    juce::String bankNames() const
    {
        juce::StringArray names;
        for (int b = 0; b < presets->getNumBanks(); ++b)
            names.add(presets->getBankName(b));
        return names.joinIntoString(", ");
    }

    // Searches submenus too and returns null when no text matches. The pointer refers to an item
    // inside the menu, so with a temporary menu it may be used only within the same expression, as
    // in findItem(...)->action().
    static juce::PopupMenu::Item* findItem(const juce::PopupMenu& menu, const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
            if (it.getItem().text == text)
                return &it.getItem();
        return nullptr;
    }

    // Doesn't descend into submenus; a separator reads as "-", so the grouping of the entries is
    // compared along with their texts.
    static juce::String topLevelTexts(const juce::PopupMenu& menu)
    {
        juce::StringArray texts;
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            texts.add(it.getItem().isSeparator ? "-" : it.getItem().text);
        return texts.joinIntoString("|");
    }

    juce::File scratch()
    {
        auto folder = getUserApplicationDataRoot().getChildFile("browser-exchange");
        folder.createDirectory();
        return folder;
    }

    // Declared first so that it is destroyed last, after the window, component and core that may
    // still ask for a dialog.
    ScriptedDialogs dialogs;
    std::unique_ptr<GuiCore> core;
    PresetManager* presets = nullptr;
    std::unique_ptr<PluginPresetManagerComponent> component;
    std::unique_ptr<TestWindow> window;
};

TEST_F(PresetBrowserTest, AFixedSizeDatabaseGetsNoAddButtonAndTheLayoutOfThreeHundredPixels)
{
    EXPECT_EQ(component->getNumChildComponents(), 9) << "no ADD button with banks of a fixed size";
    // The parts fill the 300 pixels: the bank list ends at 20 + 110 = 130, where its buttons
    // begin, and the preset list ends at 153 + 127 = 280, where a row 20 high begins. Across that
    // row the widths are 140 + 140 + 20 = 300.
    EXPECT_EQ(child("bankListBox").getBounds(), juce::Rectangle<int>(0, 20, 300, 110));
    EXPECT_EQ(child("bankAddButton").getY(), 130);
    EXPECT_EQ(child("presetListBox").getBounds(), juce::Rectangle<int>(0, 153, 300, 127));
    EXPECT_EQ(child("presetClearButton").getBounds(), juce::Rectangle<int>(280, 280, 20, 20));
    EXPECT_EQ(child("presetSaveButton").getBounds(), juce::Rectangle<int>(140, 280, 140, 20));
    EXPECT_EQ(child("presetLoadButton").getBounds(), juce::Rectangle<int>(0, 280, 140, 20));
    EXPECT_EQ(component->getShownBank(), 0) << "the first bank is shown at first";
}

TEST_F(PresetBrowserTest, EachBankKeepsItsSelectedPresetAcrossBanksAndReopening)
{
    storePreset(2, 5, "Five", 0.5f);
    auto& banks = component->getBankListBox();
    auto& slots = component->getPresetListBox();
    banks.selectRow(2);
    slots.selectRow(5);
    banks.selectRow(0);
    // Nothing was ever selected in bank 0, so the selection made in bank 2 must not carry over as
    // row 5 here.
    EXPECT_EQ(slots.getSelectedRow(), -1);
    banks.selectRow(2);
    EXPECT_EQ(slots.getSelectedRow(), 5);

    // The old browser is destroyed before the new one is built, so the bank and row found again
    // must have been kept outside the component. openComponent alone would construct the new one
    // while the old still existed.
    closeComponent();
    openComponent();
    EXPECT_EQ(component->getShownBank(), 2);
    EXPECT_EQ(component->getPresetListBox().getSelectedRow(), 5);
}

TEST_F(PresetBrowserTest, ADoubleClickOnARowLoadsThePresetAfterConfirmingLostChanges)
{
    storePreset(0, 3, "Three", 0.3f);
    // storePreset left the threshold at 0.3, the value stored in the preset. Moving it to 0.9
    // makes a load visible, and marking the state dirty gives the browser changes to ask about.
    core->setParameterNormalised(ref("threshold"), 0.9f, true);
    core->setStateDirty(true, true);
    int loaded = -1;
    component->onPresetLoaded = [&](int, int preset) { loaded = preset; };

    auto& slots = component->getPresetListBox();
    const auto row = slots.getRowPosition(3, true).getCentre();
    // One queued answer, which refuses. The first double click uses it up and the threshold stays
    // at 0.9; the second finds no refusal waiting and loads 0.3.
    dialogs.buttons = {1};
    window->doubleClick(window->at(slots, row));
    EXPECT_EQ(dialogs.alertTitles(), "Unsaved changes");
    EXPECT_NEAR(core->getParameterNormalised(ref("threshold")), 0.9f, 1e-4f);

    window->doubleClick(window->at(slots, row + juce::Point<int>(0, 1)));
    EXPECT_NEAR(core->getParameterNormalised(ref("threshold")), 0.3f, 1e-4f);
    EXPECT_EQ(loaded, 3);
    EXPECT_EQ(core->getSetup()->getSourcePresetName(), "Three");
}

TEST_F(PresetBrowserTest, SaveAsksANameForAnEmptySlotAndConfirmsOverwritingAnotherPreset)
{
    storePreset(0, 1, "Used", 0.2f);
    // With no source preset, the save into slot 1 counts as overwriting a different preset and
    // must ask.
    core->setSourcePreset({}, {}, {});
    auto& slots = component->getPresetListBox();

    slots.selectRow(4);
    // The spaces are there to show that the typed name is trimmed before it is stored. The offered
    // name counts from one, so slot index 4 gives "New preset 5".
    dialogs.texts.push_back(juce::String("  Fresh  "));
    window->click(window->centreOf(child("presetSaveButton")));
    ASSERT_EQ(dialogs.textRequests.size(), 1u);
    EXPECT_EQ(dialogs.textRequests[0].title, "New preset");
    EXPECT_EQ(dialogs.textRequests[0].text, "New preset 5");
    EXPECT_EQ(presets->getPresetName(0, 4), "Fresh");

    slots.selectRow(1);
    dialogs.buttons = {1};
    window->click(window->centreOf(child("presetSaveButton")));
    EXPECT_EQ(dialogs.alertTitles(), "Overwriting preset");
    EXPECT_EQ(presets->getPresetName(0, 1), "Used");

    // Loading makes slot 1 the source preset. Alert titles accumulate, so an unchanged single
    // title after the next click proves that no second question came.
    ASSERT_TRUE(core->loadPreset(*presets, 0, 1).isEmpty());
    window->click(window->centreOf(child("presetSaveButton")));
    EXPECT_EQ(dialogs.alertTitles(), "Overwriting preset") << "saving over the loaded preset never asks";
}

TEST_F(PresetBrowserTest, RenamingTheLoadedPresetOrItsBankKeepsItTheSourceAndABlankNameIsAskedAgain)
{
    storePreset(1, 2, "Loaded", 0.2f);
    ASSERT_TRUE(core->loadPreset(*presets, 1, 2).isEmpty());
    ASSERT_EQ(core->findSourcePreset(*presets), std::make_pair(1, 2));

    // The first answer holds only white space and leads to a second prompt. The second loses its
    // line break before it is stored.
    dialogs.texts = {juce::String(" \n\t "), juce::String("Renamed\n")};
    component->renamePresetInteractively(1, 2);
    EXPECT_EQ(dialogs.textRequests.size(), 2u) << "a blank name is asked for again";
    EXPECT_EQ(presets->getPresetName(1, 2), "Renamed");
    dialogs.texts = {juce::String("Other Bank")};
    component->renameBankInteractively(1);
    EXPECT_EQ(presets->getBankName(1), "Other Bank");

    // The source is recorded by bank and preset name, so each rename has to update that record;
    // otherwise the search for (1, 2) would fail and the save below would ask about overwriting.
    EXPECT_EQ(core->findSourcePreset(*presets), std::make_pair(1, 2));
    EXPECT_EQ(core->getSetup()->getSourcePresetName(), "Renamed");
    dialogs.alerts.clear();
    component->saveCurrentStateInto(1, 2);
    EXPECT_TRUE(dialogs.alerts.empty()) << "saving over the loaded preset never asks";
}

TEST_F(PresetBrowserTest, EveryPresetNamePromptHoldsTheNameLimitForTheOfferedAndTheEnteredName)
{
    constexpr int limit = PresetManager::kMaxPresetNameLength;
    // Both names are 20 characters over the limit, and different letters tell the offered text
    // from the entered one.
    const auto longName = juce::String::repeatedString("n", limit + 20);
    const auto longAnswer = juce::String::repeatedString("a", limit + 20);
    struct Case
    {
        const char* what;
        std::function<void()> ask;
        int bank, slot;
    };
    const Case cases[] = {
        {"rename", [&] { component->renamePresetInteractively(0, 0); }, 0, 0},
        {"save into an empty slot", [&] { component->saveCurrentStateInto(0, 4); }, 0, 4},
    };
    for (const auto& c : cases)
    {
        // Slot 0 is written again for each case, because the rename case leaves the shortened
        // answer as its name.
        storePreset(0, 0, longName, 0.4f);
        // The long name is made the source preset, so that saving into an empty slot offers it.
        // Without a source the prompt would offer a numbered "New preset" instead.
        core->setSourcePreset("Bank A", longName, {});
        dialogs.textRequests.clear();
        dialogs.texts = {longAnswer};
        c.ask();
        ASSERT_EQ(dialogs.textRequests.size(), 1u) << c.what;
        EXPECT_EQ(dialogs.textRequests[0].maxLength, limit) << c.what;
        EXPECT_EQ(dialogs.textRequests[0].text, longName.substring(0, limit)) << c.what;
        EXPECT_EQ(presets->getPresetName(c.bank, c.slot), longAnswer.substring(0, limit)) << c.what;
    }
}

TEST_F(PresetBrowserTest, TheBankMenuReadsAsTheFactoryDatabaseAllows)
{
    EXPECT_EQ(
        topLevelTexts(component->createBankItemMenu(2, false)),
        "Rename|-|Create new...|Delete|Restore from factory bank...|-|Copy|Cut|Paste|-|Import from file|"
        "Export to file");
    EXPECT_NE(findItem(component->createBankItemMenu(2, true), "Export to file (inline XML)"), nullptr);
    // This entry sits in a submenu, which is why it is missing from the top-level texts above.
    EXPECT_NE(findItem(component->createBankItemMenu(2, false), "From factory bank: Factory Two"), nullptr);

    dialogs.texts.push_back(juce::String("New bank"));
    // The menu was made for bank 2, so the new bank is inserted at index 2 and pushes "Bank C" to
    // index 3.
    findItem(component->createBankItemMenu(2, false), "Empty bank")->action();
    EXPECT_EQ(bankNames(), "Bank A, Bank B, New bank, Bank C");
    EXPECT_EQ(component->getShownBank(), 2) << "the new bank is selected";

    // Rebuilds everything without a factory file within the same test. The framework's own
    // TearDown later clears up this second setup. Without a factory, "Create new" has no submenu
    // and the restore entry is gone.
    TearDown();
    start(false);
    EXPECT_EQ(topLevelTexts(component->createBankItemMenu(0, false)),
              "Rename|-|Create new|Delete|-|Copy|Cut|Paste|-|Import from file|Export to file");
}

TEST_F(PresetBrowserTest, RestoringFromTheFactoryReplacesTheBankInPlaceAndAFailureKeepsIt)
{
    storePreset(1, 0, "Mine", 0.4f);
    // No button is queued, so the confirmation gets its default answer and the restore goes ahead.
    findItem(component->createBankItemMenu(1, false), "Factory One")->action();
    EXPECT_EQ(dialogs.alertTitles(), "Restore bank");
    EXPECT_EQ(bankNames(), "Bank A, Factory One, Bank C");
    EXPECT_EQ(presets->getPresetName(1, 0), "Factory preset");

    storePreset(2, 0, "Kept", 0.6f);
    // The factory database has only banks 0 and 1, so index 7 makes the import fail after the user
    // has confirmed. The third title is that error; the two before it are the confirmations.
    component->restoreBankFromFactory(2, 7);
    EXPECT_EQ(dialogs.alertTitles(), "Restore bank|Restore bank|Restore error");
    EXPECT_EQ(bankNames(), "Bank A, Factory One, Bank C");
    EXPECT_EQ(presets->getPresetName(2, 0), "Kept") << "a failed import loses nothing";
}

TEST_F(PresetBrowserTest, CutPutsThePresetOnTheClipboardAndPasteBringsItBack)
{
    storePreset(0, 2, "Moving", 0.7f);
    findItem(component->createPresetItemMenu(0, 2, false), "Cut")->action();
    EXPECT_TRUE(presets->isPresetEmpty(0, 2)) << "a fixed bank keeps the slot, emptied";
    EXPECT_TRUE(juce::SystemClipboard::getTextFromClipboard().contains("Moving"));

    findItem(component->createPresetItemMenu(1, 6, false), "Paste")->action();
    EXPECT_EQ(presets->getPresetName(1, 6), "Moving");

    // Slot 6 was filled by the paste above, so pasting the same clipboard text again meets a used
    // slot.
    dialogs.buttons = {1};
    component->pastePreset(1, 6);
    EXPECT_EQ(dialogs.alertTitles(), "Replacing preset") << "a used slot asks first";
}

TEST_F(PresetBrowserTest, ClipboardTextThatIsNoPresetOrBankOfThisProductIsRefusedAndChangesNothing)
{
    storePreset(0, 0, "Original", 0.1f);
    const auto before = bankNames();
    // In order: text that isn't XML, a document type with an entity, a preset of another product,
    // and a valid preset of this product. The last is wrong only where a bank is expected.
    const juce::String texts[] = {
        "not xml at all", "<?xml version=\"1.0\"?><!DOCTYPE p [<!ENTITY a \"a\">]><preset name=\"&a;\"/>",
        "<preset name=\"X\" flag=\"0\" product_name=\"Another Product\" content=\"\"/>",
        presets->presetToXml(0, 0, false)->toString()};
    for (const auto& text : texts)
    {
        juce::SystemClipboard::copyTextToClipboard(text);
        component->pasteBank(-1);
        EXPECT_EQ(dialogs.alerts.back().title, "Invalid bank") << text;
        EXPECT_EQ(bankNames(), before);
    }
    // Stops before the fourth text, which is a valid preset and would be accepted here.
    for (int i = 0; i < 3; ++i)
    {
        juce::SystemClipboard::copyTextToClipboard(texts[i]);
        component->pastePreset(0, 5);
        EXPECT_EQ(dialogs.alerts.back().title, "Invalid preset") << texts[i];
        EXPECT_TRUE(presets->isPresetEmpty(0, 5));
    }
}

TEST_F(PresetBrowserTest, BanksAndPresetsGoToFilesAndComeBack)
{
    storePreset(0, 0, "My/Preset?", 0.25f);
    // The chosen name has no extension; the export adds one, so the file is looked for as
    // "mine.vrp".
    dialogs.files.push_back({scratch().getChildFile("mine")});
    findItem(component->createPresetItemMenu(0, 0, false), "Export to file")->action();
    // The suggested file name drops "/" and "?", which file systems may not allow. The preset's
    // own name keeps them, as the imports below show.
    EXPECT_EQ(dialogs.fileRequests.back().initialFileOrFolder.getFileName(), "MyPreset.vrp");
    const auto presetFile = scratch().getChildFile("mine.vrp");
    ASSERT_TRUE(presetFile.existsAsFile());
    EXPECT_EQ(component->getLastDialogDirectory(), scratch());

    dialogs.files.push_back({scratch().getChildFile("bank.vrb")});
    findItem(component->createBankItemMenu(0, true), "Export to file (inline XML)")->action();
    ASSERT_TRUE(scratch().getChildFile("bank.vrb").existsAsFile());

    dialogs.files.push_back({scratch().getChildFile("bank.vrb")});
    findItem(component->createBankBackgroundMenu(), "Import from file")->action();
    // Importing from the background menu appends the bank, and a second bank of the same name is
    // accepted.
    EXPECT_EQ(bankNames(), "Bank A, Bank B, Bank C, Bank A");
    EXPECT_EQ(presets->getPresetName(3, 0), "My/Preset?");
    EXPECT_EQ(component->getShownBank(), 3);

    dialogs.files.push_back({presetFile});
    findItem(component->createPresetItemMenu(2, 9, false), "Import from file")->action();
    EXPECT_EQ(presets->getPresetName(2, 9), "My/Preset?");
    EXPECT_EQ(component->getPresetListBox().getSelectedRow(), 9);

    // The product name is right, so the document type with its entity is what gets the file
    // refused. The count stays at 4: three original banks and the one imported above.
    const auto hostile = scratch().getChildFile("hostile.vrb");
    hostile.replaceWithText(
        "<!DOCTYPE b [<!ENTITY x \"y\">]><bank name=\"&x;\" product_name=\"Tavi Vantor\"/>");
    dialogs.files.push_back({hostile});
    component->importBankFiles(-1);
    EXPECT_EQ(dialogs.alerts.back().title, "Invalid bank");
    EXPECT_EQ(presets->getNumBanks(), 4);
}

TEST_F(PresetBrowserTest, AReservedPresetNameIsRefusedWhenTypedAndRenamedOnEveryWayIn)
{
    openComponent<ReservingBrowser>();
    // Written straight to the database, so the browser's check of the name isn't involved.
    storePreset(0, 0, "Reserved", 0.3f); // as an older version let it in
    const auto presetText = presets->presetToXml(0, 0, false)->toString();
    const auto presetFile = scratch().getChildFile("reserved.vrp");
    presetFile.replaceWithText(presetText);
    const auto bankFile = scratch().getChildFile("reserved.vrb");
    bankFile.replaceWithText(presets->bankToXml(0, false)->toString());

    juce::SystemClipboard::copyTextToClipboard(presetText);
    component->pastePreset(1, 0);
    EXPECT_EQ(presets->getPresetName(1, 0), "Reserved (renamed)") << "paste";

    dialogs.files.push_back({presetFile});
    component->importPresetFileInto(1, 1);
    EXPECT_EQ(presets->getPresetName(1, 1), "Reserved (renamed)") << "import";

    dialogs.files.push_back({bankFile});
    component->importBankFiles(-1);
    EXPECT_EQ(presets->getPresetName(presets->getNumBanks() - 1, 0), "Reserved (renamed)") << "bank file";

    // Files dropped on the preset list go into the bank being shown, so bank 2 is selected first.
    // The point (5, 2) lies on the list's first row.
    component->getBankListBox().selectRow(2);
    component->getPresetListBox().filesDropped({presetFile.getFullPathName()}, 5, 2);
    EXPECT_EQ(presets->getPresetName(2, 0), "Reserved (renamed)") << "dropped file";

    // Bank 0 still holds the reserved name, since the ways in change only the copies they store.
    juce::SystemClipboard::copyTextToClipboard(presets->bankToXml(0, false)->toString());
    component->pasteBank(-1);
    EXPECT_EQ(presets->getPresetName(presets->getNumBanks() - 1, 0), "Reserved (renamed)") << "pasted bank";

    dialogs.alerts.clear();
    // A typed name isn't silently changed as an imported one is: the user is told and asked again,
    // with the spaces still in the offered text although the message shows the trimmed name.
    dialogs.texts = {juce::String(" Reserved "), juce::String("Kept")};
    component->renamePresetInteractively(1, 0);
    ASSERT_EQ(dialogs.textRequests.size(), 2u);
    EXPECT_EQ(dialogs.textRequests[1].text, " Reserved ") << "asked again with the refused text";
    ASSERT_EQ(dialogs.alertTitles(), "Reserved name");
    EXPECT_EQ(dialogs.alerts[0].message,
              "\"Reserved\" is a reserved name and it cannot be used for a regular preset");
    EXPECT_EQ(presets->getPresetName(1, 0), "Kept");
}

TEST_F(PresetBrowserTest, DroppedBankFilesLandInTheirOrderAndPresetFilesMakeANewBank)
{
    storePreset(0, 0, "Dropped", 0.3f);
    const auto bankFile = scratch().getChildFile("one.vrb");
    bankFile.replaceWithText(presets->bankToXml(0, false)->toString());
    const auto presetFile = scratch().getChildFile("one.vrp");
    presetFile.replaceWithText(presets->presetToXml(0, 0, false)->toString());
    const auto junk = scratch().getChildFile("junk.vrp");
    junk.replaceWithText("<nothing/>");

    auto& banks = component->getBankListBox();
    // A mixture of bank and preset files is refused, and the extension is compared without regard
    // to case.
    EXPECT_FALSE(banks.isInterestedInFileDrag({bankFile.getFullPathName(), presetFile.getFullPathName()}));
    EXPECT_TRUE(banks.isInterestedInFileDrag({scratch().getChildFile("UPPER.VRP").getFullPathName()}));

    // Two pixels below the top of row 1 counts as the gap before that row, so both banks are
    // inserted between "Bank A" and "Bank B".
    const auto gapBeforeRow1 = banks.getRowPosition(1, true).getPosition() + juce::Point<int>(5, 2);
    banks.filesDropped({bankFile.getFullPathName(), bankFile.getFullPathName()}, gapBeforeRow1.x,
                       gapBeforeRow1.y);
    EXPECT_EQ(bankNames(), "Bank A, Bank A, Bank A, Bank B, Bank C");

    dialogs.buttons = {0}; // continue after the junk file
    // The preset files are dropped at the top of the bank list, so the new bank becomes bank 0.
    // The junk file uses up no slot: the first and third files land in slots 0 and 1.
    banks.filesDropped({presetFile.getFullPathName(), junk.getFullPathName(), presetFile.getFullPathName()},
                       5, 2);
    EXPECT_EQ(presets->getBankName(0), "New bank");
    EXPECT_EQ(presets->getPresetName(0, 0), "Dropped");
    EXPECT_EQ(presets->getPresetName(0, 1), "Dropped")
        << "the file after the refused one takes the next slot";
    EXPECT_EQ(dialogs.alertTitles(), "Invalid preset");
}

//==============================================================================
// The lists driven as a user drives them: mouse, keys and files dragged from outside, through the
// window's peer.

/** The point of a row of a list, in the window; dy moves it down from the row's top. */
juce::Point<float> rowPoint(TestWindow& window, juce::ListBox& list, int row, int dy, int x = 40)
{
    return window.at(list, list.getRowPosition(row, true).getTopLeft() + juce::Point<int>(x, dy));
}

void dragRow(TestWindow& window, juce::ListBox& list, int fromRow, juce::Point<float> to)
{
    const auto from = rowPoint(window, list, fromRow, list.getRowHeight() / 2);
    window.press(from);
    // The pointer moves in twelve steps and the message loop runs after each, so that the drag can
    // start and follow as it would by hand. Step 12 lands on the target itself.
    for (int i = 1; i <= 12; ++i)
    {
        window.drag(from + (to - from) * ((float)i / 12.0f));
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    window.release(to);
    // The drag image fades out on the desktop's animator; it must be gone before the display is.
    pumpUntil([] { return !juce::Desktop::getInstance().getAnimator().isAnimating(); }, 2000);
}

TEST_F(PresetBrowserTest, DraggedRowsMoveBanksAndPresetsToTheGapTheyAreDroppedOn)
{
    // The plain browser has no drag-and-drop container around its rows, and without one a row drag
    // can't start.
    openComponent<DraggingBrowser>();
    ASSERT_TRUE(presets->insertBank(-1, "Bank D", {}));
    auto& banks = component->getBankListBox();
    ASSERT_LE(banks.getRowHeight() * 4, banks.getHeight()) << "every row can be reached";

    // The gap before row 3 is counted with "Bank A" still in place. Once it is taken out, "Bank D"
    // moves up to index 2, so "Bank A" ends up at 2 and not 3.
    dragRow(*window, banks, 0, rowPoint(*window, banks, 3, 2));
    EXPECT_EQ(bankNames(), "Bank B, Bank C, Bank A, Bank D") << "before row 3: behind the banks at 1 and 2";
    dragRow(*window, banks, 0, rowPoint(*window, banks, 1, 2));
    EXPECT_EQ(bankNames(), "Bank B, Bank C, Bank A, Bank D") << "before row 1: onto its own place";

    banks.selectRow(0);
    storePreset(0, 0, "First", 0.1f);
    storePreset(0, 1, "Second", 0.2f);
    auto& slots = component->getPresetListBox();
    // Dropped in the gap before row 2, "First" lands directly behind "Second", which moves up to
    // slot 0.
    dragRow(*window, slots, 0, rowPoint(*window, slots, 2, 2));
    EXPECT_EQ(presets->getPresetName(0, 0), "Second");
    EXPECT_EQ(presets->getPresetName(0, 1), "First");
    EXPECT_EQ(slots.getSelectedRow(), 1) << "the moved row stays selected";
}

TEST_F(PresetBrowserTest, PresetFilesDroppedOnTheListGoIntoTheSlotUnderThePointer)
{
    storePreset(0, 0, "Used", 0.1f);
    storePreset(1, 0, "Incoming", 0.7f);
    const auto file = scratch().getChildFile("incoming.vrp");
    file.replaceWithText(presets->presetToXml(1, 0, false)->toString());
    const auto other = scratch().getChildFile("other.vrp");
    file.copyFileTo(other);
    auto& slots = component->getPresetListBox();
    // Sends the drag through the window's peer as the system would, and drops only if some
    // component accepts the files. The result tells whether the drag was accepted, not whether the
    // preset was stored.
    auto drop = [&](const juce::StringArray& files, int row)
    {
        const juce::ComponentPeer::DragInfo info{files, {}, rowPoint(*window, slots, row, 4).toInt()};
        const bool interested = window->peer().handleDragMove(info);
        if (interested)
        {
            window->peer().handleDragDrop(info);
            runFor(20); // the drop is delivered asynchronously
        }
        return interested;
    };

    EXPECT_TRUE(drop({file.getFullPathName()}, 2));
    EXPECT_EQ(presets->getPresetName(0, 2), "Incoming") << "an empty slot takes it without a question";
    EXPECT_TRUE(dialogs.alerts.empty());

    // Refuses the first question only; the next drop on the same slot gets the default answer and
    // overwrites the preset.
    dialogs.buttons = {1};
    EXPECT_TRUE(drop({file.getFullPathName()}, 0));
    EXPECT_EQ(dialogs.alertTitles(), "Overwrite preset");
    EXPECT_EQ(presets->getPresetName(0, 0), "Used") << "No keeps the preset";
    EXPECT_TRUE(drop({file.getFullPathName()}, 0));
    EXPECT_EQ(presets->getPresetName(0, 0), "Incoming");

    const auto huge = scratch().getChildFile("huge.vrp");
    // The preset is valid XML followed by enough spaces to exceed the size limit, so only its size
    // can cause the refusal. The drag itself is still accepted, as the file is judged when it is
    // read.
    huge.replaceWithText(presets->presetToXml(1, 0, false)->toString() +
                         juce::String::repeatedString(" ", (int)PresetFileReader::kMaxBytes));
    EXPECT_TRUE(drop({huge.getFullPathName()}, 4));
    EXPECT_EQ(dialogs.alertTitles(), "Overwrite preset|Overwrite preset|Invalid preset") << "too large";
    EXPECT_TRUE(presets->isPresetEmpty(0, 4));

    EXPECT_FALSE(drop({file.getFullPathName(), other.getFullPathName()}, 3)) << "one file per fixed slot";
    EXPECT_FALSE(drop({scratch().getChildFile("bank.vrb").getFullPathName()}, 3));
    EXPECT_TRUE(presets->isPresetEmpty(0, 3));
}

TEST_F(PresetBrowserTest, TheStarTogglesTheFlagAndADoubleClickOnItLoadsNothing)
{
    storePreset(0, 0, "Starred", 0.4f);
    // Clears the source preset, so an empty source name later means that nothing was loaded.
    core->setSourcePreset({}, {}, {});
    auto& slots = component->getPresetListBox();
    const int h = slots.getRowHeight();
    // Ten pixels in from the right end of the visible row, at half its height.
    const auto star = rowPoint(*window, slots, 0, h / 2, slots.getVisibleRowWidth() - 10);

    window->click(star);
    EXPECT_EQ(presets->getPresetFlag(0, 0), 1);
    window->click(star);
    EXPECT_EQ(presets->getPresetFlag(0, 0), 0);
    window->click(rowPoint(*window, slots, 1, h / 2, slots.getVisibleRowWidth() - 10));
    EXPECT_EQ(presets->getPresetFlag(0, 1), 0) << "an empty slot has no star";

    window->doubleClick(star);
    EXPECT_TRUE(core->getSetup()->getSourcePresetName().isEmpty()) << "the star loads nothing";
    window->doubleClick(rowPoint(*window, slots, 0, h / 2));
    EXPECT_EQ(core->getSetup()->getSourcePresetName(), "Starred");
}

TEST_F(PresetBrowserTest, DeleteAndReturnActOnTheSelectedRowOfTheFocusedList)
{
    storePreset(0, 0, "Keys", 0.35f);
    core->setSourcePreset({}, {}, {});
    // A clean state lets Return load the preset without the question about unsaved changes, which
    // the empty alert list then confirms.
    core->setStateDirty(false, true);
    auto& slots = component->getPresetListBox();
    window->click(rowPoint(*window, slots, 0, 4));
    // Key presses go to the focused component, so the list must have the focus before any key is
    // sent.
    ASSERT_TRUE(window->focus(slots));

    window->key(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_EQ(core->getSetup()->getSourcePresetName(), "Keys");
    EXPECT_TRUE(dialogs.alerts.empty());

    // One refusal is queued for the first Delete; the second Delete gets the default answer and
    // clears the slot.
    dialogs.buttons = {1};
    window->key(juce::KeyPress(juce::KeyPress::deleteKey));
    EXPECT_EQ(dialogs.alertTitles(), "Clear preset");
    EXPECT_FALSE(presets->isPresetEmpty(0, 0)) << "No keeps it";
    window->key(juce::KeyPress(juce::KeyPress::deleteKey));
    EXPECT_TRUE(presets->isPresetEmpty(0, 0));

    auto& banks = component->getBankListBox();
    window->click(rowPoint(*window, banks, 1, 4));
    ASSERT_TRUE(window->focus(banks));
    window->key(juce::KeyPress(juce::KeyPress::deleteKey));
    EXPECT_EQ(dialogs.alertTitles(), "Clear preset|Clear preset|Delete bank");
    EXPECT_EQ(bankNames(), "Bank A, Bank C");
}

TEST_F(PresetBrowserTest, ASlowSecondClickRenamesTheRowButADoubleClickDoesNot)
{
    storePreset(0, 0, "Slow", 0.5f);
    auto& slots = component->getPresetListBox();
    const auto row = rowPoint(*window, slots, 0, 4);
    window->click(row);
    window->click(row);
    // The rename waits until a double click is no longer possible, so the prompt opens only while
    // runFor is dispatching messages. Queuing the answer after the clicks is therefore early
    // enough.
    dialogs.texts.push_back(juce::String("Renamed"));
    runFor(juce::MouseEvent::getDoubleClickTimeout() + 300);
    ASSERT_EQ(dialogs.textRequests.size(), 1u);
    EXPECT_EQ(dialogs.textRequests[0].title, "Rename preset");
    EXPECT_EQ(presets->getPresetName(0, 0), "Renamed");

    window->doubleClick(row);
    // Waits just as long as before, so a rename wrongly started by the double click would have had
    // time to open its prompt.
    runFor(juce::MouseEvent::getDoubleClickTimeout() + 300);
    EXPECT_EQ(dialogs.textRequests.size(), 1u) << "a double click loads instead";

    auto& banks = component->getBankListBox();
    const auto bankRow = rowPoint(*window, banks, 2, 4);
    window->click(bankRow);
    window->click(bankRow);
    dialogs.texts.push_back(juce::String("Bank Z"));
    runFor(juce::MouseEvent::getDoubleClickTimeout() + 300);
    EXPECT_EQ(bankNames(), "Bank A, Bank B, Bank Z");
}
} // namespace
} // namespace vj::test

namespace vj::test
{
namespace
{
/** A core whose resources keep banks of any size, as the product's do. */
class VariableBanksCore : public PluginCore
{
public:
    // The setting of 0 presets per bank gives banks that grow by inserted slots. The test below
    // needs this, because in a fixed bank a failed store adds no slot that could be left behind.
    VariableBanksCore()
        : PluginCore(GuiCore::settings(false).withResourcesFactory(
              []
              {
                  productFolder(getCommonApplicationDataRoot()).createDirectory();
                  PluginResources::install(std::make_unique<PluginResources>(
                      PluginResources::Settings().setCheckInstallation(false).setPresetsPerBank(0)));
              }))
    {
        markInitialised();
    }
};
} // namespace

TEST(PresetBrowserInsert, AnInsertWhoseStoreFailsLeavesNoEmptySlot)
{
    const auto userFile = productFolder(getUserApplicationDataRoot()).getChildFile("presets.db");
    // There is no fixture here, so the test removes the old user database itself before the core
    // opens it.
    userFile.deleteFile();
    ScriptedDialogs dialogs;
    auto core = std::make_unique<VariableBanksCore>();
    auto* presets = PluginResources::getInstance()->getPresetManager();
    ASSERT_TRUE(presets->isOpen());
    ASSERT_TRUE(presets->insertBank(-1, "Bank A", {}));
    PresetManager::PresetData data;
    data.name = "Kept";
    data.content = juce::MemoryBlock("state", 5);
    ASSERT_TRUE(presets->storePresetData(true, 0, 0, data));

    auto component = std::make_unique<PluginPresetManagerComponent>("presetManager", *core);
    component->setSize(300, 300);
    auto window = std::make_unique<TestWindow>(*component, 300, 300);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(userFile.getFullPathName().toRawUTF8(), &other), SQLITE_OK);
    // A trigger belongs to the database file, so it also acts on the browser's own connection and
    // makes its next insert into presetcontents fail. It is created after "Kept" is stored, which
    // it would otherwise have refused as well.
    ASSERT_EQ(sqlite3_exec(other,
                           "CREATE TRIGGER refuse BEFORE INSERT ON presetcontents BEGIN SELECT "
                           "RAISE(ABORT, 'no room'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);

    dialogs.texts.push_back(juce::String("Inserted"));
    component->addPresetFromCurrentState(0, 0);
    EXPECT_EQ(dialogs.alertTitles(), "Save error");
    // The new slot was meant for index 0, so finding "Kept" still there shows that the failed
    // insert neither left a slot nor shifted the others.
    EXPECT_EQ(presets->getNumPresets(0), 1);
    EXPECT_EQ(presets->getPresetName(0, 0), "Kept");

    sqlite3_stmt* count = nullptr;
    // Counting through the second connection checks the rows committed to the file and doesn't
    // rely on what the manager reports.
    ASSERT_EQ(sqlite3_prepare_v2(other, "SELECT COUNT(1) FROM presets", -1, &count, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(count, 0), 1);
    // SQLite refuses to close a connection that still has an unfinalized statement, so the
    // statement goes first.
    sqlite3_finalize(count);
    sqlite3_close(other);

    window.reset();
    component.reset();
    core.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
}

} // namespace vj::test
