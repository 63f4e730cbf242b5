/*
 * Binds JUCE buttons and a combo box to one stored preference and checks both directions: a stored
 * value sets the widget, and a user's change is stored. The fixture registers preference 1 with
 * the value 0, and each test attaches its own carers to it.
 */
#include "vj/gui/PreferencesSetRadioCarer.h"
#include "vj/gui/PreferencesSetSwitchCarer.h"

#include <gtest/gtest.h>

namespace
{

class PreferenceCarers : public ::testing::Test
{
protected:
    void SetUp() override { prefs.registerPreference(1, "choice", 0, false); }
    vj::PreferencesSet prefs;
};

TEST_F(PreferenceCarers, RadioButtonsStoreTheirValueAndAllFollow)
{
    juce::ToggleButton first, second;
    vj::PreferencesSet::RadioCarer one(prefs, 1, 1, first), two(prefs, 1, 2, second);
    prefs.setValue(1, 1, false, true);
    EXPECT_TRUE(first.getToggleState());

    // Synchronous notification lets the carer store 2 before the next line; the first button then
    // has to give way through the preference, as the two share no radio group.
    second.setToggleState(true, juce::sendNotificationSync);
    EXPECT_EQ(static_cast<int>(prefs.getValue(1)), 2);
    EXPECT_FALSE(first.getToggleState());
    EXPECT_TRUE(second.getToggleState());
}

TEST_F(PreferenceCarers, ASwitchShowsOnlyValuesItKnows)
{
    juce::ToggleButton button;
    vj::PreferencesSet::SwitchCarer carer(prefs, 1, button);
    struct Case
    {
        juce::var stored;
        bool before, after;
    };
    // 0 turns the button off, while 1 and true turn it on. An unknown text leaves it as it was,
    // which takes two cases to show, one from each starting state.
    for (const auto& c : {Case{0, true, false}, Case{1, false, true}, Case{true, false, true},
                          Case{"neither", true, true}, Case{"neither", false, false}})
    {
        SCOPED_TRACE(c.stored.toString());
        prefs.setValue(1, c.stored, false, false);
        button.setToggleState(c.before, juce::dontSendNotification);
        carer.refresh();
        EXPECT_EQ(button.getToggleState(), c.after);
    }

    button.setToggleState(true, juce::sendNotificationSync);
    EXPECT_TRUE(prefs.getValue(1).isBool());
    EXPECT_TRUE(static_cast<bool>(prefs.getValue(1)));
    button.setToggleState(false, juce::sendNotificationSync);
    EXPECT_FALSE(static_cast<bool>(prefs.getValue(1)));
}

TEST_F(PreferenceCarers, AComboSelectsByIdOrByIndex)
{
    juce::ComboBox box;
    for (int percent : {100, 150, 200})
        box.addItem(juce::String(percent) + " %", percent);
    vj::PreferencesSet::ComboBoxCarer carer(prefs, 1, box);

    prefs.setValue(1, 150, false, true);
    // By default the stored number counts as an index, and three items have indices 0 to 2. With
    // item IDs in use, 150 selects the second item.
    EXPECT_EQ(box.getSelectedId(), 0) << "index 150 is no item of a short list";
    carer.setUseItemIds(true);
    carer.refresh();
    EXPECT_EQ(box.getSelectedId(), 150);

    box.setSelectedId(200, juce::sendNotificationSync);
    EXPECT_EQ(static_cast<int>(prefs.getValue(1)), 200);
}

} // namespace
