/*
 * Pins down a stereo modulation processor and its three kinds of engine, first through the shared
 * model checks fed by a parameter table, then through tests of its own. Those tests build a
 * processor with chosen settings, render noise or a sine through it in blocks, and compare the
 * sound or the values read back with a twin instance or a formula. Settings go in before prepare
 * and reset, so a test begins from settled values unless it changes one after rendering. The last
 * part drives the engines directly with an impulse and measures where the echo lands.
 */
#include "ModelHarness.h"

#include "dsp/models/TaviOrvelDSP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
using PD = ParameterDescriptor;
using O = TaviOrvelDSP;
using model_render::Stereo;

// Entries stand in the order of the parameter indexes, so inserting one shifts the rows behind it.
// The engine groups repeat a fixed layout, nine rows for an Ensemble or a Symphonic and thirteen
// for a Dimension. That is why tests address a row as the group's first index plus an offset:
// kDimension1 + 8 is its Depth, kEnsemble1 + 4 that of the Ensemble.
const std::vector<DescriptorExpectation> kOrvelTable = {
    {"Input Mode", nullptr, PD::kStepped, 0, 2},
    {"In Level", "dB", PD::kLinear, -15, 15},
    {"EQon", nullptr, PD::kStepped, 0, 1},
    {"EQ1 Gain", nullptr, PD::kLinear, -15, 15},
    {"EQ1 Freq", nullptr, PD::kLogarithmic, 40, 5000},
    {"EQ1 Q", nullptr, PD::kLogarithmicWithEnds, 0.2, 20},
    {"EQ2 Gain", nullptr, PD::kLinear, -15, 15},
    {"EQ2 Freq", nullptr, PD::kLogarithmic, 200, 20000},
    {"EQ2 Q", nullptr, PD::kLogarithmicWithEnds, 0.2, 20},
    {"Random", nullptr, PD::kLinear, 0, 100},
    {"Timeline Sync on/off", nullptr, PD::kStepped, 0, 1},
    {"Dual on/off", nullptr, PD::kStepped, 0, 1},
    {"Stereo", nullptr, PD::kLinear, -100, 100},
    {"Mix", "%", PD::kLinear, 0, 100},
    {"Out Level", "dB", PD::kLinear, -15, 15},
    {"Ensemble1 Speed", "Hz", PD::kLinear, 0.3, 2.3},
    {"sync_speed", nullptr, PD::kStepped, 0, 15},
    {"sync_speed", nullptr, PD::kStepped, 0, 1},
    {"Ensemble1 Speed Env", "%", PD::kLinear, -100, 100},
    {"Ensemble1 Depth", nullptr, PD::kLinear, 0, 100},
    {"Ensemble1 Depth Env", nullptr, PD::kLinear, -100, 100},
    {"Ensemble1 Shape", nullptr, PD::kLinear, -100, 100},
    {"Ensemble1 Amount", nullptr, PD::kLinear, 0, 100},
    {"Ensemble1 Amount Env", nullptr, PD::kLinear, -100, 100},
    {"Ensemble2 Speed", "Hz", PD::kLinear, 0.3, 2.3},
    {"sync_speed", nullptr, PD::kStepped, 0, 15},
    {"sync_speed", nullptr, PD::kStepped, 0, 1},
    {"Ensemble2 Speed Env", "%", PD::kLinear, -100, 100},
    {"Ensemble2 Depth", nullptr, PD::kLinear, 0, 100},
    {"Ensemble2 Depth Env", nullptr, PD::kLinear, -100, 100},
    {"Ensemble2 Shape", nullptr, PD::kLinear, -100, 100},
    {"Ensemble2 Amount", nullptr, PD::kLinear, 0, 100},
    {"Ensemble2 Amount Env", nullptr, PD::kLinear, -100, 100},
    {"Dimension1 Mode1", nullptr, PD::kStepped, 0, 1},
    {"Dimension1 Mode2", nullptr, PD::kStepped, 0, 1},
    {"Dimension1 Mode3", nullptr, PD::kStepped, 0, 1},
    {"Dimension1 Mode4", nullptr, PD::kStepped, 0, 1},
    {"Dimension1 Speed", "Hz", PD::kLogarithmic, 0.1, 2.5},
    {"sync_speed", nullptr, PD::kStepped, 0, 15},
    {"sync_speed", nullptr, PD::kStepped, 0, 1},
    {"Dimension1 Speed Env", "%", PD::kLinear, -100, 100},
    {"Dimension1 Depth", nullptr, PD::kLinear, 0, 100},
    {"Dimension1 Depth Env", nullptr, PD::kLinear, -100, 100},
    {"Dimension1 Shape", nullptr, PD::kLinear, -100, 100},
    {"Dimension1 Amount", nullptr, PD::kLinear, 0, 100},
    {"Dimension1 Amount Env", nullptr, PD::kLinear, -100, 100},
    {"Dimension2 Mode1", nullptr, PD::kStepped, 0, 1},
    {"Dimension2 Mode2", nullptr, PD::kStepped, 0, 1},
    {"Dimension2 Mode3", nullptr, PD::kStepped, 0, 1},
    {"Dimension2 Mode4", nullptr, PD::kStepped, 0, 1},
    {"Dimension2 Speed", "Hz", PD::kLogarithmic, 0.1, 2.5},
    {"sync_speed", nullptr, PD::kStepped, 0, 15},
    {"sync_speed", nullptr, PD::kStepped, 0, 1},
    {"Dimension2 Speed Env", "%", PD::kLinear, -100, 100},
    {"Dimension2 Depth", nullptr, PD::kLinear, 0, 100},
    {"Dimension2 Depth Env", nullptr, PD::kLinear, -100, 100},
    {"Dimension2 Shape", nullptr, PD::kLinear, -100, 100},
    {"Dimension2 Amount", nullptr, PD::kLinear, 0, 100},
    {"Dimension2 Amount Env", nullptr, PD::kLinear, -100, 100},
    {"Symphonic1 Speed", "Hz", PD::kLogarithmic, 0.1, 5},
    {"sync_speed", nullptr, PD::kStepped, 0, 15},
    {"sync_speed", nullptr, PD::kStepped, 0, 1},
    {"Symphonic1 Speed Env", "%", PD::kLinear, -100, 100},
    {"Symphonic1 Depth", nullptr, PD::kLinear, 0, 100},
    {"Symphonic1 Depth Env", nullptr, PD::kLinear, -100, 100},
    {"Symphonic1 Shape", nullptr, PD::kLinear, -100, 100},
    {"Symphonic1 Amount", nullptr, PD::kLinear, 0, 100},
    {"Symphonic1 Amount Env", nullptr, PD::kLinear, -100, 100},
    {"Symphonic2 Speed", "Hz", PD::kLogarithmic, 0.1, 5},
    {"sync_speed", nullptr, PD::kStepped, 0, 15},
    {"sync_speed", nullptr, PD::kStepped, 0, 1},
    {"Symphonic2 Speed Env", "%", PD::kLinear, -100, 100},
    {"Symphonic2 Depth", nullptr, PD::kLinear, 0, 100},
    {"Symphonic2 Depth Env", nullptr, PD::kLinear, -100, 100},
    {"Symphonic2 Shape", nullptr, PD::kLinear, -100, 100},
    {"Symphonic2 Amount", nullptr, PD::kLinear, 0, 100},
    {"Symphonic2 Amount Env", nullptr, PD::kLinear, -100, 100},
    {"Oversampling", nullptr, PD::kStepped, 0, 1},
};

