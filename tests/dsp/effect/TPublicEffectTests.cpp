/*
 * Drives the public wrapper around a probe model and checks the sound, the reported latency and
 * the time at which changes reach the model. Streams go through render in chosen host block sizes
 * and are compared with the input, either undelayed on the direct path or 32 samples late on the
 * FIFO path. The probe records what the wrapper passes on, so tests can also count model blocks,
 * resets and applied parameters. Parameter, tempo, power and render mode changes are set first and
 * seen by the model only once a block is processed, or, for parameters, at prepare.
 */
#include "dsp/effect/TPublicEffect.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <utility>
#include <vector>

namespace
{
constexpr ParameterDescriptor kRows[2] = {{ParameterDescriptor::kLinear, 0.0f, 10.0f, 0, "Gain", nullptr},
                                          {ParameterDescriptor::kLinear, 0.0f, 8.0f, 0, "Latency", nullptr}};

/** Copies each main input to its output, scaled by parameter 0; output
    channel numOutputs (when present) gets the first side-chain block. */
class ProbeModel : public TEffect
{
public:
    void reset() override { ++resets; }
    void prepare(float, int inputs, int outputs) override
    {
        mainInputs = inputs;
        numOutputs = outputs;
    }
    const ParameterDescriptor* getInfo(TEffectInfo& info) override
    {
        info.descriptors = kRows;
        info.parameterCount = 2;
        // Read afresh on each call, so a latency changed by a test or by parameter 1 shows in the
        // next query.
        info.latencySamples = latency.load();
        return kRows;
    }
    float setNormalisedParameter(int index, float x, bool noApply) override
    {
        return setNormalisedByTable(kRows, 2, index, x, noApply);
    }
    float setParameter(int index, float value, bool noApply) override
    {
        // Clamps value in place, so it must run before the value is stored: a gain of 25 becomes
        // 10 and the position is 1. The index must be 0 or 1.
        const float n = kRows[index].toNormalised(value);
        // Only the position is wanted here, so the model's state and the applied counter stay
        // untouched.
        if (noApply)
            return n;
        if (index == 0)
            gain = value;
        else
            latency = static_cast<int>(value);
        ++applied;
        return n;
    }
    void process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs) override
    {
        lastExtraInputs = extraInputs;
        // Stops at the smaller channel count; with one input and two outputs only output 0 is
        // written here.
        for (int c = 0; c < mainInputs && c < numOutputs; ++c)
            outputs[c] = inputs[c] * gain;
        // Side-chain blocks follow the main ones, so mainInputs is the index of the first
        // side-chain input and also of the first spare output.
        if (extraInputs > 0 && numOutputs > mainInputs)
            blockCopy(outputs[mainInputs], inputs[mainInputs]);
        // Compared before the counter goes up, so the number counts from 0: block 2 covers samples
        // 64 to 95 of a directly processed stream. The default -1 matches no block.
        if (blocksProcessed == poisonedBlock)
            outputs[0].data()[5] = std::nanf("");
        ++blocksProcessed;
    }
    // Only records the call and does not go to the base, so switching the power neither resets the
    // probe nor stops its sound.
    void setPower(int on) override { powerCalls.push_back(on); }
    void setTempo(float bpm) override { tempo = bpm; }
    void setNonRealtime(bool offline) override { nonRealtimeCalls.push_back(offline); }

    int mainInputs = 2;
    int numOutputs = 2;
    float gain = 1.0f;
    float tempo = 0.0f;
    std::atomic<int> latency{0};
    int applied = 0;
    int resets = 0;
    int blocksProcessed = 0;
    int poisonedBlock = -1; // the block whose output the model spoils with a NaN
    int lastExtraInputs = -1;
    std::vector<int> powerCalls;
    std::vector<bool> nonRealtimeCalls;
};

struct Wrapped
{
    // Does not own the model; it is valid as long as effect lives.
    ProbeModel* model;
    std::unique_ptr<TPublicEffect> effect;
};

Wrapped makeWrapped(int inputs = 1, int outputs = 1)
{
    auto model = std::make_unique<ProbeModel>();
    ProbeModel* raw = model.get();
    auto effect = std::make_unique<TPublicEffect>(std::move(model));
    // Not reset: a reset counts as silence, and these tests start with sound.
    effect->prepare(44100.0f, inputs, outputs);
    return {raw, std::move(effect)};
}

