/*
 * Checks ConsoleTape, a console and a tape machine in one model, together with the two adapters
 * that expose one half each, TTTapeEmulation and TTConsoleEmulation. The harness rows cover what
 * the models have in common, and the tests below cover power switching, the mix level, the meters
 * and the mapping of adapter parameters. Many of them render the same input through two models and
 * demand sample-for-sample equality, with the constant gain of the level stage, 1.02, multiplied
 * in where the reference lacks it.
 */
#include "ModelHarness.h"

#include "dsp/models/CakeTapeSim.h"
#include "dsp/models/ConsoleTape.h"
#include "dsp/models/TTConsoleEmulation.h"
#include "dsp/models/TTTapeEmulation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using PD = ParameterDescriptor;
using C = ConsoleTape;

// Sets the one field that the braced rows below do not spell out. The row is taken and returned by
// value, so the call can wrap a row inside the array initialiser.
ModelRow withSwitchedOffGain(ModelRow row, float gain)
{
    row.switchedOffGain = gain;
    return row;
}

// The bare numbers in the two adapter rows count through the adapter's own parameter list: {0, 9}
// in TTTapeEmulation is Rec Level at 9 dB, and {5, 11} in TTConsoleEmulation is Instance count at
// 11.
const ModelRow kConsoleTapeRows[] = {
    withSwitchedOffGain(
        {"ConsoleTape",
         [] { return ConsoleTape::create(); },
         407,
         1,
         false,
         {{"Console Power", nullptr, PD::kStepped, 0, 1},
          {"Console model", nullptr, PD::kStepped, 0, 2},
          {"Input Trim", "dB", PD::kLinear, -6, 6},
          {"Mic Pre On/Off", nullptr, PD::kStepped, 0, 1},
          {"Mix Level", "dB", PD::kLinearWithOff, -24, 6},
          {"Tolerance On/Off", nullptr, PD::kStepped, 0, 1},
          {"Instance count", nullptr, PD::kStepped, 0, 15},
          {"Meter Input VU/PPM", nullptr, PD::kStepped, 0, 1},
          {"Meter Output VU/PPM", nullptr, PD::kStepped, 0, 1},
          {"Tape Power", nullptr, PD::kStepped, 0, 1},
          {"Rec Level", "dB", PD::kLinear, -24, 24},
          {"Play Back Level", "dB", PD::kLinear, -24, 24},
          {"Tape Speed", nullptr, PD::kStepped, 0, 2},
          {"Bias", nullptr, PD::kStepped, 0, 1},
          {"Wow Flutter", nullptr, PD::kLinear, 0, 100},
          {"Meter Tape VU/PPM", nullptr, PD::kStepped, 0, 1},
          {"Meter Tape In/Out", nullptr, PD::kStepped, 0, 1},
          {"Meter calibration", "dB", PD::kLinear, -36, 0},
          {"Fondo scala meter", "dB", PD::kLinear, 0, 24},
          {"Oversampling", nullptr, PD::kStepped, 0, 1}},
         C::kOversampling,
         {0, 4},
         // wow runs on its own clock, which the block-length check cannot line up (the tape's tests cover it)
         {{C::kConsoleModel, 2},
          {C::kInputTrim, 3},
          {C::kMicPre, 1},
          {C::kInstance, 4},
          {C::kRecLevel, 6},
          {C::kTapeSpeed, 2},
          {C::kBias, 1}},
         1e-8f},
        C::kLevelStageGain),
    {"TTTapeEmulation",
     [] { return TTTapeEmulation::create(); },
     ModelRow::kNoTypeId,
     1,
     false,
     {{"Rec Level", "dB", PD::kLinear, -24, 24},
      {"Play Back Level", "dB", PD::kLinear, -24, 24},
      {"Tape Speed", nullptr, PD::kStepped, 0, 2},
      {"Bias", nullptr, PD::kStepped, 0, 1},
      {"Wow Flutter", nullptr, PD::kLinear, 0, 100}},
     ModelRow::kNoOversampling,
     {0},
     {{0, 9}, {1, -3}, {2, 1}, {3, 1}},
     1e-8f},
    {"TTConsoleEmulation",
     [] { return TTConsoleEmulation::create(); },
     ModelRow::kNoTypeId,
     1,
     false,
     {{"Console model", nullptr, PD::kStepped, 0, 2},
      {"Input Trim", "dB", PD::kLinear, -6, 6},
      {"Mic Pre On/Off", nullptr, PD::kStepped, 0, 1},
      {"Mix Level", "dB", PD::kLinearWithOff, -24, 6},
      {"Tolerance On/Off", nullptr, PD::kStepped, 0, 1},
      {"Instance count", nullptr, PD::kStepped, 0, 15},
      {"Meter Input VU/PPM", nullptr, PD::kStepped, 0, 1},
      {"Meter Output VU/PPM", nullptr, PD::kStepped, 0, 1}},
     ModelRow::kNoOversampling,
     {0},
     {{0, 1}, {1, 4}, {2, 1}, {3, -3}, {5, 11}},
     1e-8f},
};
INSTANTIATE_TEST_SUITE_P(ConsoleWithTape, ModelHarness, ::testing::ValuesIn(kConsoleTapeRows), modelRowName);

