/*
 * Puts the optical compressor models through two kinds of test. The rows of kOptoModelRows feed
 * the parameterised ModelHarness suite, which runs once per row, while the tests after it build
 * models through makeOpto, drive them with renderTone or the model_render helpers and then read
 * channel state, meters or output. cellGainDb turns the resistance that a channel reports into
 * decibels, so the compression tests can judge the gain element apart from the mixed output. State
 * carries over from one render call to the next, so a case that needs a fresh start builds another
 * model. Block counts stand for time: at 44.1 kHz, 1378 blocks are about one second.
 */
#include "ModelHarness.h"

#include "dsp/blocks/SampleBlock.h"
#include "dsp/models/DynamicsLA2A.h"
#include "dsp/models/TTDynamicsLA2A.h"
#include "dsp/models/TTDynamicsLA3A.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using PD = ParameterDescriptor;
using L = DynamicsLA2A;

// The two DynamicsLA2A rows and the TTDynamicsLA3A row below share this list, so an edit here
// changes what is expected of all three. TTDynamicsLA2A has a shorter list of its own, written
// inside its row.
const std::vector<DescriptorExpectation> kOptoRows = {
    {"Gain", nullptr, PD::kLinear, 0, 100},
    {"Peak Reduction", nullptr, PD::kLinear, 0, 100},
    {"Comp/Limit", nullptr, PD::kStepped, 0, 1},
    {"Side Gain", nullptr, PD::kLinear, 0, 100},
    {"Side Peak Reduction", nullptr, PD::kLinear, 0, 100},
    {"Side Comp/Limit", nullptr, PD::kStepped, 0, 1},
    {"Model", "", PD::kStepped, 0, 1},
    {"In Level", "dB", PD::kLinear, -15, 15},
    {"Mid-Side Mode", "", PD::kStepped, 0, 1},
    {"Sidechain", "Hz", PD::kLinear, 0, 480},
    {"Parallel", "%", PD::kLinear, 0, 100},
    {"Output", "dB", PD::kLinear, -15, 15},
    {"Meter calibration", "dB", PD::kLinear, -36, 0},
    {"Fondo scala meter", "dB", PD::kLinear, 0, 24},
    {"Harmonics", nullptr, PD::kLinear, -15, 15},
    {"Mid Solo", "", PD::kStepped, 0, 1},
    {"Side Solo", "", PD::kStepped, 0, 1},
    {"Oversampling", nullptr, PD::kStepped, 0, 2},
    {"Time Constant modifier", nullptr, PD::kLinear, -1, 1},
};

// Compression, limiting, harmonics and the key filter all work at once here. Parallel stands at 70
// and not 100, so the output still holds a dry share and the dry path counts in the result as
// well.
const std::vector<std::pair<int, float>> kOptoEveryStageOn = {
    {L::kPeakReduction, 80}, {L::kCompLimit, 1},   {L::kParallel, 70},
    {L::kHarmonics, 10},     {L::kSidechain, 200}, {L::kTimeConstantModifier, 0.5f}};