// Moves the equaliser, the second engines, the random and envelope modulation and the mix away
// from rest, so the shared checks exercise the processor with its branches active. Settings for
// the three engine kinds are listed whatever inputMode is; the mode alone decides which pair is
// heard.
std::vector<std::pair<int, float>> everyStageOn(int inputMode)
{
    // Offsets in an Ensemble or Symphonic group run speed 0, sync 1 and 2, speed env 3, depth 4,
    // depth env 5, shape 6, amount 7, amount env 8. A Dimension puts four mode rows first, so its
    // speed env is at 7. The sign of a shape picks the behaviour: +40 gives the Ensemble feedback,
    // -60 gives the Symphonic a morph.
    return {{O::kInputMode, float(inputMode)},
            {O::kRandom, 40},
            {O::kInLevel, 6},
            {O::kEqOn, 1},
            {O::kEq1Gain, 4},
            {O::kEq2Gain, -3},
            {O::kDual, 1},
            {O::kStereo, 40},
            {O::kMix, 70},
            {O::kEnsemble1 + 3, 50},    // speed env
            {O::kEnsemble1 + 6, 40},    // shape: feedback
            {O::kDimension1 + 3, 1},    // Mode4
            {O::kDimension1 + 7, 60},   // speed env
            {O::kDimension2 + 6, 1},    // synced
            {O::kSymphonic1 + 5, 50},   // depth env
            {O::kSymphonic2 + 6, -60}}; // shape: morph
}

