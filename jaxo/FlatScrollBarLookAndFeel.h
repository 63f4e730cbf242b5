#pragma once

#include "jaxo/CornerRadii.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace jaxo
{

/** Scroll bars drawn as a flat track with a flat thumb, both with rounded corners, no buttons and
    no effect. The thumb lightens while hovered and more while pressed. */
class FlatScrollBarLookAndFeel : public juce::LookAndFeel_V2
{
public:
    enum ColourIds
    {
        thumbHoverOverlayColourId = 0x0fed0010,
        thumbPressedOverlayColourId = 0x0fed0011,
    };

    FlatScrollBarLookAndFeel();

    int scrollbarWidth = 12;
    juce::BorderSize<int> thumbMargins;
    bool showScrollbarButtons = false;
    CornerRadii cornerRadii;

    bool areScrollbarButtonsVisible() override;
    void drawScrollbarButton(juce::Graphics&, juce::ScrollBar&, int width, int height, int buttonDirection,
                             bool isScrollbarVertical, bool isMouseOverButton, bool isButtonDown) override;
    void drawScrollbar(juce::Graphics& g, juce::ScrollBar& scrollbar, int x, int y, int width, int height,
                       bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                       bool isMouseDown) override;
    juce::ImageEffectFilter* getScrollbarEffect() override;
    int getMinimumScrollbarThumbSize(juce::ScrollBar& scrollbar) override;
    int getDefaultScrollbarWidth() override;
    int getScrollbarButtonSize(juce::ScrollBar& scrollbar) override;

    /** Where drawScrollbar puts the thumb. */
    juce::Rectangle<int> getThumbBounds(int x, int y, int width, int height, bool isScrollbarVertical,
                                        int thumbStartPosition, int thumbSize) const;
    /** The track colour: the track colour where the scroll bar or its look-and-feel sets one,
        otherwise the scroll bar's background colour. */
    static juce::Colour getTrackColour(juce::ScrollBar& scrollbar);
    static juce::Colour getThumbColour(juce::ScrollBar& scrollbar, bool isMouseOver, bool isMouseDown);
};

} // namespace jaxo
