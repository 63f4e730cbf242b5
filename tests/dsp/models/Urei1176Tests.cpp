/*
 * Tests the Urei1176 compressor model through its public controls, meters and the records that
 * hold its control state and gains. The shared ModelHarness suite runs over a table of settings,
 * while the tests here build a configured model, feed it tones or noise in blocks of kBlockSize,
 * and compare the output or the settled record with expected numbers. Much of the evidence is the
 * record's state, which grows with gain reduction and falls back in silence. Tests on settled
 * behaviour therefore have to render enough blocks before they read it.
 */
#include "ModelHarness.h"

#include "dsp/blocks/SampleBlock.h"
#include "dsp/models/Urei1176.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using PD = ParameterDescriptor;
using U = Urei1176;

// These ranges bound the values used by the tests below, such as 0 to 7 for the attack and release
// positions. Only Input and Output are kLinearWithOff, and the bottom of Input is checked
// separately as a floor.
const std::vector<DescriptorExpectation> kUreiParameters = {
    {"Input", "dB", PD::kLinearWithOff, -48, 0},
    {"Output", "dB", PD::kLinearWithOff, -36, 12},
    {"Attack", "", PD::kLinear, 0, 7},
    {"Release", "", PD::kLinear, 0, 7},
    {"Ratio", "", PD::kStepped, 0, 4},
    {"Side Input", "dB", PD::kLinear, -48, 0},
    {"Side Output", "dB", PD::kLinear, -36, 12},
    {"Side Attack", "", PD::kLinear, 0, 7},
    {"Side Release", "", PD::kLinear, 0, 7},
    {"Side Ratio", "", PD::kStepped, 0, 4},
    {"Mode", "", PD::kStepped, 0, 1},
    {"Parallel", "%", PD::kLinear, 0, 100},
    {"Meter calibration", "dB", PD::kLinear, -36, 0},
    {"Fondo scala meter", "dB", PD::kLinear, 0, 24},
    {"Mid Solo", "", PD::kStepped, 0, 1},
    {"Side Solo", "", PD::kStepped, 0, 1},
    {"Revision", "", PD::kStepped, 0, 2},
    {"Master In Level", "dB", PD::kLinear, -15, 15},
    {"Master Output", "dB", PD::kLinear, -15, 15},
    {"Harmonics", nullptr, PD::kLinear, -15, 15},
    {"LF Sens", "dB", PD::kLinear, 0, 15},
    {"Oversampling", nullptr, PD::kStepped, 0, 2},
    {"Out level post-parallel", nullptr, PD::kStepped, 0, 1}};

// Both rows describe the same model and parameter table and differ in their settings: the first
// drives ratio 4 with revision 0, the second switches Mode to 1 with separate side controls and
// revision 2. The latencies 3 and 4 are the ones the oversampling test below expects for settings
// 1 and 2.
const ModelRow kUreiRows[] = {
    {"Urei1176",
     [] { return Urei1176::create(); },
     406,
     6,
     false,
     kUreiParameters,
     U::kOversampling,
     {0, 3, 4},
     {{U::kInput, -6},
      {U::kRatio, 4},
      {U::kParallel, 70},
      {U::kHarmonics, 10},
      {U::kLfSens, 6},
      {U::kRevision, 0},
      {U::kMasterInLevel, 3}}},
    {"Urei1176MidSide",
     [] { return Urei1176::create(); },
     406,
     6,
     false,
     kUreiParameters,
     U::kOversampling,
     {0, 3, 4},
     {{U::kMode, 1},
      {U::kInput, -6},
      {U::kSideInput, -12},
      {U::kSideRatio, 2},
      {U::kParallel, 70},
      {U::kHarmonics, 10},
      {U::kRevision, 2}}},
};
INSTANTIATE_TEST_SUITE_P(FetCompressor, ModelHarness, ::testing::ValuesIn(kUreiRows), modelRowName);

// Returns the concrete type, not the base pointer that create() gives, so that tests can reach the
// records directly.
std::unique_ptr<U> makeUrei(std::initializer_list<std::pair<int, float>> settings, float rate = 44100.0f,
                            int channels = 2)
{
    auto model = std::make_unique<U>();
    // Settings go in before the sample rate is known, so prepare() has to derive rate-dependent
    // values such as the detector factors from them, and both prepare() and reset() must keep the
    // settings.
    for (const auto& [index, value] : settings)
        model->setParameter(index, value, false);
    model->prepare(rate, channels, channels);
    model->reset();
    return model;
}

