/*
 * Checks MD5 digests against known hexadecimal values, including the lengths where padding changes
 * the number of blocks. All tests go through hexDigest, which turns the 16 raw bytes into 32
 * lower-case digits for comparison.
 */
#include "dsp/tables/Md5.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{

std::string hexDigest(const void* data, int length)
{
    uint8_t digest[16];
    md5Digest(digest, data, length);

    std::string text;
    // Two digits and the terminating zero that snprintf writes.
    char pair[3];

    for (auto byte : digest)
    {
        std::snprintf(pair, sizeof(pair), "%02x", byte);
        text += pair;
    }

    return text;
}

TEST(Md5, ReproducesTheRfc1321TestSuite)
{
    const std::pair<std::string, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };

    for (const auto& [text, expected] : cases)
        EXPECT_EQ(hexDigest(text.data(), (int)text.size()), expected) << '"' << text << '"';
}

// Padding needs at least nine bytes, one marker and eight for the length: 55 + 9 = 64 fills one
// block, while 56 + 9 = 65 spills into a second.
TEST(Md5, PaddingBoundariesAroundOneBlockMatchKnownDigests)
{
    // Lengths 55, 56 and 64 put the length field in the same block, the next block and after a
    // full block (digests of runs of 'a').
    const std::pair<int, const char*> cases[] = {
        {55, "ef1772b6dff9a122358552954ad0df65"},
        {56, "3b0c8ac703f828b04c6c197006d17218"},
        {64, "014842d480b571495a4a0363793f7367"},
    };

    for (const auto& [length, expected] : cases)
    {
        const std::string text((size_t)length, 'a');
        EXPECT_EQ(hexDigest(text.data(), length), expected) << length;
    }
}

TEST(Md5, ANegativeLengthCountsAsEmpty)
{
    // The expected digest is that of the empty string, so none of the three bytes at the pointer
    // may count.
    EXPECT_EQ(hexDigest("abc", -3), "d41d8cd98f00b204e9800998ecf8427e");
}

} // namespace