// In {0, 3, 4} the entries follow the oversampling setting: the latency test below expects 3
// samples at setting 1 and 4 at setting 2. TTDynamicsLA2A has no oversampling row and so lists a
// single 0. The TTDynamicsLA3A row ends with kModel, the one parameter that this model refuses to
// change, as its own test below shows.
const ModelRow kOptoModelRows[] = {
    {"DynamicsLA2A",
     [] { return DynamicsLA2A::create(); },
     413,
     6,
     false,
     kOptoRows,
     L::kOversampling,
     {0, 3, 4},
     kOptoEveryStageOn},
    {"DynamicsLA2AMidSide",
     [] { return DynamicsLA2A::create(); },
     413,
     6,
     false,
     kOptoRows,
     L::kOversampling,
     {0, 3, 4},
     {{L::kMidSideMode, 1},
      {L::kPeakReduction, 60},
      {L::kSidePeakReduction, 80},
      {L::kParallel, 70},
      {L::kHarmonics, 10}}},
    {"TTDynamicsLA3A",
     [] { return TTDynamicsLA3A::create(); },
     ModelRow::kNoTypeId,
     6,
     false,
     kOptoRows,
     L::kOversampling,
     {0, 3, 4},
     kOptoEveryStageOn,
     0.0f,
     1.0f,
     {L::kModel}},
    {"TTDynamicsLA2A",
     [] { return TTDynamicsLA2A::create(); },
     ModelRow::kNoTypeId,
     6,
     false,
     {{"Gain", nullptr, PD::kLinear, 0, 100},
      {"Peak Reduction", nullptr, PD::kLinear, 0, 100},
      {"Comp/Limit", nullptr, PD::kStepped, 0, 1},
      {"Sidechain", nullptr, PD::kLinear, 0, 100},
      {"Parallel", "%", PD::kLinear, 0, 100},
      {"Out Level", "dB", PD::kLinear, -15, 15}},
     ModelRow::kNoOversampling,
     {0},
     {{TTDynamicsLA2A::kPeakReduction, 80},
      {TTDynamicsLA2A::kParallel, 70},
      {TTDynamicsLA2A::kSidechain, 40}}},
};
// GoogleTest needs the names that modelRowName yields to be unique within the suite and built from
// letters, digits and underscores. Keep to this when adding a row, also where two rows create the
// same model.
INSTANTIATE_TEST_SUITE_P(OptoCompressor, ModelHarness, ::testing::ValuesIn(kOptoModelRows), modelRowName);

// Builds a model that already has its settings when it is prepared and reset, so the first block
// runs with them and no change happens in mid-signal. An empty list leaves the defaults in place.
template <typename Model>
std::unique_ptr<Model> makeOpto(std::initializer_list<std::pair<int, float>> settings, float rate = 44100.0f)
{
    // Constructing the class directly keeps its concrete type, through which the tests reach
    // mainChannel(), channel() or innerModel(). The create functions share one return type and
    // cannot offer that for each model.
    auto model = std::make_unique<Model>();
    for (const auto& [index, value] : settings)
        model->setParameter(index, value, false);
    model->prepare(rate, 2, 2);
    model->reset();
    return model;
}

// Runs blocks of a 1 kHz sine of the amplitude on both channels (amplitude 0: silence).
void renderTone(TEffect& model, float amplitude, int blocks, float rate = 44100.0f)
{
    // The output is thrown away: callers look at channel state and meters afterwards.
    SampleBlock in[2], out[2];
    for (int b = 0; b < blocks; ++b)
    {
        // The phase is computed from the sample index within this call, so the tone runs on
        // smoothly across its blocks but starts again at zero in the next call. The model itself
        // is not reset in between, which lets a test follow a burst with silence and watch the
        // recovery.
        for (int n = 0; n < kBlockSize; ++n)
            in[0][n] = in[1][n] = amplitude * std::sin(2.0f * static_cast<float>(M_PI) * 1000.0f *
                                                       static_cast<float>(b * kBlockSize + n) / rate);
        model.process(out, in, 0);
    }
}

// The divider gain of the compress position at the channel's present cell resistance, in dB.
float cellGainDb(const OptoChannel& c)
{
    // With r = 1,000,000 the divider gives 1.068 * 1000000 / 1068000 = 1, hence 0 dB. With r =
    // 68000 it gives 0.534, about -5.4 dB. A lower resistance thus means a more negative result,
    // and deeper reduction shows up as the smaller number in the comparisons below.
    const float r = c.cellResistance();
    return 20.0f * std::log10(1.068f * r / (r + 68000.0f));
}

