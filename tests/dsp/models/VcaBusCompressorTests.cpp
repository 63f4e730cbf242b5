/*
 * Tests a bus compressor model and its adapter that takes settings in real units, first through
 * the shared ModelHarness suite, then with cases aimed at the control law. Most cases build a
 * model with makeBus, feed it a 1 kHz tone with renderTone, and read either the internal record
 * (resistances, knees, states s1 and s2) or the meters. A later render goes on from the state the
 * previous one left. The adapter cases compare its inner model with a plain one set to the
 * matching normalised position.
 */
#include "ModelHarness.h"

#include "dsp/blocks/SampleBlock.h"
#include "dsp/models/DynamicsSSL4000.h"
#include "dsp/models/TTDynamicsSSL4000.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using PD = ParameterDescriptor;
using S = DynamicsSSL4000;

// Row order matters, because the overrides below address the table by position. The adapter
// differs from the plain model in six rows and shares the other fourteen.
std::vector<DescriptorExpectation> busRows(bool inUnits)
{
    std::vector<DescriptorExpectation> rows = {
        {"Threshold", "dB", PD::kLinear, -15, 15},
        {"Attack", "", PD::kLinear, 0, 1},
        {"Ratio", "", PD::kLinear, 0, 1},
        {"Release", "", PD::kLinear, 0, 1},
        {"Make-up", "dB", PD::kLinear, -15, 15},
        {"Side Threshold", "dB", PD::kLinear, -15, 15},
        {"Side Attack", "", PD::kLinear, 0, 1},
        {"Side Ratio", "", PD::kLinear, 0, 1},
        {"Side Release", "", PD::kLinear, 0, 1},
        {"Side Make-up", "dB", PD::kLinear, -15, 15},
        {"Gain", "dB", PD::kLinear, -15, 15},
        {"Mode", "", PD::kStepped, 0, 1},
        {"Sidechain", "Hz", PD::kLinear, 0, 480},
        {"Parallel", "%", PD::kLinear, 0, 100},
        {"Output", "dB", PD::kLinear, -15, 15},
        {"Meter calibration", "dB", PD::kLinear, -36, 0},
        {"Fondo scala meter", "dB", PD::kLinear, 0, 24},
        {"Fondo scala gain reduction", "dB", PD::kLinear, -24, 0},
        {"Mid Solo", "", PD::kStepped, 0, 1},
        {"Side Solo", "", PD::kStepped, 0, 1},
    };
    if (inUnits)
    {
        // Indices 1 to 3 are the main attack, ratio and release, 6 to 8 their side twins. A row
        // inserted above them would make these lines overwrite the wrong descriptors.
        rows[1] = {"Attack", "mSec", PD::kLogarithmic, 0.1f, 30};
        rows[2] = {"Ratio", "", PD::kLogarithmic, 2, 10};
        rows[3] = {"Release", "Sec", PD::kLogarithmic, 0.1f, 1.3f};
        rows[6] = {"Side Attack", "mSec", PD::kLogarithmic, 0.1f, 30};
        rows[7] = {"Side Ratio", "", PD::kLogarithmic, 2, 10};
        rows[8] = {"Side Release", "Sec", PD::kLogarithmic, 0.1f, 1.3f};
    }
    return rows;
}

// The first two entries build the same model with the same descriptors; the second sets Mode to 1,
// so the harness also runs the mid/side path. The third gives values in units: its ratio of 4 lies
// on a 2 to 10 scale, where the first entry's 0.8 lies on 0 to 1.
const ModelRow kBusRows[] = {
    {"DynamicsSSL4000",
     [] { return DynamicsSSL4000::create(); },
     411,
     6,
     false,
     busRows(false),
     ModelRow::kNoOversampling,
     {0},
     {{S::kThreshold, -10},
      {S::kRatio, 0.8f},
      {S::kRelease, 1},
      {S::kGain, 6},
      {S::kSidechain, 150},
      {S::kParallel, 60}}},
    {"DynamicsSSL4000MidSide",
     [] { return DynamicsSSL4000::create(); },
     411,
     6,
     false,
     busRows(false),
     ModelRow::kNoOversampling,
     {0},
     {{S::kMode, 1},
      {S::kThreshold, -10},
      {S::kSideThreshold, -15},
      {S::kSideRelease, 1},
      {S::kParallel, 60}}},
    {"TTDynamicsSSL4000",
     [] { return TTDynamicsSSL4000::create(); },
     ModelRow::kNoTypeId,
     6,
     false,
     busRows(true),
     ModelRow::kNoOversampling,
     {0},
     {{S::kThreshold, -10},
      {S::kRatio, 4},
      {S::kAttack, 3},
      {S::kRelease, 1.3f},
      {S::kGain, 6},
      {S::kParallel, 60}}},
};
INSTANTIATE_TEST_SUITE_P(VcaBusCompressor, ModelHarness, ::testing::ValuesIn(kBusRows), modelRowName);

