/*
 * Converts bytes to padded Base64 text and back, three bytes to four characters, through a shared
 * alphabet and its inverse table. The caller provides the destination buffers and must size them
 * beforehand.
 */
#include "dsp/tables/Base64Text.h"

#include <array>
#include <cstring>

namespace
{
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Entries not set stay 0, so '=' adds six zero bits to a group, as does a character outside the
// alphabet.
constexpr std::array<uint8_t, 256> makeDecodeTable()
{
    std::array<uint8_t, 256> table{};

    for (int index = 0; index < 64; ++index)
        table[(uint8_t)kAlphabet[index]] = (uint8_t)index;

    return table;
}

// Built at compile time: a table rebuilt on every call would race between threads.
constexpr auto kDecodeTable = makeDecodeTable();
} // namespace

int base64EncodeToBuffer(char* destination, const void* data, int length) noexcept
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    char* out = destination;
    int n = 0;

    for (; n + 3 <= length; n += 3)
    {
        const uint32_t group = ((uint32_t)bytes[n] << 16) | ((uint32_t)bytes[n + 1] << 8) | bytes[n + 2];
        *out++ = kAlphabet[(group >> 18) & 63];
        *out++ = kAlphabet[(group >> 12) & 63];
        *out++ = kAlphabet[(group >> 6) & 63];
        *out++ = kAlphabet[group & 63];
    }

    // One left-over byte gives two characters and "==", two give three and "=": the byte 0x4D
    // becomes "TQ==".
    if (const int rest = length - n; rest > 0)
    {
        const uint32_t group = ((uint32_t)bytes[n] << 16) | (rest == 2 ? (uint32_t)bytes[n + 1] << 8 : 0u);
        *out++ = kAlphabet[(group >> 18) & 63];
        *out++ = kAlphabet[(group >> 12) & 63];
        *out++ = rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
        *out++ = '=';
    }

    *out++ = 0;
    // The count includes the terminator: 5 bytes need and return 9, and a length of 0 returns 1.
    return (int)(out - destination);
}

int base64DecodeFromText(uint8_t* destination, const char* text) noexcept
{
    const size_t length = std::strlen(text);

    // Accepted text yields at least one byte, so 0 means rejection.
    if (length == 0 || length % 4 != 0 || length / 4 * 3 > (size_t)0x7fffffff)
        return 0;

    size_t count = length / 4 * 3;

    for (size_t k = length - 2; k < length; ++k)
        if (text[k] == '=')
            --count;

    for (size_t group = 0; group < length / 4; ++group)
    {
        uint32_t bits = 0;

        for (size_t k = 0; k < 4; ++k)
            bits = (bits << 6) | kDecodeTable[(uint8_t)text[group * 4 + k]];

        // Bytes at or past count come from padding and are not written; no terminator is added.
        for (size_t k = 0; k < 3; ++k)
            if (const size_t at = group * 3 + k; at < count)
                destination[at] = (uint8_t)(bits >> (16 - 8 * k));
    }

    return (int)count;
}
