/*
 * Checks the path from host rate to 2 or 4 times that rate and back: gain, delay, bypass and state
 * handling. Audio goes through upsample into a high-rate buffer and through downsample back to one
 * block, with filter state and a short input tail kept in the oversampler between calls. The
 * bypass side has to match that delay, either through alignLatency's own ring or through
 * restoreTail, which picks up from the tail that upsample left. The two-channel functions and the
 * bare up and down chains are held to the same results as their simpler counterparts.
 */
#include "dsp/resampling/Oversampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

class OversamplerFactor : public ::testing::TestWithParam<int>
{
protected:
    // Runs host-rate blocks through upsampling and downsampling.
    std::vector<float> roundTrip(Oversampler& oversampler, const std::vector<float>& input)
    {
        std::vector<float> output(input.size());
        // Sized for factor 4; at factor 2 the round trip needs just the first half.
        float high[4 * kBlockSize];
        // Whole blocks alone are processed, so a shorter remainder of the input would stay at the
        // zeros output was created with.
        for (std::size_t start = 0; start + kBlockSize <= input.size(); start += kBlockSize)
        {
            SampleBlock in, out;
            blockCopyFrom(in, input.data() + start);
            oversampler.upsample(high, in);
            oversampler.downsample(out, high);
            std::copy(out.data(), out.data() + kBlockSize, output.begin() + static_cast<long>(start));
        }
        return output;
    }
};

} // namespace

TEST_P(OversamplerFactor, RoundTripHasUnityGainAtDc)
{
    Oversampler oversampler;
    oversampler.setFactor(GetParam());
    // The step from silence to 1 rings in the filters, so 64 blocks are run and the last one is
    // judged.
    const std::vector<float> output = roundTrip(oversampler, std::vector<float>(64 * kBlockSize, 1.0f));
    for (std::size_t i = output.size() - kBlockSize; i < output.size(); ++i)
        EXPECT_NEAR(output[i], 1.0f, 1e-6f) << i;
}

TEST_P(OversamplerFactor, RoundTripDelaysLowFrequenciesByItsGroupDelay)
{
    const int factor = GetParam();
    const double expectedDelay = factor == 4 ? 3.60 : 2.52;
    Oversampler oversampler;
    oversampler.setFactor(factor);
    // The long run of zeros lets the response die away, since a cut-off tail would bias both sums
    // below.
    std::vector<float> impulse(256 * kBlockSize, 0.0f);
    impulse[0] = 1.0f;
    const std::vector<float> response = roundTrip(oversampler, impulse);

    // The group delay at 0 Hz is the first moment of the impulse response.
    double sum = 0.0, moment = 0.0;
    for (std::size_t n = 0; n < response.size(); ++n)
    {
        sum += response[n];
        // The impulse sits at index 0, so n is the delay itself and dividing by the sum gives the
        // weighted mean delay in host samples.
        moment += static_cast<double>(n) * response[n];
    }
    EXPECT_NEAR(sum, 1.0, 1e-5);
    EXPECT_NEAR(moment / sum, expectedDelay, 0.01);
    EXPECT_LT(moment / sum, oversampler.latencySamples()) << "the whole-number latency covers the delay";
}

TEST_P(OversamplerFactor, AlignLatencyDelaysByExactlyTheReportedLatency)
{
    const int factor = GetParam();
    Oversampler oversampler;
    oversampler.setFactor(factor);
    const int delay = factor == 4 ? 4 : 3;
    EXPECT_EQ(oversampler.latencySamples(), delay);

    // The second round expects the same leading zeros as the first, which holds only if reset
    // empties the delay ring.
    for (int round = 0; round < 2; ++round)
    {
        for (int block = 0; block < 3; ++block)
        {
            SampleBlock ramp;
            // The ramp starts at 1 so that a 0 in the output can come only from the empty delay
            // and not from the first sample.
            for (int i = 0; i < kBlockSize; ++i)
                ramp[i] = static_cast<float>(1 + block * kBlockSize + i);
            oversampler.alignLatency(ramp);
            for (int i = 0; i < kBlockSize; ++i)
            {
                // With delay 4, block 1 and i = 0 this is 1 + 32 - 4 = 29, a sample from the end
                // of the block before.
                const int source = 1 + block * kBlockSize + i - delay;
                ASSERT_EQ(ramp[i], block == 0 && i < delay ? 0.0f : static_cast<float>(source))
                    << "round " << round << " block " << block << " sample " << i;
            }
        }
        oversampler.reset();
    }
}

