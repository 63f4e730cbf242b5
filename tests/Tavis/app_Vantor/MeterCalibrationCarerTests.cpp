/*
 * Checks the conversion between a calibration in dB and its stored integer in both directions, at
 * round values, at rounding ties and at the ends of the int range.
 */
#include "Tavis/app_Vantor/MeterCalibrationCarer.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
TEST(MeterCalibration, StoredFormIsAMillionPlusMillidecibels)
{
    struct Case
    {
        float db;
        int stored;
    };
    const Case cases[] = {{-14.0f, 986000}, {-8.0f, 992000},  {-16.0f, 984000},
                          {-18.0f, 982000}, {-21.0f, 979000}, {0.0f, 1000000}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(encodeMeterCalibration(c.db), c.stored) << c.db;
        EXPECT_FLOAT_EQ(decodeMeterCalibration(c.stored), c.db) << c.stored;
    }
    // -8062.5 and -8187.5 millidecibels: halves go to the even neighbour.
    EXPECT_EQ(encodeMeterCalibration(-8.0625f), 991938);
    // 1000000 - 8187.5 is 991812.5, which goes to the even 991812; rounding halves up would give
    // 991813.
    EXPECT_EQ(encodeMeterCalibration(-8.1875f), 991812);
}

TEST(MeterCalibration, StoredValuesAtTheIntLimitsDecodeWithoutOverflow)
{
    // Subtracting 1000000 from the smallest int does not fit an int, so the offset has to be
    // removed in a wider type.
    EXPECT_FLOAT_EQ(decodeMeterCalibration(std::numeric_limits<int>::min()), -2148483.648f);
    EXPECT_FLOAT_EQ(decodeMeterCalibration(std::numeric_limits<int>::max()), 2146483.647f);
}
} // namespace