// Builds the model types of this file in the same way, settings first, then prepare at 44.1 kHz,
// then reset. Comparisons between an adapter and its reference rely on both having gone through
// this same sequence.
template <typename Model>
std::unique_ptr<Model> make(std::initializer_list<std::pair<int, float>> settings, int channels = 2)
{
    auto model = std::make_unique<Model>();
    for (const auto& [index, value] : settings)
        model->setParameter(index, value, false);
    model->prepare(44100.0f, channels, 2);
    model->reset();
    return model;
}

// Works on its own copy, so the caller's input stays usable. It is a single float multiplication
// per sample, which is what lets the results be compared exactly.
model_render::Stereo scaled(model_render::Stereo s, float gain)
{
    for (auto* channel : {&s.first, &s.second})
        for (float& x : *channel)
            x *= gain;
    return s;
}

// Rec Level and Mix Level are set away from 0 dB so that a stage left running would change the
// samples. Power is switched after prepare, which also covers the change on a live model.
TEST(ConsoleTape, SwitchedOffPowersDownEveryStageAndLeavesTheInputTimesTheLevelStage)
{
    const auto input = model_render::noise(0.6f, 4096);
    for (float oversampling : {0.0f, 1.0f})
    {
        auto model = make<C>({{C::kRecLevel, 12}, {C::kMixLevel, -12}, {C::kOversampling, oversampling}});
        model->setPower(0);
        EXPECT_EQ(model->tapeMachine().isEnabled(), 0);
        const auto out = model_render::renderBlocks(*model, input);
        // Oversampling delays the output by 4 samples even when switched off, so output sample 4
        // is compared with input sample 0 and the first four are skipped.
        const int delay = oversampling > 0 ? 4 : 0;
        for (int n = delay; n < 4096; ++n)
            ASSERT_EQ(out.first[n], input.first[n - delay] * 1.02f) << "sample " << n;

        model->setPower(1);
        EXPECT_EQ(model->tapeMachine().isEnabled(), 1) << "switching on restores the tape switch";
        EXPECT_NE(model_render::renderBlocks(*model, input).first, scaled(input, 1.02f).first);
    }
}

