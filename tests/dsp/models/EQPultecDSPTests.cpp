/*
 * Checks EQPultecDSP, an equaliser of passive low, mid and high networks with cut filters and a
 * clipper, and its adapter TTEQP1A, which exposes a part of its parameters. The filter tests set
 * the knobs, let them glide to rest and compare the magnitude of a network with the transfer
 * function of its circuit, written out in the test. Other tests follow the glide itself, the
 * response curve offered for display with its cache, and the adapter's mapping. Knobs move
 * gradually while audio is processed, so a network has its final shape only after enough blocks
 * have run; makePultec takes care of that.
 */
#include "ModelHarness.h"
#include "dsp/FilterResponse.h"

#include "dsp/filters/FilterDesigns.h"
#include "dsp/models/EQPultecDSP.h"
#include "dsp/models/TTEQP1A.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
using PD = ParameterDescriptor;
using P = EQPultecDSP;

// Expected descriptors in the order of the parameter indices, which adapterRows relies on when it
// picks entries by index. Several names occur twice, such as "Peak Freq" and "Boost", so the
// position and not the name identifies a row.
std::vector<DescriptorExpectation> pultecRows()
{
    auto knob = [](const char* name) { return DescriptorExpectation{name, nullptr, PD::kLinear, 0, 10}; };
    auto level = [](const char* name, float range) {
        return DescriptorExpectation{name, "dB", PD::kLinear, -range, range};
    };
    auto step = [](const char* name, float max) {
        return DescriptorExpectation{name, nullptr, PD::kStepped, 0, max};
    };
    return {step("HPF/LPF On", 1),
            level("In Level", 15),
            level("Out Level", 15),
            {"Clipper", nullptr, PD::kLinear, -12, 1},
            step("Mid On", 1),
            level("Mid Level", 12),
            step("Peak Freq", 4),
            knob("Peak Boost"),
            step("DP Freq", 10),
            knob("DP Boost"),
            step("Peak Freq", 4),
            knob("Peak Boost"),
            step("EQP On", 1),
            level("EQP Level", 12),
            knob("Boost"),
            knob("Atten"),
            step("Low CPS", 3),
            knob("Bandwidth"),
            knob("Boost"),
            knob("Atten"),
            step("High Frequency KCS", 6),
            step("Atten Sel", 2),
            knob("High Cut"),
            knob("Low Cut"),
            step("Oversampling", 1),
            {"Calibration", nullptr, PD::kLinear, -24, 0}};
}

// Derives the adapter's expectations from the inner model's list, so that a wrong entry in
// innerIndexOf shows up as a mismatch of name or range.
std::vector<DescriptorExpectation> adapterRows()
{
    const auto all = pultecRows();
    std::vector<DescriptorExpectation> rows;
    for (int i = 0; i < TTEQP1A::kParameterCount; ++i)
        rows.push_back(all[TTEQP1A::innerIndexOf(i)]);
    return rows;
}

// The settings of the second row use the adapter's own numbering: {2, 9} is the low Boost at 9,
// which the inner model knows as kLowBoost.
const ModelRow kPassiveRows[] = {
    {"EQPultecDSP",
     [] { return EQPultecDSP::create(); },
     419,
     6,
     false,
     pultecRows(),
     P::kOversampling,
     {0, 3},
     {{P::kClipper, 0},
      {P::kPeakBoost, 8},
      {P::kDipBoost, 3},
      {P::kSecondPeakBoost, 7},
      {P::kLowBoost, 9},
      {P::kLowAtten, 4},
      {P::kHighBoost, 8},
      {P::kHighAtten, 5},
      {P::kLowCut, 3},
      {P::kHighCut, 6},
      {P::kInLevel, 6}}},
    {"TTEQP1A",
     [] { return TTEQP1A::create(); },
     ModelRow::kNoTypeId,
     6,
     false,
     adapterRows(),
     ModelRow::kNoOversampling,
     {0},
     {{0, 6}, {2, 9}, {3, 4}, {5, 3}, {6, 8}, {7, 5}}},
};
// Runs the harness tests for both rows, the full model and the adapter.
INSTANTIATE_TEST_SUITE_P(PassiveEqualiser, ModelHarness, ::testing::ValuesIn(kPassiveRows), modelRowName);

