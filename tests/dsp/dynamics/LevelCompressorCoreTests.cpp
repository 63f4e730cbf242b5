/*
 * Drives a compressor core with constant blocks and checks where its gain settles. The fixture
 * sets up an exponential law, in which gainState is a reduction in nepers that rests at a tiny
 * floor; the linear law instead keeps a gain factor that rests at 1. The state lasts across calls,
 * so runBlocks() repeats the same input until the loop has settled.
 */
#include "dsp/dynamics/LevelCompressorCore.h"

#include "dsp/TestBlocks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

class LevelCompressorCoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        core.setSampleRate(48000.0f, 2);
        core.useExponentialMode();
        core.attack = 0.9f;
        core.release = 0.999f;
        // The threshold is held twice, as 0.1 and as -20 dB. Both are set by hand here, so change
        // them together.
        core.threshold = 0.1f;
        core.thresholdDb = -20.0f;
        core.slope = -3.0f;
        core.reset();
    }

    void runBlocks(int count, float left, float right, float sidechain = 0.0f)
    {
        for (int i = 0; i < count; ++i)
        {
            in[0] = constantBlock(left);
            in[1] = constantBlock(right);
            // The sidechain sits after the two audio channels and is filled on each run, but it
            // affects detection only when source selects it.
            in[2] = constantBlock(sidechain);
            core.process(out, in, source);
        }
    }

    LevelCompressorCore core;
    SampleBlock in[3];
    SampleBlock out[2];
    int source = 0;
};

TEST_F(LevelCompressorCoreTest, FeedbackSettlesWhereTheCompressedLevelMeetsTheSlope)
{
    runBlocks(3000, 1.0f, 1.0f);
    // Fixed point of s = (e^-s - threshold) * 3: s = 0.9073 nepers.
    double s = 0.9;
    // Newton's method on 3 * e^-s - 0.3 - s = 0, where 0.3 is the slope of 3 times the threshold
    // of 0.1. The resulting gain e^-s is about 0.40.
    for (int i = 0; i < 50; ++i)
        s -= (3.0 * std::exp(-s) - 0.3 - s) / (-3.0 * std::exp(-s) - 1.0);
    EXPECT_NEAR(out[0][31], std::exp(-s), 0.01);
    EXPECT_NEAR(out[1][31], std::exp(-s), 0.01);
    EXPECT_LT(core.levelDb(), -7.0f);
}

TEST_F(LevelCompressorCoreTest, BelowThresholdTheReductionDecaysByTheReleaseToTheFloor)
{
    core.gainState = 2.0f;
    runBlocks(1, 0.01f, 0.01f);
    // The release multiplies once per sample, so one block gives 2 * 0.999^32, about 1.937.
    EXPECT_NEAR(core.gainState, 2.0f * std::pow(0.999f, 32.0f), 1e-5f);
    runBlocks(2000, 0.01f, 0.01f);
    EXPECT_EQ(core.gainState, 0.000001f);
    EXPECT_NEAR(out[0][0], 0.01f, 1e-7f);
}

TEST_F(LevelCompressorCoreTest, LinearLawMovesTheGainBackTowardsUnityThroughTheSmoother)
{
    core.linearMode = 1;
    core.gainSmoother.setIdentity();
    core.reset();
    core.gainState = 0.25f;
    runBlocks(400, 0.01f, 0.01f);
    EXPECT_NEAR(core.gainState, 1.0f, 1e-4f);
    EXPECT_NEAR(core.levelDb(), 0.0f, 1e-3f);
}

TEST_F(LevelCompressorCoreTest, MonoReadsChannelZeroOnlyAndLeavesChannelOneAlone)
{
    core.setSampleRate(48000.0f, 1);
    // The value -5 serves as a marker: it survives only if mono processing never writes to the
    // second output.
    out[1] = constantBlock(-5.0f);
    runBlocks(10, 0.05f, 100.0f);
    EXPECT_NEAR(out[0][0], 0.05f, 1e-6f); // channel 1 is loud but not detected
    EXPECT_EQ(out[1][0], -5.0f);
}

TEST_F(LevelCompressorCoreTest, SidechainSourceOneDetectsTheChannelAfterTheAudio)
{
    source = 1;
    // Audio at 0.05 stays under the threshold of 0.1, so any reduction has to come from the
    // sidechain at 1.0.
    runBlocks(2000, 0.05f, 0.05f, 1.0f);
    EXPECT_LT(out[0][31], 0.05f * 0.5f);
}

TEST_F(LevelCompressorCoreTest, InputGainOfZeroSnapsToExactSilence)
{
    core.inputGain.target = 0.0f;
    runBlocks(1000, 1.0f, 1.0f);
    EXPECT_EQ(core.inputGain.current, 0.0f);
    EXPECT_EQ(out[0].peak(), 0.0f);
    EXPECT_EQ(core.gainState, 0.000001f); // the detector saw nothing either
}

TEST_F(LevelCompressorCoreTest, ExponentialModeStartsAtTheFloor)
{
    core.useExponentialMode();
    EXPECT_NEAR(core.levelDb(), -0.0000087f, 5e-7f); // one float ulp of the gain is 5e-7 dB
}

TEST_F(LevelCompressorCoreTest, StaticCurvesPassBelowThresholdAndBendAbove)
{
    EXPECT_EQ(core.staticCurveDb(-40.0f), -40.0f);
    EXPECT_LT(core.staticCurveDb(0.0f), 0.0f);
    EXPECT_GT(core.staticCurveDb(0.0f), -20.0f);
    core.linearMode = 1;
    // Above the threshold the linear law gives -20 + 20 * 0.09 = -18.2 dB.
    EXPECT_NEAR(core.staticCurveDb(0.0f), -20.0f + 20.0f * 0.09f, 1e-5f);

    float points[2 * LevelCompressorCore::kCurvePoints];
    core.computeCurvePoints(false, points);
    EXPECT_EQ(points[0], -96.0f);
    EXPECT_NEAR(points[1], -96.0f, 1e-4f); // the mean of a straight line
    // Points are stored as input and output pairs, so input number 119 is at index 238 and its
    // output at 239.
    EXPECT_EQ(points[2 * 119], 23.0f);
    EXPECT_NEAR(points[2 * 119 + 1], -20.0f + 43.0f * 0.09f, 1e-4f);
}

} // namespace