TEST(ConsoleTape, ConsolePowerOffIgnoresTheMixLevelAndMixLevelOffSilencesTheBus)
{
    const auto input = model_render::noise(0.6f, 4096);
    // A Mix Level of -20 dB would cut the bus to a tenth if the unpowered console still applied
    // it.
    auto unpowered = make<C>({{C::kConsolePower, 0}, {C::kTapePower, 0}, {C::kMixLevel, -20}});
    EXPECT_EQ(model_render::renderBlocks(*unpowered, input), scaled(input, 1.02f));

    auto off = make<C>({{C::kMixLevel, -1000}});
    // -1000 lies far below the -24 dB end of the range and stands for off, which setParameter
    // answers with position 0.
    EXPECT_EQ(off->setParameter(C::kMixLevel, -1000, false), 0.0f);
    const auto out = model_render::renderBlocks(*off, input);
    float peak = 0.0f;
    // The first 2048 samples are left out, so silence is demanded of the second half alone.
    for (size_t n = 2048; n < out.first.size(); ++n)
        peak = std::max(peak, std::fabs(out.first[n]));
    EXPECT_LT(peak, 1e-6f);
}

// Meter 1 must repeat meter 3 with the source at 0 and meter 4 with the source at 1. An index of 5
// is answered with 0.
TEST(ConsoleTape, TapeMeterFollowsTheTapeInputsOrItsOwnOutputMeter)
{
    for (float source : {0.0f, 1.0f})
    {
        auto model = make<C>({{C::kTapeMeterSource, source}, {C::kRecLevel, -12}});
        model_render::renderBlocks(*model, model_render::sine(1000.0f, 0.5f, 44100.0f, 8192));
        EXPECT_FLOAT_EQ(model->getMeterValue(1), model->getMeterValue(source > 0 ? 4 : 3)) << source;
        // Signal must have reached the output meter, so the equality is not one between idle
        // readings.
        EXPECT_GT(model->getMeterValue(4), -60.0f);
    }
    auto model = make<C>({});
    EXPECT_EQ(model->getMeterValue(5), 0.0f);
}

// The reference is a bare CakeTapeSim with the same record level, speed and bias. It has no level
// stage, so its output is scaled by 1.02 before the exact comparison.
TEST(TTTapeEmulation, SoundsAsTheTapeMachineAloneTimesTheLevelStage)
{
    const auto input = model_render::sine(700.0f, 0.4f, 44100.0f, 8192);
    auto adapter = make<TTTapeEmulation>({{0, 9}, {2, 1}, {3, 1}});
    auto tape = make<CakeTapeSim>(
        {{CakeTapeSim::kRecLevel, 9}, {CakeTapeSim::kTapeSpeed, 1}, {CakeTapeSim::kBias, 1}});
    EXPECT_EQ(model_render::renderBlocks(*adapter, input),
              scaled(model_render::renderBlocks(*tape, input), 1.02f));
    EXPECT_LT(adapter->innerModel().channelStage().meter(0).level(), 1e-5f) << "console stages unpowered";
}

// Each adapter passes over the power switch of its half. Console row 0 is Console Power, so
// adapter row 3, Mix Level, lands on 1 + 3 = 4; row 9 is Tape Power, so the tape rows start at 10.
TEST(TTConsoleEmulation, MapsItsRowsOntoTheConsoleRowsWithTheTapeSwitchedOff)
{
    for (int i = 0; i < TTConsoleEmulation::kParameterCount; ++i)
        EXPECT_EQ(TTConsoleEmulation::innerIndexOf(i), 1 + i);
    for (int i = 0; i < TTTapeEmulation::kParameterCount; ++i)
        EXPECT_EQ(TTTapeEmulation::innerIndexOf(i), 10 + i);

    const auto input = model_render::noise(0.5f, 8192, 4);
    auto adapter = make<TTConsoleEmulation>({{0, 1}, {1, 4}, {3, -6}});
    auto reference =
        make<C>({{C::kTapePower, 0}, {C::kConsoleModel, 1}, {C::kInputTrim, 4}, {C::kMixLevel, -6}});
    EXPECT_EQ(model_render::renderBlocks(*adapter, input), model_render::renderBlocks(*reference, input));
    EXPECT_EQ(adapter->innerModel().tapeMachine().isEnabled(), 0);
}
} // namespace