// Settings go in before prepare, so the coefficients the tests read must come out right for a rate
// that arrives after the parameters.
std::unique_ptr<S> makeBus(std::initializer_list<std::pair<int, float>> settings, float rate = 44100.0f)
{
    auto model = std::make_unique<S>();
    for (const auto& [index, value] : settings)
        model->setParameter(index, value, false);
    model->prepare(rate, 2, 2);
    model->reset();
    return model;
}

void renderTone(TEffect& model, float amplitude, int blocks, float rate = 44100.0f)
{
    SampleBlock in[2], out[2];
    for (int b = 0; b < blocks; ++b)
    {
        for (int n = 0; n < kBlockSize; ++n)
            in[0][n] = in[1][n] = amplitude * std::sin(2.0f * static_cast<float>(M_PI) * 1000.0f *
                                                       static_cast<float>(b * kBlockSize + n) / rate);
        model.process(out, in, 0);
    }
}

// a1 and a2 are expected to be 1 / (R C fs) for 0.47 uF and 6.8 uF behind the same resistor. At
// position 0, 820 ohm x 0.47 uF is 0.385 ms, which makes a1 about 0.059 at 44.1 kHz.
TEST(DynamicsSSL4000, AttackSweepsTheResistorAndTheKnee)
{
    const struct
    {
        float n;
        float ohms, knee; // knee start k: the knee's curve is 0 up to k, x - 2k beyond 3k
    } cases[] = {{0.0f, 820.0f, 0.3f}, {0.5f, 17553.0f, 0.16015f}, {1.0f, 269060.0f, 0.0103f}};
    for (const auto& c : cases)
    {
        auto model = makeBus({{S::kAttack, c.n}});
        const S::Record& r = model->mainRecord();
        EXPECT_NEAR(r.attackOhms, c.ohms, 1e-3f * c.ohms) << c.n;
        // Below the knee start the curve is exactly 0, hence no tolerance. An input of 10 lies far
        // beyond 3k: with k = 0.3 it gives 10 - 0.6 = 9.4.
        EXPECT_EQ(r.attackKnee.overshoot(0.99f * c.knee), 0.0f) << c.n;
        EXPECT_NEAR(r.attackKnee.overshoot(10.0f), 10.0f - 2.0f * c.knee, 1e-4f) << c.n;
        EXPECT_NEAR(r.a1, 1.0 / (c.ohms * 4.7e-7 * 44100.0), 1e-3 * r.a1);
        EXPECT_NEAR(r.a2, 1.0 / (c.ohms * 6.8e-6 * 44100.0), 1e-3 * r.a2);
    }
}

TEST(DynamicsSSL4000, RatioSweepsTheSlopeAndTheKnee)
{
    const struct
    {
        float n;
        // The amount the knee takes off a large input is upper: at position 1 an input of 1 gives
        // 1 - 0.18976 = 0.81024, while 0.59 x upper, about 0.112, must still give exactly 0.
        float slope, upper;
    } cases[] = {{0.0f, 7.0f, 0.0035f},
                 {0.5f, 13.986f, 0.0699f},
                 {0.75f, 21.4550f, 0.129820f},
                 {1.0f, 43.880f, 0.18976f}};
    for (const auto& c : cases)
    {
        auto model = makeBus({{S::kRatio, c.n}});
        const S::Record& r = model->mainRecord();
        EXPECT_NEAR(r.slope, c.slope, 1e-3f * c.slope) << c.n;
        EXPECT_NEAR(r.ratioKnee.overshoot(1.0f), 1.0f - c.upper, 1e-3f) << c.n;
        EXPECT_EQ(r.ratioKnee.overshoot(0.59f * c.upper), 0.0f) << c.n;
    }
}

