#pragma once

#include <juce_core/juce_core.h>

namespace vj
{

/** Base64 with the standard alphabet of RFC 4648, "=" padding and no line breaks.

    Decoding reads up to the first "=" (anything after it is ignored) and also accepts text without
    padding. Text that cannot be Base64 is refused with an error instead of being turned into
    arbitrary bytes: a character outside the alphabet (blanks and line breaks included) or a last
    group of a single character.
*/
namespace Base64
{

juce::String encode(const juce::MemoryBlock& data);

/** Empties the destination, then appends the decoded bytes. On failure the destination is left
    empty and the result says what is wrong. */
juce::Result decode(const juce::String& text, juce::MemoryBlock& destination);

/** The decoded bytes; an empty block when the text is not valid Base64. */
juce::MemoryBlock decode(const juce::String& text);

} // namespace Base64
} // namespace vj
