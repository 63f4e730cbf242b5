/*
 * Measures a compressor model by rendering test signals and reading the gain reduction from its
 * core, in decibels at or below zero. A table row also puts the model through the shared harness.
 * The remaining tests check the core's coefficients, or the reduction as it builds up, settles and
 * decays. The control state stays in the model between calls, so a second measurement either
 * resets it first or deliberately continues from it.
 */
#include "ModelHarness.h"

#include "dsp/blocks/SampleBlock.h"
#include "dsp/models/AltecCompr.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using PD = ParameterDescriptor;
using A = AltecCompr;

const ModelRow kAltecRows[] = {
    {"AltecCompr",
     [] { return AltecCompr::create(); },
     ModelRow::kNoTypeId,
     6,
     false,
     {{"Sustain", "dB", PD::kLinear, 0, 36},
      {"Release", "sec", PD::kLogarithmic, 0.4f, 2.5f},
      {"Ratio", nullptr, PD::kLinear, 0, 10},
      {"Level", "dB", PD::kLinear, -24, 0}},
     ModelRow::kNoOversampling,
     {0},
     {{A::kSustain, 24}, {A::kRatio, 10}, {A::kLevel, -6}, {A::kRelease, 0.5f}}},
};
INSTANTIATE_TEST_SUITE_P(ProgramCompressor, ModelHarness, ::testing::ValuesIn(kAltecRows), modelRowName);

// Parameters left out keep their start values, which the last test pins to sustain 0, release 1,
// ratio 5 and level 0.
std::unique_ptr<A> makeAltec(std::initializer_list<std::pair<int, float>> settings, float rate = 44100.0f)
{
    auto model = std::make_unique<A>();
    for (const auto& [index, value] : settings)
        model->setParameter(index, value, false);
    model->prepare(rate, 2, 2);
    model->reset();
    return model;
}

// Gain reduction in dB after half a second of a 1 kHz sine at the level.
float settledReductionDb(A& model, float amplitude, float rate = 44100.0f)
{
    // Half a second is rate / 2 samples, 22050 at 44.1 kHz. The model is not reset afterwards, so
    // a caller can go on from the settled state.
    model_render::renderBlocks(model,
                               model_render::sine(1000.0f, amplitude, rate, static_cast<int>(rate / 2)));
    return model.core().levelDb();
}

TEST(AltecCompr, RatioSweepsTheSlopeFromOneToFive)
{
    const struct
    {
        float ratio;
        float slope;
    } cases[] = {{0.0f, 1.0f}, {2.5f, 2.0f}, {5.0f, 3.0f}, {10.0f, 5.0f}};
    for (const auto& c : cases)
    {
        auto model = makeAltec({{A::kRatio, c.ratio}});
        // The core stores the slope negated. The cases follow 1 + 0.4 * ratio, for example 1 + 0.4
        // * 2.5 = 2.
        EXPECT_FLOAT_EQ(-model->core().slope, c.slope) << "ratio " << c.ratio;
    }
}

TEST(AltecCompr, FixesThresholdAttackAndKeyHighpassAtEveryRate)
{
    for (float rate : {44100.0f, 48000.0f, 96000.0f})
    {
        auto model = makeAltec({}, rate);
        const LevelCompressorCore& core = model->core();
        EXPECT_FLOAT_EQ(core.thresholdDb, -9.0f);
        EXPECT_NEAR(core.threshold, std::pow(10.0f, -0.45f), 1e-6f);
        // Raised to the number of samples in 20 ms, 882 at 44.1 kHz, this per-sample coefficient
        // gives 10^-2, a decay to 1 % in that time.
        EXPECT_NEAR(core.attack, std::pow(10.0f, -2.0f / (rate * 0.02f)), 1e-7f) << rate;
        // sqrt(0.5) is -3 dB, which puts the corner of the key filter at 200 Hz.
        EXPECT_NEAR(core.detectorHighpass[0].magnitudeAt(200.0f), std::sqrt(0.5f), 0.01f) << rate;
        EXPECT_EQ(core.linearMode, 0);
    }
}

TEST(AltecCompr, ReleaseIsAnEFoldingTimeInSecondsAtEveryRate)
{
    // After a loud burst the reduction (in dB, proportional to the control state) decays by e^-t/T in
    // silence.
    const struct
    {
        float releaseSeconds;
        float rate;
    } cases[] = {{0.4f, 44100.0f}, {1.0f, 48000.0f}, {2.5f, 44100.0f}, {0.4f, 96000.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.releaseSeconds << " s at " << c.rate << " Hz");
        auto model = makeAltec({{A::kSustain, 12}, {A::kRelease, c.releaseSeconds}}, c.rate);
        const float start = settledReductionDb(*model, 0.9f, c.rate);
        // The decay is checked as a ratio to start, so start has to be clearly away from zero.
        ASSERT_LT(start, -3.0f);
        const int blocks = static_cast<int>(c.releaseSeconds * c.rate / kBlockSize);
        SampleBlock silence[2], out[2];
        silence[0].fill(SampleBlock::kFillZeros);
        silence[1].fill(SampleBlock::kFillZeros);
        for (int b = 0; b < blocks; ++b)
            model->process(out, silence, 0);
        // The cast above drops part of a block, so the elapsed time is worked out from the blocks.
        // With 32 samples each, 0.4 s at 44.1 kHz becomes 551 blocks or 0.3998 s.
        const double seconds = blocks * kBlockSize / c.rate;
        EXPECT_NEAR(model->core().levelDb() / start, std::exp(-seconds / c.releaseSeconds), 0.002);
    }
}

