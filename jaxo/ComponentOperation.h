#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace jaxo
{

/** One change of a component's bounds, applied in a component's resized() among others. */
class ComponentOperation
{
public:
    virtual ~ComponentOperation() = default;
    virtual void apply(juce::Component& component) const = 0;
};

} // namespace jaxo