// Returns a model whose knobs have arrived and whose signal history is cleared. The order matters:
// the settings give the glide its targets, the blocks carry it there, and the reset comes last so
// that the blocks leave no trace in later renders.
std::unique_ptr<P> makePultec(std::initializer_list<std::pair<int, float>> settings, float rate = 44100.0f)
{
    auto model = std::make_unique<P>();
    for (const auto& [index, value] : settings)
        model->setParameter(index, value, false);
    model->prepare(rate, 2, 2);
    SampleBlock in[2], out[2];
    // A knob moves by a hundredth of its travel per block, so 100 blocks cover the full way and
    // 120 leave a margin.
    for (int b = 0; b < 120; ++b) // the passive knobs arrive
        model->process(out, in, 0);
    model->reset();
    return model;
}

// Compared exactly on purpose: a bypassed section holds precisely 1 and four zeros, while a
// designed one that happens to be nearly flat must not count as identity.
bool isIdentity(const BiquadSection& s)
{
    return s.b0 == 1.0f && s.b1 == 0.0f && s.b2 == 0.0f && s.a1 == 0.0f && s.a2 == 0.0f;
}

// A magnitude of 1 gives 0 dB, and a magnitude of 0 gives minus infinity.
double db(double magnitude)
{
    return 20.0 * std::log10(magnitude);
}

// Advances the model's state block by block; the output is thrown away.
void runBlocks(TEffect& model, int blocks)
{
    SampleBlock in[2], out[2];
    for (int b = 0; b < blocks; ++b)
        model.process(out, in, 0);
}

TEST(EQPultecDSP, PotTaperMapsTheTravelOntoOneToNinetyNinePercent)
{
    EXPECT_FLOAT_EQ(P::potTaper(0.0f), 0.01f);
    EXPECT_FLOAT_EQ(P::potTaper(1.0f), 0.99f);
    // The taper is exponential, (30^x - 1) / 29, squeezed into 0.01 to 0.99. Half the travel gives
    // (5.477 - 1) / 29 x 0.98 + 0.01, about 0.161, and not one half.
    EXPECT_NEAR(P::potTaper(0.5f), (std::sqrt(30.0) - 1) / 29 * 0.98 + 0.01, 1e-6);
}

TEST(EQPultecDSP, PassiveLowNetworkFollowsItsCircuit)
{
    // "Low CPS" 0, full boost (R_b = 6500 x 0.99), no attenuation (R_a = 1000)
    auto model = makePultec({{P::kLowFrequency, 0}, {P::kLowBoost, 10}, {P::kLowAtten, 0}});
    // The taper never reaches 0 or 1, so full boost leaves 6435 of 6500 and no attenuation still
    // leaves 1000 of 100000.
    const double rb = 6500 * 0.99, ra = 100000 * 0.01, ca = 3.05e-6, cb = 1.83e-7;
    // The n terms are the numerator and the d terms the denominator of the analog transfer
    // function, by falling power of s.
    const double n2 = 3.5e-5 * 1e10 * ca * cb * rb * ra;
    const double n1 = 3.5e-5 * (1e10 * ca * rb + 1e10 * cb * ra + 3e7 * cb * rb * ra);
    const double n0 = 3.5e-5 * (1e4 * rb * ra + 3e7 * rb + 1e10);
    const double d2 = 1e-6 * 3.73e11 * ca * cb * rb * ra;
    const double d1 =
        1e-6 * (3.73e11 * ca * rb + 1.32e8 * ca * rb * ra + 3.73e11 * cb * ra + 6.5e7 * cb * rb * ra);
    const double d0 = 1e-6 * (3.73e11 + 1.32e8 * ra + 6.5e7 * rb + 2.3e4 * rb * ra);
    // The analog response is read at the warped frequency, so the bending of the frequency axis at
    // 44.1 kHz does not count as an error and the tolerance can be as tight as 0.02 dB.
    for (double hz : {20.0, 60.0, 200.0, 2000.0})
        EXPECT_NEAR(db(model->lowNetwork().magnitudeAt(float(hz))),
                    db(filter_response::analogMagnitude(n2, n1, n0, d2, d1, d0,
                                                        filter_response::warpedOmega(hz, 44100.0))),
                    0.02)
            << hz << " Hz";
    // Towards 0 Hz the ratio n0 / d0 is about 8.7, or +18.8 dB, and towards high frequencies n2 /
    // d2 is about 0.94, or -0.6 dB. A difference of more than 10 dB confirms a real low boost
    // independently of the formula.
    EXPECT_GT(db(model->lowNetwork().magnitudeAt(20.0f)) - db(model->lowNetwork().magnitudeAt(2000.0f)),
              10.0);
}

