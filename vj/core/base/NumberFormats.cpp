/*
 * Formats numbers and byte counts as short display text. The two number formatters settle the sign
 * first as a prefix from the caller, then choose decimals from the magnitude alone, before any
 * rounding. They share helpers for the prefix and the digits, while the byte formatter scales and
 * labels its count by itself.
 */
#include "vj/core/base/NumberFormats.h"

#include <cmath>
#include <cstdio>

namespace vj
{

namespace
{
/** Rounded to the nearest integer, halves to even (printf's rounding of the exact binary value). */
juce::String integerText(double magnitude)
{
    // The largest finite float has 39 integer digits, so 64 bytes hold the text.
    char text[64];
    std::snprintf(text, sizeof(text), "%.0f", magnitude);
    return text;
}

juce::String decimalsText(double magnitude, int decimals)
{
    // juce::String takes a decimal count of 0 as "as many as needed", not "none", so whole numbers
    // go through integerText.
    return decimals > 0 ? juce::String(magnitude, decimals) : integerText(magnitude);
}

const juce::String& prefixFor(float value, const juce::String& positivePrefix,
                              const juce::String& negativePrefix)
{
    // Negative zero does not compare below zero and so gets positivePrefix.
    return value < 0.0f ? negativePrefix : positivePrefix;
}
} // namespace

juce::String formatShortNumber(float value, const juce::String& positivePrefix,
                               const juce::String& negativePrefix)
{
    const auto& prefix = prefixFor(value, positivePrefix, negativePrefix);
    const float magnitude = std::abs(value);

    if (magnitude == 0.0f)
        return prefix + "0.0";

    const int decimals = magnitude < 1.0f ? 2 : magnitude < 10.0f ? 1 : 0;
    return prefix + decimalsText(magnitude, decimals);
}

juce::String formatFullNumber(float value, bool allowKilo, bool allowMilli,
                              const juce::String& positivePrefix, const juce::String& negativePrefix)
{
    const auto& prefix = prefixFor(value, positivePrefix, negativePrefix);
    const float magnitude = std::abs(value);

    if (magnitude == 0.0f)
        return prefix + "0.0";

    if (allowMilli && magnitude < 1.0f)
    {
        // Three digits remain after scaling: 0.005 gives "5.00 m", 0.05 gives "50.0 m" and 0.5
        // gives "500 m".
        const int decimals = magnitude < 0.01f ? 2 : magnitude < 0.1f ? 1 : 0;
        return prefix + decimalsText(magnitude * 1000.0f, decimals) + " m";
    }

    if (allowKilo && magnitude >= 1000.0f)
    {
        const int decimals = magnitude >= 10000.0f ? 1 : 2;
        return prefix + decimalsText(magnitude / 1000.0f, decimals) + " k";
    }

    const int decimals = magnitude < 1.0f ? 3 : magnitude < 10.0f ? 2 : magnitude < 100.0f ? 1 : 0;
    return prefix + decimalsText(magnitude, decimals);
}

juce::String formatFileSize(juce::int64 bytes)
{
    static const char* const units[] = {" ", " k", " M", " G", " T"};

    float count = (float)bytes;
    int divisions = 0;

    // 1536 is divided once and reads "1.50 k". The limit of four divisions keeps the index inside
    // units, so larger counts stay in T.
    while (count >= 1024.0f && divisions < 4)
    {
        count /= 1024.0f;
        ++divisions;
    }

    return juce::String(count, 2) + units[divisions];
}

} // namespace vj