// Renders a 1 kHz sine of the amplitude (both channels) for the given blocks and returns the last block.
SampleBlock renderTone(U& model, float amplitude, int blocks, float rate = 44100.0f, int phase = 0)
{
    SampleBlock in[2], out[2];
    const double w = 2.0 * M_PI * 1000.0 / rate;
    for (int b = 0; b < blocks; ++b)
    {
        for (int n = 0; n < kBlockSize; ++n)
        {
            // The phase argument counts blocks, not samples: phase 2 starts the sine at sample 2 *
            // kBlockSize. The angle is computed in double because it grows to thousands of radians
            // over a one-second render, where float would lose precision.
            const float x = amplitude * static_cast<float>(std::sin(w * ((phase + b) * kBlockSize + n)));
            in[0][n] = in[1][n] = x;
        }
        model.process(out, in, 0);
    }
    return out[0];
}

// Converts a record's control state to gain in dB with 1 / (100 s² + 1). A state of 0.05 gives 1 /
// 1.25, about -1.9 dB, and 0.1 gives 1 / 2, about -6 dB. A state of zero or below counts as no
// reduction.
float cellGainDb(double s)
{
    return static_cast<float>(20.0 * std::log10(s > 0.0 ? 1.0 / (100.0 * s * s + 1.0) : 1.0));
}

// Revision changes only the attack: at position 3.5 it is 1.358, 1.138 and 1.050 ms for revisions
// 0, 1 and 2, with the release fixed at 233 ms. Ratio 4 shortens both times to three quarters, for
// example 1.13788 to 0.85341 ms.
TEST(Urei1176, DetectorTimeConstantsFollowTheResistorCapacitorNetwork)
{
    // attack and release positions (units 0..7), ratio, revision -> R C in milliseconds
    const struct
    {
        float attack, release;
        int ratio, revision;
        double attackMs, releaseMs;
    } cases[] = {
        {0.0f, 0.0f, 0, 1, 0.30607, 67.3276},   {3.5f, 3.5f, 0, 1, 1.13788, 233.2361},
        {7.0f, 7.0f, 0, 1, 5.63050, 1098.2812}, {3.5f, 3.5f, 4, 1, 0.85341, 174.9271},
        {3.5f, 3.5f, 0, 0, 1.35788, 233.2361},  {3.5f, 3.5f, 0, 2, 1.04988, 233.2361},
    };
    // Two rates show that the times hold in milliseconds, so the per-sample factors must shrink as
    // the rate rises.
    for (float rate : {44100.0f, 96000.0f})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "attack " << c.attack << " release " << c.release << " ratio "
                                            << c.ratio << " revision " << c.revision << " at " << rate);
            auto model = makeUrei({{U::kAttack, c.attack},
                                   {U::kRelease, c.release},
                                   {U::kRatio, static_cast<float>(c.ratio)},
                                   {U::kRevision, static_cast<float>(c.revision)}},
                                  rate);
            const U::Record& r = model->mainRecord();
            // A factor is the reciprocal of the time constant in samples. An attack of 0.30607 ms
            // at 44100 Hz is about 13.5 samples, so the factor is near 0.074, and this line turns
            // it back into milliseconds. The tolerance is relative, 0.01 %.
            EXPECT_NEAR(1000.0 / (r.attackFactor * rate), c.attackMs, 1e-4 * c.attackMs);
            EXPECT_NEAR(1000.0 / (r.releaseFactor * rate), c.releaseMs, 1e-4 * c.releaseMs);
        }
}

