/*
 * Checks the conversion from decibels to gain, 10^(dB / 20), against known values in float and
 * double, then feeds gains through the meter conversion to get the decibels back.
 */
#include "dsp/maths/Decibels.h"

#include "dsp/dynamics/LevelConversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <type_traits>

TEST(Decibels, GainsFollowTwentyDecibelsADecadeInBothPrecisions)
{
    const struct
    {
        double gainDb, gain;
    } cases[] = {{0.0, 1.0},        {20.0, 10.0}, {-20.0, 0.1}, {-60.0, 0.001}, {6.0205999132796239, 2.0},
                 {-3.0, 0.70794578}};
    for (const auto& c : cases)
    {
        // The tolerance is relative, so 0.001 is held as tightly as 10. It also has to cover
        // expected values rounded to eight digits, such as 0.70794578.
        EXPECT_NEAR(decibelsToGain(c.gainDb), c.gain, c.gain * 1e-8) << c.gainDb << " dB in double";
        EXPECT_NEAR(decibelsToGain(static_cast<float>(c.gainDb)), static_cast<float>(c.gain), c.gain * 1e-6)
            << c.gainDb << " dB in float";
    }
    static_assert(std::is_same_v<decltype(decibelsToGain(1.0f)), float>);
    static_assert(std::is_same_v<decltype(decibelsToGain(1.0)), double>);
}

TEST(Decibels, MinusInfinityIsSilenceAndTheMeterReadingInvertsTheGain)
{
    EXPECT_EQ(decibelsToGain(-std::numeric_limits<float>::infinity()), 0.0f);
    for (const float gainDb : {-72.0f, -18.5f, 0.0f, 4.25f})
        EXPECT_NEAR(levelToDb(decibelsToGain(gainDb)), gainDb, 1e-4f) << gainDb;
}
