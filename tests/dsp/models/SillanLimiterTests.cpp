/*
 * Checks the limiter from its threshold to its output. The threshold fixes an input and an output
 * gain, a signal under the ceiling passes with their product alone, and a loud one is held back by
 * a reduction that both channels share. The tests feed phase-continuous sine blocks to a prepared
 * limiter and compare the output with the reported gains and reduction. The output clipper's curve
 * is tested by itself.
 */
#include "SineBlocks.h"

#include "dsp/models/SillanLimiter.h"
#include "dsp/saturation/Clipper.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr float kRate = 44100.0f;

/** Runs a 1 kHz sine through the limiter and returns the output peak of the last blocks. */
float limitedPeak(SillanLimiter& limiter, float amplitude, double seconds)
{
    const int blocks = blocksFor(seconds, kRate);
    float peak = 0.0f;
    for (int b = 0; b < blocks; ++b)
    {
        // Channel 1 has half the amplitude, so channel 0 is the louder one and its peak is the one
        // measured.
        SampleBlock in[2] = {sineBlock(1000.0f, amplitude, kRate, b * kBlockSize),
                             sineBlock(1000.0f, 0.5f * amplitude, kRate, b * kBlockSize, 1.0f)};
        SampleBlock out[2];
        limiter.process(out, in);
        // Only the last ten blocks count, which leaves the attack at the start out of the peak.
        if (b >= blocks - 10)
            peak = std::max(peak, out[0].peak());
    }
    return peak;
}
} // namespace

TEST(SillanLimiter, TheThresholdSetsBothGains)
{
    struct Case
    {
        float thresholdDb;
        float inputGain;
        float outputGain;
    };
    // The output gain e goes in a straight line from 0.95 at 0 dB to 0.8 at -27 dB, so -13.5 dB
    // gives 0.875. The input gain is 10^(-threshold / 20) / e: at -27 dB that is 22.39 / 0.8,
    // about 27.98.
    const Case cases[] = {
        {0.0f, 1.0f / 0.95f, 0.95f},
        {-27.0f, std::pow(10.0f, 1.35f) / 0.8f, 0.8f},
        {-13.5f, std::pow(10.0f, 0.675f) / 0.875f, 0.875f},
        {6.0f, 1.0f / 0.95f, 0.95f},                   // clamped to 0 dB
        {-40.0f, std::pow(10.0f, 1.35f) / 0.8f, 0.8f}, // clamped to -27 dB
    };
    for (const Case& c : cases)
    {
        SillanLimiter limiter;
        limiter.setThresholdDb(c.thresholdDb);
        // The input gain spans about 1.05 to 28, so its tolerance is relative.
        EXPECT_NEAR(limiter.inputGain(), c.inputGain, 1e-5f * c.inputGain) << c.thresholdDb;
        EXPECT_NEAR(limiter.outputGain(), c.outputGain, 1e-6f) << c.thresholdDb;
    }
}

TEST(SillanLimiter, ANewLimiterHasTheGainsOfTheZeroDecibelThreshold)
{
    SillanLimiter limiter;
    EXPECT_NEAR(limiter.inputGain(), 1.0f / 0.95f, 1e-6f);
    EXPECT_NEAR(limiter.outputGain(), 0.95f, 1e-6f);
    EXPECT_EQ(limiter.gainReductionDb(), 0.0f);
}