TEST(OptoChannel, KeyFilterRunsFromAStrongLowCutToAnAlmostFlatKey)
{
    const struct
    {
        float setting; // 1 - the strength
        float frequencyHz;
        float expectedDb;
    } cases[] = {
        {0.0f, 60.0f, -15.0f}, // -19 dB at 60 Hz on +4 dB overall
        {0.0f, 20000.0f, 4.0f},
        {1.0f, 360.0f, -1.0f},
        {1.0f, 20000.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        OptoChannel channel;
        // The setting runs against the strength of the cut: 0 gives the full low cut with its +4
        // dB lift, and 1 gives the nearly flat key that is down only 1 dB at 360 Hz.
        channel.setSidechainSetting(c.setting);
        EXPECT_NEAR(20.0f * std::log10(channel.keyFilter().magnitudeAt(c.frequencyHz)), c.expectedDb, 0.1f)
            << "setting " << c.setting << " at " << c.frequencyHz << " Hz";
    }
    // the compact model's "Sidechain" is the setting itself, the full model's its complement
    auto compact = makeOpto<TTDynamicsLA2A>({{TTDynamicsLA2A::kSidechain, 0}});
    // 480 is the top of the full model's range, and its complement is 1 - 480/480 = 0. That is the
    // same filter setting as 0 on the compact model, so both must have equal gain at 60 Hz, where
    // the cut is strong.
    auto full = makeOpto<L>({{L::kSidechain, 480}});
    EXPECT_NEAR(compact->channel().keyFilter().magnitudeAt(60.0f),
                full->mainChannel().keyFilter().magnitudeAt(60.0f), 1e-6f);
}

// Model 1 halves the attack time of model 0 and leaves both release times alone. The modifier
// pulls attack and release in opposite directions: at +1 the attack falls to a quarter (0.12 to
// 0.03 s) while the releases grow fourfold (1 to 4 s, 10 to 40 s), and at -1 the reverse holds.
TEST(OptoChannel, TimeConstantsFollowTheModelTheModifierAndTheRate)
{
    const struct
    {
        int model;
        float modifier;
        float rate;
        double attackSeconds, fastSeconds, slowSeconds;
    } cases[] = {
        {0, 0.0f, 44100.0f, 0.12, 1.0, 10.0},
        {1, 0.0f, 44100.0f, 0.06, 1.0, 10.0},
        {0, 1.0f, 96000.0f, 0.03, 4.0, 40.0},
        {1, -1.0f, 48000.0f, 0.24, 0.25, 2.5},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "model " << c.model << " modifier " << c.modifier << " at " << c.rate);
        auto model = makeOpto<L>(
            {{L::kModel, static_cast<float>(c.model)}, {L::kTimeConstantModifier, c.modifier}}, c.rate);
        const OptoChannel& ch = model->mainChannel();
        // A one-pole smoother with this factor leaves 10^-2 of a step after seconds * rate
        // samples, so the times in the table are times to 99 %. For 0.12 s at 44.1 kHz that is
        // 5292 samples.
        auto factor = [&](double seconds) { return 1.0 - std::pow(10.0, -2.0 / (seconds * c.rate)); };
        EXPECT_NEAR(ch.attackFactor(), factor(c.attackSeconds), 1e-9);
        EXPECT_NEAR(ch.fastReleaseFactor(), factor(c.fastSeconds), 1e-9);
        // The slow factor is the smallest of the three, about 1e-5 for 10 s at 44.1 kHz, so it
        // gets a tighter tolerance.
        EXPECT_NEAR(ch.slowReleaseFactor(), factor(c.slowSeconds), 1e-10);
    }
}

