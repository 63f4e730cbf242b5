/*
 * Registers the stepped equaliser with the shared ModelHarness suite, then checks the model's own
 * numbers stage by stage. The response tests build a model through makeNeumann, read the
 * coefficients of one stage and compare its magnitude in decibels with a figure worked out in the
 * test, for the bands from an analog network's component values. The level test renders audio
 * instead and measures the gain of the whole model against a flat one.
 */
#include "ModelHarness.h"
#include "dsp/FilterResponse.h"

#include "dsp/models/NeumannW495b.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using PD = ParameterDescriptor;
using N = NeumannW495b;

const ModelRow kNeumannRows[] = {
    {"NeumannW495b",
     [] { return NeumannW495b::create(); },
     405,
     6,
     false,
     {{"High Freq", nullptr, PD::kStepped, 0, 2},
      {"High Gain", nullptr, PD::kStepped, 0, 10},
      {"Mid Freq", nullptr, PD::kStepped, 0, 10},
      {"Mid Gain", nullptr, PD::kStepped, 0, 10},
      {"Mid Q", nullptr, PD::kStepped, 0, 2},
      {"Low Freq", nullptr, PD::kStepped, 0, 2},
      {"Low Gain", nullptr, PD::kStepped, 0, 10},
      {"HPF", nullptr, PD::kStepped, 0, 3},
      {"LPF", nullptr, PD::kStepped, 0, 4},
      {"In Gain", "dB", PD::kLinear, -10, 10},
      {"Out Level", "dB", PD::kLinear, -10, 10},
      {"Oversampling", nullptr, PD::kStepped, 0, 1}},
     N::kOversampling,
     {0, 3},
     {{N::kHighGain, 8},
      {N::kMidGain, 2},
      {N::kLowGain, 9},
      {N::kHighpass, 2},
      {N::kLowpass, 3},
      {N::kInGain, 6}}},
};
INSTANTIATE_TEST_SUITE_P(SteppedEqualiser, ModelHarness, ::testing::ValuesIn(kNeumannRows), modelRowName);

// Applies the settings before prepare; the tests then read the stages' coefficients straight away,
// without rendering a block first.
std::unique_ptr<N> makeNeumann(std::initializer_list<std::pair<int, float>> settings, float rate = 44100.0f)
{
    auto model = std::make_unique<N>();
    for (const auto& [index, value] : settings)
        model->setParameter(index, value, false);
    model->prepare(rate, 2, 2);
    return model;
}

// Compares exactly, with no tolerance. A section whose poles and zeros merely cancel has a flat
// response too but fails here, so this tells a stage set to unity from one that happens to measure
// flat.
bool isIdentity(const BiquadSection& s)
{
    return s.b0 == 1.0f && s.b1 == 0.0f && s.b2 == 0.0f && s.a1 == 0.0f && s.a2 == 0.0f;
}

double db(double magnitude)
{
    return 20.0 * std::log10(magnitude);
}

// With R_a = R_b = 1e6 the low network of the next test has a DC gain of 1.082e12 / 1.08222e12,
// about -0.002 dB. That is close to flat but not unity, hence the check by magnitude rather than
// by isIdentity.
TEST(NeumannW495b, FlatGainStepsLeaveMidAndHighIdentityWhileTheLowNetworkStaysApplied)
{
    auto model = makeNeumann({});
    EXPECT_TRUE(isIdentity(model->midBand()));
    EXPECT_TRUE(isIdentity(model->highBand()));
    EXPECT_FALSE(isIdentity(model->lowBand())) << "R_a = R_b = 1e6 still forms a network";
    EXPECT_NEAR(db(model->lowBand().magnitudeAt(1000.0f)), 0.0, 0.1);
}

TEST(NeumannW495b, LowBandFollowsItsPlainBilinearNetwork)
{
    // (C, R_a, R_b) of "Low Freq" 0 and "Low Gain" 0 / 10
    struct Case
    {
        float gainStep;
        double ra, rb;
    };
    const double c = 1.17e-7;
    // The two end steps swap R_a and R_b. At DC this gives about -22 dB for step 0 and +22 dB for
    // step 10.
    for (const Case& k : {Case{0, 1e6, 6490}, Case{10, 6490, 1e6}})
    {
        auto model = makeNeumann({{N::kLowFreq, 0}, {N::kLowGain, k.gainStep}});
        for (double f : {30.0, 100.0, 300.0})
        {
            // A plain bilinear design matches its analog network exactly, but at a warped
            // frequency. Evaluating the analog side there is what allows a tolerance as tight as
            // 0.02 dB.
            const double w = filter_response::warpedOmega(f, 44100.0);
            // Coefficients go in descending powers of s, numerator first and then denominator.
            const double analog = filter_response::analogMagnitude(
                6.724e9 * c * c * k.rb * k.ra, 6.724e9 * c * k.rb + 1.64e5 * c * k.rb * k.ra,
                8.2e4 * k.rb + k.rb * k.ra, 1.47928e12 * c * c * k.ra + 6.724e9 * c * c * k.rb * k.ra,
                6.76008e9 * c * k.ra + 1.64e5 * c * k.rb * k.ra, 8.222e4 * k.ra + k.rb * k.ra, w);
            EXPECT_NEAR(db(model->lowBand().magnitudeAt(float(f))), db(analog), 0.02) << f << " Hz";
        }
    }
    EXPECT_GT(db(makeNeumann({{N::kLowGain, 10}})->lowBand().magnitudeAt(30.0f)), 6.0) << "10 boosts";
    EXPECT_LT(db(makeNeumann({{N::kLowGain, 0}})->lowBand().magnitudeAt(30.0f)), -6.0) << "0 cuts";
}

