/*
 * Runs a valve distortion model through the shared parameterised harness and then through tests of
 * its own. Most of them start from makeValve, which applies the settings, prepares the model and
 * lets it settle on silence, so that what follows measures steady behaviour. Results come either
 * from rendered audio or from accessors such as driveGainTarget(), compared with the formula
 * worked out again in the test. The type-change and mono tests call process() themselves, because
 * they check state block by block.
 */
#include "ModelHarness.h"

#include "dsp/blocks/SampleBlock.h"
#include "dsp/models/TTCultureVulture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using PD = ParameterDescriptor;
using V = TTCultureVulture;

const ModelRow kValveRows[] = {
    {"TTCultureVulture",
     [] { return TTCultureVulture::create(); },
     329,
     6,
     false,
     {{"Drive", "dB", PD::kLinear, -12, 18},
      {"Overdrive", nullptr, PD::kStepped, 0, 1},
      {"Dist Type", nullptr, PD::kStepped, 0, 9},
      {"Bias", nullptr, PD::kLinear, 1, 11},
      {"Filter", nullptr, PD::kStepped, 0, 2},
      {"Level", "dB", PD::kLinear, -15, 15},
      {"Output Damping", nullptr, PD::kStepped, 0, 1},
      {"Parallel", "%", PD::kLinear, 0, 100},
      {"Meter calibration", "dB", PD::kLinear, -36, 0},
      {"Fondo scala meter", "dB", PD::kLinear, 0, 24},
      {"Filter HPF", nullptr, PD::kStepped, 0, 2}},
     ModelRow::kNoOversampling,
     {4},
     {{V::kDrive, 12},
      {V::kOverdrive, 1},
      {V::kDistType, 5},
      {V::kBias, 6},
      {V::kFilter, 1},
      {V::kOutputDamping, 1},
      {V::kParallel, 70},
      {V::kFilterHpf, 1}},
     1e-6f}, // the shaper's operating point never drifts below 1e-6
};
INSTANTIATE_TEST_SUITE_P(ValveDistortion, ModelHarness, ::testing::ValuesIn(kValveRows), modelRowName);

// Settings go in before prepare, and the silent blocks then run out the type fade. Both halves of
// the fade last 0.32 s, 14112 samples at 44.1 kHz, which 1000 blocks cover if a block holds at
// least 15 samples.
std::unique_ptr<V> makeValve(std::initializer_list<std::pair<int, float>> settings, float rate = 44100.0f)
{
    auto model = std::make_unique<V>();
    for (const auto& [index, value] : settings)
        model->setParameter(index, value, false);
    model->prepare(rate, 2, 2);
    SampleBlock silence[2], out[2];
    silence[0].fill(SampleBlock::kFillZeros);
    silence[1].fill(SampleBlock::kFillZeros);
    for (int b = 0; b < 1000; ++b) // let the type fade and the gains settle
        model->process(out, silence, 0);
    // Clears what the warm-up left behind without undoing it: callers read activeType() and the
    // gain targets straight afterwards and expect the requested settings.
    model->reset();
    return model;
}

// Covers the half-open range [from, to), so to must be greater than from. Summing in double limits
// the rounding over thousands of small squares.
double rms(const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t n = from; n < to; ++n)
        sum += double(x[n]) * x[n];
    return std::sqrt(sum / double(to - from));
}

TEST(TTCultureVulture, ANewInstanceSoundsAtLevelZeroDecibelsWithoutSettingTheLevel)
{
    auto fresh = V::create();
    const auto out = model_render::renderBlocks(*fresh, model_render::sine(500.0f, 0.3f, 44100.0f, 8192));
    EXPECT_GT(rms(out.first, 4096, 8192), 0.01);
    auto set = makeValve({{V::kLevel, 0}});
    auto unset = makeValve({});
    const auto input = model_render::noise(0.3f, 8192);
    EXPECT_EQ(model_render::renderBlocks(*unset, input), model_render::renderBlocks(*set, input));
}

TEST(TTCultureVulture, ParallelZeroGivesTheHighPassedInputTimesTheLevelWhateverTheDistortion)
{
    const auto input = model_render::noise(0.5f, 8192, 9);
    auto reference = makeValve({{V::kParallel, 0}});
    const auto dry = model_render::renderBlocks(*reference, input);
    auto driven = makeValve({{V::kParallel, 0}, {V::kDrive, 18}, {V::kOverdrive, 1}, {V::kDistType, 8}});
    // Exact equality is possible because at Parallel 0 nothing of the distorted path may reach the
    // output; drive, overdrive and type can change without moving a single bit.
    EXPECT_EQ(model_render::renderBlocks(*driven, input), dry);
    for (float levelDb : {-15.0f, -6.0f, 6.0f, 15.0f})
    {
        auto model = makeValve({{V::kParallel, 0}, {V::kLevel, levelDb}});
        EXPECT_NEAR(model_render::gainDbAt(*model, 1000.0f, 44100.0f), levelDb, 0.1) << levelDb;
    }
}

TEST(TTCultureVulture, OutputDampingLowersTheWetScaleByTwentyDecibels)
{
    // The full 20 dB, a factor of 0.1, shows only while the output is all wet, so the test relies
    // on Parallel's default adding no dry signal.
    for (int type : {0, 4, 9})
    {
        // a quiet input keeps the shaper on its straight part
        auto open = makeValve({{V::kDistType, float(type)}, {V::kDrive, -12}});
        auto damped = makeValve({{V::kDistType, float(type)}, {V::kDrive, -12}, {V::kOutputDamping, 1}});
        const double difference = model_render::gainDbAt(*damped, 1000.0f, 44100.0f) -
                                  model_render::gainDbAt(*open, 1000.0f, 44100.0f);
        EXPECT_NEAR(difference, -20.0, 0.1) << "type " << type;
    }
}