// The input gain raises the signal by the threshold's depth into the fixed internal ceiling; the output
// gain takes back only e.
TEST(SillanLimiter, BelowTheCeilingASignalIsRaisedByTheThresholdsDepth)
{
    for (float thresholdDb : {0.0f, -12.0f, -27.0f})
    {
        SCOPED_TRACE(thresholdDb);
        SillanLimiter limiter;
        limiter.prepare(kRate, 2);
        limiter.setThresholdDb(thresholdDb);
        const float gain = std::pow(10.0f, -thresholdDb / 20.0f);
        // At -12 dB the gain is 3.98 and the amplitude 0.126. With e = 0.883 the signal is 0.566
        // after the input gain and 0.5 at the output.
        const float amplitude = 0.5f / gain; // 0.5 / e after the input gain, below 0.8
        for (int b = 0; b < blocksFor(0.2, kRate); ++b)
        {
            SampleBlock in[2] = {sineBlock(1000.0f, amplitude, kRate, b * kBlockSize),
                                 sineBlock(1000.0f, amplitude, kRate, b * kBlockSize, 1.0f)};
            SampleBlock out[2];
            limiter.process(out, in);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < kBlockSize; ++i)
                    ASSERT_NEAR(out[c][i], gain * in[c][i], 1e-6f);
        }
        // The reduction must be exactly 0, so the limiter may not have charged at all. The meter
        // adds 0.1 dB to it and therefore reads 0.1.
        EXPECT_EQ(limiter.gainReductionDb(), 0.0f);
        EXPECT_FLOAT_EQ(limiter.readMeterDb(), 0.1f);
    }
}

TEST(SillanLimiter, ALoudSignalIsHeldBackAndTheMeterShowsTheReduction)
{
    SillanLimiter limiter;
    limiter.prepare(kRate, 2);
    limiter.setThresholdDb(-20.0f);
    const float amplitude = 0.9f;
    const float peak = limitedPeak(limiter, amplitude, 1.0);
    const float reductionDb = limiter.gainReductionDb();
    EXPECT_LT(reductionDb, -6.0f);
    // within a block the charge hardly moves, so the output is the input through both gains and the reduction
    const float unlimited = amplitude * limiter.inputGain() * limiter.outputGain();
    // The two gains multiply to 10 at -20 dB because e cancels, so the unlimited peak would be 9.
    // What is missing from it must match the reported reduction.
    EXPECT_NEAR(20.0f * std::log10(peak / unlimited), reductionDb, 0.5f);
    EXPECT_NEAR(limiter.readMeterDb(), reductionDb + 0.1f, 1e-5f);

    // a deeper threshold limits harder
    SillanLimiter deeper;
    deeper.prepare(kRate, 2);
    deeper.setThresholdDb(-27.0f);
    limitedPeak(deeper, amplitude, 1.0);
    // Reductions are negative, so harder limiting is the smaller number.
    EXPECT_LT(deeper.gainReductionDb(), reductionDb);
}

TEST(SillanLimiter, TheLouderChannelDrivesBoth)
{
    SillanLimiter limiter;
    limiter.prepare(kRate, 2);
    limiter.setThresholdDb(-20.0f);
    for (int b = 0; b < blocksFor(0.5, kRate); ++b)
    {
        SampleBlock in[2] = {sineBlock(1000.0f, 0.01f, kRate, b * kBlockSize),
                             sineBlock(1000.0f, 0.9f, kRate, b * kBlockSize)};
        SampleBlock out[2];
        limiter.process(out, in);
        // 0.01 * 90 = 0.9, so the scaled quiet channel equals the loud one only if both get the
        // same gain at every sample. This is checked from the first block, attack included.
        for (int i = 0; i < kBlockSize; ++i)
            ASSERT_NEAR(out[0][i] * 90.0f, out[1][i], 1e-3f);
    }
    EXPECT_LT(limiter.gainReductionDb(), -6.0f);
}

TEST(SillanLimiter, TheOutputClipperHasSoftKneesBelowTheLimits)
{
    Clipper clipper;
    SillanLimiter::configureOutputClipper(clipper);
    EXPECT_FLOAT_EQ(clipper.clipSample(0.8f), 0.8f);
    EXPECT_FLOAT_EQ(clipper.clipSample(-0.8f), -0.8f);
    EXPECT_FLOAT_EQ(clipper.clipSample(3.0f), 0.995f);
    EXPECT_FLOAT_EQ(clipper.clipSample(-3.0f), -0.995f);
    // 0.95 lies between the straight part, which reaches at least 0.8, and the limit of 0.995, so
    // it must come out bent but not flattened.
    const float inKnee = clipper.clipSample(0.95f);
    EXPECT_LT(inKnee, 0.95f);
    EXPECT_GT(inKnee, 0.85f);
}
