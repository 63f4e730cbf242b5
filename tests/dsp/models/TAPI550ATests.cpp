/*
 * Tests an equaliser with a high, a low and two mid bands, a band-pass and a cue output, together
 * with an adapter that offers it in Hz and dB. One table describes both to the shared ModelHarness
 * suite, and the remaining tests compare single filters with their formulas or measure the
 * rendered chain. makeApi sets parameters, prepares and resets in that order, so these tests start
 * from settled values. The adapter is judged by rendering it beside the inner model at equal
 * positions.
 */
#include "ModelHarness.h"
#include "dsp/FilterResponse.h"

#include "dsp/models/TAPI550A.h"
#include "dsp/models/TT_API550A.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using PD = ParameterDescriptor;
using A = TAPI550A;
using model_render::Stereo;

// Rows common to the model and its adapter. With inUnits the frequencies are logarithmic in Hz and
// the band gains run from -12 to 12 dB; without it both are 0 to 1 positions. A row's place in the
// list is its parameter index, so the order matters: the adapter's settings below address High
// Gain as 3 and BPF Power as 16.
std::vector<DescriptorExpectation> sharedRows(bool inUnits)
{
    const float hz = inUnits ? 1.0f : 0.0f;
    const int freqKind = inUnits ? PD::kLogarithmic : PD::kLinear;
    auto freq = [&](const char* name, float lo, float hi) {
        return DescriptorExpectation{name, nullptr, freqKind, inUnits ? lo : 0.0f, inUnits ? hi : 1.0f};
    };
    auto gain = [&](const char* name) {
        // hz acts as a switch here: 1 gives the lower bound -12, and 0 gives -0.0, which compares
        // equal to 0.
        return DescriptorExpectation{name, nullptr, PD::kLinear, hz * -12.0f, inUnits ? 12.0f : 1.0f};
    };
    auto step = [](const char* name) { return DescriptorExpectation{name, nullptr, PD::kStepped, 0, 1}; };
    return {{"Gain", "dB", PD::kLinear, -15, 15},
            {"Out Level", "dB", PD::kLinear, -15, 15},
            freq("High Freq", 5000, 15000),
            gain("High Gain"),
            step("High Mode"),
            step("High Power"),
            freq("Mid1 Freq", 400, 5000),
            gain("Mid1 Gain"),
            step("Mid1 Power"),
            freq("Mid2 Freq", 400, 5000),
            gain("Mid2 Gain"),
            step("Mid2 Power"),
            freq("Low Freq", 50, 400),
            gain("Low Gain"),
            step("Low Mode"),
            step("Low Power"),
            step("BPF Power")};
}

// The model has two parameters that the adapter lacks. They are appended, so the 17 shared rows
// keep their indices.
std::vector<DescriptorExpectation> modelRows()
{
    auto rows = sharedRows(false);
    rows.push_back({"Cue", nullptr, PD::kStepped, 0, 4});
    rows.push_back({"Oversampling", nullptr, PD::kStepped, 0, 1});
    return rows;
}

// Keeps the gain of each band away from 0.5, where a band is flat, and switches the band-pass on.
// Band gains are positions, 0.9 being 9 dB by the gain law, while Gain itself is in dB.
const std::vector<std::pair<int, float>> kEveryStageOn = {
    {A::kHighGain, 0.9f}, {A::kHighMode, 0}, {A::kMid1Gain, 0.2f},   {A::kMid2Gain, 0.8f},
    {A::kLowGain, 0.7f},  {A::kLowMode, 0},  {A::kBandpassPower, 1}, {A::kGain, 10}};

// The adapter's row has no type id and no oversampling, and its settings are bare indices with
// gains in dB where the model's row uses positions.
const ModelRow kProportionalQRows[] = {
    {"TAPI550A",
     [] { return TAPI550A::create(); },
     410,
     6,
     false,
     modelRows(),
     A::kOversampling,
     {0, 3},
     kEveryStageOn},
    {"TT_API550A",
     [] { return TT_API550A::create(); },
     ModelRow::kNoTypeId,
     6,
     false,
     sharedRows(true),
     ModelRow::kNoOversampling,
     {0},
     {{3, 10.0f}, {4, 0}, {7, -8.0f}, {10, 6.0f}, {13, 5.0f}, {14, 0}, {16, 1}, {0, 10.0f}}},
};
INSTANTIATE_TEST_SUITE_P(ProportionalQEqualiser, ModelHarness, ::testing::ValuesIn(kProportionalQRows),
                         modelRowName);

