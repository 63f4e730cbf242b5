/*
 * Checks a vocal channel strip of nine sections, mostly by soloing a section and comparing its
 * output with the same blocks wired up by hand. makeStrip applies settings before the strip is
 * prepared, and renderChain runs a hand-built reference over the same input. Other tests read
 * state instead of sound: equaliser curves against analog formulas, meters, display data, latency
 * and allocation counts. Space responses load apart from the block call, so tests that depend on
 * one wait with finishLoading or render offline.
 */
#include "ModelHarness.h"

#include "dsp/blocks/SampleBlock.h"
#include "dsp/filters/EqualiserPrototypes.h"
#include "dsp/filters/FilterDesigns.h"
#include "dsp/models/BinsonEchorec.h"
#include "dsp/models/CakeTapeSim.h"
#include "dsp/models/DynamicsLA2A.h"
#include "dsp/models/ResponseCurveCache.h"
#include "dsp/models/SillanDeEsser.h"
#include "dsp/models/SillanDeboxBand.h"
#include "dsp/models/SillanDelayVoicing.h"
#include "dsp/models/SillanDynamicsVoicing.h"
#include "dsp/models/SillanEqualiser.h"
#include "dsp/models/SillanExpanderGate.h"
#include "dsp/models/SillanLimiter.h"
#include "dsp/models/SillanSpaceSection.h"
#include "dsp/models/TaviKindra.h"
#include "dsp/models/TaviSillanProcessor.h"
#include "dsp/models/Urei1176.h"
#include "dsp/saturation/SaturationStage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <vector>

namespace
{
using PD = ParameterDescriptor;
using model_render::Stereo;
using Strip = TaviSillanProcessor;
using Settings = std::vector<std::pair<int, float>>;

// The table follows the parameter indexes. A section opens with its Power row and has Solo right
// behind it, which soloOnly relies on. Not each row of a section stands with its group: the
// highpass switches, Space Depth, the cue switches, the gate and the reverb time come after the
// master rows. The range of Compr LF Sens runs downwards, from 0 to -15.
const ModelRow kStripRows[] = {
    {"TaviSillanProcessor",
     [] { return Strip::create(); },
     Strip::kTypeId,
     6,
     true,
     {{"Mic Pre Power", nullptr, PD::kStepped, 0, 1},
      {"Mic Pre Solo", nullptr, PD::kStepped, 0, 1},
      {"Mic Pre Model", nullptr, PD::kStepped, 0, 4},
      {"Mic Gain", "dB", PD::kBipolarLinear, -30, 15},
      {"Mic Phase", nullptr, PD::kStepped, 0, 1},
      {"Mic Level", "dB", PD::kLinear, -15, 15},
      {"Tape Power", nullptr, PD::kStepped, 0, 1},
      {"Tape Solo", nullptr, PD::kStepped, 0, 1},
      {"Tape Model", nullptr, PD::kStepped, 0, 9},
      {"Tape Amount", nullptr, PD::kLinear, 0, 24},
      {"Tape Blend", nullptr, PD::kLinear, 0, 10},
      {"Tape Level", "dB", PD::kLinear, -15, 15},
      {"Enhancer Power", nullptr, PD::kStepped, 0, 1},
      {"Enhancer Solo", nullptr, PD::kStepped, 0, 1},
      {"Enhancer Model", nullptr, PD::kStepped, 0, 4},
      {"Enhancer Amount", nullptr, PD::kLinear, 0, 10},
      {"Enhancer Level", "dB", PD::kLinear, -15, 15},
      {"MultiB Power", nullptr, PD::kStepped, 0, 1},
      {"MultiB Solo", nullptr, PD::kStepped, 0, 1},
      {"MultiB Model", nullptr, PD::kStepped, 0, 5},
      {"De-box Amount", "dB", PD::kLinear, 0, 15},
      {"De-box Freq", "Hz", PD::kLogarithmic, 200, 1000},
      {"De-esser Amount", "dB", PD::kLinear, 0, 15},
      {"De-esser Freq", "Hz", PD::kLogarithmic, 2000, 10000},
      {"MultiB Level", "dB", PD::kLinear, -15, 15},
      {"Compr Power", nullptr, PD::kStepped, 0, 1},
      {"Compr Solo", nullptr, PD::kStepped, 0, 1},
      {"Compr Model", nullptr, PD::kStepped, 0, 4},
      {"Compr Amount", "dB", PD::kLinear, 0, 24},
      {"Compr Time", nullptr, PD::kLinear, -10, 10},
      {"Compr LF Sens", "dB", PD::kLinear, 0, -15},
      {"Compr Level", "dB", PD::kLinear, -15, 15},
      {"EQ Power", nullptr, PD::kStepped, 0, 1},
      {"EQ Solo", nullptr, PD::kStepped, 0, 1},
      {"EQ Model", nullptr, PD::kStepped, 0, 6},
      {"EQ Low Cut", "Hz", PD::kLogarithmic, 20, 300},
      {"EQ Low Gain", "dB", PD::kLinear, -15, 15},
      {"EQ Low Freq", "Hz", PD::kLogarithmic, 50, 400},
      {"EQ Mid Gain", "dB", PD::kLinear, -15, 15},
      {"EQ Mid Freq", "Hz", PD::kLogarithmic, 200, 5000},
      {"EQ High Gain", "dB", PD::kLinear, -15, 15},
      {"EQ High Freq", "Hz", PD::kLogarithmic, 1500, 16000},
      {"EQ Level", "dB", PD::kLinear, -15, 15},
      {"Space Power", nullptr, PD::kStepped, 0, 1},
      {"Space Solo", nullptr, PD::kStepped, 0, 1},
      {"Space Model", nullptr, PD::kStepped, 0, 24},
      {"Space Amount", nullptr, PD::kLinear, 0, 10},
      {"Space Wide", nullptr, PD::kLinear, -10, 10},
      {"Space Tone", nullptr, PD::kLinear, -10, 10},
      {"Space Level", "dB", PD::kLinear, -15, 15},
      {"Delay Power", nullptr, PD::kStepped, 0, 1},
      {"Delay Solo", nullptr, PD::kStepped, 0, 1},
      {"Delay Model", nullptr, PD::kStepped, 0, 6},
      {"Delay Amount", nullptr, PD::kLinear, 0, 10},
      {"Delay Time", "sec", PD::kLogarithmic, 0.07, 1.3},
      {"sync_speed", nullptr, PD::kStepped, 0, 10},
      {"Delay Sync on/off", nullptr, PD::kStepped, 0, 1},
      {"Delay Level", "dB", PD::kLinear, -15, 15},
      {"Limiter Power", nullptr, PD::kStepped, 0, 1},
      {"Limiter Solo", nullptr, PD::kStepped, 0, 1},
      {"Limiter Threshold", "dB", PD::kLinear, -27, 0},
      {"Master Left", "dB", PD::kNegativeToPositiveWithOff, -48, 6},
      {"Master Right", "dB", PD::kNegativeToPositiveWithOff, -48, 6},
      {"Master Stereo Mode", nullptr, PD::kStepped, 0, 1},
      {"Oversampling", nullptr, PD::kStepped, 0, 2},
      {"EQ position", nullptr, PD::kStepped, 0, 1},
      {"Mic Pre HPF", nullptr, PD::kStepped, 0, 1},
      {"Space Depth", "s", PD::kLinear, 0, 0.03},
      {"EQ HPF onoff", nullptr, PD::kStepped, 0, 1},
      {"Debox cue onoff", nullptr, PD::kStepped, 0, 1},
      {"De-esser cue onoff", nullptr, PD::kStepped, 0, 1},
      {"Expander Gate", nullptr, PD::kLinear, -60, 0},
      {"Reverb Time mult", "%", PD::kLinear, 10, 200}},
     Strip::kOversampling,
     {0, 3, 4},
     {{Strip::kMicPreModel, 3},
      {Strip::kMicPreHighpass, 1},
      {Strip::kTapeAmount, 6},
      {Strip::kEnhancerAmount, 5},
      {Strip::kDeboxAmount, 6},
      {Strip::kDeEsserAmount, 6},
      {Strip::kExpanderGate, -40},
      {Strip::kCompressorAmount, 12},
      {Strip::kEqLowGain, 6},
      {Strip::kEqMidGain, -4},
      {Strip::kEqHighGain, 5},
      {Strip::kEqHighpass, 1},
      {Strip::kSpaceAmount, 5},
      {Strip::kSpaceDepth, 0.01f},
      {Strip::kDelayAmount, 5},
      {Strip::kLimiterThreshold, -6}},
     1e-8f, // the expander adds denormal-guard noise
     1.0f,
     {},
     0,
     false,
     // the space section's pre-delay of at least one block and the echo's heads are whole samples
     {{Strip::kSpacePower, 0}, {Strip::kDelayPower, 0}}},
};
INSTANTIATE_TEST_SUITE_P(VocalStrip, ModelHarness, ::testing::ValuesIn(kStripRows), modelRowName);

// Indexed by section number, so the order has to match the section constants; soloOnly and the
// expected section states both depend on it.
constexpr int kPowerRows[Strip::kSectionCount] = {
    Strip::kMicPrePower,    Strip::kTapePower,       Strip::kEnhancerPower,
    Strip::kMultibandPower, Strip::kCompressorPower, Strip::kEqPower,
    Strip::kSpacePower,     Strip::kDelayPower,      Strip::kLimiterPower,
};

// Solo is the row after Power. The other sections keep their power setting and are bypassed by the
// solo alone, so a test needs a single entry to isolate a section.
Settings soloOnly(int section)
{
    return {{kPowerRows[section] + 1, 1.0f}};
}

// No solo is set, so what remains is the path around the sections and the master stage.
Settings everySectionOff()
{
    Settings settings;
    for (int row : kPowerRows)
        settings.emplace_back(row, 0.0f);
    return settings;
}

// The defaults give a stereo strip at 44.1 kHz. Settings are applied in list order, so with a
// repeated row the later one wins, which lets tests append to the lists from soloOnly and
// everySectionOff.
std::unique_ptr<Strip> makeStrip(const Settings& settings, int inputs = 2, int outputs = 2)
{
    auto strip = std::make_unique<Strip>();
    // Applied before audio has run, so gains take their targets at once. After the first block
    // they glide, which would make the start of a render differ from its reference.
    for (const auto& [index, value] : settings)
        strip->setParameter(index, value, false);
    strip->prepare(44100.0f, inputs, outputs);
    strip->reset();
    return strip;
}

// A failed ASSERT leaves just this helper, not the calling test, so the caller goes on to compare
// the second channel too.
void expectScaled(const std::vector<float>& out, const std::vector<float>& in, float gain)
{
    ASSERT_EQ(out.size(), in.size());
    // The tolerance grows with gains above 1, because rounding error scales with the signal: 1e-6
    // up to unity, about 3.2e-5 at a gain of 31.6.
    for (size_t n = 0; n < in.size(); ++n)
        ASSERT_NEAR(out[n], in[n] * gain, 1e-6f * std::max(1.0f, std::fabs(gain))) << "sample " << n;
}

void expectSameSignal(const Stereo& out, const Stereo& expected, float tolerance)
{
    ASSERT_EQ(out.first.size(), expected.first.size());
    for (size_t n = 0; n < expected.first.size(); ++n)
    {
        ASSERT_NEAR(out.first[n], expected.first[n], tolerance) << "sample " << n;
        ASSERT_NEAR(out.second[n], expected.second[n], tolerance) << "sample " << n;
    }
}

// One block of a reference chain: the blocks a soloed section must turn the input into.
using BlockChain = std::function<void(SampleBlock* out, SampleBlock* in)>;

// Feeds the input through a hand-built chain in the block size the strip uses. State such as
// filter memory lives in the chain's captured objects and carries on from block to block.
Stereo renderChain(const BlockChain& chain, const Stereo& input)
{
    // The output starts as a copy of the input to get its length. A tail shorter than one block is
    // not processed and keeps the input's values.
    Stereo output = input;
    SampleBlock in[2], out[2];
    for (size_t start = 0; start + kBlockSize <= input.first.size(); start += kBlockSize)
    {
        // Copied afresh for each block, so a chain may overwrite its input; the equaliser position
        // test does so when it runs the equaliser first.
        blockCopyFrom(in[0], input.first.data() + start);
        blockCopyFrom(in[1], input.second.data() + start);
        chain(out, in);
        std::copy(out[0].data(), out[0].data() + kBlockSize, output.first.begin() + static_cast<long>(start));
        std::copy(out[1].data(), out[1].data() + kBlockSize,
                  output.second.begin() + static_cast<long>(start));
    }
    return output;
}

// Reading the curve also brings it up to date, after which the equaliser no longer reports it as
// changed. The count is checked with EXPECT because ASSERT does not compile in a function that
// returns a value.
std::vector<float> readCurve(Strip& strip)
{
    std::vector<float> curve(SillanEqualiser::kCurvePoints);
    EXPECT_EQ(strip.getDisplayData(Strip::kEqCurve, curve.data(), SillanEqualiser::kCurvePoints),
              SillanEqualiser::kCurvePoints);
    return curve;
}

// The gain control drives 3 dB hotter than it says and the level control takes 3 dB back, so the
// total is 10^((gain + level)/20). For -12 and +3 dB with the phase flipped that is -10^(-9/20) =
// -0.3548.
TEST(TaviSillanProcessor, MicPreFollowsItsGainLawAroundTheThreeDecibelDriveOffset)
{
    struct Case
    {
        float gainDb, levelDb, phase, expectedGain;
    };
    // model 0 skips the saturation: gain 10^((g + 3)/20) x 10^((l - 3)/20) x the phase sign
    const Case cases[] = {
        {0, 0, 0, 1.0f},         {6, 0, 0, 1.9952623f}, {0, -6, 0, 0.5011872f},   {-30, 0, 0, 0.0316228f},
        {15, 15, 0, 31.622777f}, {0, 0, 1, -1.0f},      {-12, 3, 1, -0.3548134f},
    };
    const Stereo input = model_render::noise(0.01f, 2048, 11);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << c.gainDb << " dB, level " << c.levelDb << " dB, phase " << c.phase);
        Settings settings = soloOnly(Strip::kMicPreSection);
        // the phase first: set while the gain has not run, the gain row then applies at once
        settings.insert(
            settings.end(),
            {{Strip::kMicPhase, c.phase}, {Strip::kMicGain, c.gainDb}, {Strip::kMicLevel, c.levelDb}});
        auto strip = makeStrip(settings);
        const Stereo out = model_render::renderBlocks(*strip, input);
        expectScaled(out.first, input.first, c.expectedGain);
        expectScaled(out.second, input.second, c.expectedGain);
    }
}