TEST(TTCultureVulture, BiasReadsTheTypeTablesBetweenNeighbouringColumns)
{
    struct Case
    {
        int type;
        float bias;      // in units, 1..11
        float makeup;    // interpolated makeup
        float driveRaw;  // interpolated drive D
        float driveHead; // D of column 0
    };
    // The table position is r = 0.99 x (bias - 1), and its fraction weights the two columns around
    // it. Bias 6 gives 4.95, so column 4 counts 0.05 and column 5 counts 0.95; bias 11 gives 9.9,
    // so column 10 never counts more than 0.9. Bias 1 reads column 0 alone.
    const Case cases[] = {
        {0, 1.0f, 65.0f, 22.3f, 22.3f},
        {0, 11.0f, 0.1f * 46.5f + 0.9f * 44.5f, 0.1f * 1.57f + 0.9f * 0.9f, 22.3f},
        {2, 11.0f, 0.1f * 0.98f + 0.9f * 0.77f, 0.1f * 0.0455f + 0.9f * 0.0175f, 3.612f},
        {9, 6.0f, 0.05f * 24.0f + 0.95f * 20.0f, 0.05f * 6.25f + 0.95f * 5.0f, 51.6f}, // r = 4.95
        {4, 1.0f, 94.0f, 72.8f, 72.8f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("type " + std::to_string(c.type) + ", bias " + std::to_string(c.bias));
        auto model = makeValve({{V::kDistType, float(c.type)}, {V::kBias, c.bias}});
        EXPECT_EQ(model->activeType(), c.type);
        EXPECT_NEAR(model->makeupTarget(), c.makeup, 1e-4f * c.makeup);
        // The drive is bent relative to column 0, so at bias 1 the power drops out: type 0 keeps x
        // = 22.3 and the target is 8.8 x 22.3 x 0.2239 x 0.4, about 17.6.
        const float x = std::pow(c.driveRaw / c.driveHead, 0.7f) * c.driveHead;
        EXPECT_NEAR(model->driveGainTarget(), 8.8f * x * std::pow(10.0f, -0.65f) * 0.4f, 1e-4f * x);
    }
    auto overdriven = makeValve({{V::kOverdrive, 1}, {V::kDrive, 6}});
    // Overdrive replaces the factor 8.8 with 160, and 6 dB of drive multiplies by 10^0.3, about 2.
    // Type and bias stay at their defaults, which is why 22.3, column 0 of type 0, appears unbent.
    EXPECT_NEAR(overdriven->driveGainTarget(),
                std::pow(10.0f, 0.3f) * 160.0f * 22.3f * std::pow(10.0f, -0.65f) * 0.4f, 1e-2f);
}

TEST(TTCultureVulture, ChangingTheTypeFadesOutOverTwentyMillisecondsSwitchesAndReturnsOverThreeHundred)
{
    for (float rate : {44100.0f, 96000.0f})
    {
        SCOPED_TRACE(rate);
        auto model = makeValve({}, rate);
        SampleBlock in[2], out[2];
        in[0].fill(SampleBlock::kFillNoise);
        in[1] = in[0];
        model->setParameter(V::kDistType, 6, false);
        model->setParameter(V::kDistType, 3, false); // during the fade-out: taken when it ends
        const int outBlocks = static_cast<int>(std::ceil(0.02f * rate / kBlockSize));
        const int inBlocks = static_cast<int>(std::ceil(0.3f * rate / kBlockSize));
        int blocks = 0;
        // The limit of ten times the expected length turns a fade that never ends into a failed
        // count instead of an endless loop.
        while (model->fadeState() != V::kFadingIn && blocks < 10 * outBlocks)
        {
            EXPECT_EQ(model->activeType(), 0);
            model->process(out, in, 0);
            ++blocks;
        }
        EXPECT_NEAR(blocks, outBlocks, 1);
        EXPECT_EQ(model->fadeGain(), 0.0f);
        EXPECT_EQ(model->activeType(), 3);
        EXPECT_LT(out[0].peak(), 1e-3f) << "silent at the switch";
        blocks = 0;
        while (model->fadeState() != V::kSteady && blocks < 10 * inBlocks)
        {
            model->process(out, in, 0);
            ++blocks;
        }
        EXPECT_NEAR(blocks, inBlocks, 1);
        EXPECT_EQ(model->fadeGain(), 1.0f);
    }
}

TEST(TTCultureVulture, AMonoInputGivesIdenticalStereoOutputsAndTheMeterFollowsTheDrive)
{
    auto model = std::make_unique<V>();
    model->prepare(44100.0f, 1, 2);
    model->reset();
    SampleBlock in[2], out[2];
    for (int b = 0; b < 200; ++b)
    {
        in[0].fill(SampleBlock::kFillNoise);
        // Silence in the second input shows up any use of it: the model was prepared with one
        // input, so both outputs must come from in[0].
        in[1].fill(SampleBlock::kFillZeros);
        model->process(out, in, 0);
        for (int i = 0; i < kBlockSize; ++i)
            ASSERT_EQ(out[1][i], out[0][i]);
    }
    const float driven = model->getMeterValue(0);
    EXPECT_GT(driven, -60.0f);
    EXPECT_EQ(model->getMeterValue(1), 0.0f);
    model->decayMeters(1000);
    EXPECT_LT(model->getMeterValue(0), driven);
}
} // namespace
