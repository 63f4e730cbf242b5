/*
 * Fixes the exact text that the number and file size formatters give, mostly through tables of
 * values and expected strings. The short form takes only prefixes for the sign, while the full
 * form also takes switches for kilo and milli. Many rows differ just enough to change the
 * decimals, the unit or the rounding.
 */
#include "vj/core/base/NumberFormats.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{

struct ShortCase
{
    float value;
    const char* expected;
};

class ShortNumberForm : public ::testing::TestWithParam<ShortCase>
{
};

TEST_P(ShortNumberForm, ShowsTwoSignificantDigits)
{
    EXPECT_EQ(vj::formatShortNumber(GetParam().value, "", "-"), GetParam().expected) << GetParam().value;
}

// Decimals follow the value before rounding: 0.999 is below 1, gets two and so reads 1.00, while 5
// gets one. The rows from 12.5 up have none but keep their whole digits, as in -1234. Negative
// zero gets no minus prefix.
INSTANTIATE_TEST_SUITE_P(Values, ShortNumberForm,
                         ::testing::Values(ShortCase{-3.5f, "-3.5"}, ShortCase{0.25f, "0.25"},
                                           ShortCase{0.0f, "0.0"}, ShortCase{-0.0f, "0.0"},
                                           ShortCase{5.0f, "5.0"}, ShortCase{0.999f, "1.00"},
                                           ShortCase{12.5f, "12"}, // halves to even
                                           ShortCase{13.5f, "14"}, ShortCase{150.4f, "150"},
                                           ShortCase{-1234.0f, "-1234"}));

struct FullCase
{
    float value;
    // Each switch only permits its unit: 1500 without allowKilo stays "1500", and 5 with both
    // switches gets neither.
    bool allowKilo;
    bool allowMilli;
    const char* expected;
};

class FullNumberForm : public ::testing::TestWithParam<FullCase>
{
};

TEST_P(FullNumberForm, ShowsThreeSignificantDigitsWithOptionalUnits)
{
    const auto& c = GetParam();
    EXPECT_EQ(vj::formatFullNumber(c.value, c.allowKilo, c.allowMilli, "", "-"), c.expected) << c.value;
}

INSTANTIATE_TEST_SUITE_P(
    Values, FullNumberForm,
    ::testing::Values(FullCase{0.005f, false, true, "5.00 m"}, FullCase{1500.0f, true, false, "1.50 k"},
                      FullCase{12500.0f, true, false, "12.5 k"}, FullCase{0.5f, false, false, "0.500"},
                      FullCase{-0.25f, false, true, "-250 m"}, FullCase{0.05f, false, true, "50.0 m"},
                      FullCase{0.0f, true, true, "0.0"}, FullCase{5.0f, true, true, "5.00"},
                      FullCase{50.0f, true, true, "50.0"}, FullCase{500.0f, true, true, "500"},
                      FullCase{1500.0f, false, true, "1500"}, FullCase{2.5f, false, true, "2.50"},
                      FullCase{-20000.0f, true, false, "-20.0 k"}));

TEST(NumberForms, PrefixesComeFromTheSign)
{
    // The prefix stands in place of the sign: -2 reads "minus 2.0", not "minus -2.0". Zero takes
    // the positive prefix, as the last check shows.
    EXPECT_EQ(vj::formatShortNumber(2.0f, "+", "minus "), "+2.0");
    EXPECT_EQ(vj::formatShortNumber(-2.0f, "+", "minus "), "minus 2.0");
    EXPECT_EQ(vj::formatFullNumber(0.0f, false, false, "+", "-"), "+0.0");
}

TEST(NumberForms, NonFiniteValuesGiveATextInsteadOfUndefinedBehaviour)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    EXPECT_EQ(vj::formatShortNumber(nan, "", "-"), "nan");
    EXPECT_EQ(vj::formatShortNumber(-inf, "", "-"), "-inf");
    EXPECT_EQ(vj::formatFullNumber(inf, false, true, "", "-"), "inf");
}

TEST(FileSize, DividesBy1024UpToTera)
{
    // A count below 1024 has no unit letter but keeps the space. Tera is the last unit, so 2^50
    // reads as 1024 T. The casts make the shifts 64 bits wide, since 3 << 30 does not fit a 32-bit
    // int.
    const std::pair<juce::int64, const char*> cases[] = {
        {0, "0.00 "},
        {512, "512.00 "},
        {1023, "1023.00 "},
        {1024, "1.00 k"},
        {1536, "1.50 k"},
        {1048576, "1.00 M"},
        {(juce::int64)3 << 30, "3.00 G"},
        {(juce::int64)1 << 40, "1.00 T"},
        {(juce::int64)1 << 50, "1024.00 T"},
    };

    for (const auto& [count, expected] : cases)
        EXPECT_EQ(vj::formatFileSize(count), expected) << count;
}

} // namespace
