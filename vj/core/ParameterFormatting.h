#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace vj
{
/**
    The text of a parameter value by its unit, which doubles as a format keyword ("Hz", "s", "dB-inf",
    "dbx160-ratio", ...); with any other unit the three-significant-digit number is followed by the unit.
    The normalised value is present only when the caller has one: it names the end points of the Q units
    ("Shelf", "HPF", "LPF").
*/
juce::String formatParameterValue(std::optional<float> normalised, float value, const juce::String& unit,
                                  bool withUnit);

} // namespace vj
