/*
 * Clicks the A/B and copy buttons in an editor window and checks that the core's active slot, the
 * toggle states and the visible copy button agree. TavisABWidgetsCarer links the two sides: clicks
 * reach the core through it, and slot changes in the core come back to the buttons. It is created
 * once the buttons are in place, and abSlotChanged() gives them their first state.
 */
#include "EditorTestSupport.h"

#include "Tavis/TavisABWidgetsCarer.h"

namespace
{
using editor_test::EditorTest;

/** The four A/B buttons as the toolbar makes them, in a strip of the editor's window. */
class ABWidgetsTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        for (auto* button : {&aButton, &bButton})
        {
            button->setClickingTogglesState(true);
            button->setRadioGroupId(7);
        }
        int x = 0;
        // The buttons are 40 wide and start 50 apart, so none overlaps and each click has one
        // target.
        for (auto* button : {&aButton, &bButton, &abCopyButton, &baCopyButton})
        {
            button->setBounds(x, 0, 40, 30);
            x += 50;
            editor->getToolbarPlace().addAndMakeVisible(*button);
        }
        carer = std::make_unique<TavisABWidgetsCarer>(
            TavisABWidgetsCarer::Widgets{core, &aButton, &bButton, &abCopyButton, &baCopyButton});
        carer->abSlotChanged();
    }

    void TearDown() override
    {
        // The carer was given raw pointers to the core and the buttons, so it goes before the base
        // class takes the editor down.
        carer.reset();
        EditorTest::TearDown();
    }

    void expectSlot(bool slotA)
    {
        EXPECT_EQ(core->isSlotAActive(), slotA);
        EXPECT_EQ(aButton.getToggleState(), slotA);
        EXPECT_EQ(bButton.getToggleState(), !slotA);
        EXPECT_EQ(abCopyButton.isVisible(), slotA);
        EXPECT_EQ(baCopyButton.isVisible(), !slotA);
    }

    juce::TextButton aButton{"aButton"}, bButton{"bButton"}, abCopyButton{"abCopyButton"},
        baCopyButton{"baCopyButton"};
    std::unique_ptr<TavisABWidgetsCarer> carer;
};

TEST_F(ABWidgetsTest, ButtonsSwitchAndCopyTheComparisonSlots)
{
    expectSlot(true);
    click(hitPointOf(aButton)); // the current slot: nothing changes
    expectSlot(true);

    core->setParameterNormalised(ref("threshold"), 0.2f, true);
    click(hitPointOf(abCopyButton)); // B now holds 0.2
    core->setParameterNormalised(ref("threshold"), 0.8f, true);

    click(hitPointOf(bButton));
    expectSlot(false);
    EXPECT_NEAR(normalised("threshold"), 0.2f, 1e-4f);

    // A still has 0.8 although B was set to 0.2 by the copy, so the slots are separate.
    click(hitPointOf(aButton));
    expectSlot(true);
    EXPECT_NEAR(normalised("threshold"), 0.8f, 1e-4f);
}

TEST_F(ABWidgetsTest, ButtonsFollowTheCoreAndMissingButtonsAreSkipped)
{
    core->selectABSlot(false);
    expectSlot(false);

    // Removes the fixture's carer first, so that the partial one alone answers the slot change
    // below.
    carer.reset();
    juce::TextButton onlyA("aButton");
    TavisABWidgetsCarer partial({core, &onlyA, nullptr, nullptr, nullptr});
    partial.abSlotChanged();
    EXPECT_FALSE(onlyA.getToggleState());
    core->selectABSlot(true);
    EXPECT_TRUE(onlyA.getToggleState());
}

} // namespace