// The resistance rises to about 1.05 Mohm at 0.8; at 0.866 the automatic mode is already on, with
// a fixed 750 kohm. Running at 48 kHz checks that the coefficients follow the prepared rate.
TEST(DynamicsSSL4000, ReleaseSweepsTheResistorAndSwitchesToAutoAtTheTop)
{
    const struct
    {
        float n;
        float ohms;
        bool automatic;
    } cases[] = {{0.0f, 180000.0f, false},
                 {0.5f, 482425.0f, false},
                 {0.8f, 1054080.0f, false},
                 {0.866f, 750000.0f, true},
                 {1.0f, 750000.0f, true}};
    for (const auto& c : cases)
    {
        auto model = makeBus({{S::kRelease, c.n}}, 48000.0f);
        const S::Record& r = model->mainRecord();
        EXPECT_NEAR(r.releaseOhms, c.ohms, 1e-3f * c.ohms) << c.n;
        EXPECT_EQ(r.autoRelease, c.automatic) << c.n;
        // At 180 kohm the time is 180000 x 4.7e-7 = 0.0846 s, so r1 is about 2.46e-4. r2 belongs
        // to a fixed 0.6188 s and must be the same in manual and automatic mode.
        EXPECT_NEAR(r.r1, 1.0 / (c.ohms * 4.7e-7 * 48000.0), 1e-3 * r.r1);
        EXPECT_NEAR(r.r2, 1.0 / (48000.0 * 0.6188), 1e-9);
    }
}

TEST(DynamicsSSL4000, ManualReleaseOfAToneBurstIsTheResistorCapacitorTime)
{
    auto model = makeBus({{S::kThreshold, -15}, {S::kRelease, 0.5f}});
    renderTone(*model, 0.5f, 1378);
    const double start = model->mainRecord().s1;
    // The ratio to start means something only if the tone has really charged the state.
    ASSERT_GT(start, 0.5);
    const int blocks = 312; // 0.2264 s, about one time constant of 482 kohm x 0.47 uF
    renderTone(*model, 0.0f, blocks);
    // A silent sample multiplies the state by 1 - r1. The time constant is about 9999 samples, so
    // 312 x 32 = 9984 samples leave 0.368 of the start, close to 1/e.
    const double expected = std::pow(1.0 - model->mainRecord().r1, blocks * kBlockSize);
    EXPECT_NEAR(model->mainRecord().s1 / start, expected, 2e-3);
    EXPECT_NEAR(expected, std::exp(-1.0), 0.01);
}

TEST(DynamicsSSL4000, AutoReleaseSplitsTheStateAndHoldsASlowTail)
{
    auto model = makeBus({{S::kThreshold, -15}, {S::kRelease, 0.5f}});
    renderTone(*model, 0.5f, 1378);
    const double before = model->mainRecord().s1;
    // Switching to automatic with a charged state shares it 90 to 10 between s1 and s2, and going
    // back to manual folds s2 into s1 again. The sum is kept both ways, so turning the control
    // causes no jump in it.
    model->setParameter(S::kRelease, 1.0f, false);
    EXPECT_NEAR(model->mainRecord().s1, 0.9 * before, 1e-9);
    EXPECT_NEAR(model->mainRecord().s2, 0.1 * before, 1e-9);
    model->setParameter(S::kRelease, 0.5f, false);
    EXPECT_NEAR(model->mainRecord().s1, before, 1e-9);

    // one second after a burst the slow time constant keeps part of the reduction
    auto automatic = makeBus({{S::kThreshold, -15}, {S::kRelease, 1.0f}});
    renderTone(*automatic, 0.5f, 1378);
    const double total = automatic->mainRecord().s1 + automatic->mainRecord().s2;
    renderTone(*automatic, 0.0f, 1378);
    const double after = automatic->mainRecord().s1 + automatic->mainRecord().s2;
    EXPECT_GT(after / total, 0.5 * std::exp(-1.0 / 0.6188) * automatic->mainRecord().s2 / total);
    // The fast branch has 750 kohm x 0.47 uF = 0.3525 s and would alone leave exp(-1 / 0.3525),
    // about 0.059, after a second.
    EXPECT_GT(after / total, std::exp(-1.0 / (750000.0 * 4.7e-7))) << "slower than the fast branch alone";
}

