/*
 * Checks the adapters that cut host blocks of arbitrary length into the 32-sample blocks a model
 * takes, by comparing whole streams with a formula. Seeded noise is sliced by runHostBlocks and
 * handed to a step lambda, which drives either the runner or the begin/next loop around the test
 * model. The collected output goes to expectStream, which compares it with the model's own output
 * shifted by the latency the test names. State carried between blocks sits in the adapter and the
 * model, so a test keeps one pair for its whole stream.
 */
#include "dsp/effect/BlockAdapters.h"

#include "dsp/effect/TPublicEffect.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace
{

/** Each output is twice the channel's previous input sample, so any
    re-blocking of a stream gives the same stream. Counts its calls. */
class OneSampleDelayModel : public TEffect
{
public:
    void reset() override { last[0] = last[1] = 0.0f; }
    float setNormalisedParameter(int, float x, bool) override { return x; }
    void process(SampleBlock* outputs, SampleBlock* inputs, int) override
    {
        ++calls;
        for (int ch = 0; ch < 2; ++ch)
            for (int n = 0; n < kBlockSize; ++n)
            {
                // Read before the output is written, so the result stays right even when both
                // arrays name the same block.
                const float x = inputs[ch][n];
                outputs[ch][n] = 2.0f * last[ch];
                last[ch] = x;
            }
    }
    // Kept across calls, so a sample lost, doubled or moved at a block boundary changes the
    // output.
    float last[2] = {};
    int calls = 0;
};

struct Stereo
{
    std::vector<float> left, right;
};

// The fixed seed gives the same signal on every run, and separate draws per side make swapped
// channels show up as a mismatch.
Stereo noiseStereo(size_t length)
{
    std::mt19937 generator(42u);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    Stereo s{std::vector<float>(length), std::vector<float>(length)};
    for (size_t i = 0; i < length; ++i)
    {
        s.left[i] = noise(generator);
        s.right[i] = noise(generator);
    }
    return s;
}

// The model's own output of the whole stream, delayed by `latency`.
float expected(const std::vector<float>& x, size_t n, size_t latency)
{
    // The model itself adds one sample of delay. With latency 32, sample 32 is still 0 and sample
    // 33 is twice x[0]. The test also keeps the unsigned subtraction below from wrapping.
    if (n < latency + 1)
        return 0.0f;
    return 2.0f * x[n - latency - 1];
}

// Runs host blocks of the given sizes (cycled) through `run`; returns the output.
template <typename Run> Stereo runHostBlocks(const Stereo& input, const std::vector<int>& sizes, Run run)
{
    Stereo output{std::vector<float>(input.left.size()), std::vector<float>(input.left.size())};
    size_t position = 0;
    for (size_t b = 0; position < input.left.size(); ++b)
    {
        // The last block is shortened so the stream is used up exactly: 200000 samples in sizes
        // 33, 70001, 100000 run 33, 70001, 100000, 33 and then 29933. The sizes must be positive,
        // or the position would not advance.
        const int count =
            static_cast<int>(std::min<size_t>(sizes[b % sizes.size()], input.left.size() - position));
        run(output, input, position, count);
        position += static_cast<size_t>(count);
    }
    return output;
}

// Checks the half-open range from..to. A failed ASSERT leaves only this helper, so the calling
// test still runs its remaining checks.
void expectStream(const Stereo& input, const Stereo& output, size_t latency, size_t from, size_t to)
{
    for (size_t n = from; n < to; ++n)
    {
        ASSERT_NEAR(output.left[n], expected(input.left, n, latency), 1e-6f) << "sample " << n;
        ASSERT_NEAR(output.right[n], expected(input.right, n, latency), 1e-6f) << "sample " << n;
    }
}

// The lambda holds a reference, so the runner must outlive it and keeps its fill level from one
// host block to the next.
auto runnerStep(EffectBlockRunner& runner)
{
    return [&runner](Stereo& out, const Stereo& in, size_t position, int count)
    {
        float* const outs[2] = {out.left.data() + position, out.right.data() + position};
        const float* const ins[2] = {in.left.data() + position, in.right.data() + position};
        runner.process(outs, ins, count);
    };
}

auto adapterStep(BlockAdapter& adapter, OneSampleDelayModel& model)
{
    return [&adapter, &model](Stereo& out, const Stereo& in, size_t position, int count)
    {
        float* const outs[2] = {out.left.data() + position, out.right.data() + position};
        const float* const ins[2] = {in.left.data() + position, in.right.data() + position};
        // When begin returns false there is no block to run and the model must not be called.
        // Otherwise one block is ready at once, and next, called after each processed block, tells
        // whether another follows.
        if (adapter.begin(outs, ins, count))
            do
                model.process(adapter.outputBlocks(), adapter.inputBlocks(), 0);
            while (adapter.next());
    };
}

TEST(EffectBlockRunner, MultiplesOfThirtyTwoPassWithoutLatency)
{
    OneSampleDelayModel model;
    EffectBlockRunner runner(&model);
    const Stereo input = noiseStereo(64 * 20);
    const Stereo output = runHostBlocks(input, {64}, runnerStep(runner));
    expectStream(input, output, 0, 0, input.left.size());
    EXPECT_TRUE(runner.isAligned());
}

TEST(EffectBlockRunner, TheFirstOddBlockAddsThirtyTwoSamplesForGood)
{
    OneSampleDelayModel model;
    EffectBlockRunner runner(&model);
    const Stereo input = noiseStereo(64 * 3 + 40 + 64 * 20);
    // The sizes repeat, so 40 comes back in every round of five blocks; the later ones must not
    // add another 32 samples.
    const Stereo output = runHostBlocks(input, {64, 64, 64, 40, 64}, runnerStep(runner));
    // The delayed check starts at 192 + 33 = 225. Sample 224 is the first made after the zeros,
    // when the model still remembers a zero, while the formula would ask for twice x[191].
    expectStream(input, output, 0, 0, 64 * 3);
    // The model hears the FIFO's 32 zeros at the switch; once they have
    // passed, everything is 32 samples late.
    expectStream(input, output, 32, 64 * 3 + 33, input.left.size());
    EXPECT_FALSE(runner.isAligned());
}

TEST(EffectBlockRunner, ShortBlocksAreServedFromWaitingSamples)
{
    OneSampleDelayModel model;
    EffectBlockRunner runner(&model);
    std::vector<float> l(64, 0.0f), r(64, 0.0f);
    float* const outs[2] = {l.data(), r.data()};
    const float* const ins[2] = {l.data(), r.data()};
    // The FIFO starts with 32 zeros, so 32 + 40 = 72 samples make two model blocks. Of their 64
    // outputs 40 are delivered and 24 wait, while 8 inputs stay in the FIFO.
    runner.process(outs, ins, 40);
    EXPECT_EQ(runner.pending(), 24);
    const int calls = model.calls;
    // With 8 + 8 = 16 inputs there is no full block, so the 8 outputs come from the 24 waiting
    // ones.
    runner.process(outs, ins, 8);
    EXPECT_EQ(model.calls, calls);
    EXPECT_EQ(runner.pending(), 16);
}

TEST(EffectBlockRunner, HostBlocksLongerThanTheFifoAreTakenInPieces)
{
    OneSampleDelayModel model;
    EffectBlockRunner runner(&model);
    const Stereo input = noiseStereo(200000);
    // The leading 33 forces the FIFO path from the first sample, which is why one latency of 32
    // holds for the whole stream.
    const Stereo output = runHostBlocks(input, {33, 70001, 100000}, runnerStep(runner));
    expectStream(input, output, 32, 0, input.left.size());
    EXPECT_LE(runner.fifoFill(), kAdapterLatency);
}

class BlockAdapterSizes : public ::testing::TestWithParam<std::vector<int>>
{
};

TEST_P(BlockAdapterSizes, DeliversTheModelStreamThirtyTwoSamplesLate)
{
    OneSampleDelayModel model;
    BlockAdapter adapter;
    adapter.setChannels(2);
    const Stereo input = noiseStereo(120000);
    const Stereo output = runHostBlocks(input, GetParam(), adapterStep(adapter, model));
    expectStream(input, output, 32, 0, input.left.size());
}

// Each sequence opens with a size that is not a multiple of 32, so the latency applies from sample
// 0 and no switch has to be skipped.
INSTANTIATE_TEST_SUITE_P(HostBlocks, BlockAdapterSizes,
                         ::testing::Values(std::vector<int>{40, 8, 8, 64},
                                           std::vector<int>{1, 2, 3, 5, 7, 31, 33}, std::vector<int>{24, 24},
                                           std::vector<int>{50000, 3, 60000}, std::vector<int>{17, 100000}));

TEST(BlockAdapter, AlignedHostBlocksPassWithoutLatencyUntilTheFirstOddOne)
{
    OneSampleDelayModel model;
    BlockAdapter adapter;
    adapter.setChannels(2);
    const Stereo input = noiseStereo(64 * 4 + 40 + 64 * 10);
    const Stereo output = runHostBlocks(input, {64, 64, 64, 64, 40, 64}, adapterStep(adapter, model));
    expectStream(input, output, 0, 0, 64 * 4);
    expectStream(input, output, 32, 64 * 4 + 33, input.left.size());
    EXPECT_FALSE(adapter.isAligned());
}

TEST(BlockAdapter, WorksInPlaceOnHostBlocksLongerThanTheFifo)
{
    OneSampleDelayModel model;
    BlockAdapter adapter;
    adapter.setChannels(2);
    const Stereo input = noiseStereo(150000);
    // The buffer is overwritten by the output, so the untouched input is kept for the comparison.
    Stereo buffer = input;
    size_t position = 0;
    // The three counts add up to 150000, the whole buffer, and the 7 puts the adapter on the
    // delayed path at once.
    for (int count : {7, 80000, 69993})
    {
        float* const io[2] = {buffer.left.data() + position, buffer.right.data() + position};
        if (adapter.begin(io, io, count))
            do
                model.process(adapter.outputBlocks(), adapter.inputBlocks(), 0);
            while (adapter.next());
        position += static_cast<size_t>(count);
    }
    expectStream(input, buffer, 32, 0, input.left.size());
}

TEST(LatencyDelay, DelaysByTheSetSamplesForAnyBlockLength)
{
    // Covers delays longer than, equal to and shorter than the block, and no delay at all.
    const struct
    {
        int delay;
        int block;
    } cases[] = {{64, 16}, {64, 64}, {10, 64}, {0, 5}, {33, 33}, {17, 100}};
    for (const auto& c : cases)
    {
        LatencyDelay delay;
        delay.setChannels(2);
        delay.setDelay(c.delay);
        const Stereo input = noiseStereo(1000);
        Stereo buffer = input; // in place
        for (size_t position = 0; position + static_cast<size_t>(c.block) <= buffer.left.size();
             position += static_cast<size_t>(c.block))
        {
            float* const io[2] = {buffer.left.data() + position, buffer.right.data() + position};
            delay.process(io, io, c.block);
        }
        // Only whole blocks are processed: with a block of 64 this is 15 * 64 = 960, and the last
        // 40 samples still hold the input.
        const size_t end = buffer.left.size() / static_cast<size_t>(c.block) * static_cast<size_t>(c.block);
        for (size_t n = 0; n < end; ++n)
        {
            const float want = n < static_cast<size_t>(c.delay) ? 0.0f : input.right[n - c.delay];
            ASSERT_EQ(buffer.right[n], want)
                << "delay " << c.delay << " block " << c.block << " sample " << n;
        }
    }
}

TEST(RunEffectBlock, AMonoInputFeedsBothChannelsOfAStereoOutput)
{
    auto model = std::make_unique<OneSampleDelayModel>();
    // Taken before the move, because the wrapper owns the model afterwards; valid only while the
    // wrapper lives.
    OneSampleDelayModel* probe = model.get();
    TPublicEffect wrapper(std::move(model));
    wrapper.prepare(44100.0f, 1, 2);
    std::vector<float> in(32), left(32), right(32);
    for (int i = 0; i < 32; ++i)
        in[i] = static_cast<float>(i);
    const float* const ins[1] = {in.data()};
    float* const outs[2] = {left.data(), right.data()};
    runEffectBlock(wrapper, outs, ins);
    EXPECT_EQ(probe->calls, 1);
    // Sample 5 is twice in[4], so 8; the same value on the right shows that the single input
    // reached both channels.
    EXPECT_EQ(left[5], 8.0f);
    EXPECT_EQ(right[5], 8.0f);
}

} // namespace
