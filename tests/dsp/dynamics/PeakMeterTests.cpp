/*
 * Checks a peak meter that jumps to a higher block peak and otherwise multiplies its level by a
 * fixed decay once per block. The gain passed with each block scales the peak before the
 * comparison. The conversion helpers to decibels are tested alongside.
 */
#include "dsp/dynamics/PeakMeter.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(PeakMeter, JumpsToNewPeaksUpTo1Point4AndDecaysPerBlock)
{
    PeakMeter meter;
    EXPECT_EQ(meter.level(), 0.0f);
    EXPECT_EQ(meter.levelDb(), -10000.0f);
    // The time is counted in blocks: 0.15 s at 44100 / 32 blocks per second is about 207 blocks.
    EXPECT_FLOAT_EQ(meter.decayCoefficient(), std::pow(2.7185f, -1.0f / (0.15f * 44100.0f / 32.0f)));

    SampleBlock block;
    block.fill(SampleBlock::kFillZeros);
    block[7] = -3.0f;
    meter.processBlock(block, 1.0f);
    EXPECT_EQ(meter.level(), 1.4f);

    block[7] = 0.5f;
    // The scaled peak is 0.5 * 2 = 1.0, under the decayed level of about 1.393, so only the decay
    // acts.
    meter.processBlock(block, 2.0f);
    EXPECT_FLOAT_EQ(meter.level(), 1.4f * meter.decayCoefficient()) << "1.0 is below the level";

    PeakMeter fresh;
    block[7] = 0.6f;
    fresh.processBlock(block, 2.0f);
    EXPECT_FLOAT_EQ(fresh.level(), 1.2f);
    EXPECT_NEAR(fresh.levelDb(), 20.0f * std::log10(1.2f), 1e-5f);
}

TEST(PeakMeter, FallsToTheFloorAndFollowsRateAndTimeChanges)
{
    PeakMeter meter;
    SampleBlock block;
    block.fill(SampleBlock::kFillOnes);
    meter.processBlock(block, 1.0f);
    for (int i = 0; i < 100000; ++i)
        meter.decay();
    EXPECT_EQ(meter.level(), 1e-6f);

    // A change of half a hertz is ignored, so the coefficient still matches 44100.
    meter.setSampleRate(44100.5f);
    const float coefficient = meter.decayCoefficient();
    EXPECT_FLOAT_EQ(coefficient, std::pow(2.7185f, -1.0f / (0.15f * 44100.0f / 32.0f)));
    meter.setSampleRate(96000.0f);
    EXPECT_FLOAT_EQ(meter.decayCoefficient(), std::pow(2.7185f, -1.0f / (0.15f * 3000.0f)));
    meter.setTime(0.5f);
    EXPECT_FLOAT_EQ(meter.decayCoefficient(), std::pow(2.7185f, -1.0f / (0.5f * 3000.0f)));
}

TEST(LevelConversions, PeakReadingsInDbRestartAfterEveryRead)
{
    const struct
    {
        // The cut to -10000 lies between 1e-4, which still reads -80 dB, and 5e-5.
        float level, db;
    } cases[] = {{1.0f, 0.0f},    {0.5f, -6.0206f},   {2.0f, 6.0206f},
                 {1e-4f, -80.0f}, {5e-5f, -10000.0f}, {0.0f, -10000.0f}};
    for (const auto& c : cases)
    {
        float level = c.level;
        EXPECT_NEAR(levelToDbAndClear(level), c.db, 1e-3f) << c.level;
        EXPECT_EQ(level, 0.0f);
        EXPECT_NEAR(levelToDb(c.level), c.db, 1e-3f) << c.level;
    }
}
