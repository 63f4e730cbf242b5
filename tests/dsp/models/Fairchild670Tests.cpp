/*
 * Checks the Fairchild670 limiter against its parameter table, then its mixing, key routing,
 * control laws, time constants and meters. Models usually come from makeLimiter, which applies the
 * settings, prepares and resets. Signals go in through renderBlocks, or through run when extra key
 * inputs are needed, and the tests then read the output, the meters or the state of the two gain
 * channels. With Lat-Vert on, which is the default, those channels carry mid and side; with it off
 * they carry left and right. Reading a gain reduction meter changes it, so the number and order of
 * reads matter.
 */
#include "ModelHarness.h"

#include "dsp/blocks/SampleBlock.h"
#include "dsp/filters/FilterDesigns.h"
#include "dsp/models/Fairchild670.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using PD = ParameterDescriptor;
using F = Fairchild670;

// The settings at the end give the two channels different thresholds, modes, gains and sidechain
// corners, so a swap of the sides would change the result.
const ModelRow kLimiterRows[] = {
    {"Fairchild670",
     [] { return Fairchild670::create(); },
     404,
     6,
     false,
     {{"Right/Side Gain", "dB", PD::kLinear, -6, 14},
      {"Right/Side Threshold", "", PD::kLinear, 0, 10},
      {"Right/Side DC Threshold", "", PD::kLinear, 0, 10},
      {"Right/Side Mode", "", PD::kStepped, 0, 5},
      {"Left/Mid Gain", "dB", PD::kLinear, -6, 14},
      {"Left/Mid Threshold", "", PD::kLinear, 0, 10},
      {"Left/Mid DC Threshold", "", PD::kLinear, 0, 10},
      {"Left/Mid Mode", "", PD::kStepped, 0, 5},
      {"Parallel Mix", "%", PD::kLinear, 0, 100},
      {"Level", "dB", PD::kLinear, -15, 15},
      {"Lat-Vert On/Off", "", PD::kStepped, 0, 1},
      {"Sidechain Right/Side", "Hz", PD::kLinear, 30, 480},
      {"Sidechain Left/Mid", "Hz", PD::kLinear, 30, 480},
      {"Right/Side Level", "dB", PD::kLinear, -15, 15},
      {"Left/Mid Level", "dB", PD::kLinear, -15, 15},
      {"Model", nullptr, PD::kStepped, 0, 2},
      {"Meter calibration", "dB", PD::kLinear, -36, 0},
      {"Fondo scala meter", "dB", PD::kLinear, 0, 24},
      {"Oversampling", nullptr, PD::kStepped, 0, 1},
      {"Stereo Link", nullptr, PD::kStepped, 0, 1},
      {"Harmonics", nullptr, PD::kLinear, -23, 15}},
     F::kOversampling,
     {0, 3},
     {{F::kRightSideThreshold, 6},
      {F::kLeftMidThreshold, 7},
      {F::kRightSideMode, 4},
      {F::kLeftMidMode, 5},
      {F::kRightSideGain, 4},
      {F::kLeftMidGain, 6},
      {F::kParallelMix, 80},
      {F::kLevel, 3},
      {F::kModel, 2},
      {F::kHarmonics, 6},
      {F::kRightSideSidechain, 100},
      {F::kLeftMidSidechain, 60}}},
};
INSTANTIATE_TEST_SUITE_P(VariableMu, ModelHarness, ::testing::ValuesIn(kLimiterRows), modelRowName);

// The count is used for inputs and outputs alike, and 1 gives a mono instance. The settings go in
// before prepare and reset and must survive both, since tests read back the values they led to.
std::unique_ptr<F> makeLimiter(std::initializer_list<std::pair<int, float>> settings, int channels = 2)
{
    auto model = std::make_unique<F>();
    for (const auto& [index, value] : settings)
        model->setParameter(index, value, false);
    model->prepare(44100.0f, channels, channels);
    model->reset();
    return model;
}

// Blocks of main inputs followed by extra inputs, each a sine of its own amplitude (0: silent).
void run(F& model, const std::vector<float>& amplitudes, int extraInputs, int blocks, SampleBlock* out)
{
    SampleBlock in[4];
    for (auto& block : in)
        block.fill(SampleBlock::kFillZeros);
    for (int b = 0; b < blocks; ++b)
    {
        // The sine's phase counts from the first block, so the tone runs on across block borders
        // without a jump.
        for (size_t i = 0; i < amplitudes.size(); ++i)
            for (int n = 0; n < kBlockSize; ++n)
                in[i][n] = amplitudes[i] *
                           static_cast<float>(std::sin(2.0 * M_PI * 440.0 * (b * kBlockSize + n) / 44100.0));
        model.process(out, in, extraInputs);
    }
}

