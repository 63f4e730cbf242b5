// The table-driven checks of every library model. This file also replaces
// the global allocation functions of the test binary (AllocationWatch).
#include "ModelHarness.h"

#include "AllocationWatch.h"

#include "dsp/blocks/SampleBlock.h"
#include "dsp/effect/TPublicEffect.h"
#include "dsp/models/GuardedModel.h"
#include "dsp/models/ModelFactory.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <typeinfo>

using vj::test::AllocationWatch;

// The caller's conversion to std::function, which may itself allocate, is finished before the
// watch starts, so the count covers the call of work and what it does.
int allocationsDuring(const std::function<void()>& work)
{
    AllocationWatch watch;
    work();
    return watch.count();
}

// GoogleTest appends this to the test's name, so row names must be unique within a suite and
// consist of letters, digits and underscores.
std::string modelRowName(const ::testing::TestParamInfo<ModelRow>& info)
{
    return info.param.name;
}

namespace
{
// Brings a model to a settled, repeatable start: settings first, then prepare(), then silent
// blocks, then reset(). Tests that compare two renders depend on both models having gone through
// the same sequence.
std::unique_ptr<TEffect> setUp(std::unique_ptr<TEffect> model,
                               const std::vector<std::pair<int, float>>& settings, float sampleRate)
{
    for (const auto& [index, value] : settings)
        model->setParameter(index, value, false);
    model->prepare(sampleRate, 2, 2);
    // Long enough for every gliding control to arrive (the slowest moves 0.001 of its travel per block).
    SampleBlock silence[2], out[2];
    silence[0].fill(SampleBlock::kFillZeros); // a new block's samples are not initialised
    silence[1].fill(SampleBlock::kFillZeros);
    // At 0.001 of the travel per block, 1000 blocks cover the full way; the other 100 are margin.
    for (int b = 0; b < 1100; ++b)
        model->process(out, silence, 0);
    // Comes last, so that a test starts from the reset state and not from wherever the silent
    // blocks left the model.
    model->reset();
    return model;
}
} // namespace

// Gives the bare model without a guard, so tests built on it see the model's own behaviour, with
// no noise added to its input.
std::unique_ptr<TEffect> ModelHarness::makeModel(const ModelRow& row,
                                                 const std::vector<std::pair<int, float>>& settings,
                                                 float sampleRate)
{
    return setUp(row.create(), settings, sampleRate);
}

// Gives the model inside its GuardedModel, as the factory hands it out. Rows without a type id are
// wrapped here by hand, so tests on numerical robustness treat both sorts alike. The rate is fixed
// at 44.1 kHz.
std::unique_ptr<TEffect> ModelHarness::makeUsersModel(const ModelRow& row,
                                                      const std::vector<std::pair<int, float>>& settings)
{
    auto model = row.typeId != ModelRow::kNoTypeId ? createLibraryModel(row.typeId)
                                                   : std::make_unique<GuardedModel>(row.create());
    return setUp(std::move(model), settings, 44100.0f);
}

std::vector<std::pair<int, float>>
ModelHarness::withOversampling(const ModelRow& row, std::vector<std::pair<int, float>> settings, int setting)
{
    // The entry is appended last and setUp applies the list in order, so it overrides an earlier
    // value for the same index. For a row without oversampling the list comes back unchanged.
    if (row.oversamplingIndex != ModelRow::kNoOversampling)
        settings.emplace_back(row.oversamplingIndex, static_cast<float>(setting));
    return settings;
}

