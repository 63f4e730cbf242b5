/*
 * Checks free functions for comparing, parsing and formatting text and bytes, mostly with tables
 * of inputs and expected results. The tables concentrate on the borders: empty input, numbers too
 * large for their type, exact thresholds and signs. Comparisons that have an order are run with
 * the arguments swapped as well, so a result that holds in one direction only is caught.
 */
#include "vj/core/base/TextUtilities.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>

namespace
{

struct VersionCase
{
    const char* a;
    const char* b;
    int expected;
};

class VersionComparison : public ::testing::TestWithParam<VersionCase>
{
};

// Swapping the arguments must negate the result, so the table needs each pair only once.
TEST_P(VersionComparison, OrdersBothWays)
{
    const auto& c = GetParam();
    EXPECT_EQ(vj::compareVersionStrings(c.a, c.b), c.expected) << c.a << " vs " << c.b;
    EXPECT_EQ(vj::compareVersionStrings(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
}

// Parts are compared as numbers, so 1.2 comes before 1.10, and missing or empty parts count as 0.
// The text is cut at the first "-": "1.2-9" becomes 1.2 and is lower than 1.2.1. In the last pair
// both numbers are too large to tell apart, so they compare as equal.
INSTANTIATE_TEST_SUITE_P(
    Versions, VersionComparison,
    ::testing::Values(VersionCase{"1.0.0", "1.0.0-rc2", 0}, VersionCase{"1.a", "1.0", 0},
                      VersionCase{"1.0", "1.0.0", 0}, VersionCase{"2.0", "1.15.1", 1},
                      VersionCase{"2.0.11", "1.15", 1}, VersionCase{"3.2.5.1", "3.2.5", 1},
                      VersionCase{"", "0.0.0", 0}, VersionCase{"1.2", "1.10", -1},
                      VersionCase{"1.0.1", "1.0.1", 0}, VersionCase{"1.2.3-beta", "1.2.3", 0},
                      VersionCase{"1.2-9", "1.2.1", -1}, VersionCase{"1..2", "1.0.2", 0},
                      VersionCase{" 7.1", "7.1", 0}, VersionCase{"1.5x", "1.5", 0},
                      VersionCase{"-1", "0", 0}, // everything from the first "-" is ignored
                      VersionCase{"99999999999999999999999999.0", "1.0", 1},
                      VersionCase{"99999999999999999999999999", "99999999999999999999999998", 0}));

TEST(NumericTextFlags, SetsTwoWhenAllTextsLookNumericAndOneOtherwise)
{
    // The result is combined with the flags passed in: 4 becomes 6 for numeric texts and 5
    // otherwise. An empty list counts as numeric, but one empty text in a list does not. A leading
    // blank fails, while "0x" passes despite its letter.
    const std::tuple<juce::StringArray, int, int> cases[] = {
        {{}, 0, 2},         {{"1", "-2", "+3", ".5", "0x"}, 0, 2},
        {{"1", "a"}, 0, 1}, {{"1", ""}, 0, 1},
        {{" 1"}, 0, 1},     {{"1"}, 4, 6},
        {{"x"}, 4, 5},
    };

    for (const auto& [texts, flags, expected] : cases)
        EXPECT_EQ(vj::numericTextFlags(texts, flags), expected) << texts.joinIntoString("|");
}

TEST(SnapToValue, SnapsOnlyStrictlyInsideTheThreshold)
{
    // 98 is 2 away from 100 and snaps; 97 and 103 are exactly 3 away and stay as they are.
    EXPECT_EQ(vj::snapToValue(98, 100, 3), 100);
    EXPECT_EQ(vj::snapToValue(97, 100, 3), 97);
    EXPECT_EQ(vj::snapToValue(103, 100, 3), 103);
    EXPECT_FLOAT_EQ(vj::snapToValue(0.49f, 0.5f, 0.02f), 0.5f);
    EXPECT_FLOAT_EQ(vj::snapToValue(0.52f, 0.5f, 0.01f), 0.52f);
}

TEST(ReadLeadingInteger, ReadsAsJuceDoesAndLimitsInsteadOfWrapping)
{
    constexpr auto min64 = std::numeric_limits<juce::int64>::min();
    constexpr auto max64 = std::numeric_limits<juce::int64>::max();
    // Leading blanks and a minus sign are accepted, but a plus sign ends the reading and gives 0,
    // as does text without digits. Values past a limit stop at it: 4294967296 gives INT_MAX, where
    // cutting it to 32 bits would give 0.
    const struct
    {
        const char* text;
        juce::int64 minimum, maximum, expected;
    } cases[] = {
        {"  42xyz", min64, max64, 42},
        {"-17", min64, max64, -17},
        {"+5", min64, max64, 0},
        {"", min64, max64, 0},
        {"abc", -5, 5, 0},
        {"9223372036854775807", min64, max64, max64},
        {"9223372036854775808", min64, max64, max64},
        {"-9223372036854775808", min64, max64, min64},
        {"-99999999999999999999999999", min64, max64, min64},
        {"-2147483648", INT_MIN, INT_MAX, INT_MIN},
        {"-2147483649", INT_MIN, INT_MAX, INT_MIN},
        {"4294967296", INT_MIN, INT_MAX, INT_MAX},
        {"1e300", 0, 2, 1},
        {"7", 0, 2, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vj::readLeadingInteger(c.text, c.minimum, c.maximum), c.expected) << c.text;
}

TEST(ToSingleLine, ReplacesEveryLineBreakCharacterByABlank)
{
    // Each character is replaced on its own, so "\r\n" becomes two blanks and the length of the
    // text does not change.
    EXPECT_EQ(vj::toSingleLine("a\nb\r\nc\r"), "a b  c ");
    EXPECT_EQ(vj::toSingleLine("plain"), "plain");
}

TEST(Tokenize, SplitsAtBreakCharactersAndKeepsQuotedStretches)
{
    EXPECT_EQ(vj::tokenize("a,b;c", ",;", ""), juce::StringArray({"a", "b", "c"}));
    // The comma inside the quotes does not split, and the quote characters stay part of the token.
    EXPECT_EQ(vj::tokenize("a,'b,c',d", ",", "'"), juce::StringArray({"a", "'b,c'", "d"}));
    EXPECT_EQ(vj::tokenizeWords("one two\tthree\nfour\r\"five six\""),
              juce::StringArray({"one", "two", "three", "four", "\"five six\""}));
}

TEST(HaveCommonText, MatchesExactTextsOnly)
{
    // Case and trailing blanks count, and an empty list has nothing in common with any other.
    const std::tuple<juce::StringArray, juce::StringArray, bool> cases[] = {
        {{}, {"a"}, false},    {{"a"}, {}, false},     {{"a", "b"}, {"c", "b"}, true},
        {{"A"}, {"a"}, false}, {{"a "}, {"a"}, false}, {{"x", "y"}, {"z"}, false},
    };

    for (const auto& [a, b, expected] : cases)
        EXPECT_EQ(vj::haveCommonText(a, b), expected)
            << a.joinIntoString("|") << " / " << b.joinIntoString("|");
}

// Builds a block with one byte per value; bits above the lowest eight are dropped.
juce::MemoryBlock bytes(std::initializer_list<int> values)
{
    juce::MemoryBlock block;

    for (int v : values)
        block.append(&v, 1); // little-endian: the low byte

    return block;
}

TEST(ToHexText, WritesTwoLowerCaseDigitsPerByte)
{
    EXPECT_EQ(vj::toHexText(bytes({0x00, 0x0f, 0xab, 0xff})), "000fabff");
    EXPECT_EQ(vj::toHexText({}), "");
}

TEST(CompareBytes, OrdersUnsignedBytesWithPrefixesFirst)
{
    // 0x80 must be greater than 0x7f, which fails if bytes are compared as signed. Length decides
    // only when one block is the start of the other: {1, 2, 3} comes before {1, 3} although it is
    // longer.
    const std::tuple<juce::MemoryBlock, juce::MemoryBlock, int> cases[] = {
        {bytes({}), bytes({}), 0},   {bytes({1, 2}), bytes({1, 2}), 0}, {bytes({1}), bytes({1, 0}), -1},
        {bytes({}), bytes({0}), -1}, {bytes({0x80}), bytes({0x7f}), 1}, {bytes({1, 2, 3}), bytes({1, 3}), -1},
    };

    for (const auto& [a, b, expected] : cases)
    {
        EXPECT_EQ(vj::compareBytes(a, b), expected) << vj::toHexText(a) << " vs " << vj::toHexText(b);
        EXPECT_EQ(vj::compareBytes(b, a), -expected) << vj::toHexText(b) << " vs " << vj::toHexText(a);
    }
}

} // namespace