ModelRow orvelRow(const char* name, int inputMode)
{
    ModelRow row{name,
                 [] { return TaviOrvelDSP::create(); },
                 O::kTypeId,
                 1,
                 true,
                 kOrvelTable,
                 ModelRow::kNoOversampling,
                 {0},
                 everyStageOn(inputMode),
                 0.0f};
    row.runsWhenOff = true; // switched off, the processed part fades out over 5000 blocks
    return row;
}

// Filled during static initialisation by calling orvelRow, which reads kOrvelTable. Within one
// source file such objects are built from top to bottom, so the table has to stay above this
// array; moved below, it would be read before it exists.
const ModelRow kOrvelRows[] = {
    orvelRow("TaviOrvelDSPDimension", O::kDimensionPair),
    orvelRow("TaviOrvelDSPEnsemble", O::kEnsemblePair),
    orvelRow("TaviOrvelDSPSymphonic", O::kSymphonicPair),
};
INSTANTIATE_TEST_SUITE_P(ModulationProcessor, ModelHarness, ::testing::ValuesIn(kOrvelRows), modelRowName);

// Returns a processor at 44.1 kHz with two outputs, ready for its first block. The inputs argument
// chooses between a mono and a stereo feed.
std::unique_ptr<O> makeOrvel(std::initializer_list<std::pair<int, float>> settings, int inputs = 2)
{
    auto model = std::make_unique<O>();
    // Values are set before prepare and reset, while no audio has run, so they are in force from
    // the first sample. Set after a block has been processed, the dual switch would ramp, and two
    // renders could no longer be compared from the start.
    for (const auto& [index, value] : settings)
        model->setParameter(index, value, false);
    model->prepare(44100.0f, inputs, 2);
    model->reset();
    return model;
}

// Largest absolute gap over both channels. The two renders must have the same length, since the
// size of a.first bounds the four reads.
float largestDifference(const Stereo& a, const Stereo& b)
{
    float worst = 0.0f;
    // The running maximum comes first in the list, so a NaN difference loses its comparison and
    // leaves the result as it was. A caller that cares about NaN has to test for it separately, as
    // the random modulation test does.
    for (size_t n = 0; n < a.first.size(); ++n)
        worst = std::max({worst, std::fabs(a.first[n] - b.first[n]), std::fabs(a.second[n] - b.second[n])});
    return worst;
}