// A phase flip while audio runs is a gain that travels from +1.4125 to -1.4125. Jumping there
// would click, so the test looks at the gain in mid-flight and again after it has settled.
TEST(TaviSillanProcessor, SwitchingMicPhaseGlidesThroughZeroInsteadOfJumping)
{
    Settings settings = soloOnly(Strip::kMicPreSection);
    settings.emplace_back(Strip::kMicGain, 0);
    auto strip = makeStrip(settings);
    // Two blocks of audio have to come first: before the gain has run, a new phase would apply at
    // once and there would be no glide to observe.
    model_render::renderBlocks(*strip, model_render::noise(0.1f, 64));
    strip->setParameter(Strip::kMicPhase, 1, false);
    model_render::renderBlocks(*strip, model_render::noise(0.1f, 32));
    const float driveGain = 1.4125376f; // 0 dB on the control drives 3 dB hotter
    const float afterOneBlock = strip->inputGain().current();
    EXPECT_GT(afterOneBlock, 0.0f);
    // One block after the flip the gain must have left its start by more than 0.1 and still be
    // positive, which rules out both a stuck control and an instant sign change.
    EXPECT_LT(afterOneBlock, driveGain - 0.1f);
    model_render::renderBlocks(*strip, model_render::noise(0.1f, 32 * 200));
    EXPECT_NEAR(strip->inputGain().current(), -driveGain, 1e-4f);
}

// Compares the soloed tape section with a tape machine set by hand. The amount drives the
// recording side and is taken off again at playback, around a zero point of 3: amount 12 records
// at +9 dB and plays back at -9 dB, amount 0 gives -3 and +3.
TEST(TaviSillanProcessor, TapeModelsAndAmountDriveTheTapeMachineAsTheirVoicingSays)
{
    struct Case
    {
        int model;
        float amount;
        float speed, bias, wowFlutter, recordDb, playbackDb;
    };
    const Case cases[] = {
        {0, 3, 0, 0, 0, 0, 0},     {2, 0, 2, 0, 0, -3, 3},        {3, 12, 0, 1, 0, 9, -9},
        {5, 24, 2, 1, 0, 21, -21}, {7, 20, 1, 0, 0.15f, 17, -17},
    };
    const Stereo input = model_render::noise(0.3f, 4096, 4);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "model " << c.model << ", amount " << c.amount);
        Settings settings = soloOnly(Strip::kTapeSection);
        // Tape Blend runs to 10 where the machine's own blend runs to 100, so both are fully wet
        // here. A dry share would hide differences between the two.
        settings.insert(settings.end(), {{Strip::kTapeModel, static_cast<float>(c.model)},
                                         {Strip::kTapeAmount, c.amount},
                                         {Strip::kTapeBlend, 10}});
        auto strip = makeStrip(settings);

        auto tape = CakeTapeSim::create();
        const Settings tapeSettings = {
            {CakeTapeSim::kNoiseLevel, 0},        {CakeTapeSim::kMeterMode, 0},
            {CakeTapeSim::kMeterCalibration, 0},  {CakeTapeSim::kMeterCeiling, 3},
            {CakeTapeSim::kOversampling, 0},      {CakeTapeSim::kTapeSpeed, c.speed},
            {CakeTapeSim::kBias, c.bias},         {CakeTapeSim::kWowFlutter, c.wowFlutter},
            {CakeTapeSim::kRecLevel, c.recordDb}, {CakeTapeSim::kPlayBackLevel, c.playbackDb},
            {CakeTapeSim::kBlend, 100},
        };
        for (const auto& [index, value] : tapeSettings)
            tape->setParameter(index, value, false);
        tape->prepare(44100.0f, 2, 2);
        tape->reset();

        const Stereo expected = model_render::renderBlocks(*tape, input);
        expectSameSignal(model_render::renderBlocks(*strip, input), expected, 1e-6f);
    }
}

