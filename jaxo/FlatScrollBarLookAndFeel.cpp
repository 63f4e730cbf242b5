/*
 * Paints a scroll bar as two filled rounded rectangles, the track over the whole area and the
 * thumb on top of it, and answers JUCE's questions about sizes. drawScrollbar takes its geometry
 * from getThumbBounds and its colours from getTrackColour and getThumbColour, which ask the scroll
 * bar itself at paint time. The public fields are read afresh on each call, so a changed value
 * shows at the next paint or layout. getThumbBounds and getMinimumScrollbarThumbSize both rely on
 * thumbMargins and have to treat it alike.
 */
#include "jaxo/FlatScrollBarLookAndFeel.h"

#include "jaxo/RoundedRectangle.h"

#include <algorithm>

namespace jaxo
{

FlatScrollBarLookAndFeel::FlatScrollBarLookAndFeel()
{
    // White at alpha 26 of 255, about 10%; the pressed overlay has 51 of 255, which is 20%.
    // getThumbColour looks both up through the scroll bar, so a colour set on a single bar
    // overrides these defaults.
    setColour(thumbHoverOverlayColourId, juce::Colour(0x1affffff));
    setColour(thumbPressedOverlayColourId, juce::Colour(0x33ffffff));
}

bool FlatScrollBarLookAndFeel::areScrollbarButtonsVisible()
{
    return showScrollbarButtons;
}

void FlatScrollBarLookAndFeel::drawScrollbarButton(juce::Graphics&, juce::ScrollBar&, int, int, int, bool,
                                                   bool, bool)
{
}

juce::Colour FlatScrollBarLookAndFeel::getTrackColour(juce::ScrollBar& scrollbar)
{
    // The check comes first because findColour on an id that nobody has set falls back to black
    // instead of reporting that it is missing.
    const bool trackSpecified = scrollbar.isColourSpecified(juce::ScrollBar::trackColourId) ||
                                scrollbar.getLookAndFeel().isColourSpecified(juce::ScrollBar::trackColourId);
    return scrollbar.findColour(trackSpecified ? juce::ScrollBar::trackColourId
                                               : juce::ScrollBar::backgroundColourId);
}

juce::Colour FlatScrollBarLookAndFeel::getThumbColour(juce::ScrollBar& scrollbar, bool isMouseOver,
                                                      bool isMouseDown)
{
    auto colour = scrollbar.findColour(juce::ScrollBar::thumbColourId);
    // Pressed is tested before hovered, since the mouse is normally over the thumb while it is
    // held down and the hover branch would otherwise win.
    if (isMouseDown)
        colour = colour.overlaidWith(scrollbar.findColour(thumbPressedOverlayColourId));
    else if (isMouseOver)
        colour = colour.overlaidWith(scrollbar.findColour(thumbHoverOverlayColourId));
    return colour;
}

juce::Rectangle<int> FlatScrollBarLookAndFeel::getThumbBounds(int x, int y, int width, int height,
                                                              bool isScrollbarVertical,
                                                              int thumbStartPosition, int thumbSize) const
{
    // The thumb position and size run along the bar, the margins apply on all four sides. With
    // margins of 2, a vertical bar at x 0 of width 12 and a thumb at 30 of size 40 give x 2, y 32,
    // width 8, height 36.
    const auto& m = thumbMargins;
    if (isScrollbarVertical)
        return {x + m.getLeft(), thumbStartPosition + m.getTop(), width - m.getLeftAndRight(),
                thumbSize - m.getTopAndBottom()};
    return {thumbStartPosition + m.getLeft(), y + m.getTop(), thumbSize - m.getLeftAndRight(),
            height - m.getTopAndBottom()};
}

void FlatScrollBarLookAndFeel::drawScrollbar(juce::Graphics& g, juce::ScrollBar& scrollbar, int x, int y,
                                             int width, int height, bool isScrollbarVertical,
                                             int thumbStartPosition, int thumbSize, bool isMouseOver,
                                             bool isMouseDown)
{
    // The track is painted before the enabled check, so a disabled bar still shows its track but
    // no thumb.
    fillRoundedRectangle(g, juce::Rectangle<int>(x, y, width, height).toFloat(), cornerRadii,
                         getTrackColour(scrollbar));

    if (!scrollbar.isEnabled())
        return;

    const auto thumb =
        getThumbBounds(x, y, width, height, isScrollbarVertical, thumbStartPosition, thumbSize);
    fillRoundedRectangle(g, thumb.toFloat(), cornerRadii,
                         getThumbColour(scrollbar, isMouseOver, isMouseDown));
}

juce::ImageEffectFilter* FlatScrollBarLookAndFeel::getScrollbarEffect()
{
    return nullptr;
}

int FlatScrollBarLookAndFeel::getMinimumScrollbarThumbSize(juce::ScrollBar& scrollbar)
{
    // Adds back the margins that getThumbBounds takes off, so the painted thumb is at least 10
    // long and no shorter than it is thick. With margins of 2, width 20 gives 4 + 16 = 20, painted
    // 16 by 16; width 12 gives 4 + 10 = 14, painted 8 by 10.
    const auto& m = thumbMargins;
    if (scrollbar.isVertical())
        return m.getTopAndBottom() + std::max(10, scrollbar.getWidth() - m.getLeftAndRight());
    return m.getLeftAndRight() + std::max(10, scrollbar.getHeight() - m.getTopAndBottom());
}

int FlatScrollBarLookAndFeel::getDefaultScrollbarWidth()
{
    return scrollbarWidth;
}

int FlatScrollBarLookAndFeel::getScrollbarButtonSize(juce::ScrollBar& scrollbar)
{
    return scrollbar.isVertical() ? scrollbar.getWidth() : scrollbar.getHeight();
}

} // namespace jaxo