// Either switch has to bring in the second engine of the pair with a bit-identical result. The
// third render, with neither switch, guards against the trivial pass in which both switches do
// nothing.
TEST(TaviOrvelDSP, TimelineSyncAndDualRowsMakeTheSameChange)
{
    const Stereo input = model_render::noise(0.3f, 8192);
    // The mode also indexes the array below, so its entries have to follow the numbering of the
    // input modes: Dimension, Ensemble, Symphonic. The changed value is the group's first row,
    // Mode1 for the Dimension and Speed for the other two.
    for (int mode : {0, 1, 2})
    {
        // the second engine of each pair set apart from the first
        const std::pair<int, float> second[3] = {
            {O::kDimension2, 1}, {O::kEnsemble2, 2.2f}, {O::kSymphonic2, 4.0f}};
        auto bySync = makeOrvel({{O::kInputMode, float(mode)}, second[mode], {O::kTimelineSync, 1}});
        auto byDual = makeOrvel({{O::kInputMode, float(mode)}, second[mode], {O::kDual, 1}});
        auto single = makeOrvel({{O::kInputMode, float(mode)}, second[mode]});
        EXPECT_EQ(bySync->dualFade(), 1.0f) << "before the first block the fade jumps";
        const Stereo a = model_render::renderBlocks(*bySync, input);
        EXPECT_EQ(a, model_render::renderBlocks(*byDual, input)) << mode;
        EXPECT_GT(largestDifference(a, model_render::renderBlocks(*single, input)), 1e-3f) << mode;
    }
}

// The counterpart of the jump before the first block: once a block has been processed, turning
// Dual on has to fade in. The single silent block at the start is what arms the ramp.
TEST(TaviOrvelDSP, DualRampsOverAFifthOfASecondOnceProcessing)
{
    auto model = makeOrvel({});
    model_render::renderBlocks(*model, model_render::noise(0.0f, 32));
    model->setParameter(O::kDual, 1, false);
    // 0.2 s is 8820 samples or 275.6 blocks of 32, rounded up to 276. After 274 blocks the fade
    // must still be below 1; three more make 277, one past the end, where it must be exactly 1.
    // The margin leaves room for the block in which the ramp starts and for rounding.
    const int blocks = int(std::ceil(0.2f * 44100.0f / 32.0f));
    model_render::renderBlocks(*model, model_render::noise(0.0f, 32 * (blocks - 2)));
    EXPECT_LT(model->dualFade(), 1.0f);
    model_render::renderBlocks(*model, model_render::noise(0.0f, 32 * 3));
    EXPECT_EQ(model->dualFade(), 1.0f);
}

// Oversampling is a row without effect on the sound here, so the two renders must be
// bit-identical. Its meter still works: a row at position 1 reads plus the envelope, and a row at
// position 0 reads minus the envelope.
TEST(TaviOrvelDSP, OversamplingRowChangesNothingButItsMeterFollowsTheEnvelope)
{
    const Stereo input = model_render::noise(0.3f, 8192);
    auto with = makeOrvel({{O::kOversampling, 1}});
    auto without = makeOrvel({});
    EXPECT_EQ(model_render::renderBlocks(*with, input), model_render::renderBlocks(*without, input));
    // Without a clearly nonzero envelope the two meter checks below would hold for 0 and -0 and
    // prove nothing, so the test stops here if the noise did not raise it.
    ASSERT_GT(with->envelope(), 0.01f);
    EXPECT_FLOAT_EQ(with->getMeterValue(O::kOversampling), with->envelope());
    EXPECT_FLOAT_EQ(with->getMeterValue(O::kMix), -with->envelope()) << "a row never set reads position 0";
    // The table ends at index 77, so 100 names no row and has to give the fixed value -1000.
    EXPECT_EQ(with->getMeterValue(100), -1000.0f);
}

// Mix 100 removes the dry signal, so a difference between the renders comes from the engines
// alone. A steady sine suits this, because a shifted delay shows up as a changed phase.
TEST(TaviOrvelDSP, RandomModulationMovesTheDelays)
{
    const Stereo input = model_render::sine(500.0f, 0.3f, 44100.0f, 44100);
    auto still = makeOrvel({{O::kMix, 100}});
    auto random = makeOrvel({{O::kMix, 100}, {O::kRandom, 100}});
    const Stereo a = model_render::renderBlocks(*still, input);
    const Stereo b = model_render::renderBlocks(*random, input);
    EXPECT_GT(largestDifference(a, b), 0.01f);
    for (float x : b.first)
        ASSERT_TRUE(std::isfinite(x));
    // A second instance with the same settings has to reproduce the render exactly. The random
    // source therefore starts from the same state at each reset, which keeps the other comparisons
    // of renders repeatable.
    auto again = makeOrvel({{O::kMix, 100}, {O::kRandom, 100}});
    EXPECT_EQ(model_render::renderBlocks(*again, input), b) << "the random steps repeat from a reset";
}