// Runs from 1 to 1000 and starts over. No sample is 0, so silence is never mistaken for signal,
// and neighbours differ by at least 1, so a shift of one sample fails.
std::vector<float> ramp(int n)
{
    std::vector<float> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<size_t>(i)] = 1.0f + static_cast<float>(i % 1000);
    return v;
}

/** Streams a signal through the wrapper in host blocks of the given sizes (the
    last size repeats) and returns the output. */
std::vector<float> render(TPublicEffect& effect, const std::vector<float>& input,
                          const std::vector<int>& sizes)
{
    // A value none of the signals contain, so a sample the wrapper does not write fails the
    // comparison.
    std::vector<float> output(input.size(), -99.0f);
    size_t pos = 0;
    for (size_t k = 0; pos < input.size(); ++k)
    {
        // From the end of the list on, the last size is reused, and the final block is cut to what
        // is left of the input.
        const int n =
            std::min<int>(sizes[std::min(k, sizes.size() - 1)], static_cast<int>(input.size() - pos));
        const float* in[] = {input.data() + pos};
        float* out[] = {output.data() + pos};
        effect.process(out, in, n);
        pos += static_cast<size_t>(n);
    }
    return output;
}

// The noise block adds at most 1e-10 to every main input sample.
constexpr float kNoiseTolerance = 1e-6f;

/** The direct path passes the first switchAt samples without delay; from the
    first host block that is not a multiple of 32 on, the output is the input
    delayed by 32, continuing from the input the direct path has seen (zeros
    only before the first input). */
void expectStream(const std::vector<float>& input, const std::vector<float>& output, size_t switchAt)
{
    for (size_t i = 0; i < output.size(); ++i)
    {
        float expected = 0.0f;
        if (i < switchAt)
            expected = input[i];
        else if (i >= 32)
            expected = input[i - 32];
        ASSERT_NEAR(output[i], expected, kNoiseTolerance) << "sample " << i << " switch at " << switchAt;
    }
}

// Adds up the sizes before the first one that is not a multiple of 32: 64, 64, 33, 64 gives 128.
// If there is none, the whole stream is direct.
size_t directSamples(const std::vector<int>& sizes, size_t total)
{
    size_t n = 0;
    for (size_t k = 0; n < total; ++k)
    {
        const int size = sizes[std::min(k, sizes.size() - 1)];
        if (size % 32 != 0)
            return n;
        n += static_cast<size_t>(size);
    }
    return total;
}

class HostBlockSizes : public ::testing::TestWithParam<std::vector<int>>
{
};

TEST_P(HostBlockSizes, OutputIsTheInputDelayedByTheReportedLatency)
{
    auto w = makeWrapped();
    // 40000 is 1250 * 32, so when all sizes are multiples of 32 the shortened last block is one
    // too and does not cause a switch.
    const auto input = ramp(40000);
    const auto output = render(*w.effect, input, GetParam());
    const size_t direct = directSamples(GetParam(), input.size());
    EXPECT_EQ(w.effect->getLatency(GetParam().back()), direct == input.size() ? 0 : 32);
    expectStream(input, output, direct);
    // Waiting inputs and undelivered outputs together make up 32 samples after any host block, on
    // either path.
    EXPECT_EQ(w.effect->getFifoFill() + w.effect->getPendingOutput(), 32);
}

INSTANTIATE_TEST_SUITE_P(Sequences, HostBlockSizes,
                         ::testing::Values(std::vector<int>{32}, std::vector<int>{64}, std::vector<int>{512},
                                           std::vector<int>{4096}, std::vector<int>{1}, std::vector<int>{31},
                                           std::vector<int>{33}, std::vector<int>{100, 100, 10},
                                           std::vector<int>{64, 64, 33, 64},
                                           std::vector<int>{512, 512, 100, 512},
                                           std::vector<int>{7, 300, 1, 4096},
                                           // longer than the FIFOs hold
                                           std::vector<int>{30000}, std::vector<int>{5, 30000}));

