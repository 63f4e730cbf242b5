/*
 * Checks a convolution that splits its impulse into segments of growing partition size, both by
 * its output and by the work plan of a single segment. The output tests configure a layout, load
 * an impulse, stream whole blocks through runConvolution and compare with a plain sum of products
 * or with the impulse itself. The schedule tests process no audio: they walk a segment's slots and
 * count what each one is told to do. A convolution must be configured before an impulse is loaded
 * or copied into it.
 */
#include "dsp/spectral/PartitionedConvolution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{

std::vector<float> noise(size_t length, unsigned seed, float amplitude)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> distribution(-amplitude, amplitude);
    std::vector<float> x(length);
    for (float& v : x)
        v = distribution(generator);
    return x;
}

std::vector<double> directConvolution(const std::vector<float>& x, const std::vector<float>& h)
{
    std::vector<double> y(x.size(), 0.0);
    for (size_t n = 0; n < x.size(); ++n)
    {
        double sum = 0.0;
        // Input before sample 0 counts as zero, so output n has at most n + 1 terms: for n = 2
        // only h[0] to h[2] take part.
        const size_t taps = std::min(h.size(), n + 1);
        for (size_t k = 0; k < taps; ++k)
            sum += static_cast<double>(h[k]) * x[n - k];
        y[n] = sum;
    }
    return y;
}

std::vector<float> runConvolution(PartitionedConvolution& convolution, const std::vector<float>& x)
{
    const int b = convolution.blockSize();
    std::vector<float> y(x.size());
    // Only whole blocks are processed; a remainder would stay zero in y, so callers pass signal
    // lengths that are multiples of the block size.
    for (size_t i = 0; i + static_cast<size_t>(b) <= x.size(); i += static_cast<size_t>(b))
        convolution.process(y.data() + i, x.data() + i);
    return y;
}

struct Layout
{
    int blockSize;
    int segments;
    std::vector<int> factors;
    int length;
    size_t signalLength;
};

class PartitionedConvolutionLayouts : public ::testing::TestWithParam<Layout>
{
};

TEST_P(PartitionedConvolutionLayouts, EqualsTheDirectConvolutionWithoutDelay)
{
    const Layout layout = GetParam();
    PartitionedConvolution convolution;
    ASSERT_TRUE(convolution.configure(layout.blockSize, layout.segments, layout.factors.data(), layout.length,
                                      layout.blockSize));
    // The amplitude 1 / sqrt(length) keeps the output near an RMS of 1/3 at every impulse length,
    // so one absolute tolerance suits all layouts.
    const std::vector<float> h =
        noise(static_cast<size_t>(layout.length), 5u, 1.0f / std::sqrt(layout.length));
    convolution.loadImpulse(h.data());
    const std::vector<float> x = noise(layout.signalLength, 9u, 1.0f);
    const std::vector<float> y = runConvolution(convolution, x);
    const std::vector<double> expected = directConvolution(x, h);
    for (size_t n = 0; n < x.size(); ++n)
        ASSERT_NEAR(y[n], expected[n], 2e-5)
            << "sample " << n << " of " << convolution.segmentCount() << " segments";
}

// Factors multiply up from the block size: 8 x 8 x 8 x 4 gives partitions of 2048 in the
// four-segment row. Each signal is more than twice as long as its impulse, so every tap gets to
// meet input.
INSTANTIATE_TEST_SUITE_P(BlockSizes, PartitionedConvolutionLayouts,
                         ::testing::Values(Layout{32, 2, {4, 2}, 1000, 4096}, // immediate + buffered
                                           Layout{16, 2, {4, 2}, 1000, 4096},
                                           Layout{8, 2, {4, 2}, 1000, 4096},
                                           Layout{32, 3, {8, 8}, 7000, 14336}, // last segment staged (P 2048)
                                           Layout{16, 3, {8, 16}, 6000, 12288},  // staged at B 16
                                           Layout{8, 4, {8, 8, 4}, 5000, 10240}, // four segments at B 8
                                           Layout{32, 1, {}, 100, 1024}));       // a single immediate segment

TEST(PartitionedConvolution, UnitImpulseReturnsTheInputUnchanged)
{
    for (int b : {32, 16, 8})
    {
        PartitionedConvolution convolution;
        const int factors[] = {4, 2};
        ASSERT_TRUE(convolution.configure(b, 2, factors, 600, b));
        std::vector<float> h(600, 0.0f);
        h[0] = 1.0f;
        convolution.loadImpulse(h.data());
        const std::vector<float> x = noise(2048, 1u, 1.0f);
        const std::vector<float> y = runConvolution(convolution, x);
        for (size_t n = 0; n < x.size(); ++n)
            ASSERT_NEAR(y[n], x[n], 1e-6) << "block " << b << " sample " << n;
    }
}