// Mix is no plain crossfade: dry and wet both stand at full gain at 50, and moving away from the
// middle lowers one of them. The three renders differ in Mix alone, so their samples can be
// subtracted directly.
TEST(TaviOrvelDSP, MixSharesTheOutputLevelBetweenDryAndWet)
{
    const Stereo input = model_render::noise(0.3f, 8192);
    for (int mode : {0, 1, 2})
    {
        const auto render = [&](float mix)
        {
            auto model = makeOrvel({{O::kInputMode, float(mode)}, {O::kMix, mix}, {O::kOutLevel, 6}});
            return model_render::renderBlocks(*model, input);
        };
        const Stereo dryOnly = render(0), half = render(50), wetOnly = render(100);
        // 6 dB is a gain of about 1.995. At Mix 0 the output is g times the input, at 100 it is g
        // times the wet signal, and at 50 it is the sum of the two. Subtracting the wet render
        // from the half render must therefore leave the dry part at the full g.
        const float g = std::pow(10.0f, 6.0f / 20.0f);
        float worstDry = 0.0f, worstHalf = 0.0f;
        for (size_t n = 0; n < input.first.size(); ++n)
        {
            worstDry = std::max(worstDry, std::fabs(dryOnly.first[n] - g * input.first[n]));
            worstHalf = std::max(worstHalf, std::fabs(half.first[n] - wetOnly.first[n] - g * input.first[n]));
        }
        EXPECT_LT(worstDry, 1e-6f) << mode;
        EXPECT_LT(worstHalf, 1e-5f) << "at 50 % both have gain g; mode " << mode;
    }
}

// With one input declared, both outputs take their dry signal from channel 0. The right channel of
// the noise is passed along but must not show, so both comparisons use input.first.
TEST(TaviOrvelDSP, OneInputFeedsBothEnginesAndBothDryOutputs)
{
    auto model = makeOrvel({{O::kMix, 0}}, 1);
    Stereo input = model_render::noise(0.3f, 4096);
    const Stereo out = model_render::renderBlocks(*model, input);
    for (size_t n = 0; n < input.first.size(); ++n)
    {
        ASSERT_FLOAT_EQ(out.first[n], input.first[n]) << n;
        ASSERT_FLOAT_EQ(out.second[n], input.first[n]) << n;
    }
    // Now with the dry path closed and Stereo at its centre, the right output can carry energy
    // only if its engine is fed from input 0. Summing starts at sample 2048, after the delays have
    // filled.
    auto wet = makeOrvel({{O::kMix, 100}, {O::kStereo, 0}}, 1);
    const Stereo wetOut = model_render::renderBlocks(*wet, input);
    double energy = 0;
    for (size_t n = 2048; n < wetOut.second.size(); ++n)
        energy += wetOut.second[n] * wetOut.second[n];
    EXPECT_GT(energy, 1.0) << "the right engine output carries input 0";
}

