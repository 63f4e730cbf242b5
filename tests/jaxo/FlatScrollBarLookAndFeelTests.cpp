/*
 * Paints a scroll bar into an off-screen image and compares single pixels and reported sizes with
 * expected values. The fixture pairs the look and feel with a vertical bar; a test may change the
 * bar's colours or state before calling draw, which passes the geometry explicitly, so the bar
 * itself needs no bounds. Only the size test gives bars real bounds.
 */
#include "jaxo/FlatScrollBarLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{

struct FlatScrollBar : ::testing::Test
{
    FlatScrollBar()
    {
        // The order is top, left, bottom, right. Four different values make a swapped side show up
        // in the expected numbers.
        lookAndFeel.thumbMargins = juce::BorderSize<int>(1, 2, 3, 4);
        scrollbar.setLookAndFeel(&lookAndFeel);
        scrollbar.setColour(juce::ScrollBar::backgroundColourId, juce::Colours::black);
        scrollbar.setColour(juce::ScrollBar::thumbColourId, juce::Colour(0xff404040));
    }
    // Detaches the look and feel while both members still exist. lookAndFeel is declared before
    // scrollbar and so is destroyed after it.
    ~FlatScrollBar() override { scrollbar.setLookAndFeel(nullptr); }

    juce::Image draw(bool over, bool down)
    {
        juce::Image image(juce::Image::ARGB, 12, 100, true);
        juce::Graphics g(image);
        lookAndFeel.drawScrollbar(g, scrollbar, 0, 0, 12, 100, true, 20, 30, over, down);
        return image;
    }

    jaxo::FlatScrollBarLookAndFeel lookAndFeel;
    juce::ScrollBar scrollbar{true};
};

TEST_F(FlatScrollBar, DrawsTheTrackInTheBackgroundColourAndTheThumbInsideItsMargins)
{
    const auto image = draw(false, false);
    EXPECT_EQ(image.getPixelAt(6, 5), juce::Colours::black);
    EXPECT_EQ(image.getPixelAt(6, 30), juce::Colour(0xff404040));
    EXPECT_EQ(image.getPixelAt(1, 30), juce::Colours::black); // left margin
    EXPECT_EQ(image.getPixelAt(2, 21), juce::Colour(0xff404040));
    // The thumb spans 20 to 50 along the bar: y = 20 + 1, height = 30 - 1 - 3, x = 2, width = 12 -
    // 2 - 4. In the horizontal case below the margins keep their sides, so x = 20 + 2 and width =
    // 30 - 2 - 4.
    EXPECT_EQ(lookAndFeel.getThumbBounds(0, 0, 12, 100, true, 20, 30), juce::Rectangle<int>(2, 21, 6, 26));
    EXPECT_EQ(lookAndFeel.getThumbBounds(0, 0, 100, 12, false, 20, 30), juce::Rectangle<int>(22, 1, 24, 8));
}

TEST_F(FlatScrollBar, AnExplicitTrackColourWinsOverTheBackground)
{
    scrollbar.setColour(juce::ScrollBar::trackColourId, juce::Colours::green);
    EXPECT_EQ(draw(false, false).getPixelAt(6, 5), juce::Colours::green);
}

TEST_F(FlatScrollBar, TheThumbLightensWhileHoveredAndMoreWhilePressed)
{
    const auto plain = draw(false, false).getPixelAt(6, 30);
    const auto hovered = draw(true, false).getPixelAt(6, 30);
    const auto pressed = draw(true, true).getPixelAt(6, 30);
    // White is laid over the thumb colour at alpha 26/255, about 10 %, when hovered and 51/255, 20
    // %, when pressed.
    EXPECT_EQ(hovered, juce::Colour(0xff404040).overlaidWith(juce::Colour(0x1affffff)));
    EXPECT_EQ(pressed, juce::Colour(0xff404040).overlaidWith(juce::Colour(0x33ffffff)));
    EXPECT_LT(plain.getBrightness(), hovered.getBrightness());
    EXPECT_LT(hovered.getBrightness(), pressed.getBrightness());
}

TEST_F(FlatScrollBar, ADisabledScrollBarShowsOnlyItsTrack)
{
    scrollbar.setEnabled(false);
    EXPECT_EQ(draw(false, false).getPixelAt(6, 30), juce::Colours::black);
}

TEST_F(FlatScrollBar, SizesFollowTheBarAndTheMargins)
{
    scrollbar.setSize(12, 100);
    // The margins along the bar come on top of a thumb length. At width 30 that length is 30 - 2 -
    // 4 = 24, and for the horizontal bar 16 - 1 - 3 = 12; here 12 - 2 - 4 = 6 would be too short,
    // and 10 is expected.
    EXPECT_EQ(lookAndFeel.getMinimumScrollbarThumbSize(scrollbar), 1 + 3 + 10);
    scrollbar.setSize(30, 100);
    EXPECT_EQ(lookAndFeel.getMinimumScrollbarThumbSize(scrollbar), 1 + 3 + 24);
    EXPECT_EQ(lookAndFeel.getScrollbarButtonSize(scrollbar), 30);
    EXPECT_EQ(lookAndFeel.getDefaultScrollbarWidth(), 12);
    EXPECT_FALSE(lookAndFeel.areScrollbarButtonsVisible());

    juce::ScrollBar horizontal(false);
    horizontal.setSize(100, 16);
    EXPECT_EQ(lookAndFeel.getMinimumScrollbarThumbSize(horizontal), 2 + 4 + 12);
    EXPECT_EQ(lookAndFeel.getScrollbarButtonSize(horizontal), 16);
}

} // namespace
