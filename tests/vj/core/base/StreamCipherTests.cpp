/*
 * Compares the cipher's output with published vectors and then with itself under skip, seek and
 * rekeying. The cipher keeps a position that moves with the bytes it hands out, so the order of
 * calls on one object matters and a test that needs the start of the stream takes a fresh object.
 * The keystream helper collects raw stream bytes, while apply combines the stream with data in
 * place.
 */
#include "vj/core/base/StreamCipher.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace
{

const std::array<uint8_t, 16> rfc6229Key{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,
                                         0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f, 0x10};

// Advances the caller's cipher by count bytes, so successive calls return consecutive stretches of
// the stream.
std::vector<uint8_t> keystream(StreamCipher& cipher, size_t count)
{
    std::vector<uint8_t> bytes(count);

    for (auto& b : bytes)
        b = cipher.nextByte();

    return bytes;
}

TEST(StreamCipher, ReproducesTheRfc6229VectorsForASixteenByteKey)
{
    StreamCipher cipher(rfc6229Key.data(), rfc6229Key.size());

    const std::vector<uint8_t> offset0{0x9a, 0xc7, 0xcc, 0x9a, 0x60, 0x9d, 0x1e, 0xf7,
                                       0xb2, 0x93, 0x28, 0x99, 0xcd, 0xe4, 0x1b, 0x97};
    const std::vector<uint8_t> offset16{0x52, 0x48, 0xc4, 0x95, 0x90, 0x14, 0x12, 0x6a,
                                        0x6e, 0x8a, 0x84, 0xf1, 0x1d, 0x1a, 0x9e, 0x1c};
    const std::vector<uint8_t> offset4096{0xa3, 0x6a, 0x4c, 0x30, 0x1a, 0xe8, 0xac, 0x13,
                                          0x61, 0x0c, 0xcb, 0xc1, 0x22, 0x56, 0xca, 0xcc};

    EXPECT_EQ(keystream(cipher, 16), offset0);
    EXPECT_EQ(keystream(cipher, 16), offset16);
    EXPECT_EQ(cipher.getPosition(), 32u);

    // Skipping is relative to the current position: 32 bytes are already used, so 4096 - 32 more
    // lead to offset 4096.
    cipher.skip(4096 - 32);
    EXPECT_EQ(keystream(cipher, 16), offset4096);
}

TEST(StreamCipher, EnciphersTheClassicTextVectors)
{
    const std::tuple<std::string, std::string, std::vector<uint8_t>> cases[] = {
        {"Key", "Plaintext", {0xbb, 0xf3, 0x16, 0xe8, 0xd9, 0x40, 0xaf, 0x0a, 0xd3}},
        {"Wiki", "pedia", {0x10, 0x21, 0xbf, 0x04, 0x20}},
        {"Secret",
         "Attack at dawn",
         {0x45, 0xa0, 0x1f, 0x64, 0x5f, 0xc3, 0x5b, 0x38, 0x35, 0x52, 0x54, 0x4b, 0x9b, 0xf5}},
    };

    for (const auto& [key, text, expected] : cases)
    {
        // The key length comes from size(), so the string's terminating zero is not part of the
        // key.
        StreamCipher cipher(key.data(), key.size());
        std::vector<uint8_t> data(text.begin(), text.end());
        cipher.apply(data.data(), data.size());
        EXPECT_EQ(data, expected) << key;
    }
}

TEST(StreamCipher, ApplyingTwiceFromFreshObjectsRestoresTheData)
{
    std::vector<uint8_t> original(1000);

    // The cast keeps the low byte, which gives a fixed pattern that runs through the byte values:
    // n = 37 gives 262, stored as 6.
    for (size_t n = 0; n < original.size(); ++n)
        original[n] = (uint8_t)(n * 7 + 3);

    auto data = original;
    StreamCipher(rfc6229Key.data(), rfc6229Key.size()).apply(data.data(), data.size());
    EXPECT_NE(data, original);

    // Needs a new object: the first one would continue at byte 1000 with a different part of the
    // stream and not undo the change.
    StreamCipher(rfc6229Key.data(), rfc6229Key.size()).apply(data.data(), data.size());
    EXPECT_EQ(data, original);
}

TEST(StreamCipher, SeekGivesTheByteAtThatPositionForwardAndBackward)
{
    StreamCipher reference(rfc6229Key.data(), rfc6229Key.size());
    const auto stream = keystream(reference, 600);

    StreamCipher cipher(rfc6229Key.data(), rfc6229Key.size());

    // Reading a byte moves the position on by one, so after target 300 the cipher stands at 301
    // and 299 is a step back. Target 599 is the last byte of the 600 in the reference.
    for (uint32_t target : {0u, 5u, 300u, 299u, 0u, 599u, 1u})
    {
        cipher.seek(target);
        EXPECT_EQ(cipher.getPosition(), target);
        EXPECT_EQ(cipher.nextByte(), stream[target]) << target;
    }
}

TEST(StreamCipher, ARekeyPeriodRepeatsTheStreamAndFoldsSeekTargets)
{
    constexpr uint32_t period = 100;

    StreamCipher plain(rfc6229Key.data(), rfc6229Key.size());
    const auto firstPeriod = keystream(plain, period);

    StreamCipher cipher(rfc6229Key.data(), rfc6229Key.size());
    cipher.setRekeyPeriod(period);
    EXPECT_EQ(cipher.getRekeyPeriod(), period);

    const auto stream = keystream(cipher, 3 * period);

    // Byte 100 must equal byte 0 and byte 217 must equal byte 17, as the stream starts over after
    // each period.
    for (uint32_t n = 0; n < 3 * period; ++n)
        ASSERT_EQ(stream[n], firstPeriod[n % period]) << n;

    for (uint32_t n : {0u, 17u, 99u})
    {
        // For n = 17 this seeks to 117, which must give the same byte as position 17.
        cipher.seek(period + n);
        const auto folded = cipher.nextByte();
        cipher.seek(n);
        EXPECT_EQ(folded, cipher.nextByte()) << n;
        EXPECT_EQ(folded, firstPeriod[n]) << n;
    }
}

TEST(StreamCipher, AnEmptyKeyActsAsOneZeroByte)
{
    const uint8_t zero = 0;
    // A null pointer is accepted together with length zero, and the result must match a key of one
    // zero byte.
    StreamCipher empty(nullptr, 0);
    StreamCipher single(&zero, 1);

    EXPECT_EQ(keystream(empty, 32), keystream(single, 32));
}

} // namespace
