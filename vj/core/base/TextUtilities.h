#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdlib>

namespace vj
{

/** Compares dotted version texts: -1 when a is older than b, 0 when equal, 1 when newer.

    Everything from the first "-" on is ignored (1.2.3-beta compares as 1.2.3); each part counts as
    its leading decimal integer (0 when it has none) and missing parts count as 0, so 1.0 equals 1.0.0
    and an empty text equals 0.0.0.
*/
int compareVersionStrings(const juce::String& a, const juce::String& b);

/** The text's leading decimal integer as juce::String::getLargeIntValue reads it (white space, an
    optional "-", digits; 0 without digits), limited to minimum .. maximum. Unlike JUCE's reader it
    never wraps or overflows, whatever the number of digits, so it serves for text from outside. */
juce::int64 readLeadingInteger(const juce::String& text, juce::int64 minimum, juce::int64 maximum);

/** flags | 2 when every text begins with one of "+-0123456789." (also for no texts); otherwise
    flags | 1. */
int numericTextFlags(const juce::StringArray& texts, int flags);

/** target when |value - target| < threshold, otherwise value. */
template <typename T> T snapToValue(T value, T target, T threshold)
{
    return std::abs(value - target) < threshold ? target : value;
}

/** Every line feed and carriage return replaced by a blank. */
juce::String toSingleLine(const juce::String& text);

/** Splits at any of the break characters, keeping quoted stretches whole (juce::StringArray's
    token rules: empty tokens between adjacent breaks are kept). */
juce::StringArray tokenize(const juce::String& text, const juce::String& breakCharacters,
                           const juce::String& quoteCharacters);

/** Splits at blanks, line feeds, carriage returns and tabs, keeping double-quoted stretches whole. */
juce::StringArray tokenizeWords(const juce::String& text);

/** Whether some text of a is also in b (exact match); false when either is empty. */
bool haveCommonText(const juce::StringArray& a, const juce::StringArray& b);

/** Each byte as two lower-case hexadecimal digits, without separators. */
juce::String toHexText(const juce::MemoryBlock& block);

/** Lexicographic order of unsigned bytes, a prefix ordering first: -1, 0 or 1. */
int compareBytes(const juce::MemoryBlock& a, const juce::MemoryBlock& b);

} // namespace vj
