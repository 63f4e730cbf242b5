/*
 * Checks the union of a parent's child bounds and the resizing of the parent to fit it. Each test
 * adds children through the fixture, which owns them.
 */
#include "vj/core/base/ComponentUtilities.h"

#include <gtest/gtest.h>

namespace
{

class ChildrenBounds : public ::testing::Test
{
protected:
    juce::Component& addChild(juce::Rectangle<int> bounds)
    {
        auto& child = *children.add(new juce::Component());
        child.setBounds(bounds);
        parent.addAndMakeVisible(child);
        return child;
    }

    juce::Component parent;
    // Declared after the parent, so the children are destroyed first and detach themselves while
    // it still exists.
    juce::OwnedArray<juce::Component> children;
};

TEST_F(ChildrenBounds, UnitesTheNonEmptyChildren)
{
    addChild({10, 20, 30, 40});
    addChild({50, 5, 10, 10});
    addChild({200, 200, 0, 10});
    addChild({300, 300, 10, 0});

    // The first two children span x 10 to 60 and y 5 to 60. The others have no area and must not
    // stretch the result.
    EXPECT_EQ(vj::getChildrenBounds(parent), juce::Rectangle<int>(10, 5, 50, 55));
}

TEST_F(ChildrenBounds, AppliesChildTransforms)
{
    addChild({0, 0, 10, 10}).setTransform(juce::AffineTransform::translation(100.0f, 50.0f));

    EXPECT_EQ(vj::getChildrenBounds(parent), juce::Rectangle<int>(100, 50, 10, 10));
}

TEST_F(ChildrenBounds, NoVisibleAreaGivesAnEmptyRectangleAndASizeOfZero)
{
    EXPECT_TRUE(vj::getChildrenBounds(parent).isEmpty());

    addChild({5, 5, 0, 0});
    parent.setBounds(7, 8, 100, 100);
    vj::fitToChildren(parent);
    EXPECT_EQ(parent.getBounds(), juce::Rectangle<int>(7, 8, 0, 0));
}

TEST_F(ChildrenBounds, FitRepeatsTheLeftAndTopMarginsAndKeepsThePosition)
{
    addChild({10, 5, 30, 40});
    addChild({20, 20, 30, 40});
    parent.setTopLeftPosition(3, 4);

    vj::fitToChildren(parent);
    // The children end at (50, 60); repeating the left margin of 10 and the top margin of 5 gives
    // 60 by 65.
    EXPECT_EQ(parent.getBounds(), juce::Rectangle<int>(3, 4, 60, 65));
}

TEST_F(ChildrenBounds, FitCountsNegativeMarginsAsZero)
{
    addChild({-5, -10, 20, 30});

    vj::fitToChildren(parent);
    // The child spans x -5 to 15 and y -10 to 20, so the size is its right and bottom edge with
    // nothing added.
    EXPECT_EQ(parent.getWidth(), 15);
    EXPECT_EQ(parent.getHeight(), 20);
}

} // namespace
