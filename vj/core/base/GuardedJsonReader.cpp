#include "vj/core/base/GuardedJsonReader.h"

namespace vj
{
namespace
{

bool isAsciiDigit(juce::juce_wchar c) noexcept
{
    return c >= '0' && c <= '9';
}

bool isExponentMark(juce::juce_wchar c) noexcept
{
    return c == 'e' || c == 'E';
}

/** The UTF-16 code unit of a "\\uXXXX" escape whose "u" is at index, or -1. */
int readEscapedCodeUnit(const juce::Array<juce::juce_wchar>& chars, int index)
{
    if (index + 4 >= chars.size() || chars[index] != 'u')
        return -1;
    int unit = 0;
    for (int i = index + 1; i <= index + 4; ++i)
    {
        const auto digit = juce::CharacterFunctions::getHexDigitValue(chars[i]);
        if (digit < 0)
            return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

bool isHighSurrogate(int unit) noexcept
{
    return unit >= 0xd800 && unit <= 0xdbff;
}

bool isLowSurrogate(int unit) noexcept
{
    return unit >= 0xdc00 && unit <= 0xdfff;
}

/** JUCE's writer escapes a character beyond U+FFFF as a UTF-16 surrogate pair ("\\uD83D\\uDE00"),
    and its parser takes each half as a character of its own, which no text can hold. This is the
    text with every such pair inside a string written as its character, and a surrogate escape
    without its other half as U+FFFD; all else stays as it is. */
juce::String joinSurrogateEscapes(const juce::String& text)
{
    if (!text.contains("\\u"))
        return text;

    juce::Array<juce::juce_wchar> chars;
    for (auto p = text.getCharPointer(); !p.isEmpty();)
        chars.add(p.getAndAdvance());

    juce::String joined;
    joined.preallocateBytes(text.getNumBytesAsUTF8());
    juce::juce_wchar quote = 0;
    for (int i = 0; i < chars.size(); ++i)
    {
        const auto c = chars[i];
        if (quote == 0)
        {
            if (c == '"' || c == '\'')
                quote = c;
        }
        else if (c == quote)
        {
            quote = 0;
        }
        else if (c == '\\' && i + 1 < chars.size())
        {
            const auto unit = readEscapedCodeUnit(chars, i + 1);
            if (isHighSurrogate(unit) && i + 6 < chars.size() && chars[i + 6] == '\\' &&
                isLowSurrogate(readEscapedCodeUnit(chars, i + 7)))
            {
                const auto low = readEscapedCodeUnit(chars, i + 7);
                joined += (juce::juce_wchar)(0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00));
                i += 11;
                continue;
            }
            if (isHighSurrogate(unit) || isLowSurrogate(unit))
            {
                joined += (juce::juce_wchar)0xfffd;
                i += 5;
                continue;
            }
            // Any other escape is the parser's: its second character never ends the string.
            joined += c;
            joined += chars[++i];
            continue;
        }
        joined += c;
    }
    return joined;
}

} // namespace

juce::Result GuardedJsonReader::parse(const juce::String& text, juce::var& result)
{
    if (const auto hazard = findHazard(text); hazard.isNotEmpty())
        return juce::Result::fail(hazard);

    return juce::JSON::parse(joinSurrogateEscapes(text), result);
}

juce::var GuardedJsonReader::parseValue(const juce::String& text)
{
    return findHazard(text).isEmpty() ? juce::JSON::fromString(joinSurrogateEscapes(text)) : juce::var();
}

juce::String GuardedJsonReader::findHazard(const juce::String& text, int maxDepth)
{
    if (text.getNumBytesAsUTF8() > static_cast<size_t>(kMaxTextBytes))
        return "The JSON text is longer than " + juce::String(kMaxTextBytes) + " bytes";

    int depth = 0;
    // The quote that opened the string being read; 0 outside strings.
    juce::juce_wchar quote = 0;
    // The last two characters read outside strings.
    juce::juce_wchar previous = 0;
    juce::juce_wchar beforePrevious = 0;

    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        auto c = p.getAndAdvance();

        if (quote != 0)
        {
            // The parser takes the character after a backslash as part of the string, whatever
            // it is; an escape at the very end is its own error.
            if (c == '\\')
            {
                if (p.isEmpty())
                    break;
                ++p;
            }
            else if (c == quote)
            {
                quote = 0;
                beforePrevious = previous;
                previous = c;
            }

            continue;
        }

        if (c == '"' || c == '\'')
        {
            quote = c;
        }
        else if (c == '[' || c == '{')
        {
            if (++depth > maxDepth)
                return "The JSON text nests deeper than " + juce::String(maxDepth) + " levels";
        }
        else if (c == ']' || c == '}')
        {
            // A closer the parser would not accept ends its reading; it never lowers the count
            // below the outermost level.
            if (depth > 0)
                --depth;
        }
        else if (c == '-')
        {
            // The parser skips white space after a minus sign and takes the next character as a
            // digit, whatever it is: a quote or a bracket would not count as one, and the end of
            // the text would be read past.
            if (!isAsciiDigit(*p.findEndOfWhitespace()))
                return "The JSON text has a minus sign without a digit";
        }
        else if (isAsciiDigit(c))
        {
            int digits = 1;
            for (; isAsciiDigit(*p); ++p)
                ++digits;

            const auto isFraction = previous == '.';
            const auto isExponent = isExponentMark(previous) ||
                                    ((previous == '+' || previous == '-') && isExponentMark(beforePrevious));
            const auto limit = isExponent ? kMaxExponentDigits : kMaxIntegerDigits;

            if (!isFraction && digits > limit)
                return "The JSON text has a number of more than " + juce::String(limit) + " digits";

            c = '0';
        }

        beforePrevious = previous;
        previous = c;
    }

    return {};
}

} // namespace vj