TEST(DynamicsLA2A, PeakReductionAndLimitDeepenTheSettledReduction)
{
    const struct
    {
        float peakReduction;
        int limit;
        float minimumDb, maximumDb; // settled divider gain after two seconds of a -6 dBFS tone
    } cases[] = {
        {0.0f, 0, -1.0f, 0.0f},
        {40.0f, 0, -10.0f, -2.0f},
        {80.0f, 0, -24.0f, -12.0f},
        {80.0f, 1, -26.0f, -12.0f}, // the limit divider reduces a little more
    };
    // Starts above the 0 dB ceiling of the first row, so that row always passes the comparison
    // when its own bounds hold.
    float previous = 1.0f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "peak reduction " << c.peakReduction << " limit " << c.limit);
        auto model =
            makeOpto<L>({{L::kPeakReduction, c.peakReduction}, {L::kCompLimit, static_cast<float>(c.limit)}});
        // 2756 blocks make two seconds at 44.1 kHz, many times the 0.12 s attack, so the cell has
        // settled when it is read.
        renderTone(*model, 0.5f, 2756);
        const float reduction = cellGainDb(model->mainChannel());
        EXPECT_GE(reduction, c.minimumDb);
        EXPECT_LE(reduction, c.maximumDb);
        // Just the compress rows must deepen step by step. The limit row is held to its bounds
        // alone, because cellGainDb applies the compress divider to whatever resistance it finds.
        if (c.limit == 0)
        {
            EXPECT_LT(reduction, previous);
            previous = reduction;
        }
    }
}

TEST(DynamicsLA2A, FasterVoicingAttacksSoonerAndTheModifierStretchesTheRelease)
{
    // reduction after 20 ms of a burst
    auto burst = [](std::initializer_list<std::pair<int, float>> settings)
    {
        auto model = makeOpto<L>(settings);
        renderTone(*model, 0.5f, 28);
        return cellGainDb(model->mainChannel());
    };
    // Less than means deeper here, as both values are negative decibels. After 20 ms neither
    // voicing has settled, so the 0.06 s attack of model 1 must be ahead of the 0.12 s attack of
    // model 0.
    EXPECT_LT(burst({{L::kPeakReduction, 80}, {L::kModel, 1}}),
              burst({{L::kPeakReduction, 80}, {L::kModel, 0}}));

    // recovery of the light one second after a burst
    auto recovered = [](float modifier)
    {
        auto model = makeOpto<L>({{L::kPeakReduction, 80}, {L::kTimeConstantModifier, modifier}});
        renderTone(*model, 0.5f, 1378);
        // The modifier changes the attack too, so the bursts may end at different light levels.
        // Dividing by the level at the end of the burst leaves the share that remains, which
        // depends on the release.
        const double lit = model->mainChannel().lightLevel();
        renderTone(*model, 0.0f, 1378);
        return model->mainChannel().lightLevel() / lit;
    };
    const double quick = recovered(-1.0f);
    const double usual = recovered(0.0f);
    const double slow = recovered(1.0f);
    EXPECT_LT(quick, usual);
    EXPECT_LT(usual, slow);
    // Even with the releases stretched to 4 and 40 s, some light must have faded after a second.
    EXPECT_LT(slow, 1.0);
}

TEST(DynamicsLA2A, ParallelMixesTheLevelScaledDryWithTheWet)
{
    const auto input = model_render::sine(1000.0f, 0.5f, 44100.0f, 8192);
    // Each call builds a new model, so the three renders start from the same state and differ in
    // the parallel setting alone. That is what allows the half mix to be compared sample by sample
    // with the mean of the other two.
    auto render = [&](float parallel)
    {
        auto model = makeOpto<L>(
            {{L::kPeakReduction, 70}, {L::kParallel, parallel}, {L::kOutput, -6}, {L::kInLevel, 3}});
        return model_render::renderBlocks(*model, input);
    };
    const auto dry = render(0);
    const auto wet = render(100);
    const auto half = render(50);
    const float level = std::pow(10.0f, -3.0f / 20.0f); // +3 in, -6 out
    // Looks at the settled part of the signal, on every 89th sample.
    for (int n = 4000; n < 8192; n += 89)
    {
        EXPECT_NEAR(dry.first[n], level * input.first[n], 1e-5f);
        EXPECT_NEAR(half.first[n], 0.5f * (dry.first[n] + wet.first[n]), 1e-4f);
    }
}

