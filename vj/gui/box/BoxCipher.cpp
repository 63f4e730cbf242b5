/*
 * Builds the cipher key from build-time words and applies a stream cipher to buffers in place.
 */
#include "vj/gui/box/BoxCipher.h"

#include "vj/core/base/StreamCipher.h"

namespace vj::box
{

std::array<juce::uint8, 16> makeCipherKey()
{
    static constexpr juce::uint32 words[4] = {VANTOR_BOX_CIPHER_KEY_WORDS};
    std::array<juce::uint8, 16> key{};
    // Lowest byte first: a word 0x04030201 gives the bytes 01 02 03 04.
    for (size_t w = 0; w < 4; ++w)
        for (size_t b = 0; b < 4; ++b)
            key[w * 4 + b] = (juce::uint8)(words[w] >> (8 * b));
    return key;
}

void applyCipher(void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return;
    const auto key = makeCipherKey();
    StreamCipher cipher(key.data(), key.size());
    cipher.apply(data, size);
}

} // namespace vj::box