TEST(PartitionedConvolution, SegmentsFollowTheImpulseLength)
{
    const int factors[] = {8, 16};
    // The tail is what the last partition covers beyond the impulse. 512 taps fit segment 0
    // exactly; tap 513 opens a partition of 32 x 8 = 256, which ends at 768 and leaves 768 - 513 =
    // 255 unused.
    const struct
    {
        int length;
        int segments;
        int tail;
    } cases[] = {{512, 1, 0}, {513, 2, 255}, {8192, 2, 0}, {176401, 3, 3823}};
    for (const auto& c : cases)
    {
        PartitionedConvolution convolution;
        ASSERT_TRUE(convolution.configure(32, 3, factors, c.length, 32)) << c.length;
        EXPECT_EQ(convolution.segmentCount(), c.segments) << c.length;
        EXPECT_EQ(convolution.tail(), c.tail) << c.length;
    }
    PartitionedConvolution large;
    ASSERT_TRUE(large.configure(32, 3, factors, 176401, 32));
    // Each segment starts where the one before it ends: 16 x 32 = 512, then 512 + 30 x 256 = 8192.
    // 42 partitions of 4096 reach 180224, which is 3823 past the 176401 taps.
    EXPECT_EQ(large.segment(0).partitionCount(), 16);
    EXPECT_EQ(large.segment(1).partitionCount(), 30);
    EXPECT_EQ(large.segmentStart(1), 512);
    EXPECT_EQ(large.segment(2).partitionSize(), 4096);
    EXPECT_EQ(large.segment(2).partitionCount(), 42);
    EXPECT_EQ(large.segmentStart(2), 8192);
}

// In a buffered segment a slot's argument is the number of partitions it multiplies. The values of
// k lie on both sides of the 256 / 32 = 8 slots, so some slots get no work and others several
// partitions.
TEST(ConvolutionSegment, BufferedScheduleRunsEveryPartitionOnceBeforeTheLastSlot)
{
    for (int k : {1, 3, 7, 8, 30, 45})
    {
        ConvolutionSegment segment;
        ASSERT_TRUE(segment.configure(256, 256 * k, 32));
        int total = 0;
        for (int s = 0; s < segment.slotCount(); ++s)
            total += segment.scheduleArguments()[s];
        EXPECT_EQ(total, k);
    }
}

TEST(ConvolutionSegment, StagedScheduleCoversEveryBinOnceWithinPartitions)
{
    const struct
    {
        int partition;
        int partitions;
        int block;
    } cases[] = {{4096, 42, 32}, {2048, 2, 32}, {2048, 51, 32}, {4096, 100, 16}, {32768, 5, 32}};
    for (const auto& c : cases)
    {
        ConvolutionSegment segment;
        ASSERT_TRUE(segment.configure(c.partition, c.partition * c.partitions, c.block)) << c.partition;
        // One counter per bin of every partition. A start operation moves on to the next partition
        // and a continue operation stays in it, so the slots can be replayed without looking
        // inside the segment.
        std::vector<int> covered(static_cast<size_t>(c.partition) * c.partitions, 0);
        int partition = -1;
        int forward = 0, inverse = 0;
        for (int s = 0; s < segment.slotCount(); ++s)
        {
            const int op = segment.scheduleOperations()[s];
            const int width = segment.scheduleArguments()[s];
            const int offset = segment.scheduleOffsets()[s];
            if (op == ConvolutionSegment::kForwardStage)
            {
                // The argument of a transform slot is its stage number, so the stages must come in
                // order from 0. The macro evaluates its arguments once, which makes the increment
                // inside it work.
                EXPECT_EQ(width, forward++);
            }
            if (op == ConvolutionSegment::kInverseStage)
            {
                EXPECT_EQ(width, inverse++);
            }
            if (op != ConvolutionSegment::kStartPartition && op != ConvolutionSegment::kContinuePartition)
                continue;
            // The inverse transform needs the finished sum, so a later product would be missing
            // from the output.
            EXPECT_EQ(inverse, 0) << "a product after the inverse transform started";
            if (op == ConvolutionSegment::kStartPartition)
            {
                ++partition;
                EXPECT_EQ(offset, 0);
            }
            // These two checks also guard the counter index below: a continue before the first
            // start would leave partition at -1.
            ASSERT_GE(partition, 0);
            ASSERT_LE(offset + width, c.partition) << "crosses a partition boundary";
            for (int bin = offset; bin < offset + width; ++bin)
                ++covered[static_cast<size_t>(partition) * c.partition + bin];
        }
        EXPECT_EQ(forward, fftStageCount(2 * c.partition));
        EXPECT_EQ(inverse, fftStageCount(2 * c.partition));
        for (size_t i = 0; i < covered.size(); ++i)
            ASSERT_EQ(covered[i], 1) << "bin " << i << " partition size " << c.partition;
    }
}