TEST(DynamicsLA2A, MidSideTakesEffectAtTheNextBlockAndLeavesACentredSourceInTheMid)
{
    auto model = makeOpto<L>({{L::kPeakReduction, 80}, {L::kParallel, 100}});
    renderTone(*model, 0.5f, 50);
    EXPECT_GT(model->mainChannel().lightLevel(), 0.01);
    // Switched while the model is running, with no prepare or reset after it, so the change has to
    // be picked up by the processing itself.
    model->setParameter(L::kMidSideMode, 1, false);
    renderTone(*model, 0.5f, 50);
    EXPECT_GT(model->midChannel().lightLevel(), 0.01);
    // renderTone sends the same samples to left and right, so their difference is zero and the
    // side cell must stay dark while the mid cell lights up.
    EXPECT_LE(model->sideChannel().lightLevel(), 1e-6);
    EXPECT_LT(model->getMeterValue(L::kGainReductionMeter), 0.0f);
    EXPECT_GT(model->getMeterValue(L::kSideInputMeter), -10000.0f) << "side detector in mid/side mode";
}

TEST(DynamicsLA2A, HarmonicsActOnBothChannelsInLeftRightModeToo)
{
    auto model = makeOpto<L>({{L::kHarmonics, 15}});
    renderTone(*model, 0.8f, 200);
    EXPECT_GT(model->getMeterValue(L::kHarmonicsMeter), -1000.0f);
    EXPECT_GT(model->getMeterValue(L::kSideHarmonicsMeter), -1000.0f);
    auto lowest = makeOpto<L>({});
    // Normalised 0 is the bottom of the -15 to 15 range, whereas the default that makeOpto leaves
    // in place need not be. The meter must then read at least 10 dB below the one at full drive.
    lowest->setNormalisedParameter(L::kHarmonics, 0.0f, false);
    renderTone(*lowest, 0.8f, 200);
    EXPECT_LT(lowest->getMeterValue(L::kHarmonicsMeter), model->getMeterValue(L::kHarmonicsMeter) - 10.0f)
        << "drive 0.02 at the lowest position";
}

TEST(DynamicsLA2A, OversampledPathsReportAndKeepTheirLatency)
{
    const auto input = model_render::sine(300.0f, 0.3f, 44100.0f, 8192);
    for (int setting : {1, 2})
    {
        // With Parallel at 100 the output is all wet, so the lag found below is that of the
        // oversampled path.
        auto model = makeOpto<L>({{L::kOversampling, static_cast<float>(setting)}, {L::kParallel, 100}});
        TEffectInfo info;
        model->getInfo(info);
        EXPECT_EQ(info.latencySamples, setting == 1 ? 3 : 4);
        const auto out = model_render::renderBlocks(*model, input);
        int bestLag = -1;
        double bestError = 1e30;
        // Tries each shift from 0 to 7 samples and keeps the one with the smallest squared error.
        // A 300 Hz period is 147 samples at 44.1 kHz, so no second match can fall within this
        // span. Starting at sample 4000 also keeps n - lag inside the input.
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
        // One sample of slack is allowed, since the search works in whole samples.
        EXPECT_LE(std::abs(bestLag - info.latencySamples), 1) << "setting " << setting;
    }
}

