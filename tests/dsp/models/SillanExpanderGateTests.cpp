#include "SineBlocks.h"

#include "dsp/models/SillanExpanderGate.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr float kRate = 44100.0f;

/** The gate's steady gain in dB for a mono 500 Hz tone (the key peaks at twice the amplitude). */
double steadyGainDb(float thresholdDb, float amplitude)
{
    SillanExpanderGate gate;
    gate.prepare(kRate, 1);
    gate.setThresholdDb(thresholdDb);
    for (int b = 0; b < blocksFor(2.0, kRate); ++b)
    {
        SampleBlock in = sineBlock(500.0f, amplitude, kRate, b * kBlockSize);
        SampleBlock out;
        gate.process(&out, &in);
    }
    return 20.0 * std::log10(gate.meterValue());
}
} // namespace

TEST(SillanExpanderGate, ThresholdsNotAboveMinus59SwitchTheGateOff)
{
    struct Case
    {
        float thresholdDb;
        bool on;
    };
    for (const Case& c :
         {Case{-60.0f, false}, Case{-59.0f, false}, Case{-58.9f, true}, Case{-20.0f, true}, Case{0.0f, true}})
        EXPECT_EQ(SillanExpanderGate::isOnAt(c.thresholdDb), c.on) << c.thresholdDb;
}

TEST(SillanExpanderGate, StartsOpenWithTheCubeLaw)
{
    SillanExpanderGate gate;
    EXPECT_FLOAT_EQ(gate.threshold(), 1.0f);
    EXPECT_FLOAT_EQ(gate.exponent(), 3.0f);
    EXPECT_FLOAT_EQ(gate.gain(), 1.0f);
    EXPECT_FLOAT_EQ(gate.meterValue(), 1.0f);
    gate.prepare(48000.0f, 2);
    EXPECT_NEAR(std::pow(1.0 - gate.attackCoefficient(), 0.002 * 1.05 * 48000.0), 0.01, 1e-4);
    EXPECT_NEAR(std::pow(1.0 - gate.releaseCoefficient(), 0.3 * 48000.0), 0.01, 1e-4);
}

// Below the threshold the gain is (key / t)^3: three times the key's distance to the threshold in dB.
// The envelope sits a little below the key's peak, which the absolute case allows for.
TEST(SillanExpanderGate, BelowTheThresholdTheGainFallsWithTheCubeOfTheKey)
{
    struct Case
    {
        float thresholdDb;
        float keyBelowThresholdDb;
    };
    for (const Case& c : {Case{-20.0f, 6.0f}, Case{-20.0f, 12.0f}, Case{-30.0f, 20.0f}, Case{-10.0f, 3.0f}})
    {
        SCOPED_TRACE(testing::Message()
                     << "threshold " << c.thresholdDb << " key below " << c.keyBelowThresholdDb);
        const float amplitude = 0.5f * std::pow(10.0f, (c.thresholdDb - c.keyBelowThresholdDb) / 20.0f);
        const double gainDb = steadyGainDb(c.thresholdDb, amplitude);
        EXPECT_NEAR(gainDb, -3.0 * c.keyBelowThresholdDb, 1.0);
        // halving the level takes the gain down by the cube of 2
        EXPECT_NEAR(steadyGainDb(c.thresholdDb, 0.5f * amplitude) - gainDb, -3.0 * 20.0 * std::log10(2.0),
                    0.3);
    }
}

TEST(SillanExpanderGate, AboveTheThresholdTheGateIsOpen)
{
    SillanExpanderGate gate;
    gate.prepare(kRate, 2);
    gate.setThresholdDb(-30.0f);
    // the gain starts closing before the envelope has risen, then recovers with the 0.3 s release
    for (int b = 0; b < blocksFor(2.5, kRate); ++b)
    {
        SampleBlock in[2] = {sineBlock(500.0f, 0.2f, kRate, b * kBlockSize),
                             sineBlock(500.0f, 0.2f, kRate, b * kBlockSize, 0.5f)};
        SampleBlock out[2];
        gate.process(out, in);
        if (b > blocksFor(2.0, kRate))
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < kBlockSize; ++i)
                    ASSERT_NEAR(out[c][i], in[c][i], 1e-9f);
        }
    }
    EXPECT_FLOAT_EQ(gate.meterValue(), 1.0f);
}

TEST(SillanExpanderGate, SilenceClosesTheGateToExactlyZeroGain)
{
    SillanExpanderGate gate;
    gate.prepare(kRate, 1);
    gate.setThresholdDb(-40.0f);
    SampleBlock in = sineBlock(500.0f, 0.5f, kRate, 0);
    SampleBlock out;
    gate.process(&out, &in);
    in.fill(SampleBlock::kFillZeros);
    for (int b = 0; b < blocksFor(5.0, kRate); ++b)
        gate.process(&out, &in);
    EXPECT_EQ(gate.gain(), 0.0f);
    EXPECT_FALSE(out.hasDenormal());
}