TEST(TPublicEffect, AHundredSampleBlockOnAFreshWrapperRunsFourModelBlocks)
{
    auto w = makeWrapped();
    const auto input = ramp(100);
    std::vector<float> output(100);
    const float* in[] = {input.data()};
    float* out[] = {output.data()};

    // The 32 samples already in the FIFO and the 100 new ones make 132, which is 4 model blocks
    // and 4 left over. The blocks give 128 outputs, of which 28 remain.
    w.effect->process(out, in, 100);
    EXPECT_EQ(w.model->blocksProcessed, 4);
    EXPECT_EQ(w.effect->getFifoFill(), 4);
    EXPECT_EQ(w.effect->getPendingOutput(), 28);

    // Now 4 + 100 = 104 inputs make 3 blocks and leave 8, and 28 + 96 - 100 = 24 outputs remain.
    w.effect->process(out, in, 100);
    EXPECT_EQ(w.effect->getFifoFill(), 8);
    EXPECT_EQ(w.effect->getPendingOutput(), 24);

    // 10 samples are served from the last output blocks without a model call
    w.effect->process(out, in, 10);
    // Still 4 + 3 blocks, as 8 + 10 = 18 inputs do not fill another one; 24 - 10 = 14 outputs are
    // left.
    EXPECT_EQ(w.model->blocksProcessed, 7);
    EXPECT_EQ(w.effect->getPendingOutput(), 14);
}

TEST(TPublicEffect, LatencyFollowsThePathAndTheBlockSize)
{
    auto w = makeWrapped();
    w.model->latency = 3;
    EXPECT_EQ(w.effect->getLatency(-1), 3);
    EXPECT_EQ(w.effect->getLatency(64), 3);
    // A block of 48 is not a multiple of 32, so the query adds the FIFO's 32 to the model's 3
    // before such a block has been processed.
    EXPECT_EQ(w.effect->getLatency(48), 35);

    std::vector<float> buffer(64, 0.0f);
    const float* in[] = {buffer.data()};
    float* out[] = {buffer.data()};
    w.effect->process(out, in, 33);
    w.effect->process(out, in, 64);
    EXPECT_FALSE(w.effect->isOnDirectPath()) << "the FIFO path stays once taken";
    EXPECT_EQ(w.effect->getLatency(64), 35);

    // resetModel re-enables the direct path, taken once no output is pending
    w.effect->resetModel();
    EXPECT_EQ(w.effect->getLatency(64), 3);
}

TEST(TPublicEffect, NonFiniteInputSamplesCountAsSilenceOnBothPaths)
{
    // 640 samples in blocks of 64 stay on the direct path, while 100 takes the FIFO path from the
    // start.
    for (int blockSize : {64, 100})
    {
        SCOPED_TRACE(blockSize);
        const float infinity = std::numeric_limits<float>::infinity();
        auto spoilt = ramp(640);
        auto expected = spoilt;
        for (const auto& [index, value] : {std::pair{40, std::nanf("")}, {77, infinity}, {300, -infinity}})
        {
            spoilt[static_cast<size_t>(index)] = value;
            expected[static_cast<size_t>(index)] = 0.0f;
        }

        auto w = makeWrapped();
        // A second wrapper gets the same signal with zeros in the spoilt places. The exact
        // comparison relies on two fresh wrappers adding the same noise.
        auto reference = makeWrapped();
        const auto output = render(*w.effect, spoilt, {blockSize});
        const auto wanted = render(*reference.effect, expected, {blockSize});
        for (size_t i = 0; i < output.size(); ++i)
            ASSERT_EQ(output[i], wanted[i]) << "sample " << i;
        EXPECT_EQ(w.model->resets, reference.model->resets) << "the model never saw a non-finite sample";
    }
}

TEST(TPublicEffect, AModelBlockThatTurnsNonFiniteResetsTheModelAndIsSilent)
{
    auto w = makeWrapped();
    w.model->poisonedBlock = 2;
    // Counted after makeWrapped, so resets made while setting up do not enter the result.
    const int resetsBefore = w.model->resets;
    const auto input = ramp(320);
    const auto output = render(*w.effect, input, {64});

    EXPECT_EQ(w.model->resets, resetsBefore + 1);
    for (size_t i = 0; i < output.size(); ++i)
    {
        // Only the 32 samples of the spoilt model block are silenced, although their host block
        // runs from 64 to 127. The sound before and after passes as usual.
        const bool spoilt = i >= 64 && i < 96;
        ASSERT_NEAR(output[i], spoilt ? 0.0f : input[i], kNoiseTolerance) << "sample " << i;
    }
}