TEST_P(OversamplerFactor, RestoreTailContinuesTheUpsampledInputAndClearsTheFilters)
{
    const int factor = GetParam();
    const int delay = factor == 4 ? 4 : 3;
    Oversampler oversampler;
    oversampler.setFactor(factor);
    float high[4 * kBlockSize];

    SampleBlock first;
    for (int i = 0; i < kBlockSize; ++i)
        first[i] = static_cast<float>(i + 1);
    // The high-rate result is not used; the call is made to load the filters and to record the end
    // of this block as the tail.
    oversampler.upsample(high, first);

    SampleBlock second, out;
    for (int i = 0; i < kBlockSize; ++i)
        second[i] = static_cast<float>(kBlockSize + i + 1);
    oversampler.restoreTail(out, second);
    // At factor 2 the first output is 33 - 3 = 30, which lies in the first block and has to come
    // from the tail.
    for (int i = 0; i < kBlockSize; ++i)
        EXPECT_EQ(out[i], static_cast<float>(kBlockSize + i + 1 - delay)) << i;

    // In place works too, and continues from the second block's tail.
    SampleBlock third;
    for (int i = 0; i < kBlockSize; ++i)
        third[i] = static_cast<float>(2 * kBlockSize + i + 1);
    // With input and output in the same block, samples must be read before the delayed ones
    // overwrite them, and the new tail has to be taken from the undelayed input.
    oversampler.restoreTail(third, third);
    for (int i = 0; i < kBlockSize; ++i)
        EXPECT_EQ(third[i], static_cast<float>(2 * kBlockSize + i + 1 - delay)) << i;

    // The upsample call put signal into this stage, so zeros here show that restoreTail cleared
    // it. Filters resumed later then start without leftovers of old audio.
    for (float s : oversampler.up.first.state)
        EXPECT_EQ(s, 0.0f);
    for (float s : oversampler.down.final.state)
        EXPECT_EQ(s, 0.0f);
    for (float s : oversampler.latencyRing)
        EXPECT_EQ(s, 0.0f);
}

TEST_P(OversamplerFactor, SilenceAfterALoudBurstWithTheNoiseBlockKeepsEveryStateNormal)
{
    Oversampler oversampler;
    oversampler.setFactor(GetParam());
    float high[4 * kBlockSize];
    SampleBlock block, out;
    for (int n = 0; n < 4000; ++n)
    {
        // Fifty blocks of a full-scale square wave, 16 samples per period, charge the filters; the
        // remaining blocks are silence in which the states decay.
        if (n < 50)
            for (int i = 0; i < kBlockSize; ++i)
                block[i] = (i & 8) ? 1.0f : -1.0f;
        else
            block.fill(SampleBlock::kFillZeros);
        // Decaying recursive filter states would sink into the denormal range on pure zeros, where
        // arithmetic can be much slower. The added noise keeps them at a small normal level.
        block += denormalNoiseBlock;
        oversampler.upsample(high, block);
        oversampler.downsample(out, high);
        // Exact zero is accepted as well as normal values, because isnormal returns false for 0
        // and a stage that has not run may still hold it.
        for (const HalfbandUpsampler* stage : {&oversampler.up.first, &oversampler.up.second})
            for (float s : stage->state)
                ASSERT_TRUE(s == 0.0f || std::isnormal(s)) << "block " << n;
        for (const HalfbandDownsampler* stage : {&oversampler.down.first, &oversampler.down.final})
            for (float s : stage->state)
                ASSERT_TRUE(s == 0.0f || std::isnormal(s)) << "block " << n;
        ASSERT_FALSE(out.hasDenormal()) << "block " << n;
    }
}

