/*
 * Compares version texts and byte blocks, reads integers with saturation, and splits, classifies
 * and flattens texts. The functions share no state and work on their arguments alone, so the order
 * of calls does not matter. The two integer readers differ in purpose: one serves the version
 * comparison with a fixed limit, the other covers the whole 64-bit range and then limits the
 * result to the caller's bounds.
 */
#include "vj/core/base/TextUtilities.h"

#include <cstring>
#include <limits>

namespace vj
{

namespace
{
/** The part's leading decimal integer after any blanks (parts hold no "-": the text was cut there).
    Saturates instead of overflowing, as version texts may come from outside. */
juce::int64 leadingInteger(const juce::String& part)
{
    // Low enough that limit * 10 + 9 still fits in 64 bits, so the step below cannot overflow
    // before jmin cuts it.
    constexpr juce::int64 limit = (juce::int64)1 << 50;

    auto p = part.getCharPointer();

    while (*p == ' ')
        ++p;

    juce::int64 value = 0;

    for (; *p >= '0' && *p <= '9'; ++p)
        value = juce::jmin(limit, value * 10 + (juce::int64)(*p - '0'));

    return value;
}

juce::StringArray versionParts(const juce::String& version)
{
    const auto numbers = version.upToFirstOccurrenceOf("-", false, false);

    juce::StringArray parts;

    // An empty text gives no parts at all, and compareVersionStrings then reads each part as 0.
    if (numbers.isNotEmpty())
        parts.addTokens(numbers, ".", "");

    return parts;
}
} // namespace

int compareVersionStrings(const juce::String& a, const juce::String& b)
{
    const auto partsA = versionParts(a);
    const auto partsB = versionParts(b);
    const int count = juce::jmax(partsA.size(), partsB.size());

    for (int i = 0; i < count; ++i)
    {
        // An index past the end of a StringArray gives an empty text, which reads as 0; this is
        // how the shorter version is padded.
        const auto numberA = leadingInteger(partsA[i]);
        const auto numberB = leadingInteger(partsB[i]);

        if (numberA != numberB)
            return numberA < numberB ? -1 : 1;
    }

    return 0;
}

juce::int64 readLeadingInteger(const juce::String& text, juce::int64 minimum, juce::int64 maximum)
{
    // Magnitudes from 2^63 on all read as 2^63, which is only just beyond the positive range.
    constexpr auto beyond = (juce::uint64)std::numeric_limits<juce::int64>::max() + 1;

    auto p = text.getCharPointer().findEndOfWhitespace();
    const bool negative = *p == '-';
    if (negative)
        ++p;

    juce::uint64 magnitude = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
    {
        const auto digit = (juce::uint64)(*p - '0');
        // The test is the overflow condition solved for magnitude, so nothing wraps before it is
        // checked. Once magnitude equals beyond the test holds for every further digit and the
        // value stays there.
        magnitude = magnitude > (beyond - digit) / 10 ? beyond : magnitude * 10 + digit;
    }

    juce::int64 value;
    // 2^63 has no positive juce::int64 counterpart to negate, so the minimum is returned directly.
    if (negative)
        value = magnitude >= beyond ? std::numeric_limits<juce::int64>::min() : -(juce::int64)magnitude;
    else
        value = magnitude >= beyond ? std::numeric_limits<juce::int64>::max() : (juce::int64)magnitude;
    return juce::jlimit(minimum, maximum, value);
}

int numericTextFlags(const juce::StringArray& texts, int flags)
{
    // Only the first character counts: "-abc" passes as numeric, while one empty text is enough to
    // give flag 1.
    for (const auto& text : texts)
        if (text.isEmpty() || !juce::String("+-0123456789.").containsChar(text[0]))
            return flags | 1;

    return flags | 2;
}

juce::String toSingleLine(const juce::String& text)
{
    // Characters are replaced one for one, so the length stays the same and "\r\n" becomes two
    // blanks.
    return text.replaceCharacters("\n\r", "  ");
}

juce::StringArray tokenize(const juce::String& text, const juce::String& breakCharacters,
                           const juce::String& quoteCharacters)
{
    juce::StringArray tokens;
    tokens.addTokens(text, breakCharacters, quoteCharacters);
    return tokens;
}

juce::StringArray tokenizeWords(const juce::String& text)
{
    return tokenize(text, " \n\r\t", "\"");
}

bool haveCommonText(const juce::StringArray& a, const juce::StringArray& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;

    for (int i = a.size(); --i >= 0;)
        if (b.contains(a[i], false))
            return true;

    return false;
}

juce::String toHexText(const juce::MemoryBlock& block)
{
    return juce::String::toHexString(block.getData(), (int)block.getSize(), 0);
}

int compareBytes(const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    const auto common = juce::jmin(a.getSize(), b.getSize());

    // Empty blocks skip memcmp, as their data pointer may be null.
    if (common > 0)
    {
        const int order = std::memcmp(a.getData(), b.getData(), common);

        // Only the sign of memcmp's result is defined, so it is reduced to -1 or 1.
        if (order != 0)
            return order < 0 ? -1 : 1;
    }

    if (a.getSize() == b.getSize())
        return 0;

    return a.getSize() < b.getSize() ? -1 : 1;
}

} // namespace vj
