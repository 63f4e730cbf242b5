/*
 * Checks a gate that writes a block of gains from the peak of an input block. A peak above the
 * threshold opens it; after that the gain is held for whole blocks and then falls by a constant
 * factor per sample until it snaps to zero. Hold counter and gain persist between calls, so
 * several tests first bring the gate into a known state.
 */
#include "dsp/dynamics/NoiseGate.h"

#include "dsp/TestBlocks.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(NoiseGate, DerivesItsCoefficientsFromTheDefaults)
{
    NoiseGate gate;
    EXPECT_NEAR(gate.threshold(), std::pow(10.0f, -50.0f / 20.0f), 1e-9f);
    // The exponent of -2 means 40 dB over the given time: 44.1 samples here, which is 1 ms at
    // 44100 Hz, and 8820 samples or 0.2 s for the release.
    EXPECT_NEAR(gate.attackCoefficient(), 1.0f - std::pow(10.0f, -2.0f / 44.1f), 1e-6f);
    EXPECT_NEAR(gate.releaseFactor(), std::pow(10.0f, -2.0f / 8820.0f), 1e-7f);
    EXPECT_EQ(gate.holdSamples(), 4410);
    EXPECT_EQ(gate.gain(), 0.0f);
}

TEST(NoiseGate, HoldsForWholeBlocksThenFallsFortyDbPerReleaseTimeToExactlyZero)
{
    NoiseGate gate;
    gate.setSampleRate(48000.0f);
    gate.setHold(0.01f);     // 480 samples: open for ceil(480 / 32) = 15 blocks
    gate.setRelease(0.064f); // 3072 samples = 96 blocks per 40 dB
    SampleBlock gains;
    const SampleBlock loud = constantBlock(0.5f);
    const SampleBlock silence = constantBlock(0.0f);

    for (int i = 0; i < 20; ++i)
        gate.process(gains, loud);
    EXPECT_NEAR(gate.gain(), 1.0f, 1e-5f);

    // The hold is counted from the last loud block, so that block is one of the 15.
    int openBlocks = 1; // the last loud block
    for (;;)
    {
        const float before = gate.gain();
        gate.process(gains, silence);
        if (gate.gain() < before)
            break;
        ++openBlocks;
    }
    EXPECT_EQ(openBlocks, 15);

    // One block already fell; 95 more make 40 dB.
    const float startOfRelease = gains[31] / std::pow(gate.releaseFactor(), 32.0f);
    for (int i = 0; i < 95; ++i)
        gate.process(gains, silence);
    EXPECT_NEAR(20.0f * std::log10(gains[31] / startOfRelease), -40.0f, 0.05f);

    // A constant factor alone would never reach zero; the loop ends because small gains snap to
    // it.
    for (int i = 0; i < 200 && gate.gain() > 0.0f; ++i)
        gate.process(gains, silence);
    EXPECT_EQ(gate.gain(), 0.0f);
}

TEST(NoiseGate, APeakEqualToTheThresholdCountsAsBelowIt)
{
    struct Case
    {
        float level;
        bool opens;
    };
    const float threshold = std::pow(10.0f, -20.0f / 20.0f);
    for (float hold : {0.0f, 0.05f})
        for (const Case& c : {Case{threshold, false}, Case{threshold * 1.001f, true}})
        {
            NoiseGate gate;
            gate.setThreshold(-20.0f);
            gate.setHold(hold);
            // A fresh gate's hold counter starts at 0: run it closed first.
            SampleBlock gains;
            // The gain starts at 0, so testing it alone would stop at once. At least 100 blocks
            // outlast the longer hold, 0.05 s or about 69 blocks.
            for (int i = 0; i < 1000 && (i < 100 || gate.gain() > 0.0f); ++i)
                gate.process(gains, constantBlock(0.0f));
            ASSERT_EQ(gate.gain(), 0.0f);
            gate.process(gains, constantBlock(c.level));
            EXPECT_EQ(gate.gain() > 0.0f, c.opens) << c.level << " hold " << hold;
        }
}

TEST(NoiseGate, ResetClosesTheGate)
{
    NoiseGate gate;
    SampleBlock gains;
    gate.process(gains, constantBlock(1.0f));
    ASSERT_GT(gate.gain(), 0.0f);
    gate.reset();
    // After a reset the hold could still keep the gate open, so it is set to zero before silence
    // is processed.
    gate.setHold(0.0f);
    gate.process(gains, constantBlock(0.0f));
    EXPECT_EQ(gains[0], 0.0f);
}
