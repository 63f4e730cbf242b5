#pragma once

#include <juce_graphics/juce_graphics.h>

namespace jaxo
{

/** One change of a rectangle's edges or size, made in place. */
template <typename ValueType> class RectangleOperation
{
public:
    virtual ~RectangleOperation() = default;
    virtual void apply(juce::Rectangle<ValueType>& rectangle) const = 0;
};

} // namespace jaxo
