/*
 * Checks the preferences panel in both directions: a click or a list choice has to reach the
 * preference set, and a value set from outside has to show in the widgets. The fixture opens a
 * real editor for a test, reaches the widgets through it and sends mouse events through the
 * window's peer. The preference set is shared and outlives the editor, so the fixture writes the
 * defaults back afterwards. Tests that click must call showWindow() first, because the preferences
 * window starts hidden.
 */
#include "EditorTestSupport.h"

#include "Tavis/TavisCheckBoxLookAndFeel.h"
#include "Tavis/TavisComboBoxLookAndFeel.h"
#include "Tavis/app_Vantor/Resources.h"

namespace
{
using editor_test::EditorTest;
using editor_test::runFor;
using editor_test::runUntil;

class PreferencesPanelTest : public EditorTest
{
protected:
    // The values go back before the base class closes the editor. Without this a 200% zoom or a
    // switched-off check box would carry over into the next test, whose checks start from the
    // defaults.
    void TearDown() override
    {
        auto& set = preferences();
        set.setValue(vj::PreferencesSet::kConfirmLosingChanges, true, false, true);
        set.setValue(vj::PreferencesSet::kConfirmOverwritingPreset, true, false, true);
        set.setValue(TavisResources::kShowScribbles, true, false, true);
        set.setValue(Resources::kOversamplingEnable, 1, false, true);
        set.setValue(Resources::kMeterCalibration, 986000, false, true);
        set.setValue(TavisResources::kUserScalePercent, 100, false, true);
        EditorTest::TearDown();
    }

    const Editor::PreferencesRows& rows() const { return editor->getPreferencesRows(); }

    // A component counts as showing only if its parents are visible too, so this also confirms
    // that the editor itself is on screen before a test clicks.
    void showWindow()
    {
        auto* window = editor->getPreferencesWindow();
        window->setVisible(true);
        ASSERT_TRUE(window->isShowing());
    }

