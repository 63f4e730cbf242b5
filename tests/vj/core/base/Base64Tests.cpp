/*
 * Checks Base64 encoding and the two forms of decoding, one that fills a block and reports a
 * result and one that just returns a block. Known pairs are tried in both directions, and round
 * trips cover every byte value. The remaining tests fix how tolerant decoding is: padding may be
 * missing, but a foreign character before the first pad is an error that leaves the destination
 * empty.
 */
#include "vj/core/base/Base64.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

// The length comes from strlen, so the bytes given here cannot contain a zero.
juce::MemoryBlock blockOf(const char* text)
{
    return juce::MemoryBlock(text, strlen(text));
}

// Compared as texts: juce::MemoryBlock's operator== passes null to memcmp for empty blocks.
std::string bytesOf(const juce::MemoryBlock& block)
{
    return std::string(static_cast<const char*>(block.getData()), block.getSize());
}

struct Vector
{
    const char* bytes;
    const char* text;
};

class Base64Vectors : public ::testing::TestWithParam<Vector>
{
};

TEST_P(Base64Vectors, EncodeAndDecodeMatchRfc4648)
{
    const auto& v = GetParam();
    EXPECT_EQ(vj::Base64::encode(blockOf(v.bytes)), v.text);

    juce::MemoryBlock decoded;
    const auto result = vj::Base64::decode(v.text, decoded);
    EXPECT_TRUE(result.wasOk()) << result.getErrorMessage();
    EXPECT_EQ(bytesOf(decoded), v.bytes) << v.text;
}

INSTANTIATE_TEST_SUITE_P(Rfc4648, Base64Vectors,
                         ::testing::Values(Vector{"", ""}, Vector{"M", "TQ=="}, Vector{"Ma", "TWE="},
                                           Vector{"Man", "TWFu"}, Vector{"f", "Zg=="}, Vector{"fo", "Zm8="},
                                           Vector{"foo", "Zm9v"}, Vector{"foob", "Zm9vYg=="},
                                           Vector{"fooba", "Zm9vYmE="}, Vector{"foobar", "Zm9vYmFy"}));

TEST(Base64, EveryByteValueSurvivesARoundTrip)
{
    // The sizes leave every remainder modulo 3, which covers the endings with no, one and two
    // pads.
    for (size_t size : {1, 2, 3, 254, 255, 256, 257})
    {
        juce::MemoryBlock data(size);

        for (size_t n = 0; n < size; ++n)
            data[n] = (char)(255 - n % 256);

        const auto text = vj::Base64::encode(data);
        // Each started group of three bytes takes four characters: 256 bytes give 258 / 3 = 86
        // groups, or 344 characters.
        EXPECT_EQ((size_t)text.length(), (size + 2) / 3 * 4);
        EXPECT_TRUE(text.containsOnly("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="));
        EXPECT_EQ(vj::Base64::decode(text), data) << size;
    }
}

TEST(Base64, DecodingAcceptsMissingPaddingAndStopsAtTheFirstPad)
{
    // Whatever follows the first pad is not examined, so even "garbage!" is accepted, and a
    // leading pad gives an empty result.
    const std::pair<const char*, const char*> cases[] = {
        {"TWE", "Ma"}, {"TQ", "M"}, {"TQ==TWFu", "M"}, {"TWFu=garbage!", "Man"}, {"=TWFu", ""},
    };

    for (const auto& [text, bytes] : cases)
    {
        juce::MemoryBlock decoded;
        EXPECT_TRUE(vj::Base64::decode(text, decoded).wasOk()) << text;
        EXPECT_EQ(bytesOf(decoded), bytes) << text;
    }
}

TEST(Base64, MalformedTextIsRefusedAndLeavesTheDestinationEmpty)
{
    // A lone last character carries just six bits, too few for a byte, so "TWFuT" and "T=" fail
    // although their characters are valid.
    const char* cases[] = {
        "TW Fu",        // blank inside
        "TWFu\n",       // line break
        "TW-u",         // URL-safe alphabet
        "TW_u",         //
        "TWFuT",        // a lone character in the last group
        "T=",           //
        "TWFu\xc3\xa9", // non-ASCII (UTF-8 of e-acute)
        "\x01",         //
    };

    for (const char* text : cases)
    {
        // Starts with old content, so a decoder that merely left the block untouched would fail
        // the size check.
        juce::MemoryBlock decoded("stale", 5);
        const auto result = vj::Base64::decode(juce::String::fromUTF8(text), decoded);

        EXPECT_TRUE(result.failed()) << text;
        EXPECT_TRUE(result.getErrorMessage().startsWith("Invalid Base64 text")) << text;
        EXPECT_EQ(decoded.getSize(), 0u) << text;
        EXPECT_EQ(vj::Base64::decode(juce::String::fromUTF8(text)).getSize(), 0u) << text;
    }
}

TEST(Base64, TheErrorNamesTheOffendingCharacterAndItsOffset)
{
    juce::MemoryBlock decoded;
    // Offsets count from zero. A printable character is quoted, while a control character such as
    // the tab is given as a hex byte.
    EXPECT_EQ(vj::Base64::decode("TWFu*abc", decoded).getErrorMessage(),
              "Invalid Base64 text: '*' at offset 4");
    EXPECT_EQ(vj::Base64::decode("TW\tu", decoded).getErrorMessage(),
              "Invalid Base64 text: byte 0x09 at offset 2");
}

TEST(Base64, DecodingEmptyTextEmptiesTheDestination)
{
    juce::MemoryBlock decoded("old", 3);
    EXPECT_TRUE(vj::Base64::decode("", decoded).wasOk());
    EXPECT_EQ(decoded.getSize(), 0u);
}

} // namespace
