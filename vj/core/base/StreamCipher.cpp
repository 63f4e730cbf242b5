/*
 * Generates a keyed byte stream in the manner of RC4, from a shuffled table of 256 bytes, and XORs
 * it into a buffer; applying it again from the same position restores the data. Applying, skipping
 * and seeking all advance one shared position.
 */
#include "vj/core/base/StreamCipher.h"

#include <utility>

StreamCipher::StreamCipher(const void* keyBytes, size_t keyLength)
{
    const auto* bytes = static_cast<const uint8_t*>(keyBytes);

    // The key must hold at least one byte, because scheduleKey_ takes indices modulo its length.
    if (bytes != nullptr && keyLength > 0)
        key.assign(bytes, bytes + keyLength);
    else
        key.assign(1, 0);

    scheduleKey_();
}

void StreamCipher::scheduleKey_() noexcept
{
    for (int k = 0; k < 256; ++k)
        state[k] = (uint8_t)k;

    const size_t keyLength = key.size();
    int mix = 0;

    for (int k = 0; k < 256; ++k)
    {
        mix = (mix + state[k] + key[(size_t)k % keyLength]) & 0xff;
        std::swap(state[k], state[mix]);
    }

    i = 0;
    j = 0;
    position = 0;
}

uint8_t StreamCipher::nextByte() noexcept
{
    i = (i + 1) & 0xff;
    j = (j + state[i]) & 0xff;
    std::swap(state[i], state[j]);

    const uint8_t result = state[(state[i] + state[j]) & 0xff];

    ++position;

    // Rescheduling also resets position to 0, so the stream repeats after rekeyPeriod bytes.
    if (rekeyPeriod != 0 && position % rekeyPeriod == 0)
        scheduleKey_();

    return result;
}

void StreamCipher::apply(void* buffer, size_t length) noexcept
{
    auto* bytes = static_cast<uint8_t*>(buffer);

    for (size_t n = 0; n < length; ++n)
        bytes[n] ^= nextByte();
}

void StreamCipher::skip(size_t count) noexcept
{
    while (count-- > 0)
        nextByte();
}

void StreamCipher::seek(uint32_t targetPosition) noexcept
{
    // With a period of 1000, position 2500 has the same state as 500.
    if (rekeyPeriod != 0)
        targetPosition %= rekeyPeriod;

    // The generator only runs forwards, so an earlier target is reached by restarting from the
    // key.
    if (position > targetPosition)
        scheduleKey_();

    while (position < targetPosition)
        nextByte();
}