// The Q rows cover 0.2 to 20, and the values used here lie outside it: 0 asks for a shelf, 1000
// for a highpass. The band is judged by its magnitude response, without rendering audio.
TEST(TaviOrvelDSP, TheEndsOfTheQControlsSelectTheShelfAndTheFilter)
{
    auto shelf = makeOrvel({{O::kEqOn, 1}, {O::kEq1Gain, 9}, {O::kEq1Q, 0.0f}});
    // A 9 dB low shelf shows its whole gain far below the corner, at 5 Hz, and none far above it,
    // at 15 kHz. A peak would be back at 0 dB at both ends.
    EXPECT_NEAR(20 * std::log10(shelf->eqBand(0).magnitudeAt(5.0f)), 9.0, 0.1);
    EXPECT_NEAR(20 * std::log10(shelf->eqBand(0).magnitudeAt(15000.0f)), 0.0, 0.1);
    for (float gain : {-15.0f, 0.0f, 15.0f})
    {
        auto highpass =
            makeOrvel({{O::kEqOn, 1}, {O::kEq1Gain, gain}, {O::kEq1Q, 1000.0f}, {O::kEq1Freq, 400}});
        // In highpass mode the gain control sets the resonance. Gain 15 gives 0.707 x 10^-0.5 =
        // 0.224 and a magnitude of about 4.47 at the corner, gain 0 gives 1.41, and gain -15 gives
        // about 0.447. The tolerance scales along, so it stays at 2 % of the expected value.
        const double damping = 0.707 * std::pow(10.0, -gain / 30.0);
        EXPECT_LT(highpass->eqBand(0).magnitudeAt(20.0f), 0.01f) << gain;
        EXPECT_NEAR(highpass->eqBand(0).magnitudeAt(400.0f), 1.0 / damping, 0.02 / damping) << gain;
    }
    auto off = makeOrvel({{O::kEq1Gain, 9}});
    EXPECT_FLOAT_EQ(off->eqBand(0).magnitudeAt(100.0f), 1.0f) << "EQ off is flat";
}

// Power off does not cut the processing at once. The two checks bracket the end of the fade: still
// above 0 after 4990 blocks, exactly 0 after 5010.
TEST(TaviOrvelDSP, SwitchedOffFadesTheProcessingOutOverFiveThousandBlocks)
{
    auto model = makeOrvel({{O::kMix, 100}});
    model->setPower(0);
    model_render::renderBlocks(*model, model_render::noise(0.1f, 32 * 4990));
    EXPECT_GT(model->onOffFade(), 0.0f);
    model_render::renderBlocks(*model, model_render::noise(0.1f, 32 * 20));
    EXPECT_EQ(model->onOffFade(), 0.0f);
    // Once the fade has reached 0 the comparison is for equality, so the path has to hand the
    // samples through untouched, without a residue of the wet signal or a gain close to 1.
    const Stereo input = model_render::noise(0.3f, 2048, 5);
    EXPECT_EQ(model_render::renderBlocks(*model, input), input) << "faded out, the output is the input";
}

// Walks through no mode and then each mode button alone, and reads back the three values a mode
// may change. Modes 1 and 2 alter the base time and the rate, mode 4 alters the cross mix, and
// mode 3 matches the state with no mode in these values.
TEST(TaviOrvelDSP, DimensionModesSetTimesRatesAndCrossMix)
{
    struct Case
    {
        std::vector<std::pair<int, float>> modes;
        float base;
        float rateFactor;
        float crossMix;
    };
    const Case cases[] = {
        {{}, 0.0041f, 1.0f, -0.2f},          {{{0, 1}}, 0.006576f, 0.48f, -0.2f},
        {{{1, 1}}, 0.003265f, 0.53f, -0.2f}, {{{2, 1}}, 0.0041f, 1.0f, -0.2f},
        {{{3, 1}}, 0.0041f, 1.0f, -0.56f},
    };
    for (const Case& k : cases)
    {
        auto model = std::make_unique<O>();
        for (const auto& [mode, on] : k.modes)
            model->setParameter(O::kDimension1 + mode, on, false);
        model->setParameter(O::kDimension1 + 5, 3, false); // one whole note
        model->setParameter(O::kDimension1 + 6, 1, false); // synced
        // The tempo is given before prepare and the engine is read after two silent blocks, so the
        // rate seen is the one processing has put in use.
        model->setTempo(120.0f);
        model->prepare(44100.0f, 2, 2);
        model->reset();
        model_render::renderBlocks(*model, model_render::noise(0.0f, 64));
        const auto& engine = model->dimension(0);
        EXPECT_FLOAT_EQ(engine.baseTime(), k.base);
        EXPECT_FLOAT_EQ(engine.crossMix(), k.crossMix);
        // A whole note at 120 bpm lasts 2 s, a rate of 0.5 Hz. The mode factor applies to a synced
        // rate as well: mode 1 gives 0.5 x 0.48 = 0.24 Hz and mode 2 gives 0.265 Hz.
        EXPECT_NEAR(engine.lfoRate(), 0.5f * k.rateFactor, 1e-6f) << "120 bpm, one whole note";
    }
}