TEST(Urei1176, StaticReductionStartsAtTheDetectorBiasAndGrowsWithInputAndRatio)
{
    // settled reduction (dB) of a 1 kHz sine after one second
    const struct
    {
        float inputDb; // the "Input" control; -24 is unity drive
        int ratio;
        float amplitude;
        float minimumDb, maximumDb;
    } cases[] = {
        {-24.0f, 0, 0.1f, -0.01f, 0.0f},  // peaks 0.1 stay below the 0.32 bias
        {-24.0f, 4, 0.3f, -0.01f, 0.0f},  // 0.53 for all buttons in
        {-24.0f, 0, 0.9f, -8.0f, -3.0f},  // above the bias
        {-12.0f, 0, 0.5f, -14.0f, -4.0f}, // +12 dB drive
        {-12.0f, 2, 0.5f, -20.0f, -8.0f},
        {-12.0f, 4, 0.5f, -16.0f, -8.0f}, // all buttons: a higher bias, a steeper slope
    };
    float previous = 0.0f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "input " << c.inputDb << " ratio " << c.ratio << " amplitude " << c.amplitude);
        auto model = makeUrei({{U::kInput, c.inputDb}, {U::kRatio, static_cast<float>(c.ratio)}});
        // 1378 blocks of 32 samples are 44096 samples, four short of a second at 44100 Hz.
        renderTone(*model, c.amplitude, 1378);
        const float reduction = cellGainDb(model->mainRecord().state);
        EXPECT_GE(reduction, c.minimumDb);
        EXPECT_LE(reduction, c.maximumDb);
        // The comparison depends on the order of the cases: at -12 dB input, ratio 0 must come
        // before ratio 2. The all-buttons setting is left out because its higher bias breaks the
        // simple order by ratio.
        if (c.inputDb == -12.0f && c.ratio < 4)
        {
            EXPECT_LT(reduction, previous) << "a higher ratio reduces more at the same drive";
            previous = reduction;
        }
    }
}

// Charges the detector with a tone, then feeds silence so that only the release acts, and compares
// the remaining share of the state with a one-pole decay.
TEST(Urei1176, ReleaseOfAToneBurstIsTheDetectorTimeConstant)
{
    for (float release : {0.0f, 3.5f, 7.0f})
    {
        SCOPED_TRACE(testing::Message() << "release " << release);
        auto model = makeUrei({{U::kInput, -12}, {U::kRelease, release}});
        renderTone(*model, 0.5f, 700);
        const double start = model->mainRecord().state;
        // Stops here if the tone left less than about 1.9 dB of reduction, since the ratio below
        // would then divide by a value close to zero.
        ASSERT_GT(start, 0.05);
        const double tauSamples = 1.0 / model->mainRecord().releaseFactor;
        // Rounds one time constant down to whole blocks. A release of 67.3276 ms at 44100 Hz is
        // about 2969 samples, hence 92 blocks or 2944 samples, after which about 0.371 of the
        // state remains instead of 0.368.
        const int blocks = static_cast<int>(tauSamples / kBlockSize);
        renderTone(*model, 0.0f, blocks);
        // The exact decay uses the samples really rendered, so the check can be tight at 1e-3; the
        // looser one against 1/e only confirms that the run was about one time constant long.
        const double expected = std::pow(1.0 - model->mainRecord().releaseFactor, blocks * kBlockSize);
        EXPECT_NEAR(model->mainRecord().state / start, expected, 1e-3);
        EXPECT_NEAR(expected, std::exp(-1.0), 0.05);
    }
}

TEST(Urei1176, AttackOfAToneBurstIsFasterAtTheLowestSetting)
{
    // the share of the settled control state that the first 32 samples of a burst reach
    auto firstBlockShare = [](float attack)
    {
        auto model = makeUrei({{U::kInput, -12}, {U::kAttack, attack}, {U::kRatio, 2}});
        renderTone(*model, 0.5f, 1378);
        const double settled = model->mainRecord().state;
        // Clears the control state but has to keep the settings, so the single block that follows
        // starts from rest under the same attack. Without it the state would still be near its
        // settled value and both shares would come out close to 1.
        model->reset();
        renderTone(*model, 0.5f, 1);
        return model->mainRecord().state / settled;
    };
    const double fast = firstBlockShare(0.0f);
    const double slow = firstBlockShare(7.0f);
    // the uncompressed start overshoots the settled state, so even the slow network gets far in 0.7 ms
    EXPECT_GT(fast, 0.95) << "0.3 ms network";
    // An exponential approach to a constant target with 5.6 ms would cover only about 12 % in 32
    // samples; the bounds of 0.5 to 0.85 allow for the much higher target at the start of the
    // burst.
    EXPECT_LT(slow, 0.85) << "5.6 ms network";
    EXPECT_GT(slow, 0.5);
}