TEST(TPublicEffect, NoInputChannelsGiveSilence)
{
    auto w = makeWrapped(0, 2);
    // Filled with 1 so that silence has to be written. The input array may be null here, since
    // there is no channel to read.
    std::vector<float> a(50, 1.0f), b(50, 1.0f);
    float* out[] = {a.data(), b.data()};
    w.effect->process(out, nullptr, 50);
    for (size_t i = 0; i < 50; ++i)
        ASSERT_TRUE(a[i] == 0.0f && b[i] == 0.0f);
    EXPECT_EQ(w.model->blocksProcessed, 0);
}

TEST(TPublicEffect, NoiseGoesToTheMainInputsAndTheSideChainFollowsThem)
{
    // 64 samples use the direct path and 50 the FIFO path.
    for (int n : {64, 50})
    {
        auto w = makeWrapped(1, 2);
        w.effect->setExtraInputCount(5); // limited to 2
        EXPECT_EQ(w.effect->getExtraInputCount(), 2);
        w.effect->setExtraInputCount(1);

        std::vector<float> main(static_cast<size_t>(n), 0.0f), key = ramp(n);
        std::vector<float> out0(main.size()), out1(main.size());
        const float* in[] = {main.data(), key.data()};
        float* out[] = {out0.data(), out1.data()};
        w.effect->process(out, in, n);
        // Each run overwrites the outputs, so the checks below see the second one, when the FIFO
        // path no longer delivers its initial samples.
        w.effect->process(out, in, n);

        EXPECT_EQ(w.model->lastExtraInputs, 1);
        float noise = 0.0f;
        for (float s : out0)
        {
            EXPECT_LE(std::fabs(s), 1e-10f);
            noise = std::max(noise, std::fabs(s));
        }
        EXPECT_GT(noise, 0.0f) << "silence carries the anti-denormal noise";
        const int delay = w.effect->getLatency(n);
        // For 50 samples the delay is 32, so output 32 must be key[0]. The samples before it
        // belong to the previous run. Exact equality shows that the side-chain gets no noise.
        for (int i = delay; i < n; ++i)
            ASSERT_EQ(out1[static_cast<size_t>(i)], key[static_cast<size_t>(i - delay)])
                << "side-chain unchanged";
    }
}

TEST(TPublicEffect, ParameterChangesReachTheModelAtTheNextBlock)
{
    auto w = makeWrapped();
    // 25 is clamped to 10, the top of the gain range, which is position 1.
    EXPECT_FLOAT_EQ(w.effect->setParameter(0, 25.0f), 1.0f) << "normalised from the clamped value";
    // Replaces the pending 10: position 0.5 of 0 to 10 gives 5, the value the next block must use.
    EXPECT_FLOAT_EQ(w.effect->setNormalisedParameter(0, 0.5f, false), 5.0f);
    EXPECT_EQ(w.model->applied, 0) << "nothing is applied outside processing";
    EXPECT_EQ(w.effect->setParameter(7, 1.0f), -1.0f) << "index outside the table";

    w.effect->setEnabled(0);
    w.effect->setTempo(98.0f);
    w.effect->setNonRealtime(true);
    EXPECT_EQ(w.model->tempo, 0.0f) << "the tempo waits for the next block as well";
    EXPECT_TRUE(w.model->nonRealtimeCalls.empty()) << "and so does the render mode";
    std::vector<float> input(32, 1.0f), output(32);
    const float* in[] = {input.data()};
    float* out[] = {output.data()};
    w.effect->process(out, in, 32);
    EXPECT_EQ(w.model->tempo, 98.0f);

    EXPECT_EQ(w.model->applied, 1) << "only the latest value of a parameter";
    // The input of 1 times the gain of 5. The sound continues although the power is off, because
    // the probe merely notes that call.
    EXPECT_NEAR(output[0], 5.0f, kNoiseTolerance);
    EXPECT_EQ(w.model->powerCalls, std::vector<int>{0});
    EXPECT_EQ(w.model->nonRealtimeCalls, std::vector<bool>{true});

    w.effect->process(out, in, 32);
    EXPECT_EQ(w.model->applied, 1);
    EXPECT_EQ(w.model->nonRealtimeCalls.size(), 1u) << "handed over once";
}