// Uses a freshly constructed processor without prepare or audio, so the values set by construction
// are what is read. The speed must already lie within its row's range.
TEST(TaviOrvelDSP, EnsembleStartsWithASpeedAndShapeZeroMorphsWithoutFeedback)
{
    O model;
    EXPECT_GE(model.ensemble(0).speed(), 0.3f);
    EXPECT_LE(model.ensemble(0).speed(), 2.3f);
    EXPECT_EQ(model.ensemble(0).waveform(), 3);
    // Shape exactly 0 falls on the morphing side, waveform 6 with no feedback. A positive shape
    // returns to waveform 3, and 50 gives a feedback of 0.3.
    model.setParameter(O::kEnsemble1 + 6, 0.0f, false);
    EXPECT_EQ(model.ensemble(0).waveform(), 6);
    EXPECT_EQ(model.ensemble(0).feedback(), 0.0f);
    model.setParameter(O::kEnsemble1 + 6, 50.0f, false);
    EXPECT_EQ(model.ensemble(0).waveform(), 3);
    EXPECT_FLOAT_EQ(model.ensemble(0).feedback(), 0.3f);
}
// The envelope has no ceiling of 1, so full env settings could push depth and amount far out. The
// values in use must stop at fixed limits: depth at 3 in the three engine kinds, amount at a limit
// of its own for each kind.
TEST(TaviOrvelDSP, StrongEnvelopeModulationStopsDepthAndAmountAtTheirClamps)
{
    struct Case
    {
        int inputMode;
        int firstRow;
        int depthEnvOffset;
        int amountEnvOffset;
        float amountLimit;
    };
    // The env rows sit at 5 and 8 in the nine-row groups and at 9 and 12 in the Dimension, whose
    // four mode rows come first.
    for (const Case& k : {Case{O::kEnsemblePair, O::kEnsemble1, 5, 8, 1.2f},
                          Case{O::kDimensionPair, O::kDimension1, 9, 12, 3.0f},
                          Case{O::kSymphonicPair, O::kSymphonic1, 5, 8, 2.0f}})
    {
        auto model = makeOrvel({{O::kInputMode, float(k.inputMode)},
                                {k.firstRow + k.depthEnvOffset, 100},
                                {k.firstRow + k.amountEnvOffset, 100}});
        // a loud bright input drives the envelope far above 1
        Stereo input = model_render::sine(3000.0f, 1.0f, 44100.0f, 44100);
        model_render::renderBlocks(*model, input);
        // Asserted before the clamps are read: with a weak envelope depth and amount might stop
        // short of their limits, and a failure would point at the wrong place.
        ASSERT_GT(model->envelope(), 4.0f);
        // A generic lambda, because the engine classes are separate types that share just the
        // names of these two readers.
        const auto check = [&](const auto& engine)
        {
            EXPECT_FLOAT_EQ(engine.depthInUse(), 3.0f) << k.inputMode;
            EXPECT_FLOAT_EQ(engine.amountInUse(), k.amountLimit) << k.inputMode;
        };
        if (k.inputMode == O::kEnsemblePair)
            check(model->ensemble(0));
        else if (k.inputMode == O::kDimensionPair)
            check(model->dimension(0));
        else
            check(model->symphonic(0));
    }
}
} // namespace

#include "dsp/models/TaviOrvelEngines.h"

