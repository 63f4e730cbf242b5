#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace vj
{

/** The state blob held by a preset: JUCE's XML-in-binary form, "VC2!", a 32-bit little-endian
    length, the XML text on one line and a zero byte.

    Reading checks the mark, keeps the length inside the blob and reads the text through
    GuardedXmlReader, so a damaged or crafted blob reads as no element (with the reason in
    error) instead of being read past its end or nesting the parser into a stack overflow.
*/
struct PresetStateBlob
{
    static std::unique_ptr<juce::XmlElement> toXml(const juce::MemoryBlock& blob,
                                                   juce::String* error = nullptr);
    static juce::MemoryBlock fromXml(const juce::XmlElement& element);
};

} // namespace vj
