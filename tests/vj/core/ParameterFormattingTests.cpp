/*
 * Fixes the text shown for a parameter value in each unit. Every table row passes through one
 * parameterised test that compares the whole string, so digit counts, spaces and signs are all
 * part of the expectation. The unit string chooses the rule, and the flag for showing the unit can
 * change the number itself: 1500 Hz reads "1.50 kHz" with the unit and "1500" without.
 */
#include "vj/core/ParameterFormatting.h"

#include <gtest/gtest.h>

namespace vj
{
namespace
{
struct FormatCase
{
    float value;
    const char* unit;
    bool withUnit;
    // Position within the parameter's range, or empty when it is not known. Only rows with a Q
    // unit supply it, since those name their ends by position and not by value.
    std::optional<float> normalised;
    const char* text;
};

// Lets the test framework print a readable row when a case fails. It must sit in the namespace of
// the type for the lookup to find it.
std::ostream& operator<<(std::ostream& out, const FormatCase& c)
{
    return out << c.value << " [" << c.unit << "]" << (c.withUnit ? " with unit" : "");
}

class ValueText : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(ValueText, MatchesTheUnitsFormat)
{
    const auto& c = GetParam();
    EXPECT_EQ(formatParameterValue(c.normalised, c.value, c.unit, c.withUnit), c.text);
}

constexpr std::nullopt_t none = std::nullopt;

// Many rows keep three significant digits: 0.005 s gives "5.00 ms", 0.05 s "50.0 ms" and 0.25 s
// "250 ms". The value 0 in "Qs" is "Shelf" at position 0 but plain "0.00" when the position is
// unknown. Decibel units share a floor at or above -1000 and differ in the name they give it. For
// "dbx160-ratio", 20.5 still reads "Limit", while 21 already gives a negative ratio.
INSTANTIATE_TEST_SUITE_P(
    Units, ValueText,
    ::testing::Values(
        // Frequencies switch to kHz only with the unit shown.
        FormatCase{440.0f, "Hz", true, none, "440 Hz"}, FormatCase{1500.0f, "Hz", true, none, "1.50 kHz"},
        FormatCase{12500.0f, "Hz", true, none, "12.5 kHz"}, FormatCase{1500.0f, "Hz", false, none, "1500"},
        FormatCase{25.5f, "Hz", true, none, "25.5 Hz"},
        // Times switch to ms below one second.
        FormatCase{0.05f, "s", true, none, "50.0 ms"}, FormatCase{0.005f, "s", true, none, "5.00 ms"},
        FormatCase{0.25f, "s", true, none, "250 ms"}, FormatCase{2.0f, "s", true, none, "2.00 s"},
        FormatCase{0.05f, "s", false, none, "0.050"},
        // Q units name their end points only when a normalised value is known.
        FormatCase{0.0f, "Qs", true, 0.0f, "Shelf"}, FormatCase{0.707f, "Qs", true, 0.5f, "0.71"},
        FormatCase{0.0f, "Qs", true, none, "0.00"}, FormatCase{0.5f, "Qxl", true, 0.0f, "L-Shelf"},
        FormatCase{8.0f, "Qxl", true, 1.0f, "HPF"}, FormatCase{0.5f, "Qxh", true, 0.0f, "H-Shelf"},
        FormatCase{8.0f, "Qxh", true, 1.0f, "LPF"}, FormatCase{2.5f, "Qxh", true, 0.4f, "2.50"},
        // Decibels, with their floor names.
        FormatCase{-1000.0f, "dB", true, none, "-oo"}, FormatCase{-1000.0f, "dB-inf", true, none, "-inf"},
        FormatCase{-1000.0f, "dB-off", true, none, "Off"},
        FormatCase{-2000.0f, "dB-2digit", true, none, "-oo"}, FormatCase{-3.26f, "dB", true, none, "-3.3 dB"},
        FormatCase{-3.26f, "dB", false, none, "-3.3"},
        FormatCase{-12.34f, "dB-3digit", true, none, "-12.3 dB"},
        FormatCase{-12.34f, "dB-2digit", true, none, "-12 dB"},
        FormatCase{0.0f, "dB-off", true, none, "0.0 dB"}, FormatCase{0.5f, "dB-clip", true, none, "Off"},
        FormatCase{-1.3f, "dB-clip", true, none, "-1.3 dB"}, FormatCase{0.0f, "dB-clip", false, none, "0.0"},
        // Percentages and balance.
        FormatCase{0.0f, "+%", true, none, "Original"}, FormatCase{12.0f, "+%", true, none, "+12 %"},
        FormatCase{-40.0f, "+%", false, none, "-40 %"}, FormatCase{-25.0f, "%LR", true, none, "L 25.0"},
        FormatCase{25.0f, "%LR", true, none, "R 25.0"}, FormatCase{0.0f, "%LR", true, none, "0"},
        FormatCase{-25.0f, "%LR", false, none, "25.0"}, FormatCase{50.0f, "#%", false, none, "50.0%"},
        // Ratios.
        FormatCase{4.0f, "slks-ratio", true, none, "4.0:1"},
        FormatCase{11.0f, "slks-ratio", true, none, "Limit"},
        FormatCase{4.0f, "dbx160-ratio", true, none, "4.0:1"},
        FormatCase{20.5f, "dbx160-ratio", true, none, "Limit"},
        FormatCase{21.0f, "dbx160-ratio", true, none, "-33.3:1"},
        FormatCase{22.0f, "dbx160-ratio", true, none, "-16.7:1"},
        // Volts and any other unit.
        FormatCase{0.5f, "volts", true, none, "0.5 V"}, FormatCase{0.5f, "volts", false, none, "0.5"},
        FormatCase{50.0f, "%", true, none, "50.0 %"}, FormatCase{50.0f, "%", false, none, "50.0"},
        FormatCase{1500.0f, "x", true, none, "1500 x"}, FormatCase{0.0f, "", true, none, "0.0"},
        FormatCase{-0.25f, "", true, none, "-0.250"}, FormatCase{7.0f, "", true, none, "7.00"}));

} // namespace
} // namespace vj