    /** Chooses an item as the list does when a row is picked: the list opens on a click, then the
        pick selects the item with a notification. */
    void choose(juce::ComboBox& box, const juce::String& text)
    {
        click(hitPointOf(box));
        // The list opens asynchronously, so the message loop has to run before the popup can be
        // seen as active.
        EXPECT_TRUE(runUntil([&] { return box.isPopupActive(); }, 2000)) << text;
        box.hidePopup();
        runUntil([&] { return !box.isPopupActive(); }, 500);
        // The synchronous notification makes the box's listeners run before this returns, so a
        // caller can check the stored value at once. A text that no item carries selects nothing.
        for (int i = 0; i < box.getNumItems(); ++i)
            if (box.getItemText(i) == text)
                box.setSelectedItemIndex(i, juce::sendNotificationSync);
    }
};

TEST_F(PreferencesPanelTest, DefaultsShowAndTheLayoutIsFixed)
{
    const auto& r = rows();
    EXPECT_EQ(r.panel->getComponentID(), "preferencesPanel");
    // The width leaves equal margins around the check boxes: 24 + 340 + 24 = 388.
    EXPECT_EQ(r.panel->getWidth(), 388);
    EXPECT_EQ(r.panel->getHeight(), 194);
    for (auto* box : {r.confirmLosingChanges.get(), r.confirmOverwriting.get(), r.showScribbles.get()})
    {
        EXPECT_TRUE(box->getToggleState()) << box->getButtonText();
        EXPECT_EQ(&box->getLookAndFeel(), &TavisCheckBoxLookAndFeel::getSharedInstance());
    }
    EXPECT_EQ(r.confirmLosingChanges->getBounds(), juce::Rectangle<int>(24, 8, 340, 20));
    EXPECT_EQ(r.showScribbles->getBounds(), juce::Rectangle<int>(24, 64, 340, 20));
    EXPECT_EQ(r.oversampling->getText(), "Standard");
    EXPECT_EQ(r.calibration->getText(), "-14 dBFS");
    EXPECT_EQ(r.zoom->getText(), "100%");
    EXPECT_EQ(r.oversamplingCaption->getBounds(), juce::Rectangle<int>(24, 92, 142, 26));
    EXPECT_EQ(r.oversampling->getBounds(), juce::Rectangle<int>(174, 92, 100, 26));
    EXPECT_EQ(r.zoom->getBounds(), juce::Rectangle<int>(174, 160, 100, 26));
    EXPECT_EQ(r.zoom->getName(), "Choose scale percent");
    EXPECT_EQ(&r.zoom->getLookAndFeel(), &TavisComboBoxLookAndFeel::getSharedInstance());

    auto* window = editor->getPreferencesWindow();
    EXPECT_EQ(window->getName(), "Preferences");
    EXPECT_FALSE(window->isVisible());
    // The window is a child of the editor and not a desktop window of its own, so clicks on it
    // travel through the editor window's peer.
    EXPECT_EQ(window->getParentComponent(), editor);
    EXPECT_EQ(window->getContentComponent(), r.panel.get());
}

TEST_F(PreferencesPanelTest, EachWidgetStoresItsPreference)
{
    showWindow();
    auto& set = preferences();
    const auto& r = rows();

    click(hitPointOf(*r.showScribbles));
    EXPECT_EQ(set.getValue(TavisResources::kShowScribbles), juce::var(false));
    click(hitPointOf(*r.confirmLosingChanges));
    EXPECT_EQ(set.getValue(vj::PreferencesSet::kConfirmLosingChanges), juce::var(false));

    // What the preferences file holds for a key, read back from the disk.
    const auto storedInFile = [&](const char* key)
    {
        // A new PropertiesFile on the same path loads from the disk, so a value that the live set
        // holds only in memory would not be found.
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        return juce::PropertiesFile(set.getPropertiesFile()->getFile(), options).getValue(key);
    };

    struct Case
    {
        juce::ComboBox* box;
        const char* text;
        int id;
        const char* key;
        int stored;
    };
    // The calibration is stored as 1000000 plus 1000 for each dB: -21 dBFS gives 1000000 - 21000 =
    // 979000. The zoom comes last because the transform check after the loop expects its 200%.
    const Case cases[] = {
        {r.oversampling.get(), "Off", Resources::kOversamplingEnable, "oversamplingEnable", 0},
        {r.oversampling.get(), "Ultra", Resources::kOversamplingEnable, "oversamplingEnable", 2},
        {r.calibration.get(), "-21 dBFS", Resources::kMeterCalibration, "meterCalibration", 979000},
        {r.calibration.get(), "-8 dBFS", Resources::kMeterCalibration, "meterCalibration", 992000},
        {r.calibration.get(), "-18 dBFS", Resources::kMeterCalibration, "meterCalibration", 982000},
        {r.zoom.get(), "200%", TavisResources::kUserScalePercent, "userScalePercent", 200},
    };
    for (const auto& c : cases)
    {
        choose(*c.box, c.text);
        EXPECT_EQ((int)set.getValue(c.id), c.stored) << c.text;
        EXPECT_EQ(storedInFile(c.key), juce::String(c.stored)) << c.text << ": stored at once";
    }
    EXPECT_EQ(editor->getTransform(), juce::AffineTransform::scale(2.0f));
}

TEST_F(PreferencesPanelTest, AChangeMadeElsewhereUpdatesTheOpenPanel)
{
    auto& set = preferences();
    // The preferences window stays hidden here and the message loop does not run before the
    // checks, so the widgets have to follow the set synchronously. 984000 is 1000000 - 16000,
    // hence -16 dBFS.
    set.setValue(Resources::kMeterCalibration, 984000, false, true);
    set.setValue(TavisResources::kShowScribbles, false, false, true);
    EXPECT_EQ(rows().calibration->getText(), "-16 dBFS");
    EXPECT_FALSE(rows().showScribbles->getToggleState());

    // An id of 0 is how a combo box reports that nothing is selected. Clearing the selection must
    // not be taken for a user's choice, which would overwrite the 123.
    set.setValue(Resources::kMeterCalibration, 123, false, true);
    EXPECT_EQ(rows().calibration->getSelectedId(), 0) << "no item matches";
    EXPECT_EQ((int)set.getValue(Resources::kMeterCalibration), 123) << "nothing is written back";
}

TEST_F(PreferencesPanelTest, TheCloseButtonHidesTheWindowWhichStaysInsideTheEditor)
{
    showWindow();
    auto* window = editor->getPreferencesWindow();
    auto* close = window->getCloseButton();
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(window->getMinimiseButton(), nullptr);
    click(hitPointOf(*close));
    EXPECT_FALSE(window->isVisible());
    // Showing the same window again proves that closing hid it without deleting it or its panel.
    showWindow();
    EXPECT_EQ(window->getContentComponent(), rows().panel.get());

    // Dragged by its title bar far to the right and down, it stops at the editor's edges.
    const auto title = at(*window, {window->getWidth() / 3, 10});
    send(title, juce::ModifierKeys::leftButtonModifier);
    send(title.translated(2000.0f, 2000.0f), juce::ModifierKeys::leftButtonModifier);
    send(title.translated(2000.0f, 2000.0f), 0);
    // The window's bounds are relative to its parent, the editor, so they compare directly with
    // the editor's local bounds.
    EXPECT_TRUE(editor->getLocalBounds().contains(window->getBounds())) << window->getBounds().toString();
}

} // namespace