TEST(Urei1176, ParallelMixesWetAndDryAndOutputScalesOnlyTheWetWhenPostParallel)
{
    const auto input = model_render::sine(1000.0f, 0.5f, 44100.0f, 8192);
    auto render = [&](std::initializer_list<std::pair<int, float>> settings)
    {
        auto model = makeUrei(settings);
        return model_render::renderBlocks(*model, input);
    };
    // At 0 % parallel the render is the input times the output gain alone, so it also serves as
    // the dry half of the 50 % mix checked below.
    const auto dry = render({{U::kInput, -12}, {U::kParallel, 0}, {U::kOutput, -6}});
    const auto wet = render({{U::kInput, -12}, {U::kParallel, 100}, {U::kOutput, -6}});
    const auto half = render({{U::kInput, -12}, {U::kParallel, 50}, {U::kOutput, -6}});
    // With kOutLevelPostParallel at 1 the output gain no longer reaches the dry signal, so at 0 %
    // parallel the input comes back at its own level. At the default the same render is scaled by
    // -6 dB, about 0.501.
    const auto postDry =
        render({{U::kInput, -12}, {U::kParallel, 0}, {U::kOutput, -6}, {U::kOutLevelPostParallel, 1}});
    const float outputGain = std::pow(10.0f, -6.0f / 20.0f);
    // Skips the start-up samples. A step of 97 is about 2.2 periods of the 1 kHz tone, so
    // successive checks land on different phases.
    for (int n = 4000; n < 8192; n += 97)
    {
        EXPECT_NEAR(dry.first[n], outputGain * input.first[n], 1e-5f);
        EXPECT_NEAR(half.first[n], 0.5f * (wet.first[n] + dry.first[n]), 1e-4f);
        EXPECT_NEAR(postDry.first[n], input.first[n], 1e-5f);
    }
}

TEST(Urei1176, MidSideSendsASumToTheMidRecordAndSolosSilenceTheOther)
{
    // A centred source has no side: the side record never moves and both outputs stay equal.
    auto model = makeUrei({{U::kMode, 1}, {U::kParallel, 100}, {U::kInput, -12}, {U::kSideInput, -12}});
    renderTone(*model, 0.5f, 300);
    EXPECT_GT(model->midRecord().state, 0.05);
    // The side signal is the difference of two identical channels, hence an exact zero is
    // expected. The main record also stays at zero because this mode works on the mid and side
    // records.
    EXPECT_EQ(model->sideRecord().state, 0.0);
    EXPECT_EQ(model->mainRecord().state, 0.0);
    EXPECT_LT(model->getMeterValue(U::kGainReductionMeter), -1.0f);
    EXPECT_FLOAT_EQ(model->getMeterValue(U::kSideGainReductionMeter), 0.0f);

    // Soloing the side of a left-only signal leaves L = -R (side only).
    auto solo = makeUrei({{U::kMode, 1}, {U::kParallel, 100}, {U::kSideSolo, 1}});
    const auto input = model_render::sine(500.0f, 0.2f, 44100.0f, 4096);
    // A signal in one channel has both a mid and a side part, so there is a mid for the solo to
    // silence.
    const model_render::Stereo leftOnly{input.first, std::vector<float>(input.first.size(), 0.0f)};
    const auto soloed = model_render::renderBlocks(*solo, leftOnly);
    double energy = 0.0;
    for (int n = 2000; n < 4096; ++n)
    {
        EXPECT_NEAR(soloed.first[n], -soloed.second[n], 1e-6f);
        energy += soloed.first[n] * soloed.first[n];
    }
    // Silence would also satisfy L = -R, so the energy check makes sure the side really came
    // through.
    EXPECT_GT(energy, 1.0);
}

