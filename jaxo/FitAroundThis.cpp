/*
 * Keeps an optional flag in a component's property set, which overrides visibility when deciding
 * whether to fit around it.
 */
#include "jaxo/FitAroundThis.h"

namespace jaxo
{

namespace
{
const juce::Identifier fitAroundThisProperty("fitAroundThis");
}

void setFitAroundThis(juce::Component& component, bool fitAround)
{
    component.getProperties().set(fitAroundThisProperty, fitAround);
}

bool hasFitAroundThis(const juce::Component& component)
{
    // True for a stored false as well.
    return component.getProperties().contains(fitAroundThisProperty);
}

bool shouldFitAround(const juce::Component& component, bool includeHidden)
{
    // A stored false wins even for a visible component or with includeHidden.
    if (const auto* value = component.getProperties().getVarPointer(fitAroundThisProperty))
        return static_cast<bool>(*value);
    return component.isVisible() || includeHidden;
}

} // namespace jaxo
