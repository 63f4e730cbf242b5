/*
 * Turns bytes into Base64 text and back. Encoding takes three bytes as one 24-bit group and writes
 * it as four 6-bit characters, filling up a short last group with "=". Decoding runs the other way
 * through a 256-entry table built at compile time, collecting bytes in a buffer of its own that
 * reaches the destination only after the whole text has passed.
 */
#include "vj/core/base/Base64.h"

#include <array>

namespace vj
{
namespace Base64
{

namespace
{
constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint8_t notInAlphabet = 255;

constexpr std::array<uint8_t, 256> makeDecodeTable()
{
    std::array<uint8_t, 256> table{};

    for (auto& entry : table)
        entry = notInAlphabet;

    for (int index = 0; index < 64; ++index)
        table[(uint8_t)alphabet[index]] = (uint8_t)index;

    return table;
}

constexpr auto decodeTable = makeDecodeTable();

juce::String describeCharacter(uint8_t byte)
{
    // Printable ASCII is quoted as it is; a blank falls below the range and reads "byte 0x20", as
    // do control characters and the bytes of multi-byte UTF-8 characters.
    if (byte >= 0x21 && byte < 0x7f)
        return "'" + juce::String::charToString((juce::juce_wchar)byte) + "'";

    return "byte 0x" + juce::String::toHexString((int)byte).paddedLeft('0', 2);
}
} // namespace

juce::String encode(const juce::MemoryBlock& data)
{
    const auto* bytes = static_cast<const uint8_t*>(data.getData());
    const size_t size = data.getSize();

    // Four characters for each started group of three bytes, plus one: 4 bytes reserve (4 + 2) / 3
    // * 4 + 1 = 9.
    juce::MemoryOutputStream text((size + 2) / 3 * 4 + 1);

    size_t n = 0;

    for (; n + 3 <= size; n += 3)
    {
        const uint32_t group = ((uint32_t)bytes[n] << 16) | ((uint32_t)bytes[n + 1] << 8) | bytes[n + 2];
        text << alphabet[(group >> 18) & 63] << alphabet[(group >> 12) & 63] << alphabet[(group >> 6) & 63]
             << alphabet[group & 63];
    }

    // One or two bytes are left over. The single byte 0x41 makes the group 0x410000, whose top two
    // sextets are both 16, so the text is "QQ==".
    if (const size_t rest = size - n; rest > 0)
    {
        const uint32_t group = ((uint32_t)bytes[n] << 16) | (rest == 2 ? (uint32_t)bytes[n + 1] << 8 : 0u);
        text << alphabet[(group >> 18) & 63] << alphabet[(group >> 12) & 63];
        text << (rest == 2 ? alphabet[(group >> 6) & 63] : '=') << '=';
    }

    return text.toString();
}

juce::Result decode(const juce::String& text, juce::MemoryBlock& destination)
{
    destination.reset();

    const auto* utf8 = reinterpret_cast<const uint8_t*>(text.toRawUTF8());
    const size_t length = text.getNumBytesAsUTF8();

    // Whole groups need length / 4 * 3 bytes and a last group of two or three characters at most 2
    // more: 7 characters give 3 + 2 = 5.
    juce::HeapBlock<uint8_t> bytes(length / 4 * 3 + 2);
    size_t written = 0;
    uint32_t group = 0;
    int groupCount = 0;
    size_t n = 0;

    for (; n < length && utf8[n] != '='; ++n)
    {
        const uint8_t value = decodeTable[utf8[n]];

        if (value == notInAlphabet)
            return juce::Result::fail("Invalid Base64 text: " + describeCharacter(utf8[n]) + " at offset " +
                                      juce::String((juce::int64)n));

        group = (group << 6) | value;

        if (++groupCount == 4)
        {
            bytes[written++] = (uint8_t)(group >> 16);
            bytes[written++] = (uint8_t)(group >> 8);
            bytes[written++] = (uint8_t)group;
            group = 0;
            groupCount = 0;
        }
    }

    switch (groupCount)
    {
    case 0:
        break;
    case 2:
        // Two characters carry 12 bits, of which the low 4 are dropped: "QQ" is 16 * 64 + 16 =
        // 1040, and 1040 >> 4 is 65.
        bytes[written++] = (uint8_t)(group >> 4);
        break;
    case 3:
        bytes[written++] = (uint8_t)(group >> 10);
        bytes[written++] = (uint8_t)(group >> 2);
        break;
    // A lone character holds 6 bits, too few for a byte. The loop has already stepped past it,
    // hence n - 1.
    default:
        return juce::Result::fail("Invalid Base64 text: a lone character in the last group at offset " +
                                  juce::String((juce::int64)n - 1));
    }

    destination.append(bytes.get(), written);
    return juce::Result::ok();
}

juce::MemoryBlock decode(const juce::String& text)
{
    juce::MemoryBlock block;
    decode(text, block);
    return block;
}

} // namespace Base64
} // namespace vj