TEST(TPublicEffect, PrepareAppliesPendingChangesSoTheLatencyIsCurrent)
{
    auto w = makeWrapped();
    w.effect->setParameter(1, 4.0f);
    // The change is still waiting, so the query reports the old latency; prepare applies it
    // without any block being processed.
    EXPECT_EQ(w.effect->getLatency(32), 0);
    w.effect->prepare(48000.0f, 1, 1);
    EXPECT_EQ(w.effect->getLatency(32), 4);
}

TEST(TPublicEffect, ParametersSetFromAnotherThreadWhileProcessingEndAtTheLastValue)
{
    auto w = makeWrapped();
    std::vector<float> input(96, 1.0f), output(96);
    const float* in[] = {input.data()};
    float* out[] = {output.data()};

    std::atomic<bool> done{false};
    std::thread writer(
        [&]
        {
            // i % 11 stays within 0 to 10, the gain range, so no value is altered by clamping.
            for (int i = 0; i <= 2000; ++i)
                w.effect->setParameter(0, static_cast<float>(i % 11));
            done = true;
        });
    while (!done.load())
        w.effect->process(out, in, 96);
    writer.join();
    // The loop may end before the last value was picked up, so one more block is needed after the
    // join. The gain is written only inside process, which runs on this thread, so reading it here
    // does not race with the writer.
    w.effect->process(out, in, 96);
    // 2000 % 11 is 9, as 181 * 11 = 1991.
    EXPECT_EQ(w.model->gain, static_cast<float>(2000 % 11));
}
} // namespace

namespace
{
/** Hosts start a transport with a block of odd length after silence: the block boundaries move and
    the direct path stays, without delay; after too little silence the FIFOs take over as always. */
TEST(TPublicEffect, ABlockOfOddLengthAfterSilenceMovesTheBlockBoundariesInsteadOfAddingLatency)
{
    // A stretch of silence, the host blocks that follow it, and whether the direct path must
    // survive them.
    struct Case
    {
        int silence;
        std::vector<int> sizes;
        bool staysDirect;
    };
    // The first three cases have enough silence and one odd block. In the fourth the second odd
    // block, 31, comes after sound and not after silence, so the FIFOs take over, even though 1 +
    // 31 is 32. In the last the silence is 64 samples too short.
    const int enough = TPublicEffect::kRealignAfterSilence;
    for (const auto& c :
         {Case{enough, {765, 1024}, true}, Case{enough + 64, {100, 512}, true}, Case{enough, {7, 1024}, true},
          Case{enough, {1, 31, 512}, false}, Case{enough - 64, {765, 1024}, false}})
    {
        SCOPED_TRACE("silence " + std::to_string(c.silence) + ", then a block of " +
                     std::to_string(c.sizes[0]));
        auto w = makeWrapped();
        // The probe only reports this latency and does not delay its output, so the undelayed
        // comparison below still holds.
        w.model->latency = 3;
        // Silence in blocks of 64, then the host's blocks, with sound from the first one on.
        std::vector<float> input((size_t)c.silence, 0.0f);
        const auto sound = ramp(c.sizes.front() + 4 * c.sizes.back());
        input.insert(input.end(), sound.begin(), sound.end());
        // The silence must be a multiple of 64, or the host's odd block would no longer begin with
        // the first sample of sound.
        std::vector<int> sizes((size_t)c.silence / 64, 64);
        sizes.insert(sizes.end(), c.sizes.begin(), c.sizes.end());

        const auto output = render(*w.effect, input, sizes);
        EXPECT_EQ(w.effect->isOnDirectPath(), c.staysDirect);
        // The direct path reports just the model's 3 samples, and the FIFO path 3 + 32 = 35.
        EXPECT_EQ(w.effect->getLatency(c.sizes.back()), c.staysDirect ? 3 : 35);
        // The switch is placed at the end of the stream, so every sample must match the input
        // without delay, across the moved boundaries too.
        if (c.staysDirect)
            expectStream(input, output, input.size());
    }
}
} // namespace