TEST(DynamicsSSL4000, StaticReductionGrowsAsTheThresholdFallsAndTheRatioRises)
{
    const struct
    {
        float thresholdDb, ratio, amplitude;
        float minimumDb, maximumDb; // settled reduction meter
    } cases[] = {
        {15.0f, 0.5f, 0.05f, -0.5f, 0.0f},
        {0.0f, 0.5f, 0.5f, -12.0f, -1.0f},
        {-15.0f, 0.5f, 0.5f, -30.0f, -15.0f},
        {-15.0f, 1.0f, 0.5f, -45.0f, -15.0f},
    };
    // Reduction reads as negative dB, so deeper means lower. Starting at 1 lets the first case
    // pass the strict comparison even at 0 dB. Later cases must read lower than the one before, so
    // the order of the table matters.
    float previous = 1.0f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "threshold " << c.thresholdDb << " ratio " << c.ratio);
        auto model = makeBus({{S::kThreshold, c.thresholdDb}, {S::kRatio, c.ratio}});
        renderTone(*model, c.amplitude, 1378);
        const float reduction = model->getMeterValue(S::kGainReductionMeter);
        EXPECT_GE(reduction, c.minimumDb);
        EXPECT_LE(reduction, c.maximumDb);
        EXPECT_LT(reduction, previous);
        previous = reduction;
    }
}

TEST(DynamicsSSL4000, ControlIsClampedAndTheKeyHighpassOnlyActsAboveTwentyHertz)
{
    auto model = makeBus({{S::kThreshold, -15}, {S::kRatio, 1}, {S::kGain, 15}, {S::kAttack, 0}});
    renderTone(*model, 1.0f, 1378);
    // The floor is 11 x 7.68 = 84.48 dB of reduction, with 0.01 dB left for rounding. The settings
    // above push the control hard towards it.
    EXPECT_GE(model->getMeterValue(S::kGainReductionMeter), -7.68f * 11.0f - 0.01f);
    EXPECT_LT(model->getMeterValue(S::kGainReductionMeter), -20.0f);

    for (float corner : {0.0f, 20.0f})
    {
        auto flat = makeBus({{S::kSidechain, corner}});
        // These are the coefficients of a stage that passes its input on unchanged. A corner of
        // exactly 20 Hz still counts as off.
        EXPECT_EQ(flat->mainRecord().keyFilter[0].b0, 1.0f) << corner;
        EXPECT_EQ(flat->mainRecord().keyFilter[0].a1, 0.0f) << corner;
    }
    auto filtered = makeBus({{S::kSidechain, 200}});
    EXPECT_NEAR(filtered->midRecord().keyFilter[0].magnitudeAt(200.0f), std::sqrt(0.5f), 0.01f);
}

TEST(DynamicsSSL4000, ParallelAndOutputMixAndANewModelIsNotSilent)
{
    const auto input = model_render::noise(0.3f, 4096);
    auto fresh = DynamicsSSL4000::create();
    const auto passed = model_render::renderBlocks(*fresh, input);
    // A model straight from create, with no settings applied, has to hand the input through.
    // ASSERT stops at the first bad sample instead of reporting hundreds.
    for (int n = 0; n < 4096; n += 13)
        ASSERT_FLOAT_EQ(passed.first[n], input.first[n]);

    const auto tone = model_render::sine(1000.0f, 0.5f, 44100.0f, 8192);
    auto render = [&](float parallel)
    {
        auto model = makeBus({{S::kThreshold, -15}, {S::kParallel, parallel}, {S::kOutput, -6}});
        return model_render::renderBlocks(*model, tone);
    };
    // The output gain of 0.501 applies to the dry path too. The reduction must not depend on the
    // mix, or the 50 % render would not be the mean of the 0 % and 100 % ones.
    const auto dry = render(0), wet = render(100), half = render(50);
    const float o = std::pow(10.0f, -6.0f / 20.0f);
    for (int n = 4000; n < 8192; n += 89)
    {
        EXPECT_NEAR(dry.first[n], o * tone.first[n], 1e-6f);
        EXPECT_NEAR(half.first[n], 0.5f * (dry.first[n] + wet.first[n]), 1e-4f);
    }
}