// Models 8 and 9 replace the tape machine with a gain, a clipper and two filter sections. Their
// values are read directly, without audio, after makeStrip has worked them out from the amount.
TEST(TaviSillanProcessor, ConsoleTapeModelsSetGainClipperAndSectionsFromTheAmount)
{
    struct Case
    {
        int model;
        float amount;
        float gain, upperLimit, lowerLimit;
    };
    // model 8: gain 10^((8 d + A)/20), limits 0.9 (1 - 0.65 d); model 9: 10^(A/20), 0.7 (1 - 0.5 d); d = A /
    // 15
    const Case cases[] = {
        {8, 0, 1.0f, 0.9f, -0.9f},
        {8, 15, 14.125375f, 0.315f, -0.315f},
        {9, 0, 1.0f, 0.7f, -0.7f},
        {9, 15, 5.6234133f, 0.35f, -0.35f},
        {9, 24, 15.848932f, 0.14f, -0.14f},
        // beyond 15.4 dB model 8's law would turn the limits over; they stay at a tenth
        {8, 24, 69.183097f, 0.09f, -0.09f},
    };
    // For model 8 at amount 15, d is 1: the gain is 10^(23/20) = 14.13 and the limit 0.9 x 0.35 =
    // 0.315. At amount 24, d is 1.6 and 1 - 0.65 d comes to -0.04, so the floor of a tenth takes
    // over and gives 0.09.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "model " << c.model << ", amount " << c.amount);
        auto strip =
            makeStrip({{Strip::kTapeModel, static_cast<float>(c.model)}, {Strip::kTapeAmount, c.amount}});
        EXPECT_NEAR(strip->consoleGain(), c.gain, 1e-4f * c.gain);
        // An input of 10 lies far beyond the limits in the table, so what comes back is the limit
        // itself. Probing both signs covers the upper and the lower one.
        EXPECT_NEAR(strip->consoleClipper().clipSample(10.0f), c.upperLimit, 1e-5f);
        EXPECT_NEAR(strip->consoleClipper().clipSample(-10.0f), c.lowerLimit, 1e-5f);
    }
    // At amount 0 model 8's two filters have to be exact identities, b0 = 1 and the rest 0. The
    // comparison is for equality, as even a tiny coefficient would colour the sound.
    auto flat = makeStrip({{Strip::kTapeModel, 8}, {Strip::kTapeAmount, 0}});
    for (const BiquadSection* s : {&flat->consolePreSection(), &flat->consolePostSection()})
    {
        EXPECT_EQ(s->b0, 1.0f);
        EXPECT_EQ(s->b1, 0.0f);
        EXPECT_EQ(s->b2, 0.0f);
        EXPECT_EQ(s->a1, 0.0f);
        EXPECT_EQ(s->a2, 0.0f);
    }
    // Model 9 shapes the signal around its clipper: 3 dB more at 20 Hz going in, 4 dB less coming
    // out. No amount is given, so the default is in use.
    auto drive = makeStrip({{Strip::kTapeModel, 9}});
    EXPECT_NEAR(20.0 * std::log10(drive->consolePreSection().magnitudeAt(20.0f)), 3.0, 0.05);
    EXPECT_NEAR(20.0 * std::log10(drive->consolePostSection().magnitudeAt(20.0f)), -4.0, 0.05);
}

// The amount is set to 12 although nothing of the tape should be heard, to show that neither drive
// nor clipping leaks into the dry path. Only Tape Level remains, -6 dB or a factor of 0.501.
TEST(TaviSillanProcessor, TapeBlendZeroGivesTheMicPreSignalTimesTapeLevel)
{
    Settings settings = soloOnly(Strip::kTapeSection);
    settings.insert(settings.end(),
                    {{Strip::kTapeBlend, 0}, {Strip::kTapeLevel, -6}, {Strip::kTapeAmount, 12}});
    auto strip = makeStrip(settings);
    const Stereo input = model_render::noise(0.5f, 2048, 8);
    const Stereo out = model_render::renderBlocks(*strip, input);
    expectScaled(out.first, input.first, 0.5011872f);
    expectScaled(out.second, input.second, 0.5011872f);
}

// The analog responses the curve must follow (the bilinear images differ by far less than the tolerances).
std::complex<double> analogHighpass(double hz, double cornerHz, double damping)
{
    // Evaluates the transfer function on the imaginary axis. At the corner the terms in s squared
    // and w squared cancel, leaving a magnitude of 1 / damping: a damping of 0.5 is a Q of 2 and
    // peaks there by about 6 dB.
    const std::complex<double> s(0.0, 2.0 * M_PI * hz);
    const double w = 2.0 * M_PI * cornerHz;
    return s * s / (s * s + damping * w * s + w * w);
}

// Shares the highpass's denominator with w squared on top, so it passes the low end with gain 1
// and also gives 1 / damping at its corner. Multiplying the two complex responses models the
// filters in series.
std::complex<double> analogLowpass(double hz, double cornerHz, double damping)
{
    const std::complex<double> s(0.0, 2.0 * M_PI * hz);
    const double w = 2.0 * M_PI * cornerHz;
    return w * w / (s * s + damping * w * s + w * w);
}

// The argument must not be 0, whose logarithm is minus infinity.
double db(std::complex<double> h)
{
    return 20.0 * std::log10(std::abs(h));
}

// At zero gain the bands of these four models must cancel out completely. The band tests further
// down depend on this: they turn up a single band and read the total curve as that band's own.
TEST(TaviSillanProcessor, EqualiserCurvesAreFlatAtZeroGainInTheShelfAndPeakModels)
{
    for (int model : {0, 1, 3, 4})
    {
        auto strip = makeStrip({{Strip::kEqModel, static_cast<float>(model)}});
        const std::vector<float> curve = readCurve(*strip);
        for (int i = 0; i < SillanEqualiser::kCurvePoints; ++i)
            ASSERT_NEAR(curve[i], 0.0f, 1e-4f) << "model " << model << ", position " << i;
    }
}

// Spot checks at chosen curve positions. Where a closed analog formula exists the expected value
// is computed from it; the passive network and the shelves are compared with fixed levels.
TEST(TaviSillanProcessor, EqualiserCurvesMeetTheirCornersNetworkAndShelfLevels)
{
    // The band frequencies are warped by a power law before use: 15 x 100^0.7 is about 377 Hz, and
    // 4 x 4000^0.7 in the next line about 1329 Hz.
    const double fiveCorner = 15.0 * std::pow(100.0, 0.7); // model 6 low band at 100 Hz
    const double sixCorner = 4.0 * std::pow(4000.0, 0.7);  // model 6 high band at 4 kHz
    struct Case
    {
        const char* name;
        Settings settings;
        int position;
        double expectedDb;
        double toleranceDb;
    };
    // Curve positions are spaced logarithmically. These three fall near 373, 1311 and 90 Hz, close
    // to model 6's two corners and to the low cut corner, where a wrong damping shows most.
    const double at135 = ResponseCurveCache::frequencyAt(135, 325);
    const double at195 = ResponseCurveCache::frequencyAt(195, 325);
    const double at67 = ResponseCurveCache::frequencyAt(67, 325);
    const Case cases[] = {
        // model 6 at zero gains: a Q 2 highpass and a Q 2 lowpass; its low cut stays off
        {"model 6 low corner",
         {{Strip::kEqModel, 6}, {Strip::kEqHighpass, 1}},
         135,
         db(analogHighpass(at135, fiveCorner, 0.5) * analogLowpass(at135, sixCorner, 0.5)),
         0.05},
        {"model 6 high corner",
         {{Strip::kEqModel, 6}, {Strip::kEqHighpass, 1}},
         195,
         db(analogHighpass(at195, fiveCorner, 0.5) * analogLowpass(at195, sixCorner, 0.5)),
         0.15},
        // model 2's passive low network: about +-20 dB at the bottom, unity at the top
        {"model 2 low boost", {{Strip::kEqModel, 2}, {Strip::kEqLowGain, 15}}, 0, 20.2396, 0.05},
        {"model 2 low boost top", {{Strip::kEqModel, 2}, {Strip::kEqLowGain, 15}}, 324, 0.001, 0.05},
        {"model 2 low cut", {{Strip::kEqModel, 2}, {Strip::kEqLowGain, -15}}, 0, -20.2633, 0.05},
        {"model 2 half boost", {{Strip::kEqModel, 2}, {Strip::kEqLowGain, 7.5f}}, 0, 10.2337, 0.05},
        // low cut corners (90 Hz): 0.96 fC damping 1.7, 1.1 fC 2.2, fC 1.4, fC 1.7
        {"model 0 low cut",
         {{Strip::kEqModel, 0}, {Strip::kEqHighpass, 1}},
         67,
         db(analogHighpass(at67, 86.4, 1.7)),
         0.02},
        {"model 2 low cut",
         {{Strip::kEqModel, 2}, {Strip::kEqHighpass, 1}},
         67,
         db(analogHighpass(at67, 99.0, 2.2)),
         0.02},
        {"model 3 low cut",
         {{Strip::kEqModel, 3}, {Strip::kEqHighpass, 1}},
         67,
         db(analogHighpass(at67, 90.0, 1.4)),
         0.02},
        // model 5's flat high band shelf keeps 0.98 below 1200 Hz
        {"model 5 low cut",
         {{Strip::kEqModel, 5}, {Strip::kEqHighpass, 1}},
         67,
         db(analogHighpass(at67, 90.0, 1.7)) - 0.1755,
         0.03},
        // shelves reaching their gains
        {"model 0 high shelf", {{Strip::kEqModel, 0}, {Strip::kEqHighGain, 15}}, 324, 16.0, 0.5},
        {"model 5 low band shelf", {{Strip::kEqModel, 5}, {Strip::kEqLowGain, 15}}, 0, 12.75, 0.3},
        {"model 0 low shelf", {{Strip::kEqModel, 0}, {Strip::kEqLowGain, -15}}, 0, -14.5, 0.3},
    };
    // A case gets its own strip, so settings from an earlier one cannot linger in the curve.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto strip = makeStrip(c.settings);
        EXPECT_NEAR(readCurve(*strip)[c.position], c.expectedDb, c.toleranceDb);
    }
}

// A full mid gain of 15 on the control reaches a different peak for each model, from 13 to 16 dB,
// and a cut has to mirror the boost.
TEST(TaviSillanProcessor, EqualiserMidPeaksReachEachModelsGain)
{
    const float peakDb[] = {16, 16, 14, 14, 14, 13};
    for (int model = 0; model < 6; ++model)
        for (float sign : {1.0f, -1.0f})
        {
            SCOPED_TRACE(::testing::Message() << "model " << model << ", sign " << sign);
            // The mid frequency is taken from the curve's own axis, so the peak falls exactly on
            // position 170 and not between two points, where the reading would be too low.
            auto strip = makeStrip({{Strip::kEqModel, static_cast<float>(model)},
                                    {Strip::kEqMidGain, 15 * sign},
                                    {Strip::kEqMidFreq, ResponseCurveCache::frequencyAt(170, 325)}});
            const std::vector<float> curve = readCurve(*strip);
            EXPECT_NEAR(curve[170], sign * peakDb[model], 0.2);
            // Checking the curve's extreme as well as position 170 shows that the peak is at the
            // requested frequency; a shifted one would be larger somewhere else.
            const float extreme = sign > 0 ? *std::max_element(curve.begin(), curve.end())
                                           : *std::min_element(curve.begin(), curve.end());
            EXPECT_NEAR(extreme, sign * peakDb[model], 0.2);
        }
}