TEST_P(OversamplerFactor, AStereoPairGivesEachChannelWhatItsOwnOversamplerGives)
{
    Oversampler singleLeft, singleRight, pairLeft, pairRight;
    for (Oversampler* o : {&singleLeft, &singleRight, &pairLeft, &pairRight})
        o->setFactor(GetParam());
    float highLeft[4 * kBlockSize], highRight[4 * kBlockSize], pairHighLeft[4 * kBlockSize],
        pairHighRight[4 * kBlockSize];
    for (int block = 0; block < 6; ++block)
    {
        SampleBlock left, right;
        for (int i = 0; i < kBlockSize; ++i)
        {
            // The sample index runs on across blocks, so the sines are continuous and errors in
            // the carried state show up after block 0.
            const float n = static_cast<float>(block * kBlockSize + i);
            left[i] = std::sin(0.05f * n);
            right[i] = 0.7f * std::sin(0.71f * n + 1.0f);
        }
        singleLeft.upsample(highLeft, left);
        singleRight.upsample(highRight, right);
        upsamplePair(pairLeft, pairRight, pairHighLeft, pairHighRight, left, right);
        // Comparison stops at the samples this factor produces; at factor 2 the upper half of the
        // buffers is never written and must not be read.
        const int high = GetParam() * kBlockSize;
        for (int i = 0; i < high; ++i)
        {
            // Exact equality is asked for, not closeness, so the pair version has to round like
            // the single one. A change in the order of its arithmetic can fail here.
            ASSERT_EQ(pairHighLeft[i], highLeft[i]) << "block " << block << " sample " << i;
            ASSERT_EQ(pairHighRight[i], highRight[i]) << "block " << block << " sample " << i;
            // what the oversampled path does to the samples before coming down
            highLeft[i] = pairHighLeft[i] = std::tanh(2.0f * highLeft[i]);
            highRight[i] = pairHighRight[i] = std::tanh(2.0f * highRight[i]);
        }
        SampleBlock outLeft, outRight, pairOutLeft, pairOutRight;
        singleLeft.downsample(outLeft, highLeft);
        singleRight.downsample(outRight, highRight);
        downsamplePair(pairLeft, pairRight, pairOutLeft, pairOutRight, pairHighLeft, pairHighRight);
        for (int i = 0; i < kBlockSize; ++i)
        {
            ASSERT_EQ(pairOutLeft[i], outLeft[i]) << "block " << block << " sample " << i;
            ASSERT_EQ(pairOutRight[i], outRight[i]) << "block " << block << " sample " << i;
        }
    }
    // The outputs do not show the stored input tail, which restoreTail depends on, so it is
    // compared separately.
    EXPECT_EQ(std::vector<float>(std::begin(pairLeft.tail), std::end(pairLeft.tail)),
              std::vector<float>(std::begin(singleLeft.tail), std::end(singleLeft.tail)));
}

INSTANTIATE_TEST_SUITE_P(Factors, OversamplerFactor, ::testing::Values(2, 4));

TEST(Oversampler, FactorChangesTakeEffectAtTheNextCallWithoutClearingState)
{
    Oversampler oversampler;
    SampleBlock block;
    block.fill(SampleBlock::kFillOnes);
    float high[4 * kBlockSize];
    // No factor is set before this call, so it runs with the default one.
    oversampler.upsample(high, block);
    const float state = oversampler.up.first.state[0];
    oversampler.setFactor(4);
    EXPECT_EQ(oversampler.up.first.state[0], state);
    // The tail still holds the ones from the first block, so a bypass right after a factor change
    // could continue without a gap.
    EXPECT_EQ(oversampler.tail[3], 1.0f);
    oversampler.upsample(high, block);
    EXPECT_NE(oversampler.up.second.state[0], 0.0f) << "the 4x path now runs its second stage";
}

TEST(DownsamplingChain, DecimatorsKeepDcAndHalveOrQuarterTheBlock)
{
    DownsamplingChain chain;
    float in[kBlockSize];
    std::fill(std::begin(in), std::end(in), 1.0f);
    float half[kBlockSize / 2], quarter[kBlockSize / 4];
    for (int i = 0; i < 200; ++i)
    {
        // Both decimators run on the same chain object, and 200 passes give the filters time to
        // settle. The checks then look at the last output of each, index 15 of 16 and 7 of 8.
        chain.decimate2x(half, in);
        chain.decimate4x(quarter, in);
    }
    EXPECT_NEAR(half[15], 1.0f, 1e-6f);
    EXPECT_NEAR(quarter[7], 1.0f, 1e-6f);
}

TEST(UpsamplingChain, FourTimesUpsamplingOfLongRunsMatchesBlockByBlock)
{
    float in[3 * kBlockSize + 5];
    for (std::size_t i = 0; i < std::size(in); ++i)
        in[i] = std::sin(0.07f * static_cast<float>(i));
    const int count = static_cast<int>(std::size(in));

    UpsamplingChain whole, blocks;
    std::vector<float> a(4 * std::size(in)), b(4 * std::size(in));
    whole.upsample4x(a.data(), in, count);
    // The 101 samples go in as 32, 32, 32 and 5, so the last call covers a short block. Outputs
    // land at 4 * done because each input sample yields four.
    for (int done = 0; done < count; done += kBlockSize)
        blocks.upsample4x(b.data() + 4 * done, in + done, std::min(kBlockSize, count - done));
    // The vectors must be identical, which requires state to carry over between calls and short
    // runs to use the same arithmetic as long ones.
    EXPECT_EQ(a, b);
}
