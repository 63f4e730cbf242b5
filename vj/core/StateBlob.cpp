/*
 * Turns an XML element into a framed block of bytes and back. read() rules out empty, marked,
 * oversized and wrongly framed input in that order, steps over an optional foreign header and
 * leaves the text itself to GuardedXmlReader. write() streams the frame with a blank length and
 * fills it in once the size is known.
 */
#include "vj/core/StateBlob.h"

#include "vj/core/base/GuardedXmlReader.h"
#include "vj/core/base/SingleLineXmlWriter.h"

#include <cstring>

namespace vj
{

namespace
{
constexpr char kNoData[] = "VJ_NODATA";
constexpr size_t kNoDataLength = sizeof(kNoData) - 1;
constexpr juce::uint32 kMagic = 0x21324356; // "VC2!"
constexpr size_t kHeaderSize = 8;

bool startsWith(const juce::uint8* data, size_t size, const char* text, size_t length)
{
    return size >= length && std::memcmp(data, text, length) == 0;
}

} // namespace

StateBlob::ReadResult StateBlob::read(const void* rawData, size_t size, bool skipVstHeader)
{
    ReadResult result;
    auto* data = static_cast<const juce::uint8*>(rawData);

    if (size == 0 || data == nullptr)
        return result;
    if (startsWith(data, size, kNoData, kNoDataLength))
        return result;

    // From here on every early return reports invalid; the two returns above keep the noState
    // default.
    result.content = Content::invalid;

    if (size > kMaxBytes)
    {
        result.error = "it is larger than " + juce::String(kMaxBytes / (1024 * 1024)) + " MB";
        return result;
    }

    if (skipVstHeader && startsWith(data, size, "VstC", 4))
    {
        if (size < kVstHeaderSize)
            return result;
        data += kVstHeaderSize;
        size -= kVstHeaderSize;
    }

    // The size test comes first so that the four-byte reads stay inside the data. A foreign header
    // with nothing behind it leaves size 0 and ends here too.
    if (size <= kHeaderSize || juce::ByteOrder::littleEndianInt(data) != kMagic)
        return result;

    // As in JUCE's own reader, a length field with the top bit set is no length.
    const auto storedLength = static_cast<int>(juce::ByteOrder::littleEndianInt(data + 4));
    if (storedLength <= 0)
        return result;
    // With 108 bytes left, 100 can be text: a stored 500 becomes 100, while a stored 40 stays 40.
    size_t length = juce::jmin(static_cast<size_t>(storedLength), size - kHeaderSize);
    const char* text = reinterpret_cast<const char*>(data + kHeaderSize);

    // The text ends at the terminating zero or where a short length field says.
    auto parsed = GuardedXmlReader::parseUtf8(text, length);
    result.element = std::move(parsed.element);
    result.error = parsed.error;
    if (result.element != nullptr)
        result.content = Content::xml;
    return result;
}

void StateBlob::write(const juce::XmlElement& element, juce::MemoryBlock& block)
{
    block.reset();
    {
        // The inner scope matters: the stream trims the block to the bytes written when it is
        // destroyed, and getSize() below relies on that.
        juce::MemoryOutputStream out(block, false);
        out.writeInt((int)kMagic);
        out.writeInt(0);
        SingleLineXmlWriter::write(element, out);
        out.writeByte(0);
    }
    // Text of 100 bytes makes a block of 109, and 109 - 8 - 1 stores 100: the terminating zero is
    // not counted.
    const auto length = juce::ByteOrder::swapIfBigEndian((juce::uint32)(block.getSize() - kHeaderSize - 1));
    block.copyFrom(&length, 4, sizeof(length));
}

} // namespace vj