TEST(Fairchild670, ParallelMixBlendsTheLevelledDryAndTheProcessedSignal)
{
    const auto input = model_render::noise(0.7f, 8192);
    const std::initializer_list<std::pair<int, float>> compressing = {
        {F::kLeftMidThreshold, 8}, {F::kRightSideThreshold, 8}, {F::kLevel, 6}};
    for (float oversampling : {0.0f, 1.0f})
    {
        SCOPED_TRACE(oversampling);
        auto dryOnly = makeLimiter(compressing);
        dryOnly->setParameter(F::kOversampling, oversampling, false);
        dryOnly->setParameter(F::kParallelMix, 0, false);
        const auto out = model_render::renderBlocks(*dryOnly, input);
        // Oversampling holds back the dry path by three samples as well. Comparison starts at that
        // sample, because earlier ones have no input to match.
        const int delay = oversampling > 0 ? 3 : 0;
        const float m = std::pow(10.0f, 6.0f / 20.0f);
        for (int n = delay; n < 8192; ++n)
            ASSERT_FLOAT_EQ(out.first[n], input.first[n - delay] * m) << n;

        // Parallel Mix stays at its default, which must be 100 % for the average below to hold.
        auto wet = makeLimiter(compressing);
        wet->setParameter(F::kOversampling, oversampling, false);
        auto half = makeLimiter(compressing);
        half->setParameter(F::kOversampling, oversampling, false);
        half->setParameter(F::kParallelMix, 50, false);
        const auto wetOut = model_render::renderBlocks(*wet, input);
        const auto halfOut = model_render::renderBlocks(*half, input);
        for (int n = 0; n < 8192; ++n)
            ASSERT_NEAR(halfOut.first[n], 0.5f * (wetOut.first[n] + out.first[n]), 1e-5f) << n;
        // If nothing were compressed, the wet and dry signals could be the same and the blend
        // would prove nothing.
        EXPECT_LT(wet->getMeterValue(1), -1.0f) << "the processed signal is compressed";
    }
}

TEST(Fairchild670, SidechainCornersBelowThirtyTwoHertzLeaveTheKeyUnfiltered)
{
    struct Case
    {
        float hz;
        bool identity;
    };
    // 30 is the lowest position of the control. 31 and 32 sit on either side of the switch-over,
    // and 32 itself already filters.
    for (const Case& c : {Case{30, true}, Case{31, true}, Case{32, false}, Case{40, false}, Case{480, false}})
    {
        auto model = makeLimiter({{F::kLeftMidSidechain, c.hz}, {F::kRightSideSidechain, c.hz}});
        for (int which : {F::kLeftMid, F::kRightSide})
        {
            const FirstOrderSection& s = model->channel(which).sidechain;
            const bool identity = s.b0 == 1.0f && s.b1 == 0.0f && s.a1 == 0.0f;
            EXPECT_EQ(identity, c.identity) << c.hz << " Hz, channel " << which;
        }
    }
}

TEST(Fairchild670, EachChannelsControlsSetThatChannelAlone)
{
    struct Case
    {
        int index;
        int channel;
        float value;
        float F::GainChannel::*field;
        float expected;
    };
    // Threshold scales its 0 to 10 range by 0.35, so 5 gives 1.75 and 10 gives 3.5. Gain is stored
    // as a factor: about 6.02 dB gives 2. The Right/Side DC threshold has no row because it sets
    // both channels, which the next test covers.
    const Case cases[] = {
        {F::kLeftMidDcThreshold, F::kLeftMid, 0, &F::GainChannel::dcThreshold, 0.05f},
        {F::kRightSideThreshold, F::kRightSide, 5, &F::GainChannel::threshold, 1.75f},
        {F::kLeftMidThreshold, F::kLeftMid, 10, &F::GainChannel::threshold, 3.5f},
        {F::kRightSideGain, F::kRightSide, 20 * std::log10(2.0f), &F::GainChannel::gain, 2.0f},
        {F::kLeftMidGain, F::kLeftMid, -6, &F::GainChannel::gain, std::pow(10.0f, -0.3f)},
    };
    for (const Case& c : cases)
    {
        auto model = makeLimiter({});
        const F::GainChannel& other = model->channel(1 - c.channel);
        const float otherBefore = other.*c.field;
        model->setParameter(c.index, c.value, false);
        EXPECT_FLOAT_EQ(model->channel(c.channel).*c.field, c.expected) << "row " << c.index;
        EXPECT_EQ(other.*c.field, otherBefore) << "row " << c.index << " leaves the other channel";
    }
    auto start = makeLimiter({});
    EXPECT_FLOAT_EQ(start->channel(F::kLeftMid).dcThreshold, 0.2f);
    EXPECT_FLOAT_EQ(start->channel(F::kRightSide).dcThreshold, 0.2f);
}

