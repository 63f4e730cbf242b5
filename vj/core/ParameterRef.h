#pragma once

#include "vj/core/base/TokenList.h"

#include <juce_core/juce_core.h>

namespace vj
{
/**
    Names a parameter: the handle of the effect that holds it and the parameter's name. Its text form is
    the handle, a semicolon and the name ("0;threshold"). References order by handle, then by name with
    the case-sensitive comparison, so they can key ordered maps.
*/
struct ParameterRef
{
    int32_t effectHandle = 0;
    juce::String name;

    ParameterRef() = default;
    ParameterRef(int32_t handle, const juce::String& parameterName)
        : effectHandle(handle), name(parameterName)
    {
    }

    /** Reads the handle from token 0 and the name from token 1; false (unchanged) with fewer tokens. */
    bool readTokens(const TokenList& tokens);
    /** Two tokens: the handle as a decimal integer and the name. */
    TokenList writeTokens() const;
    juce::String toString() const { return writeTokens().toString(); }

    ParameterRef withName(const juce::String& otherName) const { return {effectHandle, otherName}; }
    ParameterRef withNameSuffix(const juce::String& suffix) const { return {effectHandle, name + suffix}; }

    /** One shared reference to no parameter (handle 0, empty name). */
    static const ParameterRef& empty();

    bool operator==(const ParameterRef& other) const noexcept
    {
        return effectHandle == other.effectHandle && name == other.name;
    }
    bool operator!=(const ParameterRef& other) const noexcept { return !(*this == other); }
    bool operator<(const ParameterRef& other) const noexcept
    {
        if (effectHandle != other.effectHandle)
            return effectHandle < other.effectHandle;
        return name.compare(other.name) < 0;
    }
};

} // namespace vj
