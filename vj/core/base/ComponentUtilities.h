#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vj
{

/** Union of the bounds of all children with a non-empty size, in the component's coordinates
    (child transforms applied); an empty rectangle when there is none. */
juce::Rectangle<int> getChildrenBounds(const juce::Component& component);

/** Sizes the component (keeping its position) so that the margin left of and above its children is
    repeated right of and below them (negative margins count as 0). */
void fitToChildren(juce::Component& component);

/** The component under the main mouse cursor, or nullptr. */
juce::Component* getComponentUnderMouse();

/** The primary display's scale factor, 1.0 when there is no display. */
double getPrimaryDisplayScale();

/** False when no window can be shown: JUCE found no display (no X server, as for a plug-in
    scanner or a render server). */
bool hasDisplay();

} // namespace vj