TEST(EQPultecDSP, HighSectionPeaksAtItsSelectedFrequencyAndAttenuatesAboveItsCorner)
{
    // full boost with the narrowest bandwidth: +16.6 dB at f_k
    const double boostHz[7] = {3040, 4060, 5050, 7900, 10100, 12000, 16000};
    for (int k = 0; k < 7; ++k)
    {
        // At 192 kHz even the 16 kHz position lies far below Nyquist, so the plain frequencies can
        // be used without warping.
        auto model =
            makePultec({{P::kHighFrequency, float(k)}, {P::kHighBoost, 10}, {P::kBandwidth, 0}}, 192000.0f);
        EXPECT_NEAR(db(model->highBoostNetwork().magnitudeAt(float(boostHz[k]))), 16.6, 0.15) << "KCS " << k;
        // Three octaves below the peak the boost must be gone to within 1 dB, which shows a peak
        // and not a shelf or an overall gain.
        EXPECT_NEAR(db(model->highBoostNetwork().magnitudeAt(float(boostHz[k] / 8))), 0.0, 1.0)
            << "KCS " << k;
    }
    // full attenuation: (q s + w) / (s + w) with q = -15.1 dB
    const double attenHz[3] = {800, 1600, 3200};
    // q is about 0.176. At the corner s = jw the magnitude is sqrt((q^2 + 1) / 2), about 0.718, or
    // -2.9 dB.
    const double q = std::pow(10.0, -15.1 / 20);
    for (int a = 0; a < 3; ++a)
    {
        auto model = makePultec({{P::kHighAttenFrequency, float(a)}, {P::kHighAtten, 10}}, 192000.0f);
        EXPECT_NEAR(db(model->highAttenNetwork().magnitudeAt(float(attenHz[a]))),
                    db(std::sqrt((q * q + 1) / 2)), 0.1)
            << "Atten Sel " << a;
        // Far below the corner s vanishes against w, and the section passes the signal unchanged.
        EXPECT_NEAR(db(model->highAttenNetwork().magnitudeAt(20.0f)), 0.0, 0.05) << "Atten Sel " << a;
    }
}