TEST(Urei1176, OversampledPathDelaysByAboutItsReportedLatency)
{
    const auto input = model_render::sine(300.0f, 0.3f, 44100.0f, 8192);
    for (int setting : {1, 2})
    {
        auto model = makeUrei({{U::kOversampling, static_cast<float>(setting)}});
        TEffectInfo info;
        model->getInfo(info);
        EXPECT_EQ(info.latencySamples, setting == 1 ? 3 : 4);
        const auto out = model_render::renderBlocks(*model, input);
        int bestLag = -1;
        double bestError = 1e30;
        // Searches for the shift of the input that best fits the output. Starting at sample 4000
        // keeps n - lag inside the input, and eight lags are a small part of the 147-sample
        // period, so a match one period away cannot win.
        for (int lag = 0; lag < 8; ++lag)
        {
            double error = 0.0;
            for (int n = 4000; n < 8000; ++n)
                error += std::pow(out.first[n] - input.first[n - lag], 2.0);
            if (error < bestError)
            {
                bestError = error;
                bestLag = lag;
            }
        }
        // One sample of slack is allowed because the search finds only whole-sample delays.
        EXPECT_LE(std::abs(bestLag - info.latencySamples), 1) << "setting " << setting;
    }
}

TEST(Urei1176, MetersReadLevelsReductionAndSaturationAndFallBack)
{
    auto model = makeUrei({{U::kInput, -12}, {U::kParallel, 100}, {U::kHarmonics, 15}});
    renderTone(*model, 0.5f, 700);
    const float reduction = model->getMeterValue(U::kGainReductionMeter);
    EXPECT_LT(reduction, -3.0f);
    // Reading this meter changes it, which is why the first value is stored before the second
    // read. Adding another read in between would shift the values compared.
    EXPECT_GT(model->getMeterValue(U::kGainReductionMeter), reduction) << "each read moves 4 % back to 1";
    EXPECT_GT(model->getMeterValue(U::kInputMeter), -30.0f);
    EXPECT_GT(model->getMeterValue(U::kOutputMeter), -40.0f);
    EXPECT_GT(model->getMeterValue(U::kSaturationMeter), -1000.0f);
    for (int m :
         {U::kSideGainReductionMeter, U::kSideInputMeter, U::kSideOutputMeter, U::kSideSaturationMeter})
        EXPECT_EQ(model->getMeterValue(m), 0.0f) << "left/right mode, meter " << m;
    // An unknown meter index gives 0 rather than an error.
    EXPECT_EQ(model->getMeterValue(99), 0.0f);
    EXPECT_LE(model->getCombinedMeterValue(), 0.0f);

    const float before = model->getMeterValue(U::kInputMeter);
    model->decayMeters(500);
    EXPECT_LT(model->getMeterValue(U::kInputMeter), before - 3.0f);
}

// The bottom of Input is a floor of -76 dB, a gain of about 0.00016, far below the -24 dB that -48
// would give on a scale with unity at -24. Harmonics has its own floor, a drive of 0.001, while
// its value 0 gives a drive of 1.
TEST(Urei1176, LowestControlPositionsGiveTheirFloors)
{
    auto model = makeUrei({});
    model->setNormalisedParameter(U::kInput, 0.0f, false);
    EXPECT_FLOAT_EQ(model->mainRecord().inputGain.value(), std::pow(10.0f, -76.0f / 20.0f));
    model->setNormalisedParameter(U::kHarmonics, 0.0f, false);
    EXPECT_FLOAT_EQ(model->mainRecord().saturation[0].drive().value(), 0.001f);
    model->setParameter(U::kHarmonics, 0.0f, false);
    EXPECT_FLOAT_EQ(model->mainRecord().saturation[1].drive().value(), 1.0f);
}

TEST(Urei1176, StartsWithUnityGainsAndPassesTheDrySignal)
{
    auto model = Urei1176::create();
    const auto input = model_render::noise(0.5f, 2048);
    const auto out = model_render::renderBlocks(*model, input);
    // ASSERT ends the test at the first differing sample instead of reporting up to 2048 failures.
    for (int n = 0; n < 2048; ++n)
        ASSERT_FLOAT_EQ(out.first[n], input.first[n]);
    // create() returns the base type, so the cast is needed to reach the records.
    auto& u = static_cast<U&>(*model);
    EXPECT_FLOAT_EQ(u.sideRecord().inputGain.value(), 1.0f);
    EXPECT_FLOAT_EQ(u.sideRecord().outputGain.value(), 1.0f);
}