namespace
{
// Renders an impulse through one engine (random offset 0, envelope e) and returns the position of the
// largest output sample after it.
template <typename Engine> int echoPosition(Engine& engine, float e)
{
    // Prepares and resets the engine itself, so callers set their parameters beforehand. The
    // result is in samples after the impulse.
    engine.prepare(44100.0f, 2, 2);
    engine.reset();
    // The impulse enters at block 10, sample 320, which leaves ten blocks of silence for the
    // engine to settle. The remaining 960 samples, about 22 ms, are enough for the longest echo
    // measured here, some 292 samples.
    constexpr int kBlocks = 40, kImpulse = 10 * kBlockSize;
    SampleBlock in[2], out[2];
    int best = 0;
    float bestLevel = 0.0f;
    for (int b = 0; b < kBlocks; ++b)
    {
        for (int c = 0; c < 2; ++c)
            in[c].fill(SampleBlock::kFillZeros);
        if (b == kImpulse / kBlockSize)
            in[0][0] = in[1][0] = 1.0f;
        engine.process(in, out, e, 0.0f);
        // The comparison is strict, so the earliest of equal peaks wins. If the output stays
        // silent the position stays 0 and the function returns -320, far from the expected delays.
        for (int i = 0; i < kBlockSize; ++i)
            if (std::fabs(out[0][i]) > bestLevel)
            {
                bestLevel = std::fabs(out[0][i]);
                best = b * kBlockSize + i;
            }
    }
    return best - kImpulse;
}

TEST(TaviOrvelEngines, WithoutDepthEachEnginesEchoFallsAtItsBaseTime)
{
    // Ensemble 0.0005 s; Dimension T1 by its modes; Symphonic 0.0024 + 0.0015 s below depth 1 (its depth
    // is held at 0 through Depth Env -100 at e = 1). The Dimension chain's two lowpasses (8000 and
    // 8300 Hz, damping 1.25) and the Symphonic output lowpass (12000 Hz, damping 1.8) add their
    // low-frequency group delay, damping / (2 pi fc) s each.
    struct Case
    {
        const char* name;
        double seconds;
        std::function<int()> measure;
    };
    // Comes to about 49 microseconds, or 2.15 samples. That is more than the tolerance of one
    // sample, so the Dimension cases would miss their targets without it.
    const double lowpassDelay = 1.25 / (2.0 * M_PI * 8000.0) + 1.25 / (2.0 * M_PI * 8300.0);
    // Returns a measurement for one mode button, or for none when mode is 0. The engine is created
    // inside the inner lambda, so a case starts with a fresh one.
    const auto dimension = [](int mode)
    {
        return [mode]
        {
            OrvelDimensionEngine engine;
            engine.setParameter(8, 0.0f, 0.0f); // Depth 0
            if (mode > 0)
                engine.setParameter(mode - 1, 1.0f, 1.0f);
            return echoPosition(engine, 0.0f);
        };
    };
    // In samples the targets are about 22 for the Ensemble, 183, 292, 146 and 183 for the
    // Dimension cases, and 173 for the Symphonic, whose output lowpass adds about one.
    const Case cases[] = {
        {"ensemble", 0.0005,
         []
         {
             OrvelEnsembleEngine engine;
             engine.setParameter(4, 0.0f, 0.0f); // Depth 0
             return echoPosition(engine, 0.0f);
         }},
        {"dimension, no mode", 0.0041 + lowpassDelay, dimension(0)},
        {"dimension, mode 1", 0.006576 + lowpassDelay, dimension(1)},
        {"dimension, mode 2", 0.003265 + lowpassDelay, dimension(2)},
        {"dimension, mode 3", 0.0041 + lowpassDelay, dimension(3)},
        {"symphonic", 0.0039 + 1.8 / (2.0 * M_PI * 12000.0),
         []
         {
             OrvelSymphonicEngine engine;
             engine.setParameter(5, -100.0f, 0.0f); // Depth Env -1
             return echoPosition(engine, 1.0f);
         }},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.measure(), c.seconds * 44100.0, 1.0) << c.name; // samples: the peak is a whole one
}
} // namespace