TEST(NeumannW495b, MidBoostAndCutAreMirrorImagesAtTheirCentre)
{
    // "Mid Freq" 5 (b = 16200), "Mid Q" 1 (a = 2200); gain steps 10 and 0 use r = 2210
    const double k = 0.007188885, a = 2200, b = 16200, r = 2210;
    const double s2 = k * a * b * b + k * b * b * r + 1.52955e-6 * a * b * b * r;
    const double s0 = 7.188885e13 * r + 7.188885e13 * a + 1.52955e10 * a * r;
    // At this frequency the s^2 and constant terms cancel and the s terms alone set the gain. With
    // these resistors it lies near 982 Hz.
    const double centreHz = std::sqrt(s0 / s2) / (2 * M_PI);
    // a * b cancels, leaving 1 + 1479654 / (305.91 * 2210) = 3.19, or about 10.1 dB.
    const double expectedDb = db(1.0 + 1479654.0 * a * b / (305.91 * a * b * r));
    const float rate = 192000.0f; // the corrected design follows the analog peak
    const double boost = db(makeNeumann({{N::kMidGain, 10}}, rate)->midBand().magnitudeAt(float(centreHz)));
    const double cut = db(makeNeumann({{N::kMidGain, 0}}, rate)->midBand().magnitudeAt(float(centreHz)));
    EXPECT_NEAR(boost, expectedDb, 0.1);
    EXPECT_NEAR(cut, -expectedDb, 0.1);
}

TEST(NeumannW495b, HighBoostGetsItsExtraFactorOnlyAtTheTopFrequencyAndSteps6And7)
{
    // analog boost network of "High Freq" j at "High Gain" 6: (h, l) = (560, 2010)
    const double caOf[3] = {4.7e-8, 3.3e-8, 2.35e-8};
    const double h = 560, l = 2010;
    for (int j = 0; j < 3; ++j)
    {
        // Both polynomials share their s^2 and constant terms, so the network is flat at both
        // extremes and peaks between. ca cancels out of the peak height, which is 1.265 (2.0 dB)
        // for j = 0 and 1.
        const double ca = caOf[j], cb = ca / 10, f = 2570 * ca;
        const double o = h * cb * l + 2570 * cb * h + f * l, t = f * cb * h * l;
        // 10^0.075 is 1.5 dB. It scales just the numerator's s term, so the peak for j = 2 rises
        // to about 3.5 dB while the far ends stay flat.
        const double m = j == 2 ? std::pow(10.0, 0.075) : 1.0;
        auto model = makeNeumann({{N::kHighFreq, float(j)}, {N::kHighGain, 6}}, 192000.0f);
        for (double hz : {2000.0, 6000.0})
        {
            const double analog =
                filter_response::analogMagnitude(t, m * (f * h + o), l + 2570, t, o, l + 2570, 2 * M_PI * hz);
            EXPECT_NEAR(db(model->highBand().magnitudeAt(float(hz))), db(analog), 0.1)
                << "High Freq " << j << ", " << hz << " Hz";
        }
    }
}

// The high-pass is a biquad followed by a first-order section. Step 0 turns the biquad into
// identity, and the first-order section keeps its 7.23 Hz corner, so 0.01 Hz still falls below a
// gain of 0.01.
TEST(NeumannW495b, HighpassOffStillRemovesDcAndLowpassStepsRiseFromZeroToFour)
{
    auto off = makeNeumann({{N::kHighpass, 0}});
    EXPECT_TRUE(isIdentity(off->highpassBiquad()));
    EXPECT_LT(off->highpassFirstOrder().magnitudeAt(0.01f), 0.01f);
    EXPECT_NEAR(db(off->highpassFirstOrder().magnitudeAt(7.23f)), -3.01, 0.05) << "7.23 Hz corner";

    // Starts below any plausible gain so that step 0 passes; after that each step must let through
    // strictly more at 8 kHz than the one before.
    double previous = -1000.0;
    for (float step : {0.0f, 1.0f, 2.0f, 3.0f, 4.0f})
    {
        auto model = makeNeumann({{N::kLowpass, step}});
        // The two sections run in series, so their magnitudes multiply.
        const double at8k =
            db(model->lowpassBiquad().magnitudeAt(8000.0f) * model->lowpassFirstOrder().magnitudeAt(8000.0f));
        EXPECT_GT(at8k, previous) << "LPF " << step;
        previous = at8k;
    }
}

TEST(NeumannW495b, LevelsScaleTheOutputByTheirDecibels)
{
    struct Case
    {
        float inDb, outDb;
    };
    for (const Case& c : {Case{-10, 0}, Case{0, 10}, Case{6, -6}})
    {
        // Subtracting a flat model's gain removes whatever the remaining stages do at 1 kHz. The
        // difference is then the sum of both levels, for example 6 - 6 = 0 dB.
        auto flat = makeNeumann({});
        auto model = makeNeumann({{N::kInGain, c.inDb}, {N::kOutLevel, c.outDb}});
        const double difference = model_render::gainDbAt(*model, 1000.0f, 44100.0f) -
                                  model_render::gainDbAt(*flat, 1000.0f, 44100.0f);
        EXPECT_NEAR(difference, c.inDb + c.outDb, 0.05) << c.inDb << " / " << c.outDb;
    }
}
} // namespace
