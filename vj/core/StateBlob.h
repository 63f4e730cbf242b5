#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace vj
{

/** Reading and writing of the plug-in state blob: JUCE's binary XML form,
    "VC2!", a 32-bit little-endian byte count, the UTF-8 XML text and a
    terminating zero.

    The blob is outside input (hosts, preset databases, files), so the reader
    trusts none of it: a blob larger than kMaxBytes is refused before it is read,
    the stored length is limited to the bytes present and the text goes through
    GuardedXmlReader (valid UTF-8, bounded nesting, no DTD). */
class StateBlob
{
public:
    enum class Content
    {
        noState, ///< empty, or the "VJ_NODATA" marker: nothing to load
        xml,     ///< a state element
        invalid, ///< bytes that are not a state
    };

    struct ReadResult
    {
        Content content = Content::noState;
        std::unique_ptr<juce::XmlElement> element;
        juce::String error; ///< why the bytes are invalid, when the reader says
    };

    /** Reads a blob. With skipVstHeader (the VST3 build), a blob beginning
        "VstC" has a 76-byte foreign header in front of the state. */
    static ReadResult read(const void* data, size_t size, bool skipVstHeader);

    /** The binary form of the element, replacing the block's contents. */
    static void write(const juce::XmlElement& element, juce::MemoryBlock& block);

    static constexpr size_t kVstHeaderSize = 4 + 4 + 4 + 64;

    /** The largest blob read: ten times a state at every bound (1000 notes of 32 characters that
        each need a character reference), so that no real state comes near it, while a huge one
        never holds the message thread for long. */
    static constexpr size_t kMaxBytes = 4 * 1024 * 1024;
};

} // namespace vj
