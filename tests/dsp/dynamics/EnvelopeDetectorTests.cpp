/*
 * Compares an attack and release envelope follower with hand-computed recursions, in its two
 * forms: process() writes an envelope value per sample, while processBlockRate() takes one step
 * per block and returns a smoothed value. Both rectify the input and average the channels, and
 * both keep their state between calls. Changing the sample rate through prepare() has to rederive
 * the coefficients from the stored times.
 */
#include "dsp/dynamics/EnvelopeDetector.h"

#include <gtest/gtest.h>

#include "dsp/TestBlocks.h"

#include <cmath>

TEST(EnvelopeDetector, AttacksAndReleasesPerSampleAndSnapsToZeroBelow1eMinus8)
{
    EnvelopeDetector detector;
    EXPECT_FLOAT_EQ(detector.attackCoefficient(), 1.0f - std::pow(2.7185f, -1.0f / (0.001f * 44100.0f)));
    EXPECT_FLOAT_EQ(detector.releaseCoefficient(), 1.0f - std::pow(2.7185f, -1.0f / (0.1f * 44100.0f)));

    SampleBlock out;
    SampleBlock loud = constantBlock(-0.8f);
    detector.process(out, &loud);
    float expected = 0.0f;
    for (int i = 0; i < kBlockSize; ++i)
    {
        // The input is -0.8, so the follower heads for its magnitude, 0.8, and covers the same
        // fraction of the remaining distance with each sample.
        expected += (0.8f - expected) * detector.attackCoefficient();
        EXPECT_FLOAT_EQ(out[i], expected) << i;
    }

    SampleBlock silence = constantBlock(0.0f);
    detector.process(out, &silence);
    EXPECT_FLOAT_EQ(out[0], expected * (1.0f - detector.releaseCoefficient()));
    EXPECT_LT(out[31], out[0]);

    int blocks = 0;
    while (detector.envelope() != 0.0f && blocks < 100000)
    {
        detector.process(out, &silence);
        ++blocks;
        if (detector.envelope() != 0.0f)
        {
            // A nonzero envelope left after a block may not lie under 1e-8, which keeps the tail
            // from decaying into denormal numbers.
            ASSERT_GE(detector.envelope(), 1e-8f);
        }
    }
    EXPECT_EQ(detector.envelope(), 0.0f);
    EXPECT_LT(out[31], 1e-8f) << "the block that snapped had fallen below 1e-8";
}

TEST(EnvelopeDetector, TwoChannelsFollowTheMeanOfTheRectifiedSamples)
{
    EnvelopeDetector stereo, mono;
    stereo.prepare(48000.0f, 2);
    mono.prepare(48000.0f, 1);
    // Rectifying first gives (0.6 + 0.2) / 2 = 0.4. Averaging the signed values would give 0.2 and
    // fail against the mono detector.
    SampleBlock pair[2] = {constantBlock(0.6f), constantBlock(-0.2f)};
    SampleBlock mean = constantBlock(0.4f);
    SampleBlock a, b;
    for (int i = 0; i < 20; ++i)
    {
        stereo.process(a, pair);
        mono.process(b, &mean);
        for (int j = 0; j < kBlockSize; ++j)
            ASSERT_FLOAT_EQ(a[j], b[j]);
    }
}

TEST(EnvelopeDetector, ZeroAttackIsInstantaneousAndPassesTheSmootherThrough)
{
    EnvelopeDetector detector;
    detector.setAttack(0.0f);
    EXPECT_EQ(detector.attackCoefficient(), 1.0f);
    EXPECT_EQ(detector.attackBlockCoefficient(), 1.0f);

    SampleBlock block = constantBlock(0.0f);
    block[3] = 0.7f;
    SampleBlock out;
    detector.process(out, &block);
    EXPECT_EQ(out[3], 0.7f);

    // The per-sample run left an envelope behind. Without the reset, the block-rate result would
    // not start from silence.
    detector.resetState();
    EXPECT_EQ(detector.processBlockRate(&block), 0.7f);
}

TEST(EnvelopeDetector, BlockRateFollowsPeaksWithBlockCoefficientsAndSmoothsThem)
{
    EnvelopeDetector detector;
    detector.prepare(44100.0f, 2);
    EXPECT_FLOAT_EQ(detector.attackBlockCoefficient(),
                    1.0f - std::pow(2.7185f, -32.0f / (0.001f * 44100.0f)));
    // One block-rate step stands for 32 samples, hence the 32 in the exponent where the per-sample
    // coefficient has 1.
    EXPECT_FLOAT_EQ(detector.releaseBlockCoefficient(), 1.0f - std::pow(2.7185f, -32.0f / (0.1f * 44100.0f)));

    SampleBlock pair[2] = {constantBlock(0.0f), constantBlock(0.0f)};
    pair[0][5] = 1.0f;
    pair[1][9] = -0.5f;
    const float smoothed = detector.processBlockRate(pair);
    // Each channel's peak is taken before averaging: (1.0 + 0.5) / 2 = 0.75. The peaks sit at
    // different positions, so averaging sample by sample first would peak at only 0.5.
    EXPECT_FLOAT_EQ(detector.envelope(), 0.75f * detector.attackBlockCoefficient());
    EXPECT_GT(smoothed, 0.0f);
    EXPECT_LT(smoothed, detector.envelope()) << "the smoother lags the envelope";
    EXPECT_EQ(smoothed, detector.smoothedEnvelope());
    for (int i = 0; i < 2000; ++i)
        detector.processBlockRate(pair);
    EXPECT_NEAR(detector.smoothedEnvelope(), 0.75f, 1e-4f);
}

TEST(EnvelopeDetector, PrepareReappliesTheStoredTimesAndTheHold)
{
    EnvelopeDetector detector;
    detector.setAttack(0.01f);
    detector.setRelease(0.5f);
    detector.setHold(0.0105f);
    EXPECT_EQ(detector.holdSamples(), 463); // 0.0105 * 44100 = 463.05, truncated

    detector.prepare(96000.0f, 1);
    EXPECT_FLOAT_EQ(detector.attackCoefficient(), 1.0f - std::pow(2.7185f, -1.0f / (0.01f * 96000.0f)));
    EXPECT_FLOAT_EQ(detector.releaseCoefficient(), 1.0f - std::pow(2.7185f, -1.0f / (0.5f * 96000.0f)));
    EXPECT_EQ(detector.holdSamples(), 1008);
}

TEST(EnvelopeDetector, SilenceAfterALoudBurstWithTheNoiseBlockKeepsTheStateNormal)
{
    EnvelopeDetector perSample, blockRate;
    SampleBlock block, out;
    for (int n = 0; n < 20000; ++n)
    {
        block.fill(n < 20 ? SampleBlock::kFillOnes : SampleBlock::kFillZeros);
        // The added noise keeps the input from being exactly zero during the long silence.
        block += denormalNoiseBlock;
        perSample.process(out, &block);
        blockRate.processBlockRate(&block);
        ASSERT_FALSE(out.hasDenormal()) << "block " << n;
        ASSERT_TRUE(perSample.envelope() == 0.0f || std::isnormal(perSample.envelope())) << "block " << n;
        // Zero is not accepted here, unlike for the per-sample envelope above, because
        // std::isnormal is false for zero.
        ASSERT_TRUE(std::isnormal(blockRate.envelope())) << "block " << n;
        ASSERT_TRUE(std::isnormal(blockRate.smoothedEnvelope())) << "block " << n;
    }
}