TEST(DynamicsSSL4000, MidSideCompressesTheSumAndSolosSilenceTheOther)
{
    auto model = makeBus({{S::kMode, 1}, {S::kThreshold, -15}, {S::kParallel, 100}});
    renderTone(*model, 0.5f, 300);
    // Left and right are identical here, so the side signal is zero: the mid state charges while
    // the side state and its meter stay at rest.
    EXPECT_GT(model->midRecord().s1, 0.1);
    EXPECT_LE(model->sideRecord().s1, 1e-6);
    EXPECT_LT(model->getMeterValue(S::kGainReductionMeter), -1.0f);
    EXPECT_GT(model->getMeterValue(S::kSideGainReductionMeter), -0.01f);

    auto solo = makeBus({{S::kMode, 1}, {S::kParallel, 100}, {S::kMidSolo, 1}});
    const auto input = model_render::sine(500.0f, 0.2f, 44100.0f, 4096);
    // A signal in the left channel alone contains both mid and side. With the mid soloed the side
    // part is gone, so both outputs must match.
    const model_render::Stereo leftOnly{input.first, std::vector<float>(input.first.size(), 0.0f)};
    const auto out = model_render::renderBlocks(*solo, leftOnly);
    for (int n = 2000; n < 4096; n += 7)
        EXPECT_NEAR(out.first[n], out.second[n], 1e-6f) << "mid only";
}

TEST(DynamicsSSL4000, MetersReadReductionAndLevels)
{
    auto model = makeBus({{S::kThreshold, -15}, {S::kParallel, 100}});
    renderTone(*model, 0.5f, 700);
    const float reduction = model->getMeterValue(S::kGainReductionMeter);
    EXPECT_LT(reduction, -2.0f);
    // Reading this meter changes it: with no block in between, a second read gives 0.96 of the
    // first, such as -9.6 after -10. Keep a reading in a variable if it is needed twice.
    EXPECT_FLOAT_EQ(model->getMeterValue(S::kGainReductionMeter), 0.96f * reduction);
    EXPECT_GT(model->getMeterValue(S::kInputMeter), -30.0f);
    EXPECT_GT(model->getMeterValue(S::kOutputMeter), -40.0f);
    // Outside mid/side mode the side meters answer 0. The plain model also has no combined meter,
    // whereas the adapter does answer one.
    for (int m : {S::kSideGainReductionMeter, S::kSideInputMeter, S::kSideOutputMeter})
        EXPECT_EQ(model->getMeterValue(m), 0.0f) << m;
    EXPECT_EQ(model->getCombinedMeterValue(), TEffect::kNoMeter);
    const float before = model->getMeterValue(S::kInputMeter);
    model->decayMeters(500);
    EXPECT_LT(model->getMeterValue(S::kInputMeter), before - 3.0f);
}

TEST(DynamicsSSL4000, SwitchedOffInMidSideTheSideOutputMeterReadsHalfTheSide)
{
    // off: the input passes unchanged, the output meters see mid and side x 0.5 (-6.02 dB)
    auto model = makeBus({{S::kMode, 1}, {S::kParallel, 100}});
    model->setPower(0);
    const auto left = model_render::sine(500.0f, 0.5f, 44100.0f, 8192);
    const model_render::Stereo input{left.first, std::vector<float>(left.first.size(), 0.0f)};
    const auto out = model_render::renderBlocks(*model, input);
    EXPECT_EQ(out.first, input.first);
    EXPECT_EQ(out.second, input.second);
    // Mid in and mid out agree, while side out lies 20 log10(0.5) = -6.0206 dB below side in, so
    // the halving shows on the side pair alone.
    EXPECT_NEAR(model->getMeterValue(S::kOutputMeter), model->getMeterValue(S::kInputMeter), 1e-4f);
    EXPECT_NEAR(model->getMeterValue(S::kSideOutputMeter), model->getMeterValue(S::kSideInputMeter) - 6.0206f,
                0.01f);
}

