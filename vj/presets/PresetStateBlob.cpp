/*
 * Converts a preset's XML to and from a binary block with an eight-byte header. Both directions
 * share one layout: the mark at offset 0, the text length at offset 4.
 */
#include "vj/presets/PresetStateBlob.h"

#include "vj/core/base/GuardedXmlReader.h"
#include "vj/core/base/SingleLineXmlWriter.h"

namespace vj
{

namespace
{
constexpr juce::uint32 kMagic = 0x21324356; // "VC2!" read as a little-endian number
constexpr size_t kHeaderSize = 8;
} // namespace

std::unique_ptr<juce::XmlElement> PresetStateBlob::toXml(const juce::MemoryBlock& blob, juce::String* error)
{
    const auto fail = [error](const juce::String& why) -> std::unique_ptr<juce::XmlElement>
    {
        if (error != nullptr)
            *error = why;
        return nullptr;
    };

    const auto* bytes = static_cast<const char*>(blob.getData());
    if (blob.getSize() <= kHeaderSize || juce::ByteOrder::littleEndianInt(bytes) != kMagic)
        return fail("it is not a state");

    const auto storedLength = (size_t)juce::ByteOrder::littleEndianInt(bytes + 4);
    // A stored length beyond the block is cut to the bytes that follow the header. In a 109-byte
    // block 101 bytes follow it, and a stored 100 leaves out the closing zero byte.
    const auto length = std::min(storedLength, blob.getSize() - kHeaderSize);

    auto parsed = GuardedXmlReader::parseUtf8(bytes + kHeaderSize, length);
    if (parsed.element == nullptr)
        return fail(parsed.error);
    return std::move(parsed.element);
}

juce::MemoryBlock PresetStateBlob::fromXml(const juce::XmlElement& element)
{
    juce::MemoryBlock blob;
    {
        juce::MemoryOutputStream out(blob, false);
        out.writeInt((int)kMagic);
        out.writeInt(0);
        SingleLineXmlWriter::write(element, out);
        out.writeByte(0);
    }

    // The stream must be gone by now: its destructor trims the block to the bytes written. A block
    // of 109 bytes, less header and zero byte, gives 100.
    const auto length = juce::ByteOrder::swapIfBigEndian((juce::uint32)(blob.getSize() - kHeaderSize - 1));
    blob.copyFrom(&length, 4, sizeof(length));
    return blob;
}

} // namespace vj