TEST(Fairchild670, TheRightSideDcThresholdSetsBothChannels)
{
    // normalised x 0.4 + 0.05
    for (const auto& [value, expected] : {std::pair{10.0f, 0.45f}, {0.0f, 0.05f}, {5.0f, 0.25f}})
    {
        // 2.5 puts the Left/Mid value at 0.25 x 0.4 + 0.05 = 0.15, which matches none of the
        // expected results, so a match means it was overwritten. The order counts: for Left/Mid,
        // the control set last wins.
        auto model = makeLimiter({{F::kLeftMidDcThreshold, 2.5f}});
        model->setParameter(F::kRightSideDcThreshold, value, false);
        EXPECT_FLOAT_EQ(model->channel(F::kRightSide).dcThreshold, expected) << value;
        EXPECT_FLOAT_EQ(model->channel(F::kLeftMid).dcThreshold, expected) << value;
    }
}

TEST(Fairchild670, SidechainInputsKeyTheChannelsAsRouted)
{
    struct Case
    {
        const char* name;
        std::vector<float> amplitudes; // in0, in1, x0, x1
        int extra;
        float latVert, link;
        bool leftMidReduces, rightSideReduces;
    };
    // The main inputs stay at 0.01 where an extra key is under test, so a reduction there can come
    // from the extra inputs alone. In the last row the side of two equal signals is their
    // difference, zero, so Right/Side gets no key.
    const Case cases[] = {
        {"own keys", {0.01f, 0.01f}, 0, 0, 0, false, false},
        {"loud left keys itself", {0.8f, 0.01f}, 0, 0, 0, true, false},
        {"one extra input keys both", {0.01f, 0.01f, 0.8f}, 1, 0, 0, true, true},
        {"two extra inputs key their own channels", {0.01f, 0.01f, 0.0f, 0.8f}, 2, 0, 0, false, true},
        {"linked keys reduce both", {0.01f, 0.01f, 0.0f, 0.8f}, 2, 0, 1, true, true},
        {"mid and side of equal extras key the mid alone", {0.01f, 0.01f, 0.8f, 0.8f}, 2, 1, 0, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto model = makeLimiter({{F::kLeftMidThreshold, 10},
                                  {F::kRightSideThreshold, 10},
                                  {F::kLatVert, c.latVert},
                                  {F::kStereoLink, c.link}});
        SampleBlock out[2];
        run(*model, c.amplitudes, c.extra, 400, out);
        EXPECT_EQ(model->channel(F::kLeftMid).gainReductionDb < -1.0f, c.leftMidReduces)
            << model->channel(F::kLeftMid).gainReductionDb;
        EXPECT_EQ(model->channel(F::kRightSide).gainReductionDb < -1.0f, c.rightSideReduces)
            << model->channel(F::kRightSide).gainReductionDb;
    }
}

// Lat-Vert is on by default, and the difference of equal channels is zero. Right/Side therefore
// shows exactly 0 dB although its threshold is set to 10, and both outputs are rebuilt from the
// mid alone.
TEST(Fairchild670, EqualChannelsUnderLatVertLeaveTheVerticalSilentAndBothOutputsEqual)
{
    auto model = makeLimiter({{F::kLeftMidThreshold, 6}, {F::kRightSideThreshold, 10}});
    auto input = model_render::noise(0.6f, 8192);
    input.second = input.first;
    const auto out = model_render::renderBlocks(*model, input);
    EXPECT_EQ(out.first, out.second);
    EXPECT_EQ(model->channel(F::kRightSide).gainReductionDb, 0.0f);
    EXPECT_LT(model->channel(F::kLeftMid).gainReductionDb, -0.5f);
}

TEST(Fairchild670, GainReductionMetersFallByFourPercentPerReadAndModeChangesKeepTheNodeVoltages)
{
    auto model = makeLimiter({{F::kLeftMidThreshold, 10}, {F::kLatVert, 0}});
    SampleBlock out[2];
    run(*model, {0.8f, 0.0f}, 0, 200, out);
    const float first = model->getMeterValue(1);
    ASSERT_LT(first, -1.0f);
    // Each read multiplies the held value by 0.96, so a first reading of -10 is followed by -9.6
    // and -9.216. An extra read anywhere in this block would shift the expected powers.
    EXPECT_FLOAT_EQ(model->getMeterValue(1), 0.96f * first);
    EXPECT_FLOAT_EQ(model->getMeterValue(1), 0.96f * 0.96f * first);
    // The combined reading is the deeper of the two reductions, that is the more negative one. It
    // is the fourth read of this meter, hence the third factor of 0.96.
    EXPECT_FLOAT_EQ(model->getCombinedMeterValue(),
                    std::min(model->getMeterValue(0), 0.96f * 0.96f * 0.96f * first));
    EXPECT_EQ(model->getMeterValueOfKind(3, 0, 4), model->getMeterValue(4));
    EXPECT_EQ(model->getMeterValueOfKind(2, 0, 4), 0.0f);

    // A new mode or model changes the coefficients but must keep the voltage reached so far;
    // clearing it would make the gain jump.
    const double v1 = model->channel(F::kLeftMid).V1;
    const double c = model->channel(F::kLeftMid).C;
    model->setParameter(F::kLeftMidMode, 2, false);
    EXPECT_EQ(model->channel(F::kLeftMid).V1, v1);
    EXPECT_NE(model->channel(F::kLeftMid).C, c);
    model->setParameter(F::kModel, 1, false);
    EXPECT_EQ(model->channel(F::kLeftMid).V1, v1);
    EXPECT_NEAR(model->channel(F::kLeftMid).C, 1.0 / (44100.0 * 1.1 / 1.15 * 4e-6), 1e-9);
}

// Right/Side has the same threshold as Left/Mid, so its 0 dB shows that the channel is not run.
// The ones in the second output act as a marker that a write would replace.
TEST(Fairchild670, AMonoInstanceRunsTheLeftMidChannelAlone)
{
    auto model = makeLimiter({{F::kLeftMidThreshold, 10}, {F::kRightSideThreshold, 10}}, 1);
    SampleBlock out[2];
    out[1].fill(SampleBlock::kFillOnes);
    run(*model, {0.8f}, 0, 200, out);
    EXPECT_LT(model->channel(F::kLeftMid).gainReductionDb, -1.0f);
    EXPECT_EQ(model->channel(F::kRightSide).gainReductionDb, 0.0f);
    EXPECT_EQ(out[1][0], 1.0f) << "the second output is not written";
}
} // namespace