TEST(EQPultecDSP, MidNetworksAreFlatBelowTwoPercentAndCarryTheirMakeupFromThere)
{
    struct Case
    {
        // The parameter that is turned, and the number of the mid network it must shape.
        int row, network;
    };
    for (const Case& c : {Case{P::kPeakBoost, 0}, Case{P::kDipBoost, 1}, Case{P::kSecondPeakBoost, 2}})
    {
        // 0.19 of 10 is 1.9 % of the travel, just under the threshold, and 0.2 is exactly 2 %,
        // where the network has to come in.
        EXPECT_TRUE(isIdentity(makePultec({{c.row, 0.19f}})->midNetwork(c.network))) << c.row;
        EXPECT_FALSE(isIdentity(makePultec({{c.row, 0.2f}})->midNetwork(c.network))) << c.row;
    }
    // the first peak at position 1 (R_1 = 25, R_2 = 2475) with selector 1 (c = 0.42, C = 6.8e-7)
    auto model = makePultec({{P::kPeakBoost, 10}}, 192000.0f);
    const double cc = 0.42, cap = 6.8e-7, r1 = 0.01 * 2500, r2 = 2500 - r1;
    // At 0 Hz the circuit passes 800 / (2475 + 800 + 25) = 0.242, or -12.3 dB, and the same ratio
    // returns at very high frequencies. The makeup of 12.3 dB lifts both ends back to about 0 dB,
    // so what remains is the peak.
    const double makeup = std::pow(10.0, 12.3 / 20);
    for (double hz : {100.0, 1000.0, 5000.0})
        EXPECT_NEAR(db(model->midNetwork(0).magnitudeAt(float(hz))),
                    db(makeup * filter_response::analogMagnitude(
                                    800 * cap * cc, 800 * cap * r2, 800,
                                    cap * cc * r2 + 800 * cap * cc + cap * cc * r1,
                                    cap * r1 * r2 + 800 * cap * r2, r2 + 800 + r1, 2 * M_PI * hz)),
                    0.1)
            << hz << " Hz";
}

TEST(EQPultecDSP, FilterPairCornersFollowTheirPositionTables)
{
    struct Case
    {
        int row;
        float position;
        // A value of 0 asks for an identity section rather than for a filter at 0 Hz.
        double cornerHz; // 0: flat
    };
    // Low Cut is flat below position 1, starts there at 50 Hz and has 65 Hz at 1.5. High Cut holds
    // 15 kHz from 9 to 9.5 and is flat at 10. The 10.5 lies beyond the end of the Low Cut knob and
    // still gives 2000 Hz.
    const Case cases[] = {{P::kLowCut, 0.9f, 0},     {P::kLowCut, 1, 50},     {P::kLowCut, 1.5f, 65},
                          {P::kLowCut, 10.5f, 2000}, {P::kHighCut, 9, 15000}, {P::kHighCut, 9.5f, 15000},
                          {P::kHighCut, 0, 1500},    {P::kHighCut, 10, 0}};
    for (const Case& c : cases)
    {
        auto model = makePultec({{c.row, c.position}}, 192000.0f);
        const BiquadSection& section = c.row == P::kLowCut ? model->lowCutBiquad() : model->highCutBiquad();
        if (c.cornerHz == 0)
        {
            EXPECT_TRUE(isIdentity(section)) << c.row << " at " << c.position;
            continue;
        }
        // s^2 / (s^2 + w s + w^2) and w^2 / (...) are both 0 dB at their corner and -3 dB a sixth of an
        // octave beyond it is not needed: the corner alone pins the table
        EXPECT_NEAR(db(section.magnitudeAt(float(c.cornerHz))), 0.0, 0.1) << c.row << " at " << c.position;
        // The corner alone does not show the slope, so a second point lies inside the attenuated
        // range: a quarter of the corner for the low cut, about -23.8 dB, and twice the corner for
        // the high cut, about -11.1 dB.
        const double w = 2 * M_PI * c.cornerHz, away = c.row == P::kLowCut ? c.cornerHz / 4 : c.cornerHz * 2;
        const double analog =
            c.row == P::kLowCut ? filter_response::analogMagnitude(1, 0, 0, 1, w, w * w, 2 * M_PI * away)
                                : filter_response::analogMagnitude(0, 0, w * w, 1, w, w * w, 2 * M_PI * away);
        EXPECT_NEAR(db(section.magnitudeAt(float(away))), db(analog), 0.2) << c.row << " at " << c.position;
    }
}

