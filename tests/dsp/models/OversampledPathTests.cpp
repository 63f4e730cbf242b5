/*
 * Checks how a path that runs a processing function at a multiple of the host rate keeps its dry
 * and processed signals lined up. processChannelSide overwrites its block with a delayed copy and
 * puts the processed signal in a second block, whereas processChannel writes the result over its
 * input. The tests compare the two and confirm that nothing is delayed at the host rate. Filter
 * and delay state live in the path for each channel, so blocks have to be fed in order.
 */
#include "dsp/models/OversampledPath.h"

#include "SineBlocks.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr float kRate = 48000.0f;
constexpr int kBlocks = 40;
} // namespace

TEST(OversampledPath, ChannelSideDelaysTheBlockByTheReportedLatencyExactly)
{
    OversampledPath<2, 2> path;
    path.setFactorFromRow(1.0f);
    ASSERT_EQ(path.factor(), 2);
    const int latency = path.latencySamples();
    std::vector<float> input, dry;
    for (int b = 0; b < kBlocks; ++b)
    {
        // The start index grows by a block each time, so the sine continues without a jump across
        // block borders.
        SampleBlock block = sineBlock(440.0f, 0.5f, kRate, long(b) * kBlockSize);
        input.insert(input.end(), block.data(), block.data() + kBlockSize);
        SampleBlock side;
        int seenCount = 0;
        // The function sees the raised rate: at factor 2 it is handed twice the block size in one
        // call. It leaves the samples alone, as the delayed dry block is what matters here.
        path.processChannelSide(1, block, side, [&seenCount](float*, int count) { seenCount = count; });
        EXPECT_EQ(seenCount, 2 * kBlockSize);
        dry.insert(dry.end(), block.data(), block.data() + kBlockSize);
    }
    // Equality is exact, so the dry path has to be a plain delay without any filtering. The first
    // latency samples must be zeros, and the test on n also keeps n - latency from wrapping below
    // zero, since n is unsigned.
    for (size_t n = 0; n < dry.size(); ++n)
        EXPECT_EQ(dry[n], n < size_t(latency) ? 0.0f : input[n - latency]) << "sample " << n;
}

TEST(OversampledPath, ChannelSideBringsDownWhatTheInPlaceRunWould)
{
    OversampledPath<2, 2> inPlace, sideways;
    inPlace.setFactorFromRow(1.0f);
    sideways.setFactorFromRow(1.0f);
    const auto halve = [](float* samples, int count)
    {
        for (int i = 0; i < count; ++i)
            samples[i] *= 0.5f;
    };
    double energy = 0.0;
    for (int b = 0; b < kBlocks; ++b)
    {
        const SampleBlock input = sineBlock(1000.0f, 0.8f, kRate, long(b) * kBlockSize);
        // Both calls overwrite the block they get, so each receives its own copy of the input.
        SampleBlock a = input, dry = input, side;
        inPlace.processChannel(0, a, halve);
        sideways.processChannelSide(0, dry, side, halve);
        for (int i = 0; i < kBlockSize; ++i)
        {
            EXPECT_EQ(a[i], side[i]);
            energy += double(side[i]) * side[i];
        }
    }
    // Two silent outputs would also be equal. A halved 0.8 sine has a mean square near 0.08, so
    // the sum over 40 blocks lies well above 1 when the signal really comes through.
    EXPECT_GT(energy, 1.0) << "the oversampled core's output comes back down";
}

TEST(OversampledPath, AtTheHostRateTheChannelAlignmentAndPassThroughAddNoDelay)
{
    OversampledPath<2, 2> path;
    path.setFactorFromRow(0.0f);
    EXPECT_EQ(path.latencySamples(), 0);
    // The channels carry different tones, so a swap or a mix of the two in passThrough would show.
    SampleBlock input[2] = {sineBlock(300.0f, 0.5f, kRate, 0), sineBlock(500.0f, 0.5f, kRate, 0)};
    SampleBlock aligned = input[0];
    path.alignLatency(0, aligned);
    SampleBlock out[2];
    path.passThrough(out, input, 2);
    for (int i = 0; i < kBlockSize; ++i)
    {
        EXPECT_EQ(aligned[i], input[0][i]);
        EXPECT_EQ(out[0][i], input[0][i]);
        EXPECT_EQ(out[1][i], input[1][i]);
    }
}
