/*
 * Exercises three small helpers on plain JUCE objects, without a window or a running message loop.
 * The fit-around choice is read back after each change of property or visibility, the mouse
 * listener is driven by calling its handlers directly with a hand-made event, and the traverser is
 * judged by the range it reports.
 */
#include "jaxo/FitAroundThis.h"
#include "jaxo/LambdaMouseListener.h"
#include "jaxo/RangeTraverser.h"

#include <gtest/gtest.h>

namespace
{

TEST(FitAroundThis, ThePropertyWinsOverVisibility)
{
    juce::Component component;
    EXPECT_FALSE(jaxo::hasFitAroundThis(component));
    EXPECT_FALSE(jaxo::shouldFitAround(component, false));
    EXPECT_TRUE(jaxo::shouldFitAround(component, true));

    component.setVisible(true);
    EXPECT_TRUE(jaxo::shouldFitAround(component, false));
    // Until here visibility decided, and a true second argument let a hidden component count. Once
    // the property is false, neither brings the component back in.
    jaxo::setFitAroundThis(component, false);
    EXPECT_TRUE(jaxo::hasFitAroundThis(component));
    EXPECT_FALSE(jaxo::shouldFitAround(component, false));
    EXPECT_FALSE(jaxo::shouldFitAround(component, true));

    component.setVisible(false);
    jaxo::setFitAroundThis(component, true);
    EXPECT_TRUE(jaxo::shouldFitAround(component, false));
}

TEST(LambdaMouseListener, CallsOnlyTheCallbacksThatAreSet)
{
    juce::Component component;
    component.setBounds(0, 0, 50, 50);
    jaxo::LambdaMouseListener listener;
    component.addMouseListener(&listener, false);

    int downs = 0, ups = 0;
    listener.onMouseDown = [&](const juce::MouseEvent&) { ++downs; };
    listener.onMouseUp = [&](const juce::MouseEvent&) { ++ups; };

    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::MouseEvent e(source, {5.0f, 5.0f}, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f,
                             0.0f, 0.0f, &component, &component, juce::Time::getCurrentTime(), {5.0f, 5.0f},
                             juce::Time::getCurrentTime(), 1, false);
    listener.mouseDown(e);
    listener.mouseMove(e); // no callback set: ignored
    listener.mouseUp(e);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1);
    // The listener is declared after the component and so is destroyed first; without this call
    // the component would be left with a dangling pointer.
    component.removeMouseListener(&listener);
}

TEST(RangeTraverser, CoversZeroToTheCountAndNothingForNegativeCounts)
{
    EXPECT_EQ(jaxo::RangeTraverser<int>(5).getRange(), juce::Range<int>(0, 5));
    EXPECT_TRUE(jaxo::RangeTraverser<int>(-3).getRange().isEmpty());
    // An empty range could start anywhere, so the start is checked separately.
    EXPECT_EQ(jaxo::RangeTraverser<int>(-3).getRange().getStart(), 0);
}

} // namespace
