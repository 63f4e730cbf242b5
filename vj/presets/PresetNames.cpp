/*
 * Turns names from outside into text fit for display and for file names. Every path goes through
 * clean, which replaces or drops characters one at a time; cleanOr adds the length limit and a
 * fallback, and fileNameFor adds the file system's rules and a limit in bytes.
 */
#include "vj/presets/PresetNames.h"

#include "vj/presets/PresetManager.h"

namespace vj::PresetNames
{

namespace
{
bool isSpace(juce::juce_wchar c)
{
    return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == 0x85 || c == 0xa0 ||
           c == 0x1680 || (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f ||
           c == 0x205f || c == 0x3000;
}

/** Controls, direction marks, embeddings, overrides and isolates, zero-width spaces, byte order
    marks and lone surrogates: characters that move or hide the text around them. */
bool isRemoved(juce::juce_wchar c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x061c || c == 0x200b || c == 0x200e || c == 0x200f ||
           (c >= 0x202a && c <= 0x202e) || (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x2069) ||
           (c >= 0xd800 && c <= 0xdfff) || c == 0xfeff;
}
} // namespace

juce::String clean(const juce::String& name, int maxLength)
{
    juce::String cleaned;
    cleaned.preallocateBytes(name.getNumBytesAsUTF8());
    for (auto p = name.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        // The order matters, because tabs and line breaks belong to both sets. Testing for spaces
        // first turns "a\tb" into "a b" instead of "ab".
        if (isSpace(c))
            cleaned << ' ';
        else if (!isRemoved(c))
            cleaned << juce::String::charToString(c);
    }
    cleaned = cleaned.trim();
    // A maxLength of 0 means no limit. The cut may fall right after a space, so the end is trimmed
    // again.
    if (maxLength > 0 && cleaned.length() > maxLength)
        cleaned = cleaned.substring(0, maxLength).trimEnd();
    return cleaned;
}

juce::String cleanOr(const juce::String& name, const juce::String& whenBlank)
{
    const auto cleaned = clean(name, PresetManager::kMaxPresetNameLength);
    return cleaned.isNotEmpty() ? cleaned : whenBlank;
}

juce::String fileNameFor(const juce::String& name, const juce::String& extension)
{
    auto base = juce::File::createLegalFileName(clean(name, 0)).trimCharactersAtStart(". ").trimEnd();
    if (base.isEmpty())
        base = PresetManager::kUntitledName;

    // Cut at a character boundary: a name of many multi-byte characters fits in bytes, not count.
    const auto room = (size_t)kMaxFileNameBytes - extension.getNumBytesAsUTF8();
    // With room for 5 bytes and three characters of 2 bytes each, the third brings the sum to 6
    // while the count is still 2, so two characters are kept.
    size_t bytes = 0;
    int characters = 0;
    for (auto p = base.getCharPointer(); !p.isEmpty(); ++characters)
    {
        bytes += juce::CharPointer_UTF8::getBytesRequiredFor(p.getAndAdvance());
        if (bytes > room)
        {
            base = base.substring(0, characters).trimEnd();
            break;
        }
    }
    return base + extension;
}

} // namespace vj::PresetNames