// The changed flag lets the display skip work. Level is not part of the curve, so setting it must
// leave the flag down, while each of the nine rows below must raise it.
TEST(TaviSillanProcessor, EqualiserCurveIsRecomputedOnlyForBandChangesNotForTheLevel)
{
    auto strip = makeStrip({});
    // Brings the curve up to date first, so the flag starts out clear. The same call at the end of
    // the loop clears it again; without that, one row's change would make the next row pass by
    // itself.
    readCurve(*strip);
    EXPECT_FALSE(strip->equaliser().isCurveChanged());
    strip->setParameter(Strip::kEqLevel, 6, false);
    EXPECT_FALSE(strip->equaliser().isCurveChanged());
    for (int row :
         {Strip::kEqModel, Strip::kEqLowCut, Strip::kEqLowGain, Strip::kEqLowFreq, Strip::kEqMidGain,
          Strip::kEqMidFreq, Strip::kEqHighGain, Strip::kEqHighFreq, Strip::kEqHighpass})
    {
        strip->setNormalisedParameter(row, 0.7f, false);
        EXPECT_TRUE(strip->equaliser().isCurveChanged()) << row;
        readCurve(*strip);
    }
}

// Compares against a bare equaliser rather than fixed numbers, and reads the section states from
// the same strip.
TEST(TaviSillanProcessor, SoloingTheEqualiserBypassesEveryOtherSectionAndShowsInTheStates)
{
    Settings settings = soloOnly(Strip::kEqSection);
    settings.insert(settings.end(), {{Strip::kTapePower, 0},
                                     {Strip::kLimiterPower, 0},
                                     {Strip::kEqModel, 3},
                                     {Strip::kEqLowGain, 9},
                                     {Strip::kEqHighGain, -6},
                                     {Strip::kEqLevel, -2}});
    auto strip = makeStrip(settings);

    SillanEqualiser expected;
    expected.setModel(3);
    // The strip takes gains in dB while the equaliser takes a fraction of full scale: 9 dB is 0.6
    // and -6 dB is -0.4.
    expected.setLowGain(9.0f / 15.0f);
    expected.setHighGain(-6.0f / 15.0f);
    expected.setLevelDb(-2.0f);
    expected.prepare(44100.0f);

    const Stereo input = model_render::noise(0.4f, 4096, 6);
    const Stereo reference =
        renderChain([&](SampleBlock* out, SampleBlock* in) { expected.process(out, in, 2); }, input);
    expectSameSignal(model_render::renderBlocks(*strip, input), reference, 1e-6f);

    float states[Strip::kSectionCount] = {};
    ASSERT_EQ(strip->getDisplayData(Strip::kSectionStates, states, Strip::kSectionCount),
              Strip::kSectionCount);
    // State 0 is switched off, 1 is on, 2 is soloed. Tape and limiter were powered down in the
    // settings, hence the zeros at positions 1 and 8, and the equaliser is section 5. Sections
    // silenced by the solo still read 1.
    const float expectedStates[Strip::kSectionCount] = {1, 0, 1, 1, 1, 2, 1, 1, 0};
    for (int s = 0; s < Strip::kSectionCount; ++s)
        EXPECT_EQ(states[s], expectedStates[s]) << "section " << s;
}

// The strip is prepared for one input and two outputs, with space and delay switched off. The
// dynamics and saturation in use have to give the same samples on both sides.
TEST(TaviSillanProcessor, MonoInputReachesBothOutputsAsOneChannel)
{
    auto strip = makeStrip({{Strip::kSpacePower, 0},
                            {Strip::kDelayPower, 0},
                            {Strip::kMicPreModel, 2},
                            {Strip::kDeboxAmount, 6},
                            {Strip::kCompressorAmount, 12}},
                           1, 2);
    const Stereo input = model_render::noise(0.5f, 4096, 9);
    SampleBlock in[2], out[2];
    double energy = 0.0;
    for (size_t start = 0; start < input.first.size(); start += kBlockSize)
    {
        for (int i = 0; i < kBlockSize; ++i)
            in[0][i] = input.first[start + i];
        // Silence on the second input makes the check meaningful: if it were read as a right
        // channel, out[1] would differ from out[0].
        in[1].fill(SampleBlock::kFillZeros);
        strip->process(out, in, 0);
        for (int i = 0; i < kBlockSize; ++i)
        {
            ASSERT_EQ(out[1][i], out[0][i]) << start + i;
            energy += out[0][i] * out[0][i];
        }
    }
    // Two silent outputs would also be equal, so the energy has to show that audio came through.
    EXPECT_GT(energy, 1.0);
}

// With the sections out of the way, stereo mode 1 keeps the channels apart and mode 0 feeds half
// their sum to both sides. Left and right levels apply after that.
TEST(TaviSillanProcessor, WithEverySectionOffTheOutputIsTheInputTimesTheMasterStage)
{
    struct Case
    {
        float stereoMode, leftDb, rightDb;
    };
    // A level of -1000 dB lies below the range's -48 and stands for off. Its factor 10^-50 is too
    // small for a float and becomes 0, so the left output must be silent while the right one, at
    // +6 dB, still carries the half sum.
    const Case cases[] = {{1, 0, 0}, {1, -6, 3}, {0, 0, 0}, {0, -6, 3}, {0, -1000, 6}};
    const Stereo input = model_render::noise(0.5f, 2048, 10);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << "mode " << c.stereoMode << ", " << c.leftDb << " / " << c.rightDb);
        Settings settings = everySectionOff();
        settings.insert(settings.end(), {{Strip::kMasterStereoMode, c.stereoMode},
                                         {Strip::kMasterLeft, c.leftDb},
                                         {Strip::kMasterRight, c.rightDb}});
        auto strip = makeStrip(settings);
        const Stereo out = model_render::renderBlocks(*strip, input);
        const float left = std::pow(10.0f, c.leftDb / 20.0f);
        const float right = std::pow(10.0f, c.rightDb / 20.0f);
        for (size_t n = 0; n < input.first.size(); ++n)
        {
            const float sum = input.first[n] + input.second[n];
            const float expectedLeft = c.stereoMode < 0.5f ? sum * 0.5f * left : input.first[n] * left;
            const float expectedRight = c.stereoMode < 0.5f ? sum * 0.5f * right : input.second[n] * right;
            ASSERT_NEAR(out.first[n], expectedLeft, 1e-6f) << n;
            ASSERT_NEAR(out.second[n], expectedRight, 1e-6f) << n;
        }
    }
}

// A peak meter holds the largest level since it was last read, and reading clears it. The second
// read without audio in between must therefore give -10000, the value for no level, which means
// two readers of one meter would take peaks from each other.
TEST(TaviSillanProcessor, ASectionPeakReadTwiceWithoutProcessingGivesNoLevelTheSecondTime)
{
    auto strip = makeStrip({});
    model_render::renderBlocks(*strip, model_render::noise(0.5f, 1024));
    for (int meter : {0, 10, 20, 30, 40, 50, 60, 70, 81, 82})
    {
        const float first = strip->getMeterValue(meter);
        EXPECT_GT(first, -60.0f) << meter;
        EXPECT_LT(first, 20.0f) << meter;
        EXPECT_EQ(strip->getMeterValue(meter), -10000.0f) << meter;
    }
}

// The display call doubles as a converter: the value goes in through the buffer's first entry and
// the result comes back as the return value. Frequencies outside the axis are not clamped, so 10
// Hz, below the 22 Hz start, gives -37.
TEST(TaviSillanProcessor, DisplayAxisConversionsCoverTheEnds)
{
    struct Case
    {
        int kind;
        float value;
        int expected;
    };
    // Results are whole numbers, so a round trip is not exact: 1000 Hz becomes position 182, and
    // position 182 becomes 998 Hz.
    const Case cases[] = {
        {Strip::kFrequencyToPosition, 22.0f, 0},    {Strip::kFrequencyToPosition, 1000.0f, 182},
        {Strip::kFrequencyToPosition, 10.0f, -37},  {Strip::kPositionToFrequency, 0.0f, 22},
        {Strip::kPositionToFrequency, 182.0f, 998}, {Strip::kPositionToFrequency, 163.0f, 670},
    };
    auto strip = makeStrip({});
    for (const Case& c : cases)
    {
        float buffer[2] = {c.value, 12345.0f};
        EXPECT_EQ(strip->getDisplayData(c.kind, buffer, 2), c.expected) << c.kind << " " << c.value;
        EXPECT_EQ(buffer[1], 12345.0f) << "writes nothing";
    }
}

// Guards the caller's buffer. A request gets the smaller of the count asked for and the count
// available, such as 325 for 400 curve points or 9 for 20 section states; a negative count or kind
// 7 gives nothing.
TEST(TaviSillanProcessor, DisplayRequestsWriteNoMoreValuesThanAskedFor)
{
    auto strip = makeStrip({});
    model_render::renderBlocks(*strip, model_render::noise(0.5f, 44100));
    constexpr float kUntouched = 12345.0f;
    struct Case
    {
        int kind;
        int count;
        int expectedCount;
    };
    const Case cases[] = {
        {Strip::kSpectrumPositions, 3, 3}, {Strip::kSpectrumLevels, 3, 3},
        {Strip::kEqCurve, 3, 3},           {Strip::kEqCurve, 400, 325},
        {Strip::kSectionStates, 4, 4},     {Strip::kSectionStates, 20, 9},
        {Strip::kSectionStates, 0, 0},     {7, 10, 0},
        {Strip::kEqCurve, -5, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << ", count " << c.count);
        // The buffer is larger than the biggest request and filled with a marker, so a write
        // beyond the returned count is caught even when it stays within the count asked for.
        std::vector<float> buffer(500, kUntouched);
        EXPECT_EQ(strip->getDisplayData(c.kind, buffer.data(), c.count), c.expectedCount);
        for (size_t i = static_cast<size_t>(c.expectedCount); i < buffer.size(); ++i)
            ASSERT_EQ(buffer[i], kUntouched) << "value " << i;
    }
    // a short curve request gives the first values of the full curve
    std::vector<float> full(325), part(10);
    // A band change makes the curve out of date, and the short request comes first so that it is
    // the one to meet the stale curve. Were it to refresh just ten points and mark the curve as
    // done, the full request that follows would expose it.
    strip->setParameter(Strip::kEqLowGain, 9, false);
    strip->getDisplayData(Strip::kEqCurve, part.data(), 10);
    strip->getDisplayData(Strip::kEqCurve, full.data(), 325);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(part[i], full[i]) << i;
}

