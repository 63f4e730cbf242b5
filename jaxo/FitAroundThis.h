#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace jaxo
{

/** The "fitAroundThis" property marks the children a container sizes itself around. */
void setFitAroundThis(juce::Component& component, bool fitAround);
bool hasFitAroundThis(const juce::Component& component);

/** The property's value when set; otherwise whether the component is visible (or hidden ones count). */
bool shouldFitAround(const juce::Component& component, bool includeHidden);

} // namespace jaxo
