/*
 * Checks Base64 encoding and decoding against fixed texts, malformed input and a round trip of all
 * byte values. The encoder's return value counts the terminating zero, while the decoder's counts
 * bytes alone. Buffers are sized exactly or filled with a marker, so that the amount written is
 * tested along with the content.
 */
#include "dsp/tables/Base64Text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

TEST(Base64Text, EncodesRfc4648VectorsWithATerminatingZero)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };

    for (const auto& [bytes, text] : cases)
    {
        // Four characters per started group of three, plus the terminator: "foob" needs 4 * ((4 +
        // 2) / 3) + 1 = 9.
        std::vector<char> buffer(4 * ((bytes.size() + 2) / 3) + 1, '#');
        EXPECT_EQ(base64EncodeToBuffer(buffer.data(), bytes.data(), (int)bytes.size()), (int)text.size() + 1);
        EXPECT_STREQ(buffer.data(), text.c_str());
    }
}

TEST(Base64Text, DecodesOnlyTextsWhoseLengthIsAMultipleOfFour)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"TWFuTW", ""},
        {"TWF", ""},
        {"TWFu", "Man"},
        {"TQ==", "M"},
        {"TWE=", "Ma"},
        {"TQ==TQ==", std::string("M\0\0M", 4)},
        {"Zm9vYmFy", "foobar"},
    };

    for (const auto& [text, bytes] : cases)
    {
        uint8_t buffer[16];
        std::memset(buffer, 0xee, sizeof(buffer));
        const int count = base64DecodeFromText(buffer, text.c_str());

        ASSERT_EQ(count, (int)bytes.size()) << text;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer), (size_t)count), bytes) << text;
        EXPECT_EQ(buffer[count], 0xee) << text << ": wrote past the byte count";
    }
}

TEST(Base64Text, CharactersOutsideTheAlphabetReadAsZeroWithoutReadingOutsideTheTable)
{
    uint8_t buffer[3];
    // Where char is signed, the first two characters are negative and would index before a table
    // if used directly.
    EXPECT_EQ(base64DecodeFromText(buffer, "\xff\x80!A"), 3);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[1], 0);
    EXPECT_EQ(buffer[2], 0);
}

TEST(Base64Text, RoundTripsEveryByteValue)
{
    std::vector<uint8_t> data(256);

    for (size_t n = 0; n < data.size(); ++n)
        data[n] = (uint8_t)n;

    // Lengths 1, 2 and 3 end in two, one and no padding characters.
    for (int length : {1, 2, 3, 100, 256})
    {
        std::vector<char> text(4 * (((size_t)length + 2) / 3) + 1);
        base64EncodeToBuffer(text.data(), data.data(), length);

        std::vector<uint8_t> decoded((size_t)length);
        ASSERT_EQ(base64DecodeFromText(decoded.data(), text.data()), length);
        EXPECT_TRUE(std::equal(decoded.begin(), decoded.end(), data.begin())) << length;
    }
}

} // namespace
