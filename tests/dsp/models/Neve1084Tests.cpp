/*
 * Runs the inductor equaliser and its adapter TT1084 through the shared ModelHarness suite, then
 * checks behaviour particular to them. Some tests render audio to check the gain ranges, the phase
 * glide and the cue. The circuit tests build analog transfer functions from component values,
 * evaluate them with polynomialMagnitude and compare them with the magnitudes of the model's
 * filter sections. The adapter is checked against the inner model it wraps, using a separately
 * built Neve1084 as the reference.
 */
#include "ModelHarness.h"

#include "dsp/models/Neve1084.h"
#include "dsp/models/TT1084.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace
{
using PD = ParameterDescriptor;
using V = Neve1084;

// The position in this list is the parameter index. Gain carries the unit dB although its range is
// 0 to 1: the value is a position that the model maps to decibels, as the gain range test shows.
std::vector<DescriptorExpectation> neveRows()
{
    auto unit = [](const char* name) { return DescriptorExpectation{name, nullptr, PD::kLinear, 0, 1}; };
    auto step = [](const char* name) { return DescriptorExpectation{name, nullptr, PD::kStepped, 0, 1}; };
    return {{"Gain", "dB", PD::kLinear, 0, 1},
            unit("High Freq"),
            unit("High Gain"),
            step("High Power"),
            unit("Mid1 Freq"),
            unit("Mid1 Gain"),
            step("Mid1 Q"),
            step("Mid1 Power"),
            unit("Mid2 Freq"),
            unit("Mid2 Gain"),
            step("Mid2 Q"),
            step("Mid2 Power"),
            unit("Low Freq"),
            unit("Low Gain"),
            step("Low Power"),
            unit("HPF Freq"),
            step("HPF Mute"),
            unit("LPF Freq"),
            step("LPF Mute"),
            {"Cue", nullptr, PD::kStepped, 0, 4},
            step("Phase"),
            step("EQ Power"),
            {"Level", "dB", PD::kLinear, -16, 16},
            step("Oversampling")};
}

// Differs from neveRows in its ranges: Gain is in decibels, and so in effect are the ±15 band
// gains, while Mid2 Gain keeps 0 to 1. Level and Oversampling have no row here. The Mid2 rows sit
// at indices 8 to 11, which the last test relies on.
std::vector<DescriptorExpectation> adapterRows()
{
    auto unit = [](const char* name) { return DescriptorExpectation{name, nullptr, PD::kLinear, 0, 1}; };
    auto db = [](const char* name) { return DescriptorExpectation{name, nullptr, PD::kLinear, -15, 15}; };
    auto step = [](const char* name) { return DescriptorExpectation{name, nullptr, PD::kStepped, 0, 1}; };
    return {{"Gain", "dB", PD::kLinear, -12, 12},
            unit("High Freq"),
            db("High Gain"),
            step("High Enable"),
            unit("Mid1 Freq"),
            db("Mid1 Gain"),
            step("Mid1 Q"),
            step("Mid1 Enable"),
            unit("Mid2 Freq"),
            unit("Mid2 Gain"),
            step("Mid2 Q"),
            step("Mid2 Enable"),
            unit("Low Freq"),
            db("Low Gain"),
            step("Low Enable"),
            unit("HPF Freq"),
            step("HPF Mute"),
            unit("LPF Freq"),
            step("LPF Mute"),
            {"Cue", nullptr, PD::kStepped, 0, 4},
            step("Phase"),
            step("EQ Power")};
}

// The adapter has no type id, so the harness builds it inside the factory's guard rather than
// through the factory. Its settings use bare indices into adapterRows: 0 is Gain, 2 High Gain, 5
// Mid1 Gain, 13 Low Gain, 15 HPF Freq and 17 LPF Freq.
const ModelRow kInductorRows[] = {
    {"Neve1084",
     [] { return Neve1084::create(); },
     408,
     6,
     false,
     neveRows(),
     V::kOversampling,
     {0, 6},
     {{V::kGain, 0.85f},
      {V::kHighGain, 0.8f},
      {V::kMid1Gain, 0.2f},
      {V::kMid2Gain, 0.7f},
      {V::kLowGain, 0.8f},
      {V::kHighpassFreq, 0.3f},
      {V::kLowpassFreq, 0.7f},
      {V::kLevel, 3}}},
    {"TT1084",
     [] { return TT1084::create(); },
     ModelRow::kNoTypeId,
     6,
     false,
     adapterRows(),
     ModelRow::kNoOversampling,
     {0},
     {{0, 6}, {2, 8}, {5, -6}, {13, 9}, {15, 0.3f}, {17, 0.7f}}},
};
INSTANTIATE_TEST_SUITE_P(InductorEqualiser, ModelHarness, ::testing::ValuesIn(kInductorRows), modelRowName);

// Settings go in before prepare, and reset follows. Reset does not make the input gain jump to its
// target: the phase test finds it still gliding from +1 in the first samples. Tests that need the
// final gain must render long enough, as gainDbAt does by measuring the last half of its signal.
std::unique_ptr<V> makeNeve(std::initializer_list<std::pair<int, float>> settings, float rate = 44100.0f)
{
    auto model = std::make_unique<V>();
    for (const auto& [index, value] : settings)
        model->setParameter(index, value, false);
    model->prepare(rate, 2, 2);
    model->reset();
    return model;
}

double db(double magnitude)
{
    return 20.0 * std::log10(magnitude);
}

// |sum c_i s^i| at s = j w, coefficients in ascending powers
double polynomialMagnitude(const std::vector<double>& c, double w)
{
    std::complex<double> s(0, w), value = 0, power = 1;
    for (double ci : c)
    {
        // The power is raised after the sum, so the first coefficient meets s^0. For example {1,
        // 2} at w = 3 gives |1 + 6i|, about 6.08.
        value += ci * power;
        power *= s;
    }
    return std::abs(value);
}

// Position runs at 60 dB per unit in both ranges: 0 to 0.4 spans -12 to +12 dB in the line range,
// and in the preamplifier range 0.7 is -6 dB and 1.0 is +12 dB. Unity therefore occurs twice, at
// 0.2 and 0.8, and isPreamplifierOn tells the two apart.
TEST(Neve1084, GainRangesGiveLineUnityPreamplifierUnityAndMuteBetween)
{
    struct Case
    {
        float position;
        double gainDb;
        bool preamplifier;
    };
    auto reference = makeNeve({});
    // Gains are taken relative to a default model, which removes what its filters and bands do at
    // 1 kHz.
    const double unity = model_render::gainDbAt(*reference, 1000.0f, 44100.0f);
    for (const Case& c : {Case{0.2f, 0, false}, Case{0.8f, 0, true}, Case{0.0f, -12, false},
                          Case{0.4f, 12, false}, Case{0.7f, -6, true}, Case{1.0f, 12, true}})
    {
        auto model = makeNeve({{V::kGain, c.position}});
        EXPECT_EQ(model->isPreamplifierOn(), c.preamplifier) << c.position;
        EXPECT_NEAR(model_render::gainDbAt(*model, 1000.0f, 44100.0f) - unity, c.gainDb, 0.05) << c.position;
    }
    auto muted = makeNeve({{V::kGain, 0.5f}});
    // An absolute limit, without subtracting the reference: position 0.5 lies between the two
    // ranges and must be silent.
    EXPECT_LT(model_render::gainDbAt(*muted, 1000.0f, 44100.0f), -100.0);
}

TEST(Neve1084, PhaseInvertsByGlidingTheInputGainThroughZero)
{
    auto model = makeNeve({{V::kPhase, 1}});
    auto upright = makeNeve({});
    const auto input = model_render::sine(1000.0f, 0.01f, 44100.0f, 16384);
    const auto inverted = model_render::renderBlocks(*model, input);
    const auto plain = model_render::renderBlocks(*upright, input);
    // Sample 1 has the same sign in both renders, which shows that the inversion has not happened
    // at once.
    EXPECT_GT(inverted.first[1] * plain.first[1], 0.0f) << "even a first setting glides from +1";
    // Sample 8192 comes after 256 blocks of 32. At 8 % per block the remaining distance has shrunk
    // by 0.92^256, about 5e-10, so what is left under the 1e-4 tolerance is the stages' own
    // asymmetry.
    for (int n = 8192; n < 16384; ++n) // once the glide has settled
        ASSERT_NEAR(inverted.first[n], -plain.first[n], 1e-4f)
            << n; // the stages' even harmonics keep their sign

    // Relies on the render above having left the gain settled at -1. Switching the phase back sets
    // the target to +1, a distance of 2, so one block brings the gain to -1 + 0.16 = -0.84.
    model->setParameter(V::kPhase, 0, false);
    SampleBlock in[2], out[2];
    model->process(out, in, 0);
    EXPECT_NEAR(model->inputGainRecord().current(), -1.0f + 2.0f * 0.08f, 1e-6f)
        << "8 % of the way per block";
}

TEST(Neve1084, CueSolosTheHighBandOnlyWhileTheEqualiserIsOn)
{
    const auto input = model_render::noise(0.3f, 8192);
    auto bypassedCue = makeNeve({{V::kCue, 4}, {V::kEqPower, 0}});
    auto bypassed = makeNeve({{V::kEqPower, 0}});
    // Compares sample for sample without tolerance: with the equaliser off, the cue setting must
    // have no effect at all. Both renders start from new models, so their glides match too.
    EXPECT_EQ(model_render::renderBlocks(*bypassedCue, input), model_render::renderBlocks(*bypassed, input));

    auto cued = makeNeve({{V::kCue, 4}});
    EXPECT_LT(model_render::gainDbAt(*cued, 200.0f, 44100.0f), -20.0) << "only the high band's solo response";
    EXPECT_GT(model_render::gainDbAt(*cued, 12000.0f, 44100.0f),
              model_render::gainDbAt(*cued, 2000.0f, 44100.0f));
}

// Muting replaces the biquad with a pass-through and leaves the first-order section at its 7.23 Hz
// corner, so DC is still blocked.
TEST(Neve1084, MutedHighpassStillRemovesDcThroughItsFixedSection)
{
    auto model = makeNeve({{V::kHighpassMute, 1}});
    EXPECT_EQ(model->highpassBiquad().b0, 1.0f);
    EXPECT_EQ(model->highpassBiquad().a1, 0.0f);
    EXPECT_NEAR(db(model->highpassFirstOrder().magnitudeAt(7.23f)), -3.01, 0.05);
    EXPECT_LT(model->highpassFirstOrder().magnitudeAt(0.01f), 0.01f);
}

TEST(Neve1084, ThirdOrderFiltersAndTheLowBandFollowTheirCircuits)
{
    // the defaults: HPF and LPF at 0.5, low band at 0.5 / 0.5, at 192 kHz where the bilinear image is close
    auto model = makeNeve({}, 192000.0f);
    // Position 0.5 falls halfway between two switch steps, so inductor and capacitor are
    // interpolated: l = 5 and c = 0.345e-6.
    const double l = 3.0 + (7.0 - 3.0) * 0.5, c = 0.22e-6 + (0.47e-6 - 0.22e-6) * 0.5; // a = 1.5
    const std::vector<double> hpNum = {0, 0, 0, 6900 * c * c * l};
    // The s^3 coefficient equals the numerator's, so the gain tends to 1 at high frequencies. In
    // the low-pass below, the constant terms match instead and the gain is 1 at DC.
    const std::vector<double> hpDen = {1, 6900 * c, 2 * c * l + 9.18e6 * c * c, 6900 * c * c * l};
    const double ll = 0.1, lc = 5.5e-9; // LPF a = 2
    const std::vector<double> lpNum = {6900};
    const std::vector<double> lpDen = {6900, 1.836e7 * lc + ll, 6900 * lc * ll, 9.18e6 * lc * lc * ll};
    for (double hz : {40.0, 100.0, 400.0, 2000.0, 8000.0})
    {
        const double w = 2 * M_PI * hz;
        const float f = static_cast<float>(hz);
        // Each third-order filter is split into a biquad and a first-order section in series, so
        // the product of the two magnitudes is compared with the circuit.
        EXPECT_NEAR(db(model->highpassBiquad().magnitudeAt(f) * model->highpassFirstOrder().magnitudeAt(f)),
                    db(polynomialMagnitude(hpNum, w) / polynomialMagnitude(hpDen, w)), 0.15)
            << "high-pass at " << hz;
        EXPECT_NEAR(db(model->lowpassBiquad().magnitudeAt(f) * model->lowpassFirstOrder().magnitudeAt(f)),
                    db(polynomialMagnitude(lpNum, w) / polynomialMagnitude(lpDen, w)), 0.15)
            << "low-pass at " << hz;
    }

    auto boosted = makeNeve({{V::kLowGain, 1.0f}}, 192000.0f);
    // Full boost puts rb at 500 and rf at 49500, and lowC comes to about 76.7e-9. At DC the
    // circuit then gives 7.51e12 / 9.04e11 = 8.3, or about 18.4 dB.
    const double rb = (1 - 0.99) * 50000, rf = 50000 - rb, lowC = 47e-9 + (100e-9 - 47e-9) * 0.56; // c = 1.56
    const std::vector<double> num = {1.3488e8 * rf + 8.36256e11,
                                     8.36256e11 * lowC * rb + 1.3488e8 * lowC * rb * rf +
                                         8.36256e11 * lowC * rf + 263546080 + 30368.232 * rf + 24683.04 * rb +
                                         2.0232 * rb * rf,
                                     8.36256e11 * lowC * lowC * rb * rf + 263546080 * lowC * rb +
                                         55051.273 * lowC * rb * rf + 263546080 * lowC * rf,
                                     263546080 * lowC * lowC * rb * rf};
    // The s^2 and s^3 terms are symmetric in rb and rf and stay shared, so the gain tends to 1 at
    // high frequencies. The constant and s terms are overwritten with the two resistors' roles
    // swapped.
    std::vector<double> den = num;
    den[0] = 1.3488e8 * rb + 8.36256e11;
    den[1] = 8.36256e11 * lowC * rf + 8.36256e11 * lowC * rb + 1.3488e8 * lowC * rb * rf + 263546080 +
             24683.04 * rf + 30368.232 * rb + 2.0232 * rb * rf;
    for (double hz : {20.0, 60.0, 200.0, 1000.0})
    {
        const double w = 2 * M_PI * hz;
        const float f = static_cast<float>(hz);
        EXPECT_NEAR(db(boosted->lowBand().magnitudeAt(f) * boosted->lowBandFirstOrder().magnitudeAt(f)),
                    db(polynomialMagnitude(num, w) / polynomialMagnitude(den, w)), 0.15)
            << "low band at " << hz;
    }
}

TEST(Neve1084, MidAndHighBandsFollowTheirCircuits)
{
    // The mid band's inductor and capacitor by its frequency position (c = (1 - F) x 5 + 1 between the
    // steps), its gain and Q resistors; the high band's capacitor and gain resistors. At 192 kHz, within
    // 0.15 dB of the analog circuit at each frequency.
    struct MidCase
    {
        float frequency, gain, q;
        double inductance, capacitance;
    };
    // Frequency 0.4 gives c = 4, exactly on a step. Frequency 0.5 gives c = 3.5, halfway between
    // the parts of steps 4 and 3, so inductance 0.325 and capacitance 17.1e-9. Positions 0 and 1
    // test the two ends, c = 6 and c = 1.
    const MidCase mids[] = {{0.0f, 1.0f, 0.0f, 2.0, 100e-9},
                            {0.0f, 0.0f, 1.0f, 2.0, 100e-9},
                            {0.4f, 0.8f, 1.0f, 0.45, 22e-9},
                            {0.5f, 0.2f, 0.0f, 0.45 + (0.2 - 0.45) * 0.5, 22e-9 + (12.2e-9 - 22e-9) * 0.5},
                            {1.0f, 1.0f, 0.0f, 0.2, 2.42e-9}};
    for (const MidCase& m : mids)
    {
        SCOPED_TRACE("mid F " + std::to_string(m.frequency) + ", G " + std::to_string(m.gain) + ", q " +
                     std::to_string(m.q));
        auto model =
            makeNeve({{V::kMid1Freq, m.frequency}, {V::kMid1Gain, m.gain}, {V::kMid1Q, m.q}}, 192000.0f);
        // The gain control divides 10000 between ra and rd and stops 1 % short of either end: full
        // boost gives ra = 100 and rd = 9900, full cut the reverse. The Q switch lowers rq from
        // 6800 to 3567.
        const double ra = ((1 - m.gain) * 0.98 + 0.01) * 10000, rd = 10000 - ra, rq = 6800 - 3233 * m.q;
        const double c = m.capacitance, l = m.inductance;
        const std::vector<double> num = {6800 * (rd + ra),
                                         1.5776e8 * c * rd + 6800 * c * rd * rq + 6800 * c * ra * rq +
                                             6800 * c * ra * rd,
                                         6800 * c * l * (rd + ra)};
        std::vector<double> den = num;
        // Boost and cut differ from flat in the s term alone. At the centre the other terms
        // cancel, so the ratio of the s terms is the peak gain, about 12.4 dB in the first case.
        den[1] = 1.5776e8 * c * ra + 6800 * c * rd * rq + 6800 * c * ra * rq + 6800 * c * ra * rd;
        // The centre depends on l and c but not on gain or Q. It runs from about 356 Hz to 7.2 kHz
        // in these cases, so three times the centre stays well below half the sample rate.
        const double centre = 1.0 / (2 * M_PI * std::sqrt(l * c));
        for (double hz : {centre / 4, centre, centre * 3})
        {
            const double w = 2 * M_PI * hz;
            EXPECT_NEAR(db(model->mid1Band().magnitudeAt(float(hz))),
                        db(polynomialMagnitude(num, w) / polynomialMagnitude(den, w)), 0.15)
                << hz << " Hz";
        }
    }
    // The first element names std::pair, which gives the braced pairs after it their type.
    for (const auto& [frequency, gain] : {std::pair{0.0f, 1.0f}, {0.5f, 0.0f}, {1.0f, 0.8f}, {0.3f, 0.3f}})
    {
        SCOPED_TRACE("high F " + std::to_string(frequency) + ", G " + std::to_string(gain));
        auto model = makeNeve({{V::kHighFreq, frequency}, {V::kHighGain, gain}}, 192000.0f);
        // The capacitor goes linearly from 3.2e-8 at position 0 down to 1e-8 at position 1, with
        // no switch steps as in the mid band.
        const double c = (1 - frequency) * 2.2e-8 + 1e-8;
        const double ra = ((1 - gain) * 0.8 + 0.1) * 10000, rd = 10000 - ra;
        const std::vector<double> num = {1.488e8 * c + 1.116,
                                         7.44e7 * c * c * rd + 7.44e7 * c * c * ra + 75729.9 * c +
                                             1.116 * c * ra + 1.116 * c * rd,
                                         75729.9 * c * c * rd + 1.116 * c * c * ra * rd};
        std::vector<double> den = num;
        // Only the s^2 term changes, by putting ra in place of rd, so the band is a shelf: unity
        // at DC and, at full gain (ra = 1000, rd = 9000), approaching about 18 dB at the top.
        den[2] = 75729.9 * c * c * ra + 1.116 * c * c * ra * rd;
        for (double hz : {1000.0, 4000.0, 10000.0, 16000.0})
        {
            const double w = 2 * M_PI * hz;
            EXPECT_NEAR(db(model->highBand().magnitudeAt(float(hz))),
                        db(polynomialMagnitude(num, w) / polynomialMagnitude(den, w)), 0.15)
                << hz << " Hz";
        }
    }
}

TEST(TT1084, GainStaysInTheLineRangeAndTheMid2RowsChangeNothing)
{
    struct Case
    {
        float gainDb, innerPosition;
    };
    // The adapter maps its decibels to the inner position as (dB + 12) / 60, so 0 dB gives 0.2 and
    // its maximum of 12 dB gives 0.4, the +12 dB point of the line range.
    for (const Case& c : {Case{-12, 0.0f}, Case{0, 0.2f}, Case{12, 0.4f}})
    {
        TT1084 adapter;
        adapter.setParameter(0, c.gainDb, false);
        EXPECT_FALSE(adapter.innerModel().isPreamplifierOn());
        auto reference = makeNeve({{V::kGain, c.innerPosition}});
        // Compares the glide targets, which setParameter has already updated, so no block needs to
        // run before the check.
        EXPECT_FLOAT_EQ(adapter.innerModel().inputGainRecord().target(),
                        reference->inputGainRecord().target())
            << c.gainDb;
    }

    const auto input = model_render::noise(0.3f, 8192);
    TT1084 fresh, changed;
    // These are the four Mid2 rows of adapterRows. The adapter accepts them, yet the output must
    // stay identical to that of an untouched adapter, sample for sample.
    for (int index : {8, 9, 10, 11})
        changed.setParameter(index, 1.0f, false);
    EXPECT_EQ(model_render::renderBlocks(changed, input), model_render::renderBlocks(fresh, input));
    // Read after the noise has been rendered, so the zero holds for a model that has processed
    // signal and not just for a new one.
    EXPECT_EQ(changed.getMeterValue(0), 0.0f);
}
} // namespace