namespace
{
TEST(Fairchild670, MetersRiseAlikeAtEveryRateAndOversamplingSetting)
{
    struct Case
    {
        float rate;
        float oversampling;
    };
    double reference = 0.0;
    for (const Case& c : {Case{44100, 0}, Case{44100, 1}, Case{96000, 0}, Case{192000, 1}})
    {
        auto model = std::make_unique<Fairchild670>();
        model->setParameter(Fairchild670::kOversampling, c.oversampling, false);
        model->prepare(c.rate, 2, 2);
        model->reset();
        // 50 ms of a 0.5 tone: the reading is still rising, so the ballistics show
        const int length = static_cast<int>(0.05f * c.rate);
        model_render::renderBlocks(*model, model_render::sine(1000.0f, 0.5f, c.rate, length));
        const double reading = model->getMeterValue(3);
        // The first case supplies the reference, so it has to stay first; the others must come
        // within 0.5 of it.
        if (c.rate == 44100 && c.oversampling == 0)
            reference = reading;
        EXPECT_NEAR(reading, reference, 0.5) << c.rate << " Hz, oversampling " << c.oversampling;
    }
}
} // namespace

namespace
{
TEST(Fairchild670, TimeConstantNetworksFollowTheModeAndTheModelsRateScale)
{
    // R = rate x 1.1, / 1.15 for model 1, x 1.15 for model 2; C = 1/(R x capacitance); B = 1/ohms;
    // node 2: A = 1e-5 S, D = 1/(R x 8e-6); node 3: E = 1e-5 S, F = 1/(R x 2e-5). Relative 1e-12.
    struct Mode
    {
        int mode;
        double capacitance, ohms;
        bool node2, node3;
    };
    const Mode modes[] = {{0, 2e-6, 61944, false, false},  {1, 2e-6, 149855, false, false},
                          {2, 4e-6, 150000, false, false}, {3, 4e-6, 220000, false, false},
                          {4, 4e-6, 220000, true, false},  {5, 2e-6, 220000, true, true}};
    const double scales[3] = {1.0, 1.0 / 1.15, 1.15};
    for (int model = 0; model < 3; ++model)
        for (const Mode& m : modes)
        {
            SCOPED_TRACE("model " + std::to_string(model) + ", mode " + std::to_string(m.mode));
            auto limiter = makeLimiter({{F::kModel, float(model)}, {F::kLeftMidMode, float(m.mode)}});
            const F::GainChannel& c = limiter->channel(F::kLeftMid);
            const double r = static_cast<double>(44100.0f * 1.1f) * scales[model];
            // Multiplying C back turns the check into a relative one around 1. For model 0 and
            // mode 0, C is 1 / (48510 x 2e-6), about 10.31.
            EXPECT_NEAR(c.C * r * m.capacitance, 1.0, 1e-5); // R is formed in float
            EXPECT_NEAR(c.B * m.ohms, 1.0, 1e-12);
            EXPECT_EQ(c.G, 0.00125);
            // A node that the mode lacks has both coefficients at zero, which takes it out of the
            // network. Mode 4 has node 2 alone and mode 5 has both.
            EXPECT_EQ(c.A, m.node2 ? 1e-5 : 0.0);
            EXPECT_NEAR(c.D * r * 8e-6, m.node2 ? 1.0 : 0.0, 1e-5);
            EXPECT_EQ(c.E, m.node3 ? 1e-5 : 0.0);
            EXPECT_NEAR(c.F * r * 2e-5, m.node3 ? 1.0 : 0.0, 1e-5);
        }
}

TEST(Fairchild670, EachModelVoicesItsValveStageAsItsTableSays)
{
    // Tube clipper limits, rectifier knee k (r(0) = k / 4), harmonic coefficient and the DC-blocking
    // corner, for the Left/Mid (variant 0) and Right/Side (variant 1) channels.
    struct Voicing
    {
        int model, channel;
        float upper, knee, harmonic, dcBlockHz;
    };
    // In models 1 and 2 the Right/Side limit is 0.05 lower, so these rows would reveal swapped
    // channels; model 0 treats both alike.
    const Voicing voicings[] = {
        {0, F::kLeftMid, 1.25f, 0.06f, 0.25f, 21.69f}, {0, F::kRightSide, 1.25f, 0.06f, 0.25f, 21.69f},
        {1, F::kLeftMid, 1.35f, 0.06f, 0.15f, 21.69f}, {1, F::kRightSide, 1.3f, 0.06f, 0.15f, 21.69f},
        {2, F::kLeftMid, 1.2f, 0.07f, 0.35f, 45.0f},   {2, F::kRightSide, 1.15f, 0.07f, 0.35f, 45.0f},
    };
    for (const Voicing& v : voicings)
    {
        SCOPED_TRACE("model " + std::to_string(v.model) + ", channel " + std::to_string(v.channel));
        auto limiter = makeLimiter({{F::kModel, float(v.model)}});
        const F::GainChannel& c = limiter->channel(v.channel);
        EXPECT_FLOAT_EQ(c.tubeClipper.clipSample(100.0f), v.upper);
        EXPECT_FLOAT_EQ(c.tubeClipper.clipSample(-100.0f), -v.upper);
        // The knee runs from -k upwards: overshoot is exactly 0 at -k and k / 4 at 0, which is
        // 0.015 for a knee of 0.06.
        EXPECT_NEAR(c.rectifier.overshoot(0.0f), v.knee / 4.0f, 1e-6f);
        EXPECT_EQ(c.rectifier.overshoot(-v.knee), 0.0f);
        EXPECT_FLOAT_EQ(c.harmonic, v.harmonic);
        FirstOrderSection expected;
        // The expected section is designed here from the corner frequency, so the table need not
        // hold coefficients. The rate is set first because they depend on it.
        expected.sampleRate = 44100.0f;
        designFirstOrderHighpass(expected, v.dcBlockHz);
        EXPECT_FLOAT_EQ(c.dcBlock.b0, expected.b0);
        EXPECT_FLOAT_EQ(c.dcBlock.a1, expected.a1);
    }
}
} // namespace