TEST(DynamicsLA2A, MetersReadReductionAndLevelsAndTheModelHasNoCombinedMeter)
{
    auto model = makeOpto<L>({{L::kPeakReduction, 80}, {L::kParallel, 100}});
    renderTone(*model, 0.5f, 700);
    const float reduction = model->getMeterValue(L::kGainReductionMeter);
    EXPECT_LT(reduction, -2.0f);
    // Reading the reduction meter changes it: each read returns the present value and leaves 0.96
    // of it for the next. Keep the first reading in a variable, as done above, when it is needed
    // twice.
    EXPECT_FLOAT_EQ(model->getMeterValue(L::kGainReductionMeter), 0.96f * reduction);
    EXPECT_GT(model->getMeterValue(L::kInputMeter), -30.0f);
    EXPECT_GT(model->getMeterValue(L::kOutputMeter), -40.0f);
    // In left/right mode the side meters rest at exactly 0.
    for (int m : {L::kSideGainReductionMeter, L::kSideInputMeter, L::kSideOutputMeter})
        EXPECT_EQ(model->getMeterValue(m), 0.0f) << m;
    EXPECT_EQ(model->getCombinedMeterValue(), TEffect::kNoMeter);
    const float before = model->getMeterValue(L::kInputMeter);
    model->decayMeters(500);
    EXPECT_LT(model->getMeterValue(L::kInputMeter), before - 3.0f);
}

TEST(DynamicsLA2A, NewModelsPassTheirInputAtUnityInsteadOfSilence)
{
    const auto input = model_render::noise(0.3f, 2048);
    // The braced list compiles because the three create functions have the same type. No parameter
    // is set, so the check covers the defaults a new model comes with.
    for (auto create : {DynamicsLA2A::create, TTDynamicsLA3A::create, TTDynamicsLA2A::create})
    {
        auto model = create();
        const auto out = model_render::renderBlocks(*model, input);
        for (int n = 0; n < 2048; n += 7)
            ASSERT_NEAR(out.first[n], input.first[n], 1e-6f);
    }
}

TEST(TTDynamicsLA3A, HoldsTheFasterVoicingAndAnswersMetersFromTheInnerModel)
{
    auto model = makeOpto<TTDynamicsLA3A>({{L::kPeakReduction, 80}, {L::kParallel, 100}});
    EXPECT_EQ(model->innerModel().mainChannel().model(), 1);
    // A write to kModel is ignored and answers 0, while the inner model stays at voicing 1.
    EXPECT_EQ(model->setParameter(L::kModel, 0, false), 0.0f);
    EXPECT_EQ(model->innerModel().mainChannel().model(), 1);
    model->setPower(0);
    // The reset that comes with switching on must not bring back voicing 0, in the mid channel
    // either.
    model->setPower(1); // resets
    EXPECT_EQ(model->innerModel().midChannel().model(), 1);
    // 50 on the 0 to 100 range comes back as the normalised 0.5. The new value also stays in
    // force, so the tone below is compressed at 50 and not at 80.
    EXPECT_FLOAT_EQ(model->setParameter(L::kPeakReduction, 50, false), 0.5f) << "the inner result";

    renderTone(*model, 0.5f, 700);
    EXPECT_LT(model->getCombinedMeterValue(), -1.0f);
    // The input meter, unlike the reduction meter, does not relax when it is read, so two reads in
    // a row agree. Kind 3 is answered and kind 2 yields 0.
    EXPECT_FLOAT_EQ(model->getMeterValueOfKind(3, 0, L::kInputMeter), model->getMeterValue(L::kInputMeter));
    EXPECT_EQ(model->getMeterValueOfKind(2, 0, L::kInputMeter), 0.0f);
}

TEST(TTDynamicsLA2A, CompressesWithOneSharedCellAndMetersItsReduction)
{
    using T = TTDynamicsLA2A;
    auto model = makeOpto<T>({{T::kPeakReduction, 80}, {T::kParallel, 100}});
    renderTone(*model, 0.5f, 1378);
    EXPECT_LT(cellGainDb(model->channel()), -4.0f);
    const float reduction = model->getMeterValue(0);
    EXPECT_LT(reduction, -2.0f);
    // The combined meter draws on the same stored reduction as meter 0, so the read above has
    // already relaxed it by the factor 0.96.
    EXPECT_FLOAT_EQ(model->getCombinedMeterValue(), 0.96f * reduction);
    EXPECT_EQ(model->getMeterValue(1), 0.0f);
    EXPECT_EQ(model->channel().channelCount(), 2);
}
} // namespace