namespace model_render
{
// Feeds the model whole blocks and returns as many samples as went in. The model's state is
// neither reset before nor after, so a second call goes on from the first. Both input channels
// must have the same length, as the first one's size bounds the reads of both.
Stereo renderBlocks(TEffect& model, const Stereo& input)
{
    const int length = static_cast<int>(input.first.size());
    Stereo output{std::vector<float>(input.first.size()), std::vector<float>(input.second.size())};
    SampleBlock in[2], out[2];
    for (int start = 0; start < length; start += kBlockSize)
    {
        const int n = std::min(kBlockSize, length - start);
        for (int i = 0; i < kBlockSize; ++i)
        {
            // The last block is filled up with zeros, because process() takes no length. With
            // blocks of 32, an input of 70 samples takes three calls, the third with 6 real
            // samples and 26 zeros, and only those 6 results are kept.
            in[0][i] = i < n ? input.first[start + i] : 0.0f;
            in[1][i] = i < n ? input.second[start + i] : 0.0f;
        }
        model.process(out, in, 0);
        for (int i = 0; i < n; ++i)
        {
            output.first[start + i] = out[0][i];
            output.second[start + i] = out[1][i];
        }
    }
    return output;
}

// The right channel runs one radian ahead of the left, so a model that swaps or merges the
// channels gives a visibly different result. The phase is computed afresh from n in double, so no
// rounding error builds up over long signals.
Stereo sine(float frequencyHz, float amplitude, float sampleRate, int length)
{
    Stereo s{std::vector<float>(length), std::vector<float>(length)};
    const double w = 2.0 * M_PI * frequencyHz / sampleRate;
    for (int n = 0; n < length; ++n)
    {
        s.first[n] = amplitude * static_cast<float>(std::sin(w * n));
        s.second[n] = amplitude * static_cast<float>(std::sin(w * n + 1.0));
    }
    return s;
}

// The same seed gives the same signal, which lets two models be compared exactly without passing
// the input around. The channels draw in turn from one generator and so differ from each other. An
// amplitude of 0 gives silence, which several tests use.
Stereo noise(float amplitude, int length, unsigned seed)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> uniform(-amplitude, amplitude);
    Stereo s{std::vector<float>(length), std::vector<float>(length)};
    for (int n = 0; n < length; ++n)
    {
        s.first[n] = uniform(generator);
        s.second[n] = uniform(generator);
    }
    return s;
}

// Measures the gain for a steady sine on the left channel. The sampleRate must be the one the
// model was prepared with, otherwise the tone reaches it at another frequency.
double gainDbAt(TEffect& model, float frequencyHz, float sampleRate)
{
    const int length = static_cast<int>(sampleRate / 2);
    const float amplitude = 0.0316f;
    const Stereo out = renderBlocks(model, sine(frequencyHz, amplitude, sampleRate, length));
    double sum = 0.0;
    // The first quarter second is left out so that filters and gain control can settle.
    for (int n = length / 2; n < length; ++n)
        sum += static_cast<double>(out.first[n]) * out.first[n];
    const double rms = std::sqrt(sum / (length - length / 2));
    // A sine's RMS is its amplitude / sqrt(2), so a model that passes its input unchanged gives 0
    // dB. Complete silence gives minus infinity, which callers have to catch.
    return 20.0 * std::log10(rms / (amplitude / std::sqrt(2.0)));
}
} // namespace model_render

