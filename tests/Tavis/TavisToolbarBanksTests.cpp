/*
 * Drives a banks-mode toolbar and its drop-down panel through real window mouse events, then
 * checks bounds, preset state and rendered pixels. The fixture builds processor, core and editor
 * in that order and gives the editor a desktop window, because the click helpers feed that
 * window's peer. Points go from widget space to editor space before they are sent, and one growing
 * clock separates single clicks from double ones. The panel tests first click the preset button,
 * since they reach the panel through the toolbar afterwards.
 */
#include "Tavis/app_Vantor/ProductFixture.h"
#include "vj/gui/ScriptedDialogs.h"

#include "Tavis/TavisBanksAndPresetsPanel.h"
#include "Tavis/TavisPalette.h"
#include "Tavis/TavisToolbar.h"
#include "vj/core/PluginResources.h"
#include "vj/presets/browser/BankListBox.h"
#include "vj/presets/browser/PresetListBox.h"

namespace
{
/** A family editor in banks mode holding only a toolbar, in a window on the virtual display. */
class BanksEditor : public TavisEditor
{
public:
    explicit BanksEditor(TavisCore* core) : TavisEditor(core, Options().withUseBanks(true)), toolbar(*this)
    {
        setSize(900, 500);
        toolbar.setBounds(0, 0, 900, 40);
        addAndMakeVisible(toolbar);
    }
    // Virtual calls made while the toolbar is being constructed already reach this override, since
    // the base class is complete by then.
    vj::box::Box& getScribbleBox() override { return box; }

    // Must stay declared before the toolbar: members are built in declaration order, so the box
    // exists by the time the toolbar receives the editor.
    vj::box::Box box{juce::File()};
    TavisToolbar toolbar;
};

class ToolbarBanksTest : public ProductTest
{
protected:
    void SetUp() override
    {
        ProductTest::SetUp();
        processor = createProcessor();
        core = coreOf(*processor);
        ASSERT_NE(core, nullptr);
        presets = vj::PluginResources::getInstance()->getPresetManager();
        editor = std::make_unique<BanksEditor>(core);
        editor->setTopLeftPosition(30, 30);
        // Creates the native peer that send() posts to; without it getPeer() returns null.
        editor->addToDesktop(0);
        editor->setVisible(true);
        ASSERT_NE(editor->getPeer(), nullptr);
    }

    void TearDown() override
    {
        // The modifiers are process-wide state, so a button left down by a failed test would leak
        // into the next one.
        juce::ModifierKeys::currentModifiers = {};
        // The editor goes before the processor because it was built on the core obtained from that
        // processor.
        editor.reset();
        processor.reset();
        // Lets messages still queued by the destroyed objects be delivered before the base fixture
        // shuts down.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        ProductTest::TearDown();
    }

    // Searches direct children only. A missing name records a failure and yields the toolbar
    // itself, because a reference must be returned and the test carries on.
    juce::Component& widget(const juce::String& name)
    {
        for (auto* child : editor->toolbar.getChildren())
            if (child->getName() == name)
                return *child;
        ADD_FAILURE() << "no widget " << name;
        return editor->toolbar;
    }