TEST(AltecCompr, StaticCurveReducesOnlyAboveTheThresholdAndMoreWithRatioAndSustain)
{
    const struct
    {
        float sustainDb;
        float ratio;
        float amplitude;
        // Reduction is negative, so minimumDb is the strongest one allowed. The last three ranges
        // share no more than the bound -6, which fixes the order of their results as ratio and
        // then sustain go up.
        float minimumDb, maximumDb; // settled reduction
    } cases[] = {
        {0.0f, 5.0f, 0.1f, -0.01f, 0.0f},  // -20 dBFS: below the key threshold
        {0.0f, 5.0f, 0.25f, -0.01f, 0.0f}, // -12 dBFS sine peaks stay below -9 dB after the 200 Hz key filter
        {12.0f, 0.0f, 0.5f, -6.0f, -1.0f},    {12.0f, 10.0f, 0.5f, -12.0f, -6.0f},
        {24.0f, 10.0f, 0.5f, -25.0f, -17.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "sustain " << c.sustainDb << " ratio " << c.ratio << " amplitude " << c.amplitude);
        auto model = makeAltec({{A::kSustain, c.sustainDb}, {A::kRatio, c.ratio}});
        const float reduction = settledReductionDb(*model, c.amplitude);
        EXPECT_GE(reduction, c.minimumDb);
        EXPECT_LE(reduction, c.maximumDb);
    }
}

TEST(AltecCompr, AttackSettlesATenDecibelStepWithinTensOfMilliseconds)
{
    auto model = makeAltec({{A::kSustain, 24}, {A::kRatio, 10}});
    const float settled = settledReductionDb(*model, 0.5f);
    // The settled value is measured first. The reset then removes that reduction, so the burst has
    // to build it up again.
    model->reset();
    // time until the reduction of a burst from silence reaches 90 % of the settled value
    const auto burst = model_render::sine(1000.0f, 0.5f, 44100.0f, 44100 / 2);
    SampleBlock in[2], out[2];
    int blocks = 0;
    // Both sides are negative: with a settled value of -20 dB the loop runs until the level is
    // down to -18 dB. The assertion inside ends the test before the burst is read past its end.
    for (int start = 0; model->core().levelDb() > 0.9f * settled; start += kBlockSize, ++blocks)
    {
        ASSERT_LT(start + kBlockSize, static_cast<int>(burst.first.size()));
        for (int n = 0; n < kBlockSize; ++n)
        {
            in[0][n] = burst.first[start + n];
            in[1][n] = burst.second[start + n];
        }
        model->process(out, in, 0);
    }
    const double ms = 1000.0 * blocks * kBlockSize / 44100.0;
    // Time is counted in whole blocks, about 0.73 ms for 32 samples, so this bound asks for at
    // least one.
    EXPECT_GT(ms, 0.5);
    EXPECT_LT(ms, 40.0);
}

TEST(AltecCompr, LevelScalesTheOutputAndAKeyInputDrivesTheReduction)
{
    auto loud = makeAltec({{A::kLevel, -12}});
    auto unity = makeAltec({});
    // An amplitude of 0.05 is -26 dBFS, under the -9 dB threshold, so neither model reduces and
    // the outputs differ by the level alone: 10^-0.6 = 0.251.
    const auto input = model_render::sine(1000.0f, 0.05f, 44100.0f, 8192);
    const auto a = model_render::renderBlocks(*loud, input);
    const auto b = model_render::renderBlocks(*unity, input);
    EXPECT_NEAR(a.first[8000] / b.first[8000], std::pow(10.0f, -12.0f / 20.0f), 1e-4f);

    // a quiet program keyed by a loud external key is reduced
    auto keyed = makeAltec({{A::kSustain, 12}});
    SampleBlock blocks[3], out[2];
    for (int b = 0; b < 600; ++b)
    {
        for (int n = 0; n < kBlockSize; ++n)
        {
            blocks[0][n] = blocks[1][n] = 0.01f;
            // The key is a square wave with a period of 16 samples, about 2756 Hz, because the 200
            // Hz highpass would remove a constant one. The program at -40 dBFS is too quiet to
            // cause the reduction itself.
            blocks[2][n] = (n % 16 < 8) ? 0.9f : -0.9f;
        }
        keyed->process(out, blocks, 1);
    }
    EXPECT_LT(keyed->core().levelDb(), -3.0f);
}

TEST(AltecCompr, StartsFromDefinedValuesWithoutPrepareOrParameterCalls)
{
    // The same output as a model whose every control was set to the start values and prepared.
    auto fresh = AltecCompr::create();
    auto configured = makeAltec({{A::kSustain, 0}, {A::kRelease, 1.0f}, {A::kRatio, 5}, {A::kLevel, 0}});
    const auto input = model_render::noise(0.9f, 8192);
    const auto a = model_render::renderBlocks(*fresh, input);
    const auto b = model_render::renderBlocks(*configured, input);
    // The comparison is exact, so a start value that differs even slightly from the configured one
    // and reaches the output fails it.
    EXPECT_EQ(a, b);
    for (float x : a.first)
        ASSERT_TRUE(std::isfinite(x));
    EXPECT_LT(static_cast<A&>(*fresh).core().levelDb(), -0.5f) << "full-scale noise is compressed";
}
} // namespace
