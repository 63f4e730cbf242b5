#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace vj
{

/** The state blob held by a preset: JUCE's XML-in-binary form, "VC2!", a 32-bit little-endian
    length, the XML text on one line and a zero byte.

    Reading checks the mark, keeps the length inside the blob and refuses text that is not valid
    UTF-8, so a damaged or crafted blob reads as no element instead of being read past its end.
*/
struct PresetStateBlob
{
    static std::unique_ptr<juce::XmlElement> toXml(const juce::MemoryBlock& blob);
    static juce::MemoryBlock fromXml(const juce::XmlElement& element);
};

} // namespace vj
