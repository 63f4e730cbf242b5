#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

/** RC4 keystream generator with an optional re-key period and positioning.

    With a re-key period of 0 the keystream is exactly RC4's from its first byte (nothing is
    dropped). With a period p the key schedule runs again after every p bytes, so the stream repeats
    with period p and any position can be reached by seek() from the last schedule. Enciphering and
    deciphering are the same operation (apply).
*/
class StreamCipher
{
public:
    /** Copies the key. An empty key is a programming error; it is treated as one zero byte. */
    StreamCipher(const void* keyBytes, size_t keyLength);

    uint8_t nextByte() noexcept;

    /** XORs each byte of the buffer, in order, with the next keystream byte. */
    void apply(void* buffer, size_t length) noexcept;

    void skip(size_t count) noexcept;

    /** Makes the next byte the one at the given position after a key schedule. */
    void seek(uint32_t targetPosition) noexcept;

    uint32_t getPosition() const noexcept { return position; }
    uint32_t getRekeyPeriod() const noexcept { return rekeyPeriod; }
    /** 0 never re-keys; takes effect from the current position on. */
    void setRekeyPeriod(uint32_t period) noexcept { rekeyPeriod = period; }

private:
    void scheduleKey_() noexcept;

    uint8_t state[256];
    int i = 0, j = 0;
    uint32_t position = 0;
    uint32_t rekeyPeriod = 0;
    std::vector<uint8_t> key;
};