struct MissingModelCase
{
    const char* name;
    int missing; // index into the makers
    Settings settings;
    int section;
};

std::unique_ptr<TEffect> makeNothing()
{
    return nullptr;
}

// Replaces one factory at a time with one that returns null. Such a strip must still be built,
// accept its rows and process audio, with the affected section passing its input through
// unchanged.
TEST(TaviSillanProcessor, AnInnerModelThatCannotBeMadeLeavesItsSectionPassingAudio)
{
    const MissingModelCase cases[] = {
        {"tape", 0, {}, Strip::kTapeSection},
        {"enhancer", 1, {}, Strip::kEnhancerSection},
        {"FET compressor", 2, {}, Strip::kCompressorSection},
        {"opto compressor", 3, {{Strip::kCompressorModel, 3}}, Strip::kCompressorSection},
        {"echo", 4, {}, Strip::kDelaySection},
    };
    EXPECT_TRUE(Strip().allInnerModelsMade());
    const Stereo input = model_render::noise(0.5f, 4096, 12);
    for (const MissingModelCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Strip::InnerModelMakers makers = Strip::InnerModelMakers::library();
        // The order of these pointers defines the number in a case's missing field. The factory is
        // swapped before the strip is constructed, because the constructor receives the makers.
        Strip::InnerModelMakers::Maker* slots[] = {&makers.tape, &makers.enhancer, &makers.fetCompressor,
                                                   &makers.optoCompressor, &makers.echo};
        *slots[c.missing] = &makeNothing;
        Strip strip(makers);
        EXPECT_FALSE(strip.allInnerModelsMade());

        // every row still applies without touching the missing model
        for (int row = 0; row < Strip::kParameterCount; ++row)
            if (row != Strip::kOversampling)
                strip.setNormalisedParameter(row, 0.6f, false);
        // The sweep left the switches and levels at position 0.6, so a known state is restored:
        // sections on, solos off, the case's own settings, then the one solo. The section levels
        // stay moved, Tape Level at +3 dB for instance, so a gain of 1 shows that the section is
        // passed over whole.
        for (int row : kPowerRows)
            strip.setParameter(row, 1, false);
        for (int row : kPowerRows)
            strip.setParameter(row + 1, 0, false);
        for (const auto& [index, value] : c.settings)
            strip.setParameter(index, value, false);
        strip.setParameter(kPowerRows[c.section] + 1, 1, false);
        // The master stage works on a soloed signal too and was moved by the sweep. It goes back
        // to 0 dB and separate channels so that the expected gain is exactly 1.
        strip.setParameter(Strip::kMasterLeft, 0, false);
        strip.setParameter(Strip::kMasterRight, 0, false);
        strip.setParameter(Strip::kMasterStereoMode, 1, false);
        strip.prepare(44100.0f, 2, 2);
        strip.reset();
        const Stereo out = model_render::renderBlocks(strip, input);
        expectScaled(out.first, input.first, 1.0f);
        expectScaled(out.second, input.second, 1.0f);
        if (c.section == Strip::kCompressorSection)
        {
            // Without a compressor there is no gain reduction to report, and the meter has to
            // answer 0.
            EXPECT_EQ(strip.getMeterValue(Strip::kCompressorMeter), 0.0f);
        }
    }
}
TEST(TaviSillanProcessor, DelaySyncFollowsTheHostTempo)
{
    // The delay soloed and synced: the echo's period is fraction x 240 / tempo, so halving the tempo
    // puts the first repeat of an impulse twice as far away.
    constexpr int kImpulse = 8192;
    int firstRepeat[2] = {};
    const float tempos[2] = {120.0f, 60.0f};
    for (int t = 0; t < 2; ++t)
    {
        // The amount is at its maximum to make the repeats stand out, and the tempo is set after
        // prepare, so the delay has to pick up a change on a prepared strip.
        Settings settings = soloOnly(Strip::kDelaySection);
        settings.insert(settings.end(),
                        {{Strip::kDelaySync, 1}, {Strip::kSyncSpeed, 3}, {Strip::kDelayAmount, 10}});
        auto strip = makeStrip(settings);
        strip->setTempo(tempos[t]);
        Stereo input{std::vector<float>(kImpulse + 2 * 44100), std::vector<float>(kImpulse + 2 * 44100)};
        input.first[kImpulse] = input.second[kImpulse] = 0.5f;
        const Stereo out = model_render::renderBlocks(*strip, input);
        // The search begins 200 samples after the impulse to skip the direct sound. It keeps the
        // loudest sample and, among equals, the earliest.
        int best = kImpulse + 200;
        for (int n = best; n < static_cast<int>(out.first.size()); ++n)
            if (std::fabs(out.first[n]) > std::fabs(out.first[best]))
                best = n;
        firstRepeat[t] = best - kImpulse;
    }
    // If nothing came back after the impulse, both searches would end at 200. This lower bound
    // catches that case.
    EXPECT_GT(firstRepeat[0], 1000);
    EXPECT_NEAR(firstRepeat[1], 2 * firstRepeat[0], 0.01 * firstRepeat[1]); // wow moves a head slightly
}

// Switches through the settings while audio runs, including a jump from 1 to 2 and back from off
// to 2. The reported latency must follow at once: 3 samples for setting 1, 4 for setting 2, none
// for 0.
TEST(TaviSillanProcessor, ChangingTheOversamplingReportsItsLatencyAndAllocatesNothing)
{
    auto strip = makeStrip({});
    SampleBlock in[2], out[2];
    in[0].fill(SampleBlock::kFillNoise);
    in[1].fill(SampleBlock::kFillNoise);
    // A first block runs outside the count, so work done once at the start is not charged to the
    // switch.
    strip->process(out, in, 0);
    for (const auto& [settingValue, latency] : {std::pair{1, 3}, {2, 4}, {0, 0}, {2, 4}})
    {
        const int setting = settingValue; // a lambda may not capture a structured binding in C++17
        // The count covers the parameter change together with the next block, so an allocation put
        // off until processing is found as well.
        EXPECT_EQ(allocationsDuring(
                      [&]
                      {
                          strip->setParameter(Strip::kOversampling, static_cast<float>(setting), false);
                          strip->process(out, in, 0);
                      }),
                  0)
            << "setting " << setting;
        TEffectInfo info;
        strip->getInfo(info);
        EXPECT_EQ(info.latencySamples, latency) << "setting " << setting;
    }
}

// A new space row needs a new response, which takes memory, yet the thread that sets parameters
// and processes blocks must not allocate. The count spans just those calls; the result of the load
// is examined after waiting for it.
TEST(TaviSillanProcessor, SpaceRowsReachTheSpaceSectionWithoutAllocating)
{
    auto strip = makeStrip({});
    // The load begun at construction is finished first, so its allocations cannot fall into the
    // counted stretch.
    ASSERT_TRUE(strip->spaceSection().finishLoading());
    SampleBlock in[2], out[2];
    in[0].fill(SampleBlock::kFillNoise);
    in[1].fill(SampleBlock::kFillNoise);
    EXPECT_EQ(allocationsDuring(
                  [&]
                  {
                      strip->setParameter(Strip::kSpaceModel, 19, false);
                      strip->setParameter(Strip::kReverbTimeMult, 100, false);
                      strip->process(out, in, 0);
                  }),
              0);
    ASSERT_TRUE(strip->spaceSection().finishLoading());
    EXPECT_EQ(strip->spaceSection().loadedRow(), 19);
    // The time multiplier shortens the response: at 100 %, the middle of its effect, half the
    // samples are kept, 3 s at 44.1 kHz.
    EXPECT_EQ(strip->spaceSection().loadedImpulseLength(), 132300); // half of 264600 at 100 %
}

TEST(TaviSillanProcessor, OfflineASpaceRowChangeTakesEffectAtTheNextBlockOnEveryRun)
{
    // Space soloed at full amount; the row changes after block 40. Offline, the new response starts
    // crossfading in that very block, and two renders are the same to the bit.
    constexpr int kBlocks = 200, kChangeAt = 40;
    std::vector<float> renders[2];
    for (std::vector<float>& render : renders)
    {
        Settings settings = soloOnly(Strip::kSpaceSection);
        settings.emplace_back(Strip::kSpaceAmount, 10);
        auto strip = makeStrip(settings);
        ASSERT_TRUE(strip->spaceSection().finishLoading());
        // Offline, the block call must not run ahead of the loading, or a render would depend on
        // how fast the machine is. The initial response is waited for by hand because the strip is
        // still in real-time mode at that point.
        strip->setNonRealtime(true);
        SampleBlock in[2], out[2];
        for (int b = 0; b < kBlocks; ++b)
        {
            if (b == kChangeAt)
                strip->setParameter(Strip::kSpaceModel, 19, false);
            for (int i = 0; i < kBlockSize; ++i)
                in[0][i] = in[1][i] = std::sin(0.05f * static_cast<float>(b * kBlockSize + i));
            strip->process(out, in, 0);
            if (b == kChangeAt)
            {
                // Checked right after the block in which the row changed: the new response is
                // loaded and the convolver is already fading to it, not one block later.
                EXPECT_EQ(strip->spaceSection().loadedRow(), 19);
                EXPECT_EQ(strip->spaceSection().convolver().state(), ImpulseConvolver::kCrossfading);
            }
            render.insert(render.end(), out[0].data(), out[0].data() + kBlockSize);
        }
    }
    EXPECT_EQ(renders[0], renders[1]);
}