// The reset after prepare ends the low gain's glide. Without it the position would move by only
// 0.001 per block and a test would read a filter on its way to the setting.
std::unique_ptr<A> makeApi(std::initializer_list<std::pair<int, float>> settings, float rate = 44100.0f)
{
    auto model = std::make_unique<A>();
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

// The expected points lie on straight pieces, mirrored about the centre 0.5: 20 dB per unit of
// position as far as 0.8, then 30. So 0.8 gives 0.3 x 20 = 6 dB and 0.9 gives 6 + 0.1 x 30 = 9 dB.
TEST(TAPI550A, GainLawGivesSixDecibelsAtThirtyPercentAndTwelveAtTheEnds)
{
    struct Case
    {
        float position, gainDb;
    };
    for (const Case& c : {Case{0.5f, 0}, Case{0.65f, 3}, Case{0.8f, 6}, Case{0.9f, 9}, Case{1.0f, 12},
                          Case{0.2f, -6}, Case{0.0f, -12}})
        EXPECT_NEAR(A::gainDbOfPosition(c.position), c.gainDb, 1e-4) << c.position;
}

TEST(TAPI550A, FrequencyLawsInterpolateBetweenTheirFivePoints)
{
    struct Case
    {
        // A plain function pointer lets one loop check all three laws. Since noexcept is part of
        // its type, a law that loses its noexcept no longer compiles here.
        float (*law)(float) noexcept;
        float position, hz;
    };
    for (const Case& c : {Case{A::highFrequencyOf, 0, 4900}, Case{A::highFrequencyOf, 0.625f, 10900},
                          Case{A::highFrequencyOf, 1, 15000}, Case{A::midFrequencyOf, 0.125f, 595},
                          Case{A::midFrequencyOf, 0.75f, 2930}, Case{A::lowFrequencyOf, 0.5f, 200},
                          Case{A::lowFrequencyOf, 0.875f, 350}})
        EXPECT_NEAR(c.law(c.position), c.hz, 0.01) << c.position;
}

TEST(TAPI550A, PeakBandsNarrowAsTheirGainGrows)
{
    // mid 1 at position 0.5 (1450 Hz); Q = 0.92 |x|^1.3 + 0.21
    struct Case
    {
        float gainPosition;
        double gainDb, travel;
    };
    const double w = 2 * M_PI * 1450.0;
    for (const Case& c : {Case{0.8f, 6, 0.6}, Case{1.0f, 12, 1.0}, Case{0.2f, -6, -0.6}})
    {
        // The high rate keeps the digital filter within 0.1 dB of the analog curve at the
        // frequencies checked.
        auto model = makeApi({{A::kMid1Gain, c.gainPosition}}, 192000.0f);
        // Travel 0.6 gives 0.92 x 0.515 + 0.21, about 0.68, and full travel gives 1.13. The
        // absolute value makes a cut as narrow as a boost of the same size.
        const double q = 0.92 * std::pow(std::fabs(c.travel), 1.3) + 0.21;
        const double g = std::pow(10.0, std::fabs(c.gainDb) / 20);
        for (double hz : {300.0, 1000.0, 1450.0, 3000.0})
        {
            // A boost carries g in the numerator's middle term and a cut carries it in the
            // denominator's, so the curves mirror each other. At the centre frequency the outer
            // terms cancel and g or 1 / g remains.
            const double analog =
                c.gainDb > 0
                    ? filter_response::analogMagnitude(1, g * w / q, w * w, 1, w / q, w * w, 2 * M_PI * hz)
                    : filter_response::analogMagnitude(1, w / q, w * w, 1, g * w / q, w * w, 2 * M_PI * hz);
            EXPECT_NEAR(db(model->mid1Band().magnitudeAt(float(hz))), db(analog), 0.1)
                << "position " << c.gainPosition << ", " << hz << " Hz";
        }
    }
    auto flat = makeApi({{A::kMid1Gain, 0.5f}});
    // At 0 dB the coefficients are compared exactly, so a band that is merely close to flat fails.
    EXPECT_EQ(flat->mid1Band().b0, 1.0f);
    EXPECT_EQ(flat->mid1Band().a1, 0.0f);
}

TEST(TAPI550A, CueOutputsOnlyTheSelectedBandAndZeroRestoresTheChain)
{
    // cue 3: mid 1's band-pass at 1450 Hz with +9 dB (travel 0.8)
    auto cued = makeApi({{A::kCue, 3}});
    // The 9 dB belongs to the cue: with cue 0 the same settings measure 0 dB at this frequency.
    EXPECT_NEAR(model_render::gainDbAt(*cued, 1450.0f, 44100.0f), 9.0, 0.3);
    EXPECT_LT(model_render::gainDbAt(*cued, 60.0f, 44100.0f), -15.0);
    cued->setParameter(A::kCue, 0, false);
    EXPECT_NEAR(model_render::gainDbAt(*cued, 1450.0f, 44100.0f), 0.0, 0.3);
}

TEST(TAPI550A, HighShelfAtFullGainIsATwelveDecibelFirstOrderShelfCornerAtOneTwelfth)
{
    auto model = makeApi({{A::kHighGain, 1.0f}}, 192000.0f); // high mode 1 (shelf), 9800 Hz
    const double corner = 9800.0 / 1.2;
    const double g = std::pow(10.0, 12.0 / 20);
    // At this corner the power is the mean of 1 and g^2. For 12 dB g is 3.98, so the level is
    // about 9.25 dB and not half of 12.
    EXPECT_NEAR(db(model->highBand().magnitudeAt(float(corner))), db(std::sqrt((g * g + 1) / 2)), 0.15);
    EXPECT_NEAR(db(model->highBand().magnitudeAt(50.0f)), 0.0, 0.05);
    EXPECT_EQ(model->highBand().b2, 0.0f) << "a first-order response in the biquad";
}

TEST(TAPI550A, LowGainGlidesAThousandthOfItsTravelPerBlock)
{
    auto model = makeApi({});
    model->setParameter(A::kLowGain, 1.0f, false);
    SampleBlock in[2], out[2];
    for (int b = 0; b < 100; ++b)
        model->process(out, in, 0);
    // 100 blocks at 0.001 each move the position from 0.5 to 0.6; the whole way to 1.0 would take
    // 500.
    EXPECT_NEAR(model->lowGainPosition(), 0.6f, 1e-4f);
    model->reset();
    EXPECT_EQ(model->lowGainPosition(), 1.0f) << "reset finishes the glide";
}

TEST(TAPI550A, ClipMeterReadsZeroUntilTheLevelPassesPointTwoAndOneFromPointFiveThree)
{
    auto model = makeApi({{A::kGain, 15}});
    EXPECT_EQ(model->getMeterValue(0), 0.0f);
    SampleBlock in[2], out[2];
    for (int b = 0; b < 400; ++b)
    {
        // A full-scale square wave with 16 samples per period: each block holds two whole periods,
        // so the wave runs on across blocks without a break.
        for (int i = 0; i < kBlockSize; ++i)
            in[0][i] = in[1][i] = (i / 8) % 2 == 0 ? 1.0f : -1.0f;
        model->process(out, in, 0);
        const float m = model->harmonicLevel();
        // The meter is the square of a ramp that starts at 0.2 and reaches 1 at 0.5333; a level of
        // 0.3 gives 0.3 x 0.3 = 0.09. Asking for index b % 3 shows that indices 0 to 2 all read
        // this value.
        const float amount = std::min(1.0f, 3.0f * std::max(0.0f, m - 0.2f));
        ASSERT_FLOAT_EQ(model->getMeterValue(b % 3), amount * amount) << "block " << b;
    }
    // Makes sure the loop reached the top of the ramp, so the reading of 1 below is the capped
    // one.
    EXPECT_GT(model->harmonicLevel(), 0.5333f);
    EXPECT_EQ(model->getMeterValue(7), 1.0f);
}

TEST(TAPI550A, TheBandPassAndTheLowShelfFollowTheirDesigns)
{
    // Hides the file's own db inside this test and widens the float before the logarithm.
    const auto db = [](float magnitude) { return 20.0 * std::log10(static_cast<double>(magnitude)); };
    // Band-pass on: a 30 Hz high-pass with Q 0.5 (-6.02 dB at 30 Hz, w^2 / (w^2 + w0^2) at 60 Hz) and a
    // 20 kHz low-pass of two coincident poles (1 / (1 + (f / 20000)^2): -6.02 dB at 20 kHz), measured at
    // 192 kHz, where its Nyquist-matched factors stay within 0.2 dB of the analog curve; off, both are the
    // identity.
    {
        auto on = makeApi({{A::kBandpassPower, 1}});
        EXPECT_NEAR(db(on->bandpassHighpass().magnitudeAt(30.0f)), -6.0206, 0.01);
        // At twice the corner the fraction is 4 / (4 + 1), or -1.94 dB.
        EXPECT_NEAR(db(on->bandpassHighpass().magnitudeAt(60.0f)), 20 * std::log10(4.0 / 5.0), 0.01);
        auto fast = makeApi({{A::kBandpassPower, 1}}, 192000.0f);
        for (double hz : {3000.0, 10000.0, 20000.0})
            EXPECT_NEAR(db(fast->bandpassLowpass().magnitudeAt(float(hz))),
                        -20 * std::log10(1.0 + (hz / 20000.0) * (hz / 20000.0)), 0.2)
                << hz << " Hz";
        auto off = makeApi({});
        EXPECT_EQ(off->bandpassHighpass().magnitudeAt(30.0f), 1.0f);
        EXPECT_EQ(off->bandpassLowpass().magnitudeAt(3000.0f), 1.0f);
    }
    // Low shelf: G dB by the gain law at DC and 0 dB at the top; cue 1 turns it into a first-order
    // low-pass at the corner f x 1.1 x 10^((12 - |G|) / 20) (200 Hz at position 0.5: -3.01 dB there).
    struct Case
    {
        float gainPosition;
        double gainDb;
    };
    for (const Case& c : {Case{1.0f, 12}, Case{0.8f, 6}, Case{0.2f, -6}, Case{0.0f, -12}})
    {
        SCOPED_TRACE(c.gainPosition);
        auto model = makeApi({{A::kLowGain, c.gainPosition}});
        SampleBlock in[2], out[2];
        in[0].fill(SampleBlock::kFillZeros);
        in[1].fill(SampleBlock::kFillZeros);
        // makeApi's reset has already ended the gain glide, so one block is enough to see the
        // shelf at its final gain.
        model->process(out, in, 0);
        EXPECT_NEAR(db(model->lowBand().magnitudeAt(1.0f)), c.gainDb, 0.02);
        EXPECT_NEAR(db(model->lowBand().magnitudeAt(20000.0f)), 0.0, 0.05);
    }
    for (const Case& c : {Case{0.5f, 0}, Case{0.8f, 6}})
    {
        auto cued = makeApi({{A::kLowGain, c.gainPosition}, {A::kCue, 1}});
        // The corner falls as the gain grows: 220 x 10^0.6 is about 876 Hz at 0 dB, and 220 x
        // 10^0.3 is about 439 Hz at 6 dB.
        const float corner = 200.0f * 1.1f * std::pow(10.0f, (12.0f - std::fabs(float(c.gainDb))) / 20.0f);
        EXPECT_NEAR(db(cued->lowBand().magnitudeAt(corner)), -3.0103, 0.02) << c.gainPosition;
    }
}

TEST(TT_API550A, PassesItsPositionsToTheInnerModelUnchanged)
{
    // Each case, after a context that makes the row audible (a band's gain for its frequency), must
    // sound exactly like the inner model given the same positions, and differ from the context alone.
    struct Setting
    {
        int index;
        // value is what the adapter receives, in Hz, dB or steps; position is the 0 to 1 number it
        // has to pass on.
        float value, position;
    };
    struct Case
    {
        Setting setting;
        std::vector<Setting> context;
    };
    // The adapter maps dB to position linearly: (6 + 12) / 24 = 0.75 and (-6 + 12) / 24 = 0.25.
    const Setting highGain{3, 6, 0.75f}, lowGain{13, 6, 0.75f}, mid1Gain{7, -6, 0.25f};
    // 20000 Hz lies above the range and must land on position 1, the same as 15000 Hz.
    const Case cases[] = {{{2, 5000, 0}, {highGain}},  {{2, 15000, 1}, {highGain}},
                          {{2, 20000, 1}, {highGain}}, {{12, 50, 0}, {lowGain}},
                          {{13, 6, 0.75f}, {}},        {{0, -15, 0}, {}},
                          {{6, 400, 0}, {mid1Gain}},   {{4, 0, 0}, {highGain}}};
    const Stereo input = model_render::noise(0.3f, 8192, 4);
    for (const Case& c : cases)
    {
        SCOPED_TRACE("row " + std::to_string(c.setting.index) + " at " + std::to_string(c.setting.value));
        // New objects for each case keep settings and filter memory of one case out of the next.
        TT_API550A adapter;
        A reference, contextOnly;
        for (const Setting& s : c.context)
        {
            EXPECT_NEAR(adapter.setParameter(s.index, s.value, false), s.position, 1e-6);
            reference.setNormalisedParameter(s.index, s.position, false);
            contextOnly.setNormalisedParameter(s.index, s.position, false);
        }
        EXPECT_NEAR(adapter.setParameter(c.setting.index, c.setting.value, false), c.setting.position, 1e-6);
        reference.setNormalisedParameter(c.setting.index, c.setting.position, false);
        const Stereo expected = model_render::renderBlocks(reference, input);
        // The comparison is exact, because equal positions and equal input must give the same
        // samples.
        EXPECT_EQ(model_render::renderBlocks(adapter, input), expected);
        EXPECT_NE(model_render::renderBlocks(contextOnly, input), expected) << "the case can fail";
    }
    TT_API550A adapter;
    EXPECT_NEAR(adapter.setParameter(2, 5000, true), 0.0f, 1e-6) << "noApply returns the position";
    EXPECT_EQ(adapter.getDisplayData(6, nullptr, 0), 0) << "no display curve";
}
} // namespace
