#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vj
{

/* Whether a mouse gesture was a complete click: the button went down and is now (or was
   released) inside the area, in the event component's coordinates. */

bool clickStaysWithin(const juce::MouseEvent& e, juce::Rectangle<int> area);
bool isLeftClickWithin(const juce::MouseEvent& e, juce::Rectangle<int> area);
bool isRightClickWithin(const juce::MouseEvent& e, juce::Rectangle<int> area);
/** The event belongs to the component and the click starts and ends on it. */
bool isLeftClickOn(const juce::MouseEvent& e, const juce::Component& component);
bool isRightClickOn(const juce::MouseEvent& e, const juce::Component& component);

} // namespace vj
