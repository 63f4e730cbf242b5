/*
 * Paints a text layout at a vertical offset that the timer, dragging and double-clicking all
 * change. The setters return early when nothing changes and otherwise repaint, lay out again or
 * restart the timer as needed. A running timer marks the roll as moving, while autoScroll
 * remembers whether it should resume after a drag.
 */
#include "vj/gui/LayoutScrollComponent.h"

namespace vj
{

LayoutScrollComponent::LayoutScrollComponent(const juce::String& name,
                                             juce::Justification layoutJustification)
    : juce::Component(name), justification(layoutJustification)
{
}

void LayoutScrollComponent::setAutoScroll(bool shouldScroll)
{
    if (shouldScroll == autoScroll)
        return;
    autoScroll = shouldScroll;
    if (autoScroll)
        startTimer(scrollIntervalMs);
    else
        stopTimer();
}

void LayoutScrollComponent::setScrollInterval(int ms)
{
    if (ms <= 0 || ms == scrollIntervalMs)
        return;
    scrollIntervalMs = ms;
    // A timer stopped by a drag stays stopped; mouseUp starts it with the new interval.
    if (isTimerRunning())
        startTimer(scrollIntervalMs);
}

void LayoutScrollComponent::setFadeHeight(int height)
{
    if (height == fadeHeight)
        return;
    fadeHeight = height;
    repaint();
}

void LayoutScrollComponent::setBackgroundColour(juce::Colour colour)
{
    if (colour == backgroundColour)
        return;
    backgroundColour = colour;
    repaint();
}

// Takes the margin field by reference so that the four setters share one path. Calling resized
// lays the text out again only if the side margins changed its width.
void LayoutScrollComponent::setMargin_(int& margin, int value)
{
    if (margin == value)
        return;
    margin = value;
    resized();
    repaint();
}

void LayoutScrollComponent::setTopMargin(int margin)
{
    setMargin_(topMargin, margin);
}

void LayoutScrollComponent::setBottomMargin(int margin)
{
    setMargin_(bottomMargin, margin);
}

void LayoutScrollComponent::setLeftMargin(int margin)
{
    setMargin_(leftMargin, margin);
}

void LayoutScrollComponent::setRightMargin(int margin)
{
    setMargin_(rightMargin, margin);
}

void LayoutScrollComponent::resized()
{
    const int textWidth = getWidth() - leftMargin - rightMargin;
    if (layout.getLayoutWidth() != textWidth)
        layout.layout(textWidth, justification);
}

void LayoutScrollComponent::paint(juce::Graphics& g)
{
    g.fillAll(backgroundColour);

    const int visible = getHeight() - topMargin - bottomMargin;
    juce::Graphics::ScopedSaveState saved(g);
    // The clip is set before the origin moves, so it is still in component coordinates and keeps
    // moving text out of the margins.
    g.reduceClipRegion(0, topMargin, getWidth(), visible);
    g.setOrigin(0, topMargin);
    // With a height of 200 and margins of 10, visible is 180: offset 0 puts the text's top at the
    // lower edge and offset -180 at the upper one.
    layout.draw(g, leftMargin, visible + offset);

    if (fadeHeight > 0)
    {
        const auto w = (float)getWidth();
        g.setGradientFill(juce::ColourGradient::vertical(juce::Colours::black, 0.0f,
                                                         juce::Colours::transparentBlack, (float)fadeHeight));
        g.fillRect(0.0f, 0.0f, w, (float)fadeHeight);
        // The fades are painted after the text so that they cover it. With visible at 180 and a
        // fade of 30, this one darkens from 150 to 180.
        g.setGradientFill(juce::ColourGradient::vertical(juce::Colours::transparentBlack,
                                                         (float)(visible - fadeHeight), juce::Colours::black,
                                                         (float)visible));
        g.fillRect(0.0f, (float)(visible - fadeHeight), w, (float)fadeHeight);
    }
}

void LayoutScrollComponent::timerCallback()
{
    offset -= 1;
    // Uses the full height, not the visible part: text 300 high in a view 200 high restarts at
    // -500.
    if (offset <= -(layout.getHeight() + getHeight()))
        offset = 0;
    repaint();
}

void LayoutScrollComponent::mouseDown(const juce::MouseEvent&)
{
    dragStartOffset = offset;
    if (dragToScroll)
        stopTimer();
}

void LayoutScrollComponent::mouseDrag(const juce::MouseEvent& e)
{
    if (!dragToScroll)
        return;
    // Computed from the offset at mouse down, because the event reports the total distance since
    // then; adding it to the current offset would count movement repeatedly.
    offset = dragStartOffset + e.getDistanceFromDragStartY();
    repaint();
}

void LayoutScrollComponent::mouseUp(const juce::MouseEvent&)
{
    // Without drag-to-scroll the timer was never stopped, and the check leaves its rhythm alone.
    if (autoScroll && !isTimerRunning())
        startTimer(scrollIntervalMs);
}

void LayoutScrollComponent::mouseDoubleClick(const juce::MouseEvent&)
{
    if (!dragToScroll)
        return;
    offset = 0;
    repaint();
}

} // namespace vj