// Describes one soloed section and how to build its reference. The reference is a factory and not
// a finished chain, so its processors are created fresh when the case runs.
struct SoloedSectionCase
{
    const char* name;
    int section;
    Settings settings;
    std::function<BlockChain()> reference; // made after the strip
};

/** The reference of the enhancer section: a TaviKindra with the settings its voicing gives. */
std::function<BlockChain()> kindraChain(const Settings& settings)
{
    return [settings]
    {
        // Held by a shared pointer because std::function needs a callable it can copy, and a
        // lambda that captures a unique pointer cannot be copied. The chain keeps the effect alive
        // after this function has returned.
        std::shared_ptr<TEffect> kindra = TaviKindra::create();
        for (const auto& [index, value] : settings)
            kindra->setParameter(index, value, false);
        kindra->prepare(44100.0f, 2, 2);
        kindra->reset();
        return BlockChain([=](SampleBlock* out, SampleBlock* in) { kindra->process(out, in, 0); });
    };
}

// Common path for the comparisons: solo, settings, strip, then the reference over the same input.
// The tolerance of 1e-5 allows for gains that are applied in a different order on the two sides.
void runSoloedSectionCase(const SoloedSectionCase& c, const Stereo& input)
{
    SCOPED_TRACE(c.name);
    Settings settings = soloOnly(c.section);
    settings.insert(settings.end(), c.settings.begin(), c.settings.end());
    auto strip = makeStrip(settings);
    // Waits for the space response in each case, although just one of them solos that section, so
    // a space render starts with its response in place.
    ASSERT_TRUE(strip->spaceSection().finishLoading());
    const BlockChain chain = c.reference();
    const Stereo expected = renderChain(chain, input);
    expectSameSignal(model_render::renderBlocks(*strip, input), expected, 1e-5f);
}

// Each case states in plain calls what a section is meant to do with its rows, including the
// conversion of units between the strip and the inner processors.
TEST(TaviSillanProcessor, EachSoloedSectionGivesWhatItsBlocksAndVoicingGive)
{
    // In the enhancer cases amount 6 becomes wet 60 and dry 82, and amount 0 becomes wet 0 and dry
    // 100, so the dry part recedes less than the wet part grows. Enhancer Level passes through in
    // dB.
    const SoloedSectionCase cases[] = {
        {"enhancer model 3",
         Strip::kEnhancerSection,
         {{Strip::kEnhancerModel, 3}, {Strip::kEnhancerAmount, 6}, {Strip::kEnhancerLevel, 2}},
         kindraChain({{TaviKindra::kModel, 0},
                      {TaviKindra::kVocalMod, 1},
                      {TaviKindra::kCompression, 20},
                      {TaviKindra::kDry, 82},
                      {TaviKindra::kWet, 60},
                      {TaviKindra::kLevel, 2}})},
        {"enhancer amount 0",
         Strip::kEnhancerSection,
         {{Strip::kEnhancerModel, 2}, {Strip::kEnhancerAmount, 0}},
         kindraChain({{TaviKindra::kModel, 1},
                      {TaviKindra::kVocalMod, 0},
                      {TaviKindra::kCompression, 50},
                      {TaviKindra::kDry, 100},
                      {TaviKindra::kWet, 0},
                      {TaviKindra::kLevel, 0}})},
        {"delay amount 10",
         Strip::kDelaySection,
         {{Strip::kDelayModel, 1}, {Strip::kDelayAmount, 10}, {Strip::kDelayTime, 0.1f}},
         []
         {
             std::shared_ptr<TEffect> echo = BinsonEchorec::create();
             // Voicing 0 and the start settings come before the case's own voicing, so where they
             // touch the same parameter the last call decides. Mix and time follow the voicing for
             // the same reason.
             applySillanDelayVoicing(*echo, 0);
             applySillanEchoStartSettings(*echo);
             applySillanDelayVoicing(*echo, 1);
             echo->setParameter(BinsonEchorec::kMix, 10, false);
             echo->setParameter(BinsonEchorec::kTime, 0.1f, false);
             echo->prepare(44100.0f, 2, 2);
             echo->reset();
             const float gain = 1.5848932f; // +4 dB
             return BlockChain(
                 [=](SampleBlock* out, SampleBlock* in)
                 {
                     echo->process(out, in, 0);
                     blockScale(out[0], gain);
                     blockScale(out[1], gain);
                 });
         }},
        {"multiband model 2",
         Strip::kMultibandSection,
         {{Strip::kMultibandModel, 2},
          {Strip::kDeboxAmount, 9},
          {Strip::kDeboxFreq, 400},
          {Strip::kDeEsserAmount, 8},
          {Strip::kDeEsserFreq, 4000},
          {Strip::kMultibandLevel, -3}},
         []
         {
             auto band = std::make_shared<SillanDeboxBand>();
             auto deEsser = std::make_shared<SillanDeEsser>();
             // The model is applied first and the amounts and frequencies afterwards, so the
             // case's values stand over those of the model.
             SillanDynamicsVoicing::applyMultibandModel(*band, *deEsser, 2);
             band->setAmountDb(9);
             band->setFrequency(400);
             deEsser->setAmountDb(8);
             deEsser->setFrequency(4000);
             band->prepare(44100.0f, 2);
             deEsser->prepare(44100.0f, 2);
             return BlockChain(
                 [=](SampleBlock* out, SampleBlock* in)
                 {
                     // The band writes into a scratch pair that the de-esser then reads, which
                     // fixes their order: de-box first. The factor 0.7079 at the end is the level
                     // of -3 dB.
                     SampleBlock middle[2];
                     band->process(middle, in);
                     deEsser->process(out, middle);
                     for (int ch = 0; ch < 2; ++ch)
                         blockScale(out[ch], 0.7079458f);
                 });
         }},
        {"compressor model 1 behind the gate",
         Strip::kCompressorSection,
         {{Strip::kCompressorModel, 1},
          {Strip::kCompressorAmount, 18},
          {Strip::kCompressorTime, 4},
          {Strip::kExpanderGate, -30}},
         []
         {
             std::shared_ptr<TEffect> fet = Urei1176::create();
             std::shared_ptr<TEffect> opto = DynamicsLA2A::create();
             auto voicing = std::make_shared<SillanDynamicsVoicing>();
             // The voicing gets both compressors before its start settings are applied, since it
             // works through those pointers.
             voicing->attach(fet.get(), opto.get());
             voicing->applyStartSettings();
             voicing->setCompressorModel(1);
             // The second argument is the amount as a share of its range, 18 / 24 = 0.75. The time
             // goes in the same way: 4 on a scale from -10 to 10 is 14 / 20 = 0.7.
             voicing->setAmount(18, 0.75f);
             voicing->setTime(0.7f);
             fet->prepare(44100.0f, 2, 2);
             opto->prepare(44100.0f, 2, 2);
             fet->reset();
             opto->reset();
             auto gate = std::make_shared<SillanExpanderGate>();
             gate->setThresholdDb(-30);
             gate->prepare(44100.0f, 2);
             // the chain keeps both compressors: the voicing only points at them
             return BlockChain(
                 [voicing, gate, fet, opto](SampleBlock* out, SampleBlock* in)
                 {
                     // The gate works on the plain input. The compressor is then driven 1.5 times
                     // hotter, about 3.5 dB, and its output divided by the same factor, so the
                     // detector sees a louder signal while the level without reduction stays the
                     // same.
                     SampleBlock gated[2];
                     gate->process(gated, in);
                     for (int ch = 0; ch < 2; ++ch)
                         blockScale(gated[ch], 1.5f);
                     voicing->activeCompressor()->process(out, gated, 0);
                     for (int ch = 0; ch < 2; ++ch)
                         blockScale(out[ch], 0.6666667f);
                 });
         }},
        {"space row 3",
         Strip::kSpaceSection,
         {{Strip::kSpaceModel, 3},
          {Strip::kSpaceAmount, 6},
          {Strip::kSpaceWide, 4},
          {Strip::kSpaceTone, -5},
          {Strip::kSpaceLevel, -2},
          {Strip::kSpaceDepth, 0.005f}},
         []
         {
             auto space = std::make_shared<SillanSpaceSection>();
             space->loadRow(3);
             space->setAmountPosition(0.6f);
             space->setWidth(4);
             space->setTone(-5);
             space->setLevelDb(-2);
             space->setPreDelaySeconds(0.005f);
             space->prepare(44100.0f, 2);
             space->finishLoading();
             // Reset comes after the load, so the response is in place when the section's state is
             // cleared.
             space->reset();
             return BlockChain(
                 [=](SampleBlock* out, SampleBlock* in)
                 {
                     // The section works in place on its output blocks, so the input is copied
                     // there first.
                     blockCopy(out[0], in[0]);
                     blockCopy(out[1], in[1]);
                     space->process(out, 2);
                 });
         }},
        {"delay model 4",
         Strip::kDelaySection,
         {{Strip::kDelayModel, 4},
          {Strip::kDelayAmount, 6},
          {Strip::kDelayTime, 0.2f},
          {Strip::kDelayLevel, -2}},
         []
         {
             std::shared_ptr<TEffect> echo = BinsonEchorec::create();
             applySillanDelayVoicing(*echo, 0);
             applySillanEchoStartSettings(*echo);
             applySillanDelayVoicing(*echo, 4);
             echo->setNormalisedParameter(BinsonEchorec::kMix, 0.6f, false);
             echo->setParameter(BinsonEchorec::kTime, 0.2f, false);
             echo->setParameter(BinsonEchorec::kOutLevel, -2, false);
             echo->prepare(44100.0f, 2, 2);
             echo->reset();
             // Makeup gain grows with the amount, up to 4 dB: amount 6 gives 2.4 dB or a factor of
             // 1.318, and amount 10 gives the 1.585 used in the other delay case.
             const float gain = std::pow(10.0f, 4.0f * 0.6f / 20.0f);
             return BlockChain(
                 [=](SampleBlock* out, SampleBlock* in)
                 {
                     echo->process(out, in, 0);
                     blockScale(out[0], gain);
                     blockScale(out[1], gain);
                 });
         }},
        {"limiter at -12 dB",
         Strip::kLimiterSection,
         {{Strip::kLimiterThreshold, -12}},
         []
         {
             auto limiter = std::make_shared<SillanLimiter>();
             limiter->setThresholdDb(-12);
             limiter->prepare(44100.0f, 2);
             auto clipper = std::make_shared<Clipper>();
             SillanLimiter::configureOutputClipper(*clipper);
             return BlockChain(
                 [=](SampleBlock* out, SampleBlock* in)
                 {
                     // The limiter is followed by a clipper on each channel; the clipper catches
                     // what the limiter lets over, so leaving it out would change the loudest
                     // samples.
                     limiter->process(out, in);
                     clipper->process(out[0]);
                     clipper->process(out[1]);
                 });
         }},
    };
    const Stereo input = model_render::noise(0.7f, 20000, 13);
    for (const SoloedSectionCase& c : cases)
        runSoloedSectionCase(c, input);
}
// Rebuilds the saturation stage of the four voiced models from their numbers. Model 0 is absent
// because it skips the saturation and is covered by the gain law test.
TEST(TaviSillanProcessor, EachMicPreModelVoicesItsSaturationAsItsTableSays)
{
    struct Voicing
    {
        int model;
        float harmonicsHz, inputHz, inputLog10Gain;
        bool outputHighShelf;
        float outputHz, outputLog10Gain;
        int mode;
        float drive, k2, k3, k4;
    };
    // Shelf gains are stored as powers of ten, so a value times 20 is its level in dB: 0.03 is 0.6
    // dB, -0.09 is -1.8 dB and 0.225 is 4.5 dB. Model 4 is the one with a low shelf on its output
    // instead of a high shelf.
    const Voicing voicings[] = {
        {1, 12, 80, 0.03f, true, 4000, -0.04f, 0, 0.5f, 0.25f, 0.1f, 0.05f},
        {2, 12, 1000, -0.015f, true, 12000, -0.09f, 1, 1.0f, 0.25f, 0.1f, 0.05f},
        {3, 12, 90, 0.06f, true, 5000, 0.055f, 0, 0.6f, 0.2f, 0.05f, 0.1f},
        {4, 40, 50, 0.225f, false, 48, 0.2f, 0, 0.3f, 0.2f, 0.05f, 0.1f},
    };
    // The 3 dB drive offset and the trim that takes it back multiply to 1. With both controls at 0
    // dB what remains is the stage's colour, though it is driven 3 dB hotter.
    const float drive = 1.4125376f; // Mic Gain 0 dB
    const float trim = 0.7079458f;  // Mic Level 0 dB
    const Stereo input = model_render::noise(0.7f, 8192, 16);
    for (const Voicing& v : voicings)
    {
        SCOPED_TRACE(::testing::Message() << "model " << v.model);
        // The outer lambda captures the voicing by reference, which holds because it is called
        // within this pass of the loop. The chain it returns copies what it needs.
        SoloedSectionCase c{
            "mic pre",
            Strip::kMicPreSection,
            {{Strip::kMicPreModel, static_cast<float>(v.model)}, {Strip::kMicGain, 0}, {Strip::kMicLevel, 0}},
            [&]
            {
                // One stage per channel, since the filters carry memory from block to block and a
                // shared stage would mix left into right.
                auto stages = std::make_shared<std::array<SaturationStage, 2>>();
                for (SaturationStage& stage : *stages)
                {
                    stage.setSampleRate(44100.0f);
                    designFirstOrderHighpass(stage.harmonicsFilter(), v.harmonicsHz);
                    designFirstOrderLowShelf(stage.inputFilter(), v.inputHz,
                                             std::pow(10.0f, v.inputLog10Gain));
                    if (v.outputHighShelf)
                        designFirstOrderHighShelf(stage.outputFilter(), v.outputHz,
                                                  std::pow(10.0f, v.outputLog10Gain));
                    else
                        designFirstOrderLowShelf(stage.outputFilter(), v.outputHz,
                                                 std::pow(10.0f, v.outputLog10Gain));
                    stage.setMode(v.mode);
                    stage.setDrive(v.drive);
                    stage.setPolynomial(v.k2, v.k3, v.k4, 0.0f, 0.0f, 0.0f);
                }
                return BlockChain(
                    [=](SampleBlock* out, SampleBlock* in)
                    {
                        SampleBlock harmonics;
                        for (int ch = 0; ch < 2; ++ch)
                        {
                            out[ch] = in[ch] * drive;
                            (*stages)[ch].process(out[ch], harmonics);
                            blockScale(out[ch], trim);
                        }
                    });
            }};
        runSoloedSectionCase(c, input);
    }
}

