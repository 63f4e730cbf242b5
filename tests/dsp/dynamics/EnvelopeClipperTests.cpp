/*
 * Checks a clipper that works in place and follows the signal with an envelope rising and falling
 * at separate rates. One instance passes through quiet, loud and silent blocks in turn, so its
 * envelope carries over from each stage to the next.
 */
#include "dsp/dynamics/EnvelopeClipper.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(EnvelopeClipper, LimitsLoudSignalsBelowTheClipLevelAndPassesQuietOnes)
{
    EnvelopeClipper clipper;
    // The form 10^(-2 / (t * rate)) leaves 1 % of the distance, or 40 dB, after t seconds.
    EXPECT_NEAR(clipper.riseCoefficient(), 1.0 - std::pow(10.0, -2.0 / (0.3 * 44100.0)), 1e-9);
    EXPECT_FLOAT_EQ(clipper.fallFactor(), std::pow(10.0f, -2.0f / (0.07f * 44100.0f)));

    float quiet[kBlockSize];
    for (int i = 0; i < kBlockSize; ++i)
        quiet[i] = 0.01f * std::sin(0.2f * static_cast<float>(i));
    float copy[kBlockSize];
    std::copy(std::begin(quiet), std::end(quiet), copy);
    clipper.process(quiet, 1.0f);
    for (int i = 0; i < kBlockSize; ++i)
        EXPECT_NEAR(quiet[i], copy[i], 1e-5f);

    for (int block = 0; block < 2000; ++block)
    {
        float loud[kBlockSize];
        for (int i = 0; i < kBlockSize; ++i)
            loud[i] = std::sin(0.05f * static_cast<float>(block * kBlockSize + i));
        clipper.process(loud, 4.0f);
        for (float y : loud)
            ASSERT_LE(std::fabs(y), 1.4f);
    }
    EXPECT_GT(clipper.envelope(), 0.3f);

    float silence[kBlockSize] = {};
    // The exact comparison with zero can end the loop only because the envelope snaps to zero
    // instead of shrinking forever.
    for (int block = 0; block < 2000 && clipper.envelope() != 0.0f; ++block)
        clipper.process(silence, 1.0f);
    EXPECT_EQ(clipper.envelope(), 0.0f);
}

TEST(EnvelopeClipper, ClipLevelAndFallTimeAreSettable)
{
    EnvelopeClipper clipper;
    clipper.setClipLevel(0.5f);
    float samples[kBlockSize];
    std::fill(std::begin(samples), std::end(samples), 0.9f);
    clipper.process(samples, 1.0f);
    EXPECT_LE(samples[0], 0.5f);
    EXPECT_GT(samples[0], 0.45f);

    clipper.setFallTime(0.5f);
    EXPECT_FLOAT_EQ(clipper.fallFactor(), std::pow(2.718f, -1.0f / (0.5f * 44100.0f)));
    // A rate change recomputes the fall from 0.07 s and drops the 0.5 s just set, so set a custom
    // time after the rate.
    clipper.setSampleRate(96000.0f);
    EXPECT_FLOAT_EQ(clipper.fallFactor(), std::pow(10.0f, -2.0f / (0.07f * 96000.0f)));
}
