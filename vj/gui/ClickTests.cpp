/*
 * Decides from a mouse event's press position, current position and buttons whether it makes a
 * click inside a given area.
 */
#include "vj/gui/ClickTests.h"

namespace vj
{

bool clickStaysWithin(const juce::MouseEvent& e, juce::Rectangle<int> area)
{
    return area.contains(e.getMouseDownPosition()) && area.contains(e.getPosition());
}

bool isLeftClickWithin(const juce::MouseEvent& e, juce::Rectangle<int> area)
{
    return e.mods.isLeftButtonDown() && clickStaysWithin(e, area);
}

bool isRightClickWithin(const juce::MouseEvent& e, juce::Rectangle<int> area)
{
    return e.mods.isRightButtonDown() && clickStaysWithin(e, area);
}

bool isLeftClickOn(const juce::MouseEvent& e, const juce::Component& component)
{
    // Event positions are relative to eventComponent, so the component's local bounds can be
    // compared with them only when the two are the same.
    return e.eventComponent == &component && isLeftClickWithin(e, component.getLocalBounds());
}

bool isRightClickOn(const juce::MouseEvent& e, const juce::Component& component)
{
    return e.eventComponent == &component && isRightClickWithin(e, component.getLocalBounds());
}

} // namespace vj