    // Delivers one mouse state at p, in window coordinates: a button flag means pressed, 0 means
    // released. Each event is 20 ms after the last, so timestamps never repeat.
    void send(juce::Point<float> p, int modifiers)
    {
        time += 20;
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys(modifiers);
        editor->getPeer()->handleMouseEvent(
            juce::MouseInputSource::InputSourceType::mouse, p, juce::ModifierKeys(modifiers),
            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    }
    void click(juce::Point<float> p)
    {
        send(p, juce::ModifierKeys::leftButtonModifier);
        send(p, 0);
        // Puts the next press 1040 ms after this one, too late for the pair to count as a double
        // click.
        time += 1000;
    }
    // The two presses are only 40 ms apart at the same point, which JUCE counts as a double click.
    void doubleClick(juce::Point<float> p)
    {
        for (int i = 0; i < 2; ++i)
        {
            send(p, juce::ModifierKeys::leftButtonModifier);
            send(p, 0);
        }
        time += 1000;
    }
    // The editor is the desktop window, so its local space is also the peer's. The power switch's
    // centre (15, 15), for example, becomes (20, 20).
    juce::Point<float> at(juce::Component& c, juce::Point<int> local)
    {
        return editor->getLocalPoint(&c, local).toFloat();
    }

    vj::test::ScriptedDialogs dialogs;
    std::unique_ptr<juce::AudioProcessor> processor;
    Core* core = nullptr;
    vj::PresetManager* presets = nullptr;
    std::unique_ptr<BanksEditor> editor;
    juce::int64 time = juce::Time::currentTimeMillis();
};

/** Expected bounds of a widget, found by its component name. */
struct Placement
{
    const char* name;
    juce::Rectangle<int> bounds;
};

// Depth-first search that returns the first match, or null; the parent's own name is not tested.
juce::Component* findNamed(juce::Component& parent, const juce::String& name)
{
    for (auto* child : parent.getChildren())
    {
        if (child->getName() == name)
            return child;
        if (auto* found = findNamed(*child, name))
            return found;
    }
    return nullptr;
}

// Bounds are relative to each widget's direct parent. A missing widget ends this helper but not
// the calling test, while wrong bounds are reported and the loop goes on.
void expectPlacements(juce::Component& parent, std::initializer_list<Placement> placements)
{
    for (const auto& p : placements)
    {
        auto* widget = findNamed(parent, p.name);
        ASSERT_NE(widget, nullptr) << p.name;
        EXPECT_EQ(widget->getBounds(), p.bounds) << p.name;
    }
}

// Groups are 5 pixels apart and neighbours within a group 1: the power switch ends at 35, so the
// next button starts at 40 and the one after at 71. The two copy buttons share one place.
TEST_F(ToolbarBanksTest, TheToolbarIsLaidOutByItsMarginsAndButtonSizes)
{
    // 900 x 40: margin 5, buttons 30 square, the preset button 320 wide; in banks mode one
    // full-height SAVE, and undo and redo follow the B button.
    expectPlacements(editor->toolbar, {{"burger menu", {865, 5, 30, 30}},
                                       {"powerSwitch", {5, 5, 30, 30}},
                                       {"loadPreviousPresetButton", {40, 5, 30, 30}},
                                       {"loadNextPresetButton", {71, 5, 30, 30}},
                                       {"openMenuButton", {102, 5, 320, 30}},
                                       {"saveButton", {423, 5, 75, 30}},
                                       {"presetDirtyIndicator", {107, 5, 10, 30}},
                                       {"presetName", {122, 5, 270, 30}},
                                       {"aButton", {503, 5, 30, 30}},
                                       {"abCopyButton", {534, 5, 30, 30}},
                                       {"baCopyButton", {534, 5, 30, 30}},
                                       {"bButton", {565, 5, 30, 30}},
                                       {"undoButton", {600, 5, 30, 30}},
                                       {"redoButton", {631, 5, 30, 30}}});
}

// The lists get 398 - 24 - 24 - 1 = 349 pixels of height. Under the presets, 249 less the 24-pixel
// clear button and two 1-pixel gaps leaves 223, split into 112 and 111.
TEST_F(ToolbarBanksTest, ThePanelSplitsItsListsAndButtonsInTwoHalves)
{
    auto& button = widget("openMenuButton");
    click(at(button, button.getLocalBounds().getCentre()));
    auto* panel = editor->toolbar.getBanksAndPresetsPanel();
    ASSERT_NE(panel, nullptr);
    auto& component = panel->getPresetManagerComponent();
    EXPECT_EQ(component.getBounds(), juce::Rectangle<int>(1, 1, 498, 398)) << "a one-pixel frame";

    // 498 x 398: the halves meet at 249 with a 5-pixel gap, rows of 24 at the top and the bottom.
    expectPlacements(component, {{"banksLabel", {0, 0, 244, 24}},
                                 {"presetsLabel", {249, 0, 249, 24}},
                                 {"bankListBox", {0, 24, 244, 349}},
                                 {"presetListBox", {249, 24, 249, 349}},
                                 {"bankAddButton", {0, 374, 219, 24}},
                                 {"bankRemoveButton", {220, 374, 24, 24}},
                                 {"presetLoadButton", {249, 374, 112, 24}},
                                 {"presetSaveButton", {362, 374, 111, 24}},
                                 {"presetClearButton", {474, 374, 24, 24}}});
}

TEST_F(ToolbarBanksTest, BanksModeShowsOneFullHeightSaveButton)
{
    for (auto* child : editor->toolbar.getChildren())
        EXPECT_NE(child->getName(), "saveAsButton");
    EXPECT_EQ(widget("saveButton").getHeight(), 30);
}

TEST_F(ToolbarBanksTest, ThePresetButtonOpensThePanelOnTheCurrentPresetAndALoadClosesIt)
{
    ASSERT_GE(presets->getNumBanks(), 2);
    ASSERT_FALSE(presets->isPresetEmpty(1, 0));
    // Bank 1 is used so that a panel merely opening on the first bank would fail the check below.
    // An empty result means the load succeeded.
    ASSERT_TRUE(core->loadPreset(*presets, 1, 0).isEmpty());
    core->setStateDirty(false, true);

    auto& button = widget("openMenuButton");
    click(at(button, button.getLocalBounds().getCentre()));
    auto* panel = editor->toolbar.getBanksAndPresetsPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(editor->toolbar.getOverlay().isVisible());
    // With the toolbar's layout this is (102, 35, 500, 400), which fits inside the 900 x 500
    // editor.
    EXPECT_EQ(panel->getBounds(), juce::Rectangle<int>(button.getX(), button.getBottom(), 500, 400));
    auto& component = panel->getPresetManagerComponent();
    EXPECT_EQ(component.getShownBank(), 1);
    EXPECT_EQ(component.getPresetListBox().getSelectedRow(), 0);

    // Another preset of the shown bank, loaded by a double click, closes the panel.
    auto& list = component.getPresetListBox();
    // Passing true makes the row position relative to the list box, the space at() converts from.
    const auto row = list.getRowPosition(1, true).getCentre();
    ASSERT_FALSE(presets->isPresetEmpty(1, 1));
    doubleClick(at(list, row));
    EXPECT_FALSE(editor->toolbar.getOverlay().isVisible());
    EXPECT_EQ(core->getSetup()->getSourcePresetName(), presets->getPresetName(1, 1));
    const auto name = dynamic_cast<juce::Label&>(widget("presetName")).getText();
    EXPECT_EQ(name, presets->getBankName(1) + " - " + presets->getPresetName(1, 1));
}

TEST_F(ToolbarBanksTest, AClickOutsideThePanelClosesItWithoutActingUnderIt)
{
    auto& button = widget("openMenuButton");
    click(at(button, button.getLocalBounds().getCentre()));
    ASSERT_TRUE(editor->toolbar.getOverlay().isVisible());

    const float powerBefore = core->getParameterValue({0, "power"});
    auto& power = widget("powerSwitch");
    // The switch's centre (20, 20) lies left of and above the panel, so the click must close the
    // overlay and leave the parameter unchanged.
    click(at(power, power.getLocalBounds().getCentre()));
    EXPECT_FALSE(editor->toolbar.getOverlay().isVisible());
    EXPECT_EQ(core->getParameterValue({0, "power"}), powerBefore);

    // The panel object outlives its closing and can be rendered while hidden. Its content starts
    // at (1, 1), so pixel (0, 0) belongs to the frame.
    const auto image = editor->toolbar.getBanksAndPresetsPanel()->createComponentSnapshot({0, 0, 500, 400});
    EXPECT_EQ(image.getPixelAt(0, 0), juce::Colour(0xff000000)) << "the one-pixel black frame";
}

TEST_F(ToolbarBanksTest, TheSelectedRowHasTheAccentBackgroundWithDarkText)
{
    auto& button = widget("openMenuButton");
    click(at(button, button.getLocalBounds().getCentre()));
    auto* panel = editor->toolbar.getBanksAndPresetsPanel();
    ASSERT_NE(panel, nullptr);
    panel->getPresetManagerComponent().getBankListBox().selectRow(0);
    auto& list = panel->getPresetManagerComponent().getPresetListBox();
    list.selectRow(0);
    const auto rowArea = list.getRowPosition(0, true);
    const auto image = list.createComponentSnapshot(rowArea);

    int accent = 0, dark = 0, light = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt(x, y);
            // Only exact accent pixels count, so blended glyph edges are left out; the background
            // must still fill over half the row.
            accent += c == juce::Colour(TavisPalette::accent) ? 1 : 0;
            dark += c.getBrightness() < 0.25f ? 1 : 0;
            // Near-white text is bright with little saturation: pure white has brightness 1 and
            // saturation 0. The saturation limit keeps a bright but colourful background from
            // being counted.
            light += c.getBrightness() > 0.7f && c.getSaturation() < 0.2f ? 1 : 0;
        }
    EXPECT_GT(accent, image.getWidth() * image.getHeight() / 2);
    EXPECT_GT(dark, 20) << "the text is dark";
    EXPECT_EQ(light, 0);
}
} // namespace