// Two sections are soloed together so that their order can be heard. The multiband reacts to
// level, so a 12 dB boost ahead of it changes its cuts, while two linear filters would sound the
// same either way round.
TEST(TaviSillanProcessor, TheEqPositionPlacesTheEqualiserBeforeTheMultibandOrAfterTheCompressor)
{
    const Stereo input = model_render::noise(0.6f, 8192, 14);
    for (float position : {0.0f, 1.0f})
    {
        SCOPED_TRACE(::testing::Message() << "EQ position " << position);
        auto strip = makeStrip({{Strip::kEqSolo, 1},
                                {Strip::kMultibandSolo, 1},
                                {Strip::kEqPosition, position},
                                {Strip::kEqModel, 6},
                                {Strip::kEqMidGain, 12},
                                {Strip::kDeboxAmount, 12},
                                {Strip::kDeEsserAmount, 10}});
        SillanEqualiser eq;
        eq.setModel(6);
        eq.setMidGain(12.0f / 15.0f);
        eq.prepare(44100.0f);
        SillanDeboxBand band;
        SillanDeEsser deEsser;
        SillanDynamicsVoicing::applyMultibandModel(band, deEsser, 0);
        band.setAmountDb(12);
        deEsser.setAmountDb(10);
        band.prepare(44100.0f, 2);
        deEsser.prepare(44100.0f, 2);
        const Stereo expected = renderChain(
            [&](SampleBlock* out, SampleBlock* in)
            {
                SampleBlock middle[2];
                // The equaliser may write into the input here because renderChain refills it for
                // the next block.
                if (position < 0.5f)
                    eq.processInPlace(in, 2);
                band.process(middle, in);
                deEsser.process(out, middle);
                if (position > 0.5f)
                    eq.processInPlace(out, 2);
            },
            input);
        expectSameSignal(model_render::renderBlocks(*strip, input), expected, 1e-5f);
    }
}

// A strip that has processed nothing must still answer its meters. Peak meters give -10000, the
// gate meter its floor of -100, and numbers without a meter, such as 25 or -1, give 0.
TEST(TaviSillanProcessor, MetersReadTheirRestingValuesBeforeAnyAudio)
{
    struct Case
    {
        int meter;
        float expected;
    };
    const Case cases[] = {
        {Strip::kDeboxMeter, 0.2f},        // no cut: 0 dB + 0.2
        {Strip::kDeEsserMeter, 0.2f},      // no cut: 0 dB + 0.2
        {Strip::kLimiterMeter, 0.1f},      // no reduction: 0 dB + 0.1
        {Strip::kGateLevelMeter, -100.0f}, // no level yet
        {Strip::kOutputLeftMeter, -10000.0f},
        {Strip::kOutputRightMeter, -10000.0f},
        {10, -10000.0f},
        {99, 0.0f},
        {-1, 0.0f},
        {25, 0.0f},
    };
    auto strip = makeStrip({});
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(strip->getMeterValue(c.meter), c.expected) << "meter " << c.meter;
}

