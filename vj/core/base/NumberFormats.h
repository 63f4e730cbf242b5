#pragma once

#include <juce_core/juce_core.h>

namespace vj
{

/** Two significant digits of the magnitude: "0.0" for 0, two decimals below 1, one below 10,
    otherwise the nearest integer (halves to even). The sign prefix comes first: positivePrefix for
    values >= 0, negativePrefix for negative ones. */
juce::String formatShortNumber(float value, const juce::String& positivePrefix,
                               const juce::String& negativePrefix);

/** Three significant digits of the magnitude: "0.0" for 0, three decimals below 1, two below 10,
    one below 100, otherwise an integer. With allowMilli a magnitude below 1 is shown in thousandths
    followed by " m"; with allowKilo one of 1000 or more in thousands followed by " k". */
juce::String formatFullNumber(float value, bool allowKilo, bool allowMilli,
                              const juce::String& positivePrefix, const juce::String& negativePrefix);

/** The byte count in units of 1024 up to tera, with two decimals and a unit suffix:
    "512.00 ", "1.50 k", " M", " G", " T". */
juce::String formatFileSize(juce::int64 bytes);

} // namespace vj
