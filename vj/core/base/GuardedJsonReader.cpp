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

} // namespace

juce::Result GuardedJsonReader::parse(const juce::String& text, juce::var& result)
{
    if (const auto hazard = findHazard(text); hazard.isNotEmpty())
        return juce::Result::fail(hazard);

    return juce::JSON::parse(text, result);
}

juce::var GuardedJsonReader::parseValue(const juce::String& text)
{
    return findHazard(text).isEmpty() ? juce::JSON::fromString(text) : juce::var();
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
