#include "vj/presets/PresetStateBlob.h"

namespace vj
{

namespace
{
constexpr juce::uint32 kMagic = 0x21324356; // "VC2!" read as a little-endian number
constexpr size_t kHeaderSize = 8;
} // namespace

std::unique_ptr<juce::XmlElement> PresetStateBlob::toXml(const juce::MemoryBlock& blob)
{
    const auto* bytes = static_cast<const char*>(blob.getData());
    if (blob.getSize() <= kHeaderSize || juce::ByteOrder::littleEndianInt(bytes) != kMagic)
        return nullptr;

    const auto storedLength = (size_t)juce::ByteOrder::littleEndianInt(bytes + 4);
    const auto length = std::min(storedLength, blob.getSize() - kHeaderSize);
    if (length == 0 || length > (size_t)std::numeric_limits<int>::max())
        return nullptr;

    // A zero-terminated copy: the UTF-8 reader may look one character ahead of the last byte.
    juce::MemoryBlock text(bytes + kHeaderSize, length);
    text.append("\0", 1);
    const auto* utf8 = static_cast<const char*>(text.getData());

    if (!juce::CharPointer_UTF8::isValidString(utf8, (int)length))
        return nullptr;

    return juce::parseXML(juce::String::fromUTF8(utf8, (int)std::strlen(utf8)));
}

juce::MemoryBlock PresetStateBlob::fromXml(const juce::XmlElement& element)
{
    juce::MemoryBlock blob;
    {
        juce::MemoryOutputStream out(blob, false);
        out.writeInt((int)kMagic);
        out.writeInt(0);
        element.writeTo(out, juce::XmlElement::TextFormat().singleLine());
        out.writeByte(0);
    }

    const auto length = juce::ByteOrder::swapIfBigEndian((juce::uint32)(blob.getSize() - kHeaderSize - 1));
    blob.copyFrom(&length, 4, sizeof(length));
    return blob;
}

} // namespace vj