TEST(ConvolutionSegment, StagedScheduleSplitsTheExampleIntoTwoWidths)
{
    // 4096 / 32 = 128 slots, of which the first 6 and the last 6 are transforms, leaving 116 for
    // products. 16 partitions in four steps of 1024 bins take 64 slots and 26 partitions in two
    // steps of 2048 take 52, together all 42.
    ConvolutionSegment segment;
    ASSERT_TRUE(segment.configure(4096, 172032, 32));
    int narrow = 0, wide = 0;
    for (int s = 6; s < 122; ++s)
        (segment.scheduleArguments()[s] == 1024 ? narrow : wide) += 1;
    EXPECT_EQ(narrow, 64);
    EXPECT_EQ(wide, 52);
}

// A product slot stays within one partition, so each partition needs at least one slot of its own.
// The staged test above accepts 51 partitions of this size; 60 are too many.
TEST(ConvolutionSegment, MorePartitionsThanProductSlotsAreRefused)
{
    ConvolutionSegment segment;
    // 64 slots, 2 x 6 of them transforms: room for fewer than 52 partitions.
    EXPECT_FALSE(segment.configure(2048, 2048 * 60, 32));
}

TEST(PartitionedConvolution, LayoutsOutsideTheRulesAreRefusedAndStaySilent)
{
    const int good[] = {4, 2};
    const int one[] = {1, 2};
    const int odd[] = {3, 2};
    const struct
    {
        int first;
        int segments;
        const int* factors;
        int block;
    } cases[] = {{32, 3, one, 32},  {32, 3, odd, 32},  {24, 3, good, 32}, {16, 3, good, 32},
                 {32, 0, good, 32}, {32, 9, good, 32}, {64, 3, good, 48}};
    for (const auto& c : cases)
    {
        PartitionedConvolution convolution;
        EXPECT_FALSE(convolution.configure(c.first, c.segments, c.factors, 1000, c.block)) << c.first;
        EXPECT_EQ(convolution.segmentCount(), 0);
        alignas(16) float block[32];
        std::fill(block, block + 32, 1.0f);
        // Processing in place shows that a refused layout writes zeros: had it left the buffer
        // alone, the ones would still be there.
        convolution.process(block, block);
        EXPECT_EQ(block[0], 0.0f);
    }
}

TEST(PartitionedConvolution, ResetSilencesTheHistoryAndKeepsTheImpulse)
{
    PartitionedConvolution convolution;
    const int factors[] = {4, 2};
    ASSERT_TRUE(convolution.configure(32, 2, factors, 900, 32));
    const std::vector<float> h = noise(900, 2u, 0.05f);
    convolution.loadImpulse(h.data());
    const std::vector<float> loud = noise(2048, 3u, 1.0f);
    runConvolution(convolution, loud);
    convolution.reset();

    // 1024 silent samples outlast the 900 taps, so anything left of the loud input would have to
    // appear here. The unit impulse afterwards reads the taps back, which shows that reset kept
    // them.
    const std::vector<float> silence(1024, 0.0f);
    for (float v : runConvolution(convolution, silence))
        ASSERT_EQ(v, 0.0f);
    std::vector<float> impulse(1024, 0.0f);
    impulse[0] = 1.0f;
    const std::vector<float> y = runConvolution(convolution, impulse);
    for (size_t n = 0; n < h.size(); ++n)
        ASSERT_NEAR(y[n], h[n], 1e-6) << n;
}

TEST(PartitionedConvolution, CopiedImpulseTakesEffectAtTheNextBlock)
{
    const int factors[] = {4, 2};
    PartitionedConvolution source, copy;
    ASSERT_TRUE(source.configure(32, 2, factors, 700, 32));
    ASSERT_TRUE(copy.configure(32, 2, factors, 700, 32));
    const std::vector<float> h = noise(700, 4u, 0.1f);
    source.loadImpulse(h.data());
    // The copy has the same layout as its source and never loads an impulse itself, so the taps it
    // plays can come only from the source.
    copy.copyImpulseFrom(source);
    std::vector<float> impulse(1024, 0.0f);
    impulse[0] = 1.0f;
    const std::vector<float> y = runConvolution(copy, impulse);
    for (size_t n = 0; n < h.size(); ++n)
        ASSERT_NEAR(y[n], h[n], 1e-6) << n;
}

} // namespace
