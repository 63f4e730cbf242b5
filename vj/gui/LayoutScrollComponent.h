#pragma once

#include "vj/gui/TokenLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vj
{

/** Shows a TokenLayout between margins, optionally scrolling it upwards by itself like a credits
    roll: at offset 0 the text starts just below the visible area, moves up one pixel per tick and
    starts again once it and the view's height have passed. Edges can fade to black, and the user
    can drag the text (pausing the roll) and double-click to rewind it. */
class LayoutScrollComponent : public juce::Component, private juce::Timer
{
public:
    LayoutScrollComponent(const juce::String& name, juce::Justification justification);

    /** The owner fills it; the view lays it out when its text width changes. */
    TokenLayout& getLayout() { return layout; }

    void setAutoScroll(bool shouldScroll);
    /** Ignored for 0 or less. */
    void setScrollInterval(int ms);
    void setFadeHeight(int height);
    void setBackgroundColour(juce::Colour colour);
    void setDragToScroll(bool shouldDrag) { dragToScroll = shouldDrag; }
    void setTopMargin(int margin);
    void setBottomMargin(int margin);
    void setLeftMargin(int margin);
    void setRightMargin(int margin);

    int getOffset() const { return offset; }
    bool isScrolling() const { return isTimerRunning(); }

    void resized() override;
    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;

    /** One scroll step, as the timer takes it. */
    void timerCallback() override;

private:
    void setMargin_(int& margin, int value);

    bool autoScroll = false;
    int scrollIntervalMs = 50;
    int fadeHeight = 0;
    bool dragToScroll = false;
    int offset = 0;
    int dragStartOffset = 0;
    int topMargin = 0, bottomMargin = 0, leftMargin = 0, rightMargin = 0;
    juce::Colour backgroundColour = juce::Colours::transparentBlack;
    TokenLayout layout;
    juce::Justification justification;
};

} // namespace vj
