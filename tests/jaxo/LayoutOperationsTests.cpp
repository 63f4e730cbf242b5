/*
 * Runs each layout operation through both of its interfaces, once on a component and once on a
 * plain integer rectangle, and compares the resulting bounds. A table supplies the start bounds
 * and both expected results, which differ only where a component refuses a negative size. Further
 * tests cover taking edges from another component and chaining operations, where every step works
 * on the bounds left by the one before.
 */
#include "jaxo/LayoutOperations.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{

struct BoundsCase
{
    const char* description;
    std::shared_ptr<jaxo::ComponentOperation> componentOperation;
    std::shared_ptr<jaxo::RectangleOperation<int>> rectangleOperation;
    juce::Rectangle<int> start;
    juce::Rectangle<int> expectedComponent;
    juce::Rectangle<int> expectedRectangle;
};

// Creates one operation object and stores it under both interface pointers, so Operation must
// derive from both. The shared pointers keep it alive as long as the case.
template <typename Operation, typename... Args>
BoundsCase makeCase(const char* description, juce::Rectangle<int> start, juce::Rectangle<int> component,
                    juce::Rectangle<int> rectangle, Args... args)
{
    auto operation = std::make_shared<Operation>(args...);
    return {description, operation, operation, start, component, rectangle};
}

TEST(LayoutOperations, EachOperationChangesTheTabledEdgesOfComponentsAndRectangles)
{
    const juce::Rectangle<int> start(10, 20, 30, 40);
    // Operations that move an edge keep the size, while those that set an edge resize. With start
    // y 20 and height 40, SetBottomY(100) gives y = 60, but SetBottom(100) gives height 80.
    // SetCentreX(100) on a width of 31 gives x = 100 - 15 = 85. For the crossed edges 10 and 4 the
    // rectangle keeps width 4 - 10 = -6, whereas a juce::Component limits it to 0.
    const BoundsCase cases[] = {
        makeCase<jaxo::SetSize>("size", start, {10, 20, 5, 6}, {10, 20, 5, 6}, 5, 6),
        makeCase<jaxo::SetHeight>("height", start, {10, 20, 30, 7}, {10, 20, 30, 7}, 7),
        makeCase<jaxo::SetY>("y", start, {10, 3, 30, 40}, {10, 3, 30, 40}, 3),
        makeCase<jaxo::SetBottomY>("bottom y", start, {10, 60, 30, 40}, {10, 60, 30, 40}, 100),
        makeCase<jaxo::SetBottom>("bottom", start, {10, 20, 30, 80}, {10, 20, 30, 80}, 100),
        makeCase<jaxo::SetBottom>("bottom above top", {0, 80, 10, 10}, {0, 80, 10, 0}, {0, 80, 10, 0}, 50),
        makeCase<jaxo::SetRightX>("right x", start, {70, 20, 30, 40}, {70, 20, 30, 40}, 100),
        makeCase<jaxo::SetCentreX>("centre x", {0, 7, 31, 9}, {85, 7, 31, 9}, {85, 7, 31, 9}, 100),
        makeCase<jaxo::SetXAndWidth>("x and width", start, {1, 20, 2, 40}, {1, 20, 2, 40}, 1, 2),
        makeCase<jaxo::SetLeftAndRight>("left and right", start, {5, 20, 10, 40}, {5, 20, 10, 40}, 5, 15),
        makeCase<jaxo::SetLeftAndRight>("crossed left and right", start, {10, 20, 0, 40}, {10, 20, -6, 40},
                                        10, 4),
        makeCase<jaxo::SetSameXAndWidthAs>("same x and width", start, {1, 20, 3, 40}, {1, 20, 3, 40},
                                           juce::Rectangle<int>(1, 2, 3, 4)),
        makeCase<jaxo::SetYAndHeight>("y and height", start, {10, 1, 30, 2}, {10, 1, 30, 2}, 1, 2),
        makeCase<jaxo::SetSameYAndHeightAs>("same y and height", start, {10, 2, 30, 4}, {10, 2, 30, 4},
                                            juce::Rectangle<int>(1, 2, 3, 4)),
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.description);
        juce::Component component;
        component.setBounds(c.start);
        c.componentOperation->apply(component);
        EXPECT_EQ(component.getBounds(), c.expectedComponent);

        // Works on a copy, because the case is const and its start was already used for the
        // component.
        auto r = c.start;
        c.rectangleOperation->apply(r);
        EXPECT_EQ(r, c.expectedRectangle);
    }
}

TEST(LayoutOperations, SameYAndHeightCanBeTakenFromAComponent)
{
    juce::Component model, target;
    model.setBounds(0, 12, 5, 34);
    target.setBounds(7, 0, 8, 9);
    jaxo::applyOperation(target, jaxo::SetSameYAndHeightAs(model));
    EXPECT_EQ(target.getBounds(), juce::Rectangle<int>(7, 12, 8, 34));
}

TEST(LayoutOperations, ChainedApplicationsSeeTheEffectOfEarlierOnes)
{
    juce::Component component;
    // The innermost call runs first. The size has to be set before the right edge, since x = 100 -
    // 40 = 60 depends on the width.
    jaxo::applyOperation(
        jaxo::applyOperation(jaxo::applyOperation(component, jaxo::SetSize(40, 20)), jaxo::SetY(5)),
        jaxo::SetRightX(100));
    EXPECT_EQ(component.getBounds(), juce::Rectangle<int>(60, 5, 40, 20));

    juce::Rectangle<int> r;
    // The same holds for the bottom edge: y = 50 - 20 = 30 needs the height of 20 to be in place.
    jaxo::applyOperation(jaxo::applyOperation(r, jaxo::SetSize(40, 20)), jaxo::SetBottomY(50));
    EXPECT_EQ(r, juce::Rectangle<int>(0, 30, 40, 20));
}

} // namespace
