/*
 * Checks rounded rectangle geometry and painting. Paths are compared with each other or probed
 * with points near the corners, button connections are mapped to the radii that remain, and a
 * small image shows which colour the graphics context holds after a fill.
 */
#include "jaxo/RoundedRectangle.h"

#include <gtest/gtest.h>

namespace
{

TEST(RoundedRectangle, RadiiAreLimitedToHalfTheSmallerSide)
{
    const juce::Rectangle<float> r(0.0f, 0.0f, 40.0f, 20.0f);
    // The smaller side is 20, so a radius of 30 is cut to 10 and gives the same path as 10. The
    // comparison with 9 shows that the paths do depend on the radius.
    EXPECT_TRUE(jaxo::makeRoundedRectanglePath(r, jaxo::CornerRadii(30.0f)) ==
                jaxo::makeRoundedRectanglePath(r, jaxo::CornerRadii(10.0f)));
    EXPECT_FALSE(jaxo::makeRoundedRectanglePath(r, jaxo::CornerRadii(30.0f)) ==
                 jaxo::makeRoundedRectanglePath(r, jaxo::CornerRadii(9.0f)));
}

TEST(RoundedRectangle, OnlyCornersWithARadiusAreCutAway)
{
    const juce::Rectangle<float> r(10.0f, 10.0f, 40.0f, 40.0f);
    const auto path =
        jaxo::makeRoundedRectanglePath(r, jaxo::CornerRadii(10.0f).withoutTopLeft().withoutBottomRight());
    EXPECT_TRUE(path.contains(10.5f, 10.5f));  // square top-left
    // The arc's centre is (40, 20) and its radius 10; this point lies 9.5 away on both axes, about
    // 13.4 in all, so it falls outside.
    EXPECT_FALSE(path.contains(49.5f, 10.5f)); // rounded top-right
    EXPECT_FALSE(path.contains(10.5f, 49.5f)); // rounded bottom-left
    EXPECT_TRUE(path.contains(49.5f, 49.5f));  // square bottom-right
    EXPECT_TRUE(path.contains(30.0f, 30.0f));
    EXPECT_EQ(path.getBounds(), r);
}

TEST(RoundedRectangle, ConnectedButtonEdgesLoseTheirCornerRadii)
{
    struct Case
    {
        int flags;
        jaxo::CornerRadii expected;
    };
    // The radii are listed top-left, top-right, bottom-left, bottom-right. Each connected side
    // clears the two corners it touches, so left and top together leave only the 4 at the bottom
    // right.
    const Case cases[] = {
        {0, {1.0f, 2.0f, 3.0f, 4.0f}},
        {juce::Button::ConnectedOnTop, {0.0f, 0.0f, 3.0f, 4.0f}},
        {juce::Button::ConnectedOnBottom, {1.0f, 2.0f, 0.0f, 0.0f}},
        {juce::Button::ConnectedOnLeft, {0.0f, 2.0f, 0.0f, 4.0f}},
        {juce::Button::ConnectedOnRight, {1.0f, 0.0f, 3.0f, 0.0f}},
        {juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnTop, {0.0f, 0.0f, 0.0f, 4.0f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.flags);
        juce::TextButton button;
        button.setConnectedEdges(c.flags);
        EXPECT_TRUE(jaxo::radiiForButton({1.0f, 2.0f, 3.0f, 4.0f}, button) == c.expected);
    }
}

TEST(RoundedRectangle, FillingRestoresTheCallersColour)
{
    juce::Image image(juce::Image::ARGB, 20, 20, true);
    juce::Graphics g(image);
    g.setColour(juce::Colours::blue);
    jaxo::fillRoundedRectangle(g, {0.0f, 0.0f, 10.0f, 10.0f}, jaxo::CornerRadii(), juce::Colours::red);
    // Sets no colour of its own, so it paints blue only if the call above put the caller's colour
    // back.
    g.fillRect(10, 10, 10, 10);
    EXPECT_EQ(image.getPixelAt(5, 5), juce::Colours::red);
    EXPECT_EQ(image.getPixelAt(15, 15), juce::Colours::blue);
}

} // namespace