namespace
{
using model_render::Stereo;

std::string text(const char* s)
{
    return s == nullptr ? std::string("(none)") : std::string(s);
}

// A row lists one latency per oversampling setting, so the list's length is the number of settings
// to try. A row without oversampling still needs one entry, or the loops over the settings would
// run no checks at all.
int oversamplingSettings(const ModelRow& row)
{
    return static_cast<int>(row.latencies.size());
}

// The host-side wrapper around the model at 44.1 kHz, fed in host blocks of the given lengths (cycled).
Stereo renderThroughWrapper(std::unique_ptr<TEffect> model, const Stereo& input,
                            const std::vector<int>& hostBlocks)
{
    TPublicEffect effect(std::move(model));
    effect.prepare(44100.0f, 2, 2);
    const int length = static_cast<int>(input.first.size());
    Stereo output{std::vector<float>(length), std::vector<float>(length)};
    size_t next = 0;
    for (int start = 0; start < length;)
    {
        // The lengths are used in turn and the last one is cut to what remains. For 1, 5, 31, 33
        // the calls start at samples 0, 1, 6 and 37.
        const int n = std::min(hostBlocks[next++ % hostBlocks.size()], length - start);
        const float* ins[2] = {input.first.data() + start, input.second.data() + start};
        float* outs[2] = {output.first.data() + start, output.second.data() + start};
        effect.process(outs, ins, n);
        start += n;
    }
    return output;
}

bool isSubnormal(float x)
{
    return x != 0.0f && std::fpclassify(x) == FP_SUBNORMAL;
}

TEST_P(ModelHarness, IsMadeByItsCreateAndByItsTypeId)
{
    const ModelRow& row = GetParam();
    auto model = row.create();
    ASSERT_NE(model, nullptr);
    TEffectInfo info;
    const ParameterDescriptor* table = model->getInfo(info);
    // Without a type id there is nothing to ask the factory for, so the test ends once creation
    // and getInfo() have worked.
    if (row.typeId == ModelRow::kNoTypeId)
        return;
    auto byId = createLibraryModel(row.typeId);
    ASSERT_NE(byId, nullptr) << row.typeId;
    auto* guard = dynamic_cast<GuardedModel*>(byId.get());
    ASSERT_NE(guard, nullptr) << "the factory hands out guarded models";
    // The guard has to be opened first, since typeid on the wrapper would name GuardedModel.
    // Applied to references of a polymorphic type, typeid yields the class of the object itself.
    const TEffect& madeById = guard->model();
    const TEffect& madeByRow = *model;
    EXPECT_EQ(typeid(madeById), typeid(madeByRow));
    // Compares pointers, not contents: the factory and the model must give out the very same
    // table.
    EXPECT_EQ(getLibraryParameterDescriptors(row.typeId), table);
}

TEST_P(ModelHarness, ReportsItsTableClassTempoAndLatency)
{
    const ModelRow& row = GetParam();
    for (int setting = 0; setting < oversamplingSettings(row); ++setting)
    {
        // A fresh model for each setting, because the latency it reports depends on the
        // oversampling.
        auto model = makeModel(row, withOversampling(row, {}, setting));
        TEffectInfo info;
        const ParameterDescriptor* table = model->getInfo(info);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(info.descriptors, table);
        EXPECT_EQ(info.parameterCount, static_cast<int>(row.parameters.size()));
        EXPECT_EQ(info.classCode, row.classCode);
        EXPECT_EQ(info.tempoSynced, row.followsTempo ? 1 : 0);
        EXPECT_EQ(info.runsWhenOff, row.runsWhenOff ? 1 : 0);
        EXPECT_EQ(info.sizeHint, 16384 + row.extraSizeHint);
        EXPECT_EQ(info.latencySamples, row.latencies[setting]) << "oversampling setting " << setting;
    }
}

TEST_P(ModelHarness, DescribesEveryParameterAsListed)
{
    const ModelRow& row = GetParam();
    auto model = row.create();
    TEffectInfo info;
    const ParameterDescriptor* table = model->getInfo(info);
    // An ASSERT, because the loop below indexes the row's list with the model's count and would
    // run past its end if the two differed.
    ASSERT_EQ(info.parameterCount, static_cast<int>(row.parameters.size()));
    for (int i = 0; i < info.parameterCount; ++i)
    {
        const DescriptorExpectation& expected = row.parameters[i];
        SCOPED_TRACE("row " + std::to_string(i) + " " + expected.name);
        EXPECT_STREQ(table[i].name, expected.name);
        EXPECT_EQ(text(table[i].unit), text(expected.unit));
        EXPECT_EQ(table[i].kind, expected.kind);
        EXPECT_FLOAT_EQ(table[i].minimum, expected.minimum);
        EXPECT_FLOAT_EQ(table[i].maximum, expected.maximum);
        EXPECT_EQ(table[i].reserved, 0);
    }
}

TEST_P(ModelHarness, RefusesParameterIndicesOutsideItsTable)
{
    const ModelRow& row = GetParam();
    const int count = static_cast<int>(row.parameters.size());
    // Two models prepared alike, of which only one receives the refused calls. If their renders
    // are still equal, the refusals had no effect on the sound.
    auto reference = makeModel(row, row.everyStageOn);
    auto model = makeModel(row, row.everyStageOn);
    for (int index : {-1, count, count + 1000})
    {
        EXPECT_EQ(model->setParameter(index, 0.5f, false), -1.0f) << index;
        EXPECT_EQ(model->setNormalisedParameter(index, 0.5f, false), -1.0f) << index;
    }
    const Stereo input = model_render::noise(0.5f, 4096);
    EXPECT_EQ(model_render::renderBlocks(*model, input), model_render::renderBlocks(*reference, input));
}

TEST_P(ModelHarness, AppliesValuesClampedToTheRowAndPositionsThroughTheRow)
{
    const ModelRow& row = GetParam();
    const int count = static_cast<int>(row.parameters.size());
    // Both models live through all the rows and are rendered equally often. They therefore share
    // one history, and a difference in output can only come from the last parameter change.
    auto model = makeModel(row, row.everyStageOn);
    auto reference = makeModel(row, row.everyStageOn);
    TEffectInfo info;
    const ParameterDescriptor* table = model->getInfo(info);
    const Stereo input = model_render::noise(0.5f, 1024, 3);
    for (int index = 0; index < count; ++index)
    {
        const ParameterDescriptor& d = table[index];
        SCOPED_TRACE("row " + std::to_string(index) + " " + d.name);
        // a row may run from a larger minimum to a smaller maximum
        const float outwards = d.maximum >= d.minimum ? 1000.0f : -1000.0f;
        if (std::find(row.inertIndices.begin(), row.inertIndices.end(), index) != row.inertIndices.end())
        {
            // An inert parameter answers 0 whatever it is given, and the render must show no
            // change.
            EXPECT_EQ(model->setParameter(index, d.maximum + outwards, false), 0.0f);
            EXPECT_EQ(model->setParameter(index, d.minimum, false), 0.0f);
            ASSERT_EQ(model_render::renderBlocks(*model, input),
                      model_render::renderBlocks(*reference, input));
            continue;
        }
        // setParameter returns the position in the row, so a value clamped to the maximum gives 1.
        // The reference is set to the maximum itself, and equal output shows that the clamped
        // value was also the one applied.
        EXPECT_FLOAT_EQ(model->setParameter(index, d.maximum + outwards, false), 1.0f);
        reference->setParameter(index, d.maximum, false);
        ASSERT_EQ(model_render::renderBlocks(*model, input), model_render::renderBlocks(*reference, input));

        // For the two kinds with an off position, no claim is made about values under the minimum.
        const bool clampsBelow = d.kind != ParameterDescriptor::kLinearWithOff &&
                                 d.kind != ParameterDescriptor::kNegativeToPositiveWithOff;
        if (clampsBelow)
        {
            EXPECT_FLOAT_EQ(model->setParameter(index, d.minimum - outwards, false), 0.0f);
            reference->setParameter(index, d.minimum, false);
            ASSERT_EQ(model_render::renderBlocks(*model, input),
                      model_render::renderBlocks(*reference, input));
        }

        // This goes the other way: a position comes in and the value in the row's own units is
        // returned, so a stepped row of 0..4 gives 1 for 0.3. Handing that value to the reference
        // through setParameter must lead to the same sound.
        const float value = model->setNormalisedParameter(index, 0.3f, false);
        EXPECT_FLOAT_EQ(value, d.fromNormalised(0.3f));
        EXPECT_FLOAT_EQ(model->setNormalisedParameter(index, 0.3f, true), value) << "noApply still converts";
        reference->setParameter(index, value, false);
        ASSERT_EQ(model_render::renderBlocks(*model, input), model_render::renderBlocks(*reference, input));
    }
}

TEST_P(ModelHarness, SwitchedOffFollowsTheRuleItsInfoStates)
{
    // A model that passes its input when off gives exactly the input delayed by its latency; one that
    // runs on lets a loud passage die away once the input falls silent.
    const ModelRow& row = GetParam();
    // Used for models that do not run when off. The noise is loud, so any processing still active
    // would be likely to show.
    const Stereo input = model_render::noise(0.8f, 2048);
    for (int setting = 0; setting < oversamplingSettings(row); ++setting)
    {
        SCOPED_TRACE("oversampling setting " + std::to_string(setting));
        auto model = makeModel(row, withOversampling(row, row.everyStageOn, setting));
        TEffectInfo info;
        model->getInfo(info);
        if (info.runsWhenOff != 0)
        {
            constexpr int kSecond = 44100;
            model_render::renderBlocks(*model, model_render::noise(0.8f, kSecond));
            model->setPower(0);
            // Eight seconds of silence are rendered in one go and the last one is examined.
            const Stereo out = model_render::renderBlocks(*model, model_render::noise(0.0f, 8 * kSecond));
            float peak = 0.0f;
            for (const auto* channel : {&out.first, &out.second})
                for (int n = 7 * kSecond; n < 8 * kSecond; ++n)
                {
                    ASSERT_TRUE(std::isfinite((*channel)[n])) << "sample " << n;
                    peak = std::max(peak, std::fabs((*channel)[n]));
                }
            // The limit is -80 dB of full scale, or the row's own floor if that is higher.
            EXPECT_LE(peak, std::max(row.silenceFloor, 1e-4f)) << "after seven seconds of silence";
            continue;
        }
        model->setPower(0);
        const int latency = info.latencySamples;
        const Stereo out = model_render::renderBlocks(*model, input);
        for (int n = 0; n < static_cast<int>(input.first.size()); ++n)
        {
            // With a latency of 3, outputs 0 to 2 are zero and output 3 is input 0 times the gain.
            // Zeros at the start require the delay to be empty, which the reset() in setUp
            // provides. The comparison is exact.
            const float expectedLeft = n < latency ? 0.0f : input.first[n - latency] * row.switchedOffGain;
            const float expectedRight = n < latency ? 0.0f : input.second[n - latency] * row.switchedOffGain;
            ASSERT_EQ(out.first[n], expectedLeft) << "sample " << n;
            ASSERT_EQ(out.second[n], expectedRight) << "sample " << n;
        }
    }
}

TEST_P(ModelHarness, SilenceInGivesSilenceOut)
{
    const ModelRow& row = GetParam();
    // The defaults and the fully switched-on state are both tried, as a stage that is off by
    // default could make a sound of its own.
    for (const auto& settings : {std::vector<std::pair<int, float>>{}, row.everyStageOn})
        for (int setting = 0; setting < oversamplingSettings(row); ++setting)
        {
            auto model = makeModel(row, withOversampling(row, settings, setting));
            const Stereo out = model_render::renderBlocks(*model, model_render::noise(0.0f, 44100));
            float peak = 0.0f;
            for (const auto* channel : {&out.first, &out.second})
                for (float x : *channel)
                    peak = std::max(peak, std::fabs(x));
            // The limit comes from the row: a floor of 0 demands exact silence, a higher one
            // tolerates a residue up to that level.
            EXPECT_LE(peak, row.silenceFloor) << "oversampling setting " << setting;
        }
}

TEST_P(ModelHarness, HardSignalsGiveNoNaNInfinityOrDenormalAsUsersGetTheModel)
{
    const ModelRow& row = GetParam();
    constexpr int kSecond = 44100;
    struct Signal
    {
        const char* name;
        float (*sample)(int n);
    };
    // The squares change sign every 50 or 37 samples, which gives 441 Hz and about 596 Hz. The
    // level of 3.98 is 10^(12 / 20), well beyond full scale.
    const Signal signals[] = {
        {"silence", [](int) { return 0.0f; }},
        {"DC", [](int) { return 1.0f; }},
        {"full-scale square", [](int n) { return (n / 50) % 2 == 0 ? 1.0f : -1.0f; }},
        {"+12 dBFS square", [](int n) { return (n / 37) % 2 == 0 ? 3.98f : -3.98f; }},
    };
    for (const auto& settings : {std::vector<std::pair<int, float>>{}, row.everyStageOn})
        for (int setting = 0; setting < oversamplingSettings(row); ++setting)
            for (const Signal& signal : signals)
            {
                SCOPED_TRACE(std::string(signal.name) + ", oversampling setting " + std::to_string(setting));
                // one second of the signal, then three seconds of silence for the tails to decay
                Stereo input{std::vector<float>(4 * kSecond), std::vector<float>(4 * kSecond)};
                // Only the first second is written; the vectors start out zeroed, so the rest is
                // silent. Both channels are equal, which leaves the side signal of a mid/side
                // model at nothing.
                for (int n = 0; n < kSecond; ++n)
                    input.first[n] = input.second[n] = signal.sample(n);
                // The guarded model is used because the noise that keeps decaying tails out of the
                // subnormal range is added by the guard.
                auto model = makeUsersModel(row, withOversampling(row, settings, setting));
                const Stereo out = model_render::renderBlocks(*model, input);
                for (const auto* channel : {&out.first, &out.second})
                    for (size_t n = 0; n < channel->size(); ++n)
                    {
                        const float x = (*channel)[n];
                        ASSERT_TRUE(std::isfinite(x)) << "sample " << n;
                        ASSERT_FALSE(isSubnormal(x)) << "sample " << n;
                    }
            }
}

TEST_P(ModelHarness, NaNOrInfiniteInputDoesNotPoisonLaterOutputAsUsersGetTheModel)
{
    const ModelRow& row = GetParam();
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    for (const auto& settings : {std::vector<std::pair<int, float>>{}, row.everyStageOn})
        for (int setting = 0; setting < oversamplingSettings(row); ++setting)
            for (float value : bad)
            {
                SCOPED_TRACE(std::to_string(value) + ", oversampling setting " + std::to_string(setting));
                Stereo input = model_render::noise(0.3f, 44100, 5);
                // Each channel gets one bad sample, at neighbouring positions, so each also meets
                // the value while the other is still or again clean.
                input.first[1000] = input.second[1001] = value;
                auto model = makeUsersModel(row, withOversampling(row, settings, setting));
                const Stereo out = model_render::renderBlocks(*model, input);
                // Checking starts about a thousand samples after the bad ones, so this test asks
                // for recovery and leaves the samples just around them open.
                for (const auto* channel : {&out.first, &out.second})
                    for (size_t n = 2048; n < channel->size(); ++n)
                        ASSERT_TRUE(std::isfinite((*channel)[n])) << "sample " << n;
            }
}

TEST_P(ModelHarness, PreparesAtEveryCommonRateWithTheSameResponse)
{
    const ModelRow& row = GetParam();
    auto reference = makeModel(row, row.rateComparisonSettings, 48000.0f);
    const double referenceDb = model_render::gainDbAt(*reference, 1000.0f, 48000.0f);
    // A model that lets nothing through at these settings would give minus infinity, and comparing
    // rates would then mean nothing.
    ASSERT_TRUE(std::isfinite(referenceDb));
    for (float rate : {44100.0f, 96000.0f, 192000.0f})
    {
        auto model = makeModel(row, row.rateComparisonSettings, rate);
        // The same rate goes to makeModel and to gainDbAt, so the tone is 1 kHz each time and only
        // the model's design can shift the result.
        const double gainDb = model_render::gainDbAt(*model, 1000.0f, rate);
        EXPECT_NEAR(gainDb, referenceDb, 0.25) << rate << " Hz"; // dB, 1 kHz at -30 dBFS
    }
}

TEST_P(ModelHarness, GivesTheSameOutputAtAnyHostBlockLength)
{
    const ModelRow& row = GetParam();
    const Stereo input = model_render::noise(0.5f, 20000, 7);
    // The re-blocking wrapper adds one block of latency: its model sees one silent block first. The
    // aligned render gets that block as input too, so both runs hand the model the same blocks (models
    // with free-running modulation are not shift-invariant).
    const int shift = TPublicEffect::kFifoLatency;
    // Input sample n sits at n + shift in this copy, just where the ragged run puts it in its
    // output. Both results can therefore be read at the same index below.
    Stereo delayed = input;
    delayed.first.insert(delayed.first.begin(), shift, 0.0f);
    delayed.second.insert(delayed.second.begin(), shift, 0.0f);
    for (const auto& settings : {std::vector<std::pair<int, float>>{}, row.everyStageOn})
    {
        const Stereo aligned = renderThroughWrapper(makeModel(row, settings), delayed, {32});
        // The lengths lie below, at a multiple of and above 32, and the first is a single sample,
        // so the wrapper must collect input from the start.
        const Stereo ragged =
            renderThroughWrapper(makeModel(row, settings), input, {1, 5, 31, 33, 64, 100, 257});
        // The bound keeps n + shift inside the ragged output, which is as long as the input and so
        // shorter than the aligned one by shift samples. The first shift samples are not compared.
        for (int n = 0; n + shift < static_cast<int>(input.first.size()); ++n)
        {
            ASSERT_NEAR(ragged.first[n + shift], aligned.first[n + shift], 1e-5f) << "sample " << n;
            ASSERT_NEAR(ragged.second[n + shift], aligned.second[n + shift], 1e-5f) << "sample " << n;
        }
    }
}

TEST_P(ModelHarness, ProcessingParameterChangesAndPowerAllocateNothing)
{
    const ModelRow& row = GetParam();
    const int count = static_cast<int>(row.parameters.size());
    {
        // Proves first that the watch counts at all, since a dead counter would make the check for
        // 0 pass for nothing. The braces end this watch before the next one starts.
        AllocationWatch sanity;
        auto probe = std::make_unique<int>(1);
        ASSERT_GT(sanity.count(), 0) << "the watch sees allocations";
    }
    for (int setting = 0; setting < oversamplingSettings(row); ++setting)
    {
        // Built before the watch begins, so construction, prepare() and the settling blocks are
        // free to allocate.
        auto model = makeModel(row, withOversampling(row, row.everyStageOn, setting));
        SampleBlock in[2], out[2];
        in[0].fill(SampleBlock::kFillNoise);
        in[1].fill(SampleBlock::kFillNoise);
        AllocationWatch watch;
        for (int index = 0; index < count; ++index)
        {
            // The rule against allocating is not applied to a change of oversampling, so that row
            // stays as makeModel set it.
            if (index == row.oversamplingIndex)
                continue;
            // Both ends of the travel and two points between them. A power row is moved as well,
            // when the model has one.
            for (float x : {0.0f, 0.37f, 1.0f, 0.5f})
            {
                model->setNormalisedParameter(index, x, false);
                // Three blocks follow each change, so that work the model puts off until
                // processing is counted too.
                for (int b = 0; b < 3; ++b)
                    model->process(out, in, 0);
            }
        }
        model->setPower(0);
        model->process(out, in, 0);
        model->setPower(1); // resets
        model->process(out, in, 0);
        // Covers the whole run since the watch was created, including switching off and the reset
        // on switching back on.
        EXPECT_EQ(watch.count(), 0) << "oversampling setting " << setting;
    }
}
} // namespace