// The arrays hold one block each, so the model must not touch a second channel when prepared for
// one.
TEST(Urei1176, ProcessesOneChannel)
{
    auto model = makeUrei({{U::kInput, -12}, {U::kParallel, 100}}, 48000.0f, 1);
    SampleBlock in[1], out[1];
    for (int b = 0; b < 500; ++b)
    {
        for (int n = 0; n < kBlockSize; ++n)
            in[0][n] = 0.5f * std::sin(0.13f * (b * kBlockSize + n));
        model->process(out, in, 0);
    }
    EXPECT_GT(model->mainRecord().state, 0.05);
    EXPECT_GT(model->getMeterValue(U::kInputMeter), -1000.0f);
}
} // namespace

namespace
{
// The shelf gains convert directly: 1.6 is 4.08 dB and 1.23 is 1.80 dB. The 0.6 shelf ends at
// -4.44 dB but is read as -3.87 dB at 20 kHz, not yet on its plateau. A value of -3.01 dB marks
// the corner of a highpass or lowpass.
TEST(Urei1176, RevisionsVoiceTheOutputStage)
{
    // stage mode, input filter gain low and at 20 kHz, output filter gain at 20 Hz and high
    const struct
    {
        int revision;
        int mode;
        float inputLowDb, inputHighDb, outputLowDb, outputHighHz, outputHighDb;
    } cases[] = {
        {0, 1, 4.08f, 0.0f, 0.0f, 20000.0f,
         -3.87f}, // +1.6 low shelf at 46 Hz in, 0.6 high shelf at 9 kHz out
        {1, 0, -3.01f, 0.0f, 0.0f, 17000.0f, -3.01f}, // 9.23 Hz highpass in, 17 kHz lowpass out
        {2, 1, 0.0f, -3.01f, 0.0f, 20000.0f, 1.75f},  // 20 kHz lowpass in, 1.23 high shelf at 3 kHz out
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "revision " << c.revision);
        auto model = makeUrei({{U::kRevision, static_cast<float>(c.revision)}});
        SaturationStage stage = model->mainRecord().saturation[1]; // a copy, for its filter accessors
        EXPECT_EQ(stage.mode(), c.mode);
        auto db = [](const FirstOrderSection& s, float f) { return 20.0f * std::log10(s.magnitudeAt(f)); };
        // Revision 1 is measured at the highpass corner, 9.23 Hz; the others are read at 10 Hz,
        // well below their shelf or lowpass.
        EXPECT_NEAR(db(stage.inputFilter(), c.revision == 1 ? 9.23f : 10.0f), c.inputLowDb, 0.3f);
        EXPECT_NEAR(db(stage.inputFilter(), 20000.0f), c.inputHighDb, 0.3f);
        EXPECT_NEAR(db(stage.outputFilter(), 20.0f), c.outputLowDb, 0.3f);
        EXPECT_NEAR(db(stage.outputFilter(), c.outputHighHz), c.outputHighDb, 0.3f);
    }
}

TEST(Urei1176, BothChannelsShareOneDetectorFedByTheMeanOfTheirKeys)
{
    auto run = [](float left, float right)
    {
        auto model = makeUrei({{U::kInput, -12}});
        SampleBlock in[2], out[2];
        for (int b = 0; b < 300; ++b)
        {
            for (int n = 0; n < kBlockSize; ++n)
            {
                const float x = std::sin(0.1f * static_cast<float>(b * kBlockSize + n));
                in[0][n] = left * x;
                in[1][n] = right * x;
            }
            model->process(out, in, 0);
        }
        return model->mainRecord().state;
    };
    // The three runs have the same mean key amplitude: (0.8 + 0) / 2, (0.4 + 0.4) / 2 and (0 +
    // 0.8) / 2 are all 0.4. A detector that took the louder channel would give the even pair a
    // smaller state.
    const double oneSided = run(0.8f, 0.0f);
    EXPECT_GT(oneSided, 0.01);
    EXPECT_NEAR(run(0.4f, 0.4f), oneSided, 1e-4 * oneSided);
    EXPECT_NEAR(run(0.0f, 0.8f), oneSided, 1e-4 * oneSided);
}
} // namespace
