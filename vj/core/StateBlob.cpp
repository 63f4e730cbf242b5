#include "vj/core/StateBlob.h"

#include <juce_audio_processors/juce_audio_processors.h>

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

const char* skipPast(const char* p, const char* end, const char* terminator)
{
    const size_t n = std::strlen(terminator);
    for (; p + n <= end; ++p)
        if (std::memcmp(p, terminator, n) == 0)
            return p + n;
    return end;
}
} // namespace

bool StateBlob::isNestedTooDeeply(const char* text, size_t length, int limit)
{
    const char* p = text;
    const char* const end = text + length;
    int depth = 0;

    while (p < end)
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }
        if (startsWith(reinterpret_cast<const juce::uint8*>(p), (size_t)(end - p), "<!--", 4))
        {
            p = skipPast(p + 4, end, "-->");
            continue;
        }
        if (startsWith(reinterpret_cast<const juce::uint8*>(p), (size_t)(end - p), "<![CDATA[", 9))
        {
            p = skipPast(p + 9, end, "]]>");
            continue;
        }
        const bool closing = p + 1 < end && p[1] == '/';
        const bool special = p + 1 < end && (p[1] == '?' || p[1] == '!');

        // Find the end of the tag, skipping quoted attribute values.
        ++p;
        char quote = 0;
        const char* last = p;
        for (; p < end; ++p)
        {
            if (quote != 0)
            {
                if (*p == quote)
                    quote = 0;
            }
            else if (*p == '"' || *p == '\'')
                quote = *p;
            else if (*p == '>')
                break;
            last = p;
        }
        const bool selfClosing = p < end && *last == '/';
        if (p < end)
            ++p;

        if (special || selfClosing)
            continue;
        if (closing)
            depth = juce::jmax(0, depth - 1);
        else if (++depth > limit)
            return true;
    }
    return false;
}

StateBlob::ReadResult StateBlob::read(const void* rawData, size_t size, bool skipVstHeader)
{
    ReadResult result;
    auto* data = static_cast<const juce::uint8*>(rawData);

    if (size == 0 || data == nullptr)
        return result;
    if (startsWith(data, size, kNoData, kNoDataLength))
        return result;

    result.content = Content::invalid;

    if (skipVstHeader && startsWith(data, size, "VstC", 4))
    {
        if (size < kVstHeaderSize)
            return result;
        data += kVstHeaderSize;
        size -= kVstHeaderSize;
    }

    if (size <= kHeaderSize || juce::ByteOrder::littleEndianInt(data) != kMagic)
        return result;

    // As in JUCE's own reader, a length field with the top bit set is no length.
    const auto storedLength = static_cast<int>(juce::ByteOrder::littleEndianInt(data + 4));
    if (storedLength <= 0)
        return result;
    size_t length = juce::jmin(static_cast<size_t>(storedLength), size - kHeaderSize);
    const char* text = reinterpret_cast<const char*>(data + kHeaderSize);

    // The terminating zero (and anything a short length field leaves out) is not part of the text.
    if (const void* zero = std::memchr(text, 0, length))
        length = static_cast<size_t>(static_cast<const char*>(zero) - text);
    if (length == 0)
        return result;

    if (!juce::CharPointer_UTF8::isValidString(text, static_cast<int>(length)))
        return result;
    if (isNestedTooDeeply(text, length, kMaxNestingDepth))
        return result;

    // Decode from a terminated copy so no decoder reads past the host's bytes.
    juce::HeapBlock<char> copy(length + 4, true);
    std::memcpy(copy.get(), text, length);

    juce::XmlDocument document(juce::String::fromUTF8(copy.get(), static_cast<int>(length)));
    result.element = document.getDocumentElement();
    if (result.element != nullptr)
        result.content = Content::xml;
    return result;
}

void StateBlob::write(const juce::XmlElement& element, juce::MemoryBlock& block)
{
    block.reset();
    juce::AudioProcessor::copyXmlToBinary(element, block);
}

} // namespace vj