// The meter takes a louder block peak at once and otherwise loses 2 % per block. The sections are
// off in this test, so it does not depend on the compressor section being active.
TEST(TaviSillanProcessor, TheGateLevelMeterFollowsTheBlockPeaksAndFallsBackSlowly)
{
    auto strip = makeStrip(everySectionOff());
    model_render::renderBlocks(*strip, model_render::sine(1000.0f, 0.5f, 44100.0f, 4410));
    const float loud = strip->getMeterValue(Strip::kGateLevelMeter);
    // A 1 kHz sine has a crest about every 22 samples, counting both signs, so a block of 32
    // contains at least one. The block peak is therefore close to 0.5, or -6.02 dB, whatever the
    // phase.
    EXPECT_NEAR(loud, 20.0f * std::log10(0.5f), 0.1f);
    model_render::renderBlocks(*strip, model_render::noise(0.0f, 32 * 10));
    const float falling = strip->getMeterValue(Strip::kGateLevelMeter);
    EXPECT_LT(falling, loud);
    // Ten silent blocks leave 0.98^10 = 0.817 of the level, a drop of about 1.75 dB.
    EXPECT_NEAR(falling, loud + 20.0f * std::log10(std::pow(0.98f, 10.0f)), 0.01f); // 2 % a block
    model_render::renderBlocks(*strip, model_render::noise(0.0f, 32 * 1000));
    // A further thousand blocks would bring the level to roughly -183 dB, so the reading must have
    // stopped at the floor of -100.
    EXPECT_EQ(strip->getMeterValue(Strip::kGateLevelMeter), -100.0f);
}
// Power off turns the strip into a plain delay as long as the reported latency, so a host that
// compensates for it keeps the track in time. The samples are compared for equality, as no
// resampling may remain in the path.
TEST(TaviSillanProcessor, SwitchedOffAMonoInputReachesBothOutputsDelayedByTheLatency)
{
    const Stereo input = model_render::noise(0.5f, 2048, 15);
    for (const auto& [setting, latency] : {std::pair{0, 0}, {1, 3}, {2, 4}})
    {
        SCOPED_TRACE(::testing::Message() << "oversampling setting " << setting);
        auto strip = makeStrip({{Strip::kOversampling, static_cast<float>(setting)}}, 1, 2);
        model_render::renderBlocks(*strip, input); // the switch comes while audio runs
        strip->setPower(0);
        SampleBlock in[2], out[2];
        in[1].fill(SampleBlock::kFillZeros);
        std::vector<float> left, right;
        for (size_t start = 0; start < input.first.size(); start += kBlockSize)
        {
            blockCopyFrom(in[0], input.first.data() + start);
            strip->process(out, in, 0);
            left.insert(left.end(), out[0].data(), out[0].data() + kBlockSize);
            right.insert(right.end(), out[1].data(), out[1].data() + kBlockSize);
        }
        // The first samples of this pass still come out of the delay from the render before the
        // switch, so comparison starts once the delay has handed them over.
        for (size_t n = static_cast<size_t>(latency); n < input.first.size(); ++n)
        {
            ASSERT_EQ(left[n], input.first[n - static_cast<size_t>(latency)]) << "sample " << n;
            ASSERT_EQ(right[n], left[n]) << "sample " << n;
        }
    }
}
// Oversampling adds filters in front of and behind the first sections, and these must not change
// the level. The response is measured at three frequencies for the ways through: no section, the
// mic preamp and the tape's dry path.
TEST(TaviSillanProcessor, TheOversampledFrontEndKeepsTheGainOfItsSections)
{
    struct Case
    {
        const char* name;
        Settings settings;
        double expectedDb;
    };
    Settings allOff = everySectionOff();
    Settings micPre = soloOnly(Strip::kMicPreSection);
    micPre.insert(micPre.end(), {{Strip::kMicGain, 6}, {Strip::kMicLevel, 0}});
    Settings tape = soloOnly(Strip::kTapeSection);
    tape.insert(tape.end(), {{Strip::kTapeBlend, 0}, {Strip::kTapeLevel, -4}});
    const Case cases[] = {
        {"every section off", allOff, 0.0},
        {"mic pre at +6 dB", micPre, 6.0},
        {"tape blended out, -4 dB", tape, -4.0},
    };
    for (const Case& c : cases)
        for (int setting : {1, 2})
        {
            SCOPED_TRACE(::testing::Message() << c.name << ", oversampling setting " << setting);
            Settings settings = c.settings;
            settings.emplace_back(Strip::kOversampling, static_cast<float>(setting));
            for (float hz : {200.0f, 1000.0f, 8000.0f})
            {
                // Built anew for each frequency, so the tail of one measurement does not run into
                // the next.
                auto strip = makeStrip(settings);
                EXPECT_NEAR(model_render::gainDbAt(*strip, hz, 44100.0f), c.expectedDb, 0.05) << hz << " Hz";
            }
        }
}
double prototypeDb(const AnalogBiquadPrototype<double>& p, double hz)
{
    // Evaluates numerator and denominator on the imaginary axis, the way the two filter helpers
    // above do, but for arbitrary second-order coefficients.
    const std::complex<double> s(0.0, 2.0 * M_PI * hz);
    return db((p.n2 * s * s + p.n1 * s + p.n0) / (p.d2 * s * s + p.d1 * s + p.d0));
}

double midBaseQ(double hz)
{
    return hz < 350 ? 0.2 : (hz < 4800 ? 0.2 + 0.1 * (hz - 350) / 4450 : 6.25e-5 * hz);
}

// Compares whole curves with the analog design behind them. One band is turned up while the others
// rest, so the strip's total curve can be read as that band's response.
TEST(TaviSillanProcessor, EqualiserBandCurvesFollowTheirModelsAnalogDesigns)
{
    using Prototype = AnalogBiquadPrototype<double>;
    struct Case
    {
        const char* name;
        int model;
        int gainRow;
        std::function<Prototype(double g, double a)> design; // from the band's gain g (-1..1) and a = |g|
        double topHz;                                        // compared from 22 Hz up to here
        // the plain bilinear designs drift from the analog response as they rise, the corrected ones
        // keep within a few tenths up to 10 kHz
        double toleranceDb;
    };
    const double fL = 150, fM = 1000, fH = 3000;
    // Grows with the gain and falls with the fourth root of the frequency. At 1000 Hz it gives
    // about 1.35 at full gain and 1.14 at g = 0.6.
    const auto risingQ = [](double hz, double a) { return 9.4574 / std::pow(hz, 0.25) * (0.49 + 0.31 * a); };
    // The formulas take the gain as a share of full scale, and corners and widths may depend on
    // its size a. Low 3 at full gain is a 16 dB shelf whose corner has moved from 150 down to 97.5
    // Hz; high 3 moves its corner up with the gain, to about 523 Hz.
    const Case cases[] = {
        {"low 0", 0, Strip::kEqLowGain,
         [=](double g, double a)
         { return lowShelfPrototype(14.5 * g, (1 + 0.43 * a) * fL, 0.51 - 0.07 * a, 0.51 - 0.07 * a); },
         2000, 0.05},
        {"low 1", 1, Strip::kEqLowGain,
         [=](double g, double a) { return peakPrototype(16 * g, fL, a <= 0.55 ? 1.6 + 0.72727 * a : 2.0); },
         2000, 0.05},
        {"low 3", 3, Strip::kEqLowGain,
         [=](double g, double a) {
             return lowShelfPrototype(16 * g, (1 - 0.35 * a) * fL, 0.51 * (1 + 0.3 * a),
                                      0.51 * (1 - 0.4 * a));
         },
         2000, 0.05},
        {"low 4", 4, Strip::kEqLowGain,
         [=](double g, double a) { return peakPrototype(14 * g, fL, 0.9 + 0.7 * a); }, 2000, 0.05},
        {"mid 0", 0, Strip::kEqMidGain,
         [=](double g, double a) { return peakPrototype(16 * g, fM, risingQ(fM, a)); }, 8000, 0.15},
        {"mid 1", 1, Strip::kEqMidGain,
         [=](double g, double a) { return peakPrototype(16 * g, fM, risingQ(fM, a)); }, 8000, 0.15},
        {"mid 2", 2, Strip::kEqMidGain,
         [=](double g, double a) { return peakPrototype(14 * g, fM, 0.46 + 0.26 * a); }, 8000, 0.15},
        {"mid 3", 3, Strip::kEqMidGain,
         [=](double g, double) { return peakPrototype(14 * g, fM, (1 + 2 * g * g) * midBaseQ(fM)); }, 8000,
         0.15},
        {"mid 4", 4, Strip::kEqMidGain,
         [=](double g, double) { return peakPrototype(14 * g, fM, (1 + 2 * g * g) * midBaseQ(fM)); }, 8000,
         0.15},
        {"high 0", 0, Strip::kEqHighGain,
         [=](double g, double) { return highShelfPrototype(16 * g, 0.5 * fH, 0.5, 0.5); }, 10000, 0.25},
        {"high 1", 1, Strip::kEqHighGain,
         [=](double g, double a) { return peakPrototype(16 * g, fH, risingQ(fH, a)); }, 10000, 0.25},
        {"high 3", 3, Strip::kEqHighGain,
         [=](double g, double a)
         {
             const double scale = 8000 / (fH + 8000);
             return highShelfPrototype(16 * g, 0.08 * fH * (1 + 1.18 * a), (1 + 0.3 * a) * scale,
                                       (1 - 0.55 * a) * scale);
         },
         10000, 0.25},
        {"high 4", 4, Strip::kEqHighGain,
         [=](double g, double)
         { return peakPrototype(13 * g, fH, (1 + 2 * g * g) * std::min(0.75, midBaseQ(fH))); },
         10000, 0.25},
    };
    for (const Case& c : cases)
        for (double g : {1.0, 0.6, -0.6, -1.0})
        {
            SCOPED_TRACE(::testing::Message() << c.name << ", g " << g);
            auto strip = makeStrip({{Strip::kEqModel, static_cast<float>(c.model)},
                                    {Strip::kEqLowFreq, static_cast<float>(fL)},
                                    {Strip::kEqMidFreq, static_cast<float>(fM)},
                                    {Strip::kEqHighFreq, static_cast<float>(fH)},
                                    {c.gainRow, static_cast<float>(15 * g)}});
            const std::vector<float> curve = readCurve(*strip);
            const Prototype p = c.design(g, std::fabs(g));
            for (int i = 0; i < SillanEqualiser::kCurvePoints; ++i)
            {
                // Positions rise in frequency, so the loop can stop at the first one above the
                // case's limit.
                const double hz = ResponseCurveCache::frequencyAt(i, SillanEqualiser::kCurvePoints);
                if (hz > c.topHz)
                    break;
                ASSERT_NEAR(curve[i], prototypeDb(p, hz), c.toleranceDb)
                    << "position " << i << ", " << hz << " Hz";
            }
        }
    // model 2's high band boosts with a peak that moves up as it narrows
    for (double g : {1.0, 0.6})
    {
        // This band's boost has a centre that depends on the gain: 6000 x 0.6 = 3600 Hz with a
        // width value of 0.43 at g = 1, and about 4416 Hz with 0.342 at g = 0.6. Just the boosts
        // are compared.
        auto strip = makeStrip({{Strip::kEqModel, 2},
                                {Strip::kEqHighFreq, static_cast<float>(fH)},
                                {Strip::kEqHighGain, static_cast<float>(15 * g)}});
        const std::vector<float> curve = readCurve(*strip);
        const Prototype p = peakPrototype(14 * g, 2 * fH * std::pow(0.6, g), 0.22 * g + 0.21);
        // The loop has no bound on the position itself. It ends because 10 kHz is reached near
        // position 291, before the 325 points of the curve run out.
        for (int i = 0; ResponseCurveCache::frequencyAt(i, SillanEqualiser::kCurvePoints) <= 10000; ++i)
            ASSERT_NEAR(curve[i],
                        prototypeDb(p, ResponseCurveCache::frequencyAt(i, SillanEqualiser::kCurvePoints)),
                        0.25)
                << "g " << g << ", position " << i;
    }
}
} // namespace