TEST(TTDynamicsSSL4000, PassesItsLogarithmicPositionsAsTheInnerControls)
{
    const struct
    {
        int index;
        float value;
        float innerPosition;
    } cases[] = {{S::kAttack, 0.1f, 0.0f},     {S::kAttack, 30.0f, 1.0f}, {S::kAttack, std::sqrt(3.0f), 0.5f},
                 {S::kRatio, 2.0f, 0.0f},      {S::kRatio, 10.0f, 1.0f},  {S::kRelease, 1.3f, 1.0f},
                 {S::kThreshold, -15.0f, 0.0f}};
    for (const auto& c : cases)
    {
        // Neither model is prepared, so the compared fields must be current right after a
        // parameter is set. A case changes one control; the comparisons of the other fields
        // require both models to start from the same defaults.
        TTDynamicsSSL4000 adapter;
        S reference;
        EXPECT_NEAR(adapter.setParameter(c.index, c.value, false), c.innerPosition, 1e-5f);
        reference.setNormalisedParameter(c.index, c.innerPosition, false);
        EXPECT_NEAR(adapter.innerModel().mainRecord().attackOhms, reference.mainRecord().attackOhms, 1e-2f);
        EXPECT_NEAR(adapter.innerModel().mainRecord().slope, reference.mainRecord().slope, 1e-4f);
        EXPECT_NEAR(adapter.innerModel().mainRecord().releaseOhms, reference.mainRecord().releaseOhms, 1.0f);
        EXPECT_NEAR(adapter.innerModel().mainRecord().thresholdOffset, reference.mainRecord().thresholdOffset,
                    1e-6f);
    }
    TTDynamicsSSL4000 adapter;
    adapter.setParameter(S::kRelease, 1.3f, false);
    EXPECT_TRUE(adapter.innerModel().midRecord().autoRelease);
}

TEST(TTDynamicsSSL4000, AnswersTheDeeperReductionAndSectionMetersFromTheInnerModel)
{
    auto model = TTDynamicsSSL4000::create();
    model->setParameter(S::kThreshold, -15, false);
    model->setParameter(S::kParallel, 100, false);
    renderTone(*model, 0.5f, 700);
    EXPECT_LT(model->getCombinedMeterValue(), -2.0f);
    // Kind 3 gives the same level as the plain call and kind 1 gives 0. Equality over two reads
    // also needs the input meter, unlike the reduction meter, to keep its value when read.
    EXPECT_FLOAT_EQ(model->getMeterValueOfKind(3, 0, S::kInputMeter), model->getMeterValue(S::kInputMeter));
    EXPECT_EQ(model->getMeterValueOfKind(1, 0, S::kInputMeter), 0.0f);
}
} // namespace

namespace
{
TEST(DynamicsSSL4000, MeterBallisticsFollowTheSampleRate)
{
    // the same tone and the same fall-back time afterwards read the same level at any rate
    float levels[2];
    const float rates[2] = {44100.0f, 96000.0f};
    for (int i = 0; i < 2; ++i)
    {
        auto model = makeBus({}, rates[i]);
        // Block counts scale with the rate, so both runs have 0.5 s of tone and 0.3 s of silence:
        // 689 and 413 blocks at 44.1 kHz, 1500 and 900 at 96 kHz. A fall-back fixed per block
        // would drive the two levels apart.
        renderTone(*model, 0.25f, static_cast<int>(rates[i] / 2 / kBlockSize), rates[i]);
        renderTone(*model, 0.0f, static_cast<int>(0.3f * rates[i] / kBlockSize), rates[i]);
        levels[i] = model->getMeterValue(S::kInputMeter);
    }
    EXPECT_NEAR(levels[1], levels[0], 0.5f);
}
} // namespace