TEST(EQPultecDSP, ClipperWorksFromZeroDecibelsDownAndCalibrationOnlyMovesTheDrive)
{
    // An amplitude of 1.5 is 3.5 dB above full scale, enough to drive a clipper set to 0 dB.
    const auto loud = model_render::sine(300.0f, 1.5f, 44100.0f, 8192);
    auto clipping = makePultec({{P::kClipper, 0}});
    model_render::renderBlocks(*clipping, loud);
    EXPECT_GT(clipping->getMeterValue(0), 0.0f);
    EXPECT_EQ(clipping->getMeterValue(1), 0.0f);
    // Settings above 0 dB turn the clipper off, so the same loud signal must leave its meter at 0.
    auto unclipped = makePultec({{P::kClipper, 0.5f}});
    model_render::renderBlocks(*unclipped, loud);
    EXPECT_EQ(unclipped->getMeterValue(0), 0.0f);

    // The two models differ by 10 dB in calibration, yet the level of a 1 kHz tone has to agree to
    // within 0.05 dB.
    auto unity = makePultec({{P::kCalibration, -14}});
    auto driven = makePultec({{P::kCalibration, -24}});
    EXPECT_NEAR(model_render::gainDbAt(*driven, 1000.0f, 44100.0f),
                model_render::gainDbAt(*unity, 1000.0f, 44100.0f), 0.05);
}

// The display must not wait for the audio: right after the knob is turned, with no block
// processed, the curve already equals that of a model settled at the new position. The processing
// then gets there in steps of 0.01 per block.
TEST(EQPultecDSP, PassiveKnobsGlideAHundredthPerBlockWhileTheCurveShowsTheirTarget)
{
    auto model = makePultec({{P::kLowBoost, 0}});
    auto settled = makePultec({{P::kLowBoost, 10}});
    model->setParameter(P::kLowBoost, 10, false);
    std::vector<float> heading(256), arrived(256);
    ASSERT_EQ(model->getDisplayData(6, heading.data(), 256), 256);
    ASSERT_EQ(settled->getDisplayData(6, arrived.data(), 256), 256);
    for (int i = 0; i < 256; ++i)
        ASSERT_NEAR(heading[i], arrived[i], 1e-4f) << i;

    // 50 steps of 0.01 lead from position 0 to 0.5, halfway to the target of 10 on the knob.
    runBlocks(*model, 50);
    EXPECT_NEAR(model->glidePosition(P::kLowBoost), 0.5f, 1e-4f);
    runBlocks(*model, 50);
    EXPECT_NEAR(model->glidePosition(P::kLowBoost), 1.0f, 1e-5f);
    runBlocks(*model, 1); // the hundred float steps fall short of the target by rounding; the next one snaps
    EXPECT_EQ(model->glidePosition(P::kLowBoost), 1.0f);
    // With the snap the position is exactly 1, and the network's coefficient can be compared
    // without a tolerance.
    EXPECT_EQ(model->lowNetwork().b0, settled->lowNetwork().b0);
}

