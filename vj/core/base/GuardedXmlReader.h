#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace vj
{

/** The one reader for XML that comes from outside the plug-in: host and
    preset states, imported and pasted files, and the local files a damaged
    disk or a hand edit can break.

    JUCE's parser recurses once per nesting level, loops on some shapes and
    expands DTD entities without limit. Before the text reaches it, this
    reader refuses what a written state never holds (a DOCTYPE, an ENTITY
    declaration, a processing instruction other than a leading XML
    declaration, an undefined entity that would be read back as markup) and
    walks the text with JUCE's own tokenising rules, iteratively, refusing
    text that nests elements deeper than kMaxNestingDepth or that JUCE would
    read past its end. Refused text is never parsed. */
class GuardedXmlReader
{
public:
    static constexpr int kMaxNestingDepth = 256;

    struct Result
    {
        std::unique_ptr<juce::XmlElement> element;
        juce::String error; ///< why nothing was read; empty with an element

        explicit operator bool() const noexcept { return element != nullptr; }
    };

    /** Parses text. */
    static Result parse(const juce::String& text);

    /** Parses UTF-8 bytes (no terminator needed); invalid UTF-8 is refused. */
    static Result parseUtf8(const char* data, size_t size);

    /** Parses a whole file; a missing or unreadable file, or one that is not a regular file (a named
        pipe is never opened), is an error. */
    static Result parseFile(const juce::File& file);

    /** Why JUCE's parser must not see the text, or an empty text when it may. */
    static juce::String findHazard(const juce::String& text, int maxDepth = kMaxNestingDepth);
};

} // namespace vj
