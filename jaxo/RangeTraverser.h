#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace jaxo
{

/** The range [0, count) that a stepping control walks through, produced on demand so that it
    follows a count that changes; the stepping itself belongs to the control. */
template <typename ValueType> class RangeTraverser
{
public:
    explicit RangeTraverser(ValueType count)
        : rangeFunction([count]
                        { return juce::Range<ValueType>(ValueType(), juce::jmax(ValueType(), count)); })
    {
    }
    explicit RangeTraverser(std::function<juce::Range<ValueType>()> function)
        : rangeFunction(std::move(function))
    {
    }

    juce::Range<ValueType> getRange() const { return rangeFunction(); }

private:
    std::function<juce::Range<ValueType>()> rangeFunction;
};

} // namespace jaxo