TEST(EQPultecDSP, TheDisplayCurveComposesItsSectionsAndLevelsAsItsLawSays)
{
    // Against a reference curve (filters and mid unit off): the low network enters with the power 0.8,
    // the high boost plainly, the passive level and (when on) the mid level as gains; the input and output
    // levels never. Position i stands for 22 x 909.0909^(i / count) Hz. Within 1e-3 dB.
    static constexpr int kCount = 256;
    // Fetches the curve as display kind 6, in decibels. The EXPECT checks that the request was
    // answered in full.
    const auto curveOf = [](P& model)
    {
        std::vector<float> curve(kCount);
        EXPECT_EQ(model.getDisplayData(6, curve.data(), kCount), kCount);
        return curve;
    };
    // Position 0 is 22 Hz and position 128 about 663 Hz, the geometric middle between 22 Hz and 20
    // kHz.
    const auto hz = [](int i) { return static_cast<float>(22.0 * std::pow(909.0909, double(i) / kCount)); };
    // Rebuilds the filter that enters the curve alone. At full boost it sits at 9 + 5 = 14 Hz, and
    // at the reference's boost of 0.7 at 12.5 Hz.
    const auto displayHighpass = [](float boostPosition)
    {
        FirstOrderSection section;
        section.sampleRate = 44100.0f;
        designFirstOrderHighpass(section, 9.0f + 5.0f * boostPosition);
        return section;
    };
    const std::initializer_list<std::pair<int, float>> plain = {{P::kFiltersOn, 0}, {P::kMidOn, 0}};
    auto reference = makePultec(plain);
    const std::vector<float> base = curveOf(*reference);

    struct Case
    {
        const char* name;
        std::vector<std::pair<int, float>> settings;
        // Gives the shift against the reference curve that is expected at position i. It receives
        // the settled model because the boost cases read their networks from it.
        std::function<double(P& model, int i)> expectedShiftDb;
    };
    // A power of 0.8 on the magnitude is a factor of 0.8 on decibels, which is how it appears in
    // the low boost case. Both boost cases subtract the reference's own network, since the
    // reference does not start with flat boosts.
    const Case cases[] = {
        {"input and output levels", {{P::kInLevel, 6}, {P::kOutLevel, -6}}, [](P&, int) { return 0.0; }},
        {"passive level", {{P::kPassiveLevel, 6}}, [](P&, int) { return 6.0; }},
        {"mid level with the mid unit off", {{P::kMidLevel, 6}}, [](P&, int) { return 0.0; }},
        {"low boost",
         {{P::kLowBoost, 10}},
         [&](P& model, int i)
         {
             // the display-only highpass moves with the boost b too: 9 + 5 b Hz at "Low CPS" 2
             return 0.8 * (db(model.lowNetwork().magnitudeAt(hz(i))) -
                           db(reference->lowNetwork().magnitudeAt(hz(i)))) +
                    db(displayHighpass(1.0f).magnitudeAt(hz(i))) -
                    db(displayHighpass(0.7f).magnitudeAt(hz(i)));
         }},
        {"high boost",
         {{P::kHighBoost, 10}},
         [&](P& model, int i)
         {
             return db(model.highBoostNetwork().magnitudeAt(hz(i))) -
                    db(reference->highBoostNetwork().magnitudeAt(hz(i)));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The steps of makePultec are repeated here because the settings come from two lists.
        // Those of the case are applied second, so they win where both name the same parameter.
        auto model = std::make_unique<P>();
        for (const auto& [index, value] : plain)
            model->setParameter(index, value, false);
        for (const auto& [index, value] : c.settings)
            model->setParameter(index, value, false);
        model->prepare(44100.0f, 2, 2);
        SampleBlock in[2], out[2];
        in[0].fill(SampleBlock::kFillZeros);
        in[1].fill(SampleBlock::kFillZeros);
        for (int b = 0; b < 120;
             ++b) // the passive knobs arrive, so the processing sections are the display's
            model->process(out, in, 0);
        const std::vector<float> curve = curveOf(*model);
        // Every fifth position is enough to follow the shape of the curve.
        for (int i = 0; i < kCount; i += 5)
            ASSERT_NEAR(curve[i] - base[i], c.expectedShiftDb(*model, i), 1e-3) << hz(i) << " Hz";
    }
    // Counterpart to the mid level case above: with the unit on, 6 dB of mid level must lift the
    // curve by 6 dB throughout.
    auto midOn = makePultec({{P::kFiltersOn, 0}});
    auto midLifted = makePultec({{P::kFiltersOn, 0}, {P::kMidLevel, 6}});
    const std::vector<float> a = curveOf(*midOn), b = curveOf(*midLifted);
    for (int i = 0; i < kCount; i += 5)
        ASSERT_NEAR(b[i] - a[i], 6.0, 1e-3) << "mid level with the mid unit on, " << hz(i) << " Hz";
}

TEST(EQPultecDSP, DisplayAnswersItsKindsOnTheLogarithmicAxis)
{
    auto model = makePultec({});
    struct Case
    {
        int kind;
        float argument;
        int count, expected;
    };
    for (const Case& c :
         {Case{3, 22.0f, 100, 0}, Case{3, 20000.0f, 100, 100}, Case{3, 664.0f, 100, 50},
          Case{5, 0.0f, 100, 22}, Case{5, 50.0f, 100, 663}, Case{4, 0.0f, 100, 0}, Case{7, 0.0f, 100, 0}})
    {
        // For these kinds the buffer carries the argument in, and the answer comes back as the
        // return value.
        float buffer[1] = {c.argument};
        EXPECT_EQ(model->getDisplayData(c.kind, buffer, c.count), c.expected) << c.kind << " " << c.argument;
    }
}

TEST(EQPultecDSP, ResponseCurveIsCachedUntilAParameterChangesAndRefusesMoreThanItsCache)
{
    auto model = makePultec({});
    std::vector<float> first(512), second(512);
    ASSERT_EQ(model->getDisplayData(6, first.data(), 512), 512);
    // The counter is read after the first request, so the test does not depend on how many
    // computations came before.
    const int computed = model->curveComputations();
    ASSERT_EQ(model->getDisplayData(6, second.data(), 512), 512);
    EXPECT_EQ(model->curveComputations(), computed) << "the second request reuses the cache";
    EXPECT_EQ(first, second);

    model->setParameter(P::kPassiveLevel, 6, false);
    ASSERT_EQ(model->getDisplayData(6, second.data(), 512), 512);
    // Exactly one more computation: the change made the cached curve stale, and a single request
    // renewed it.
    EXPECT_EQ(model->curveComputations(), computed + 1);
    for (int i = 0; i < 512; ++i)
        ASSERT_NEAR(second[i] - first[i], 6.0f, 1e-3f)
            << "the passive level lifts the whole curve, position " << i;

    // The value 123 marks the buffer, so a refused request that still wrote into it would be
    // noticed.
    std::vector<float> tooLong(2048, 123.0f);
    EXPECT_EQ(model->getDisplayData(6, tooLong.data(), 2048), 0);
    for (float x : tooLong)
        ASSERT_EQ(x, 123.0f) << "nothing written";
    // A length of 1024 is still accepted, so the limit lies between this and 2048.
    EXPECT_EQ(model->getDisplayData(6, tooLong.data(), 1024), 1024);
}

TEST(TTEQP1A, DrivesOnlyTheLevelsAndPassiveSectionsAndAnswersWithTheInnerPosition)
{
    TTEQP1A adapter;
    // The answer is the position within the row's range, so 7 on a scale of 0 to 10 gives 0.7, the
    // same value the inner glide must show.
    EXPECT_FLOAT_EQ(adapter.setParameter(2, 7, false), 0.7f);
    runBlocks(adapter, 100);
    EXPECT_FLOAT_EQ(adapter.innerModel().glidePosition(P::kLowBoost), 0.7f);
    // The row ends at 2, so 5 becomes 2, which is the full position 1.0.
    EXPECT_FLOAT_EQ(adapter.setParameter(9, 5, false), 1.0f) << "clamped to 2 by its own row";

    // the inner filter pair, mid unit and clipper are off; the passive sections keep the inner start values
    TTEQP1A fresh;
    // The reference switches the unused units off by hand; a Clipper of 1 lies above 0 dB and so
    // does nothing. Equal output then shows that the adapter does the same and leaves the passive
    // knobs at their start values.
    auto reference = makePultec({{P::kFiltersOn, 0}, {P::kClipper, 1}, {P::kMidOn, 0}});
    const auto input = model_render::noise(0.5f, 8192);
    EXPECT_EQ(model_render::renderBlocks(fresh, input), model_render::renderBlocks(*reference, input));
    float buffer[16] = {};
    EXPECT_EQ(fresh.getDisplayData(6, buffer, 16), 0) << "no display curve";
}
} // namespace
