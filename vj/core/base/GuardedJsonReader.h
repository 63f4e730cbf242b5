#pragma once

#include <juce_core/juce_core.h>

namespace vj
{

/** The one reader for JSON that comes from outside the plug-in: server replies and the values
    stored in the preferences file.

    JUCE's parser recurses once per nesting level, so a text of a million opening brackets
    overflows the stack of the thread that reads it; it also reads past the end of a text that
    ends in a minus sign and overflows its integer arithmetic on long digit runs. Before a text
    reaches it, this reader walks the text with the parser's own rules, iteratively: strings in
    either quote kind with their escapes, arrays and objects as levels, a minus sign and the
    character the parser takes as its first digit, and digit runs as the parser accumulates them.
    Up to the point where the parser would stop, the walk sees exactly what the parser sees;
    past it (trailing text, a syntax error) it keeps counting, so it may refuse text that the
    parser would stop reading early, never the other way round. Refused text is never parsed. */
class GuardedJsonReader
{
public:
    static constexpr int kMaxNestingDepth = 100;
    static constexpr int kMaxTextBytes = 64 * 1024;
    /** Integer digits the parser accumulates in 64 bits without overflow. */
    static constexpr int kMaxIntegerDigits = 18;
    /** Exponent digits it accumulates in 32 bits without overflow. */
    static constexpr int kMaxExponentDigits = 9;

    /** As juce::JSON::parse: the text must hold an object or an array; the failure names the
        hazard or is the parser's own. */
    static juce::Result parse(const juce::String& text, juce::var& result);

    /** As juce::JSON::fromString: any value; void for a refused or an invalid text. */
    static juce::var parseValue(const juce::String& text);

    /** Why JUCE's parser must not see the text, or an empty text when it may. */
    static juce::String findHazard(const juce::String& text, int maxDepth = kMaxNestingDepth);
};

} // namespace vj
