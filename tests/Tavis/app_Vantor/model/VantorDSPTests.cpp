/*
 * Drives the compressor model directly, in whole blocks, and compares its output and meters with
 * figures worked out beforehand. makeModel builds a prepared model on neutral settings plus those
 * of the test, and render feeds it a generated signal and collects the output. Steady-state tests
 * render until the detectors have settled and then read the last samples or the meters. The model
 * keeps its state between render calls, which the tests for release, meter decay and oversampling
 * changes depend on.
 */
#include "Tavis/app_Vantor/model/VantorDSP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <ostream>
#include <utility>
#include <vector>

namespace
{
constexpr float kRate = 48000.0f;
constexpr float kPi = 3.14159265f;

using Settings = std::vector<std::pair<int, float>>;
using Signal = std::function<float(int channel, int sample)>;
using Channels = std::vector<std::vector<float>>;

// Needs a positive value: zero gives minus infinity and a negative input NaN.
float toDb(float linear)
{
    return 20.0f * std::log10(linear);
}

/** No compression, all wet, flat revision EQ and the least harmonics drive. */
const Settings kNeutral = {{VantorDSP::kThreshold, 3.0f},     {VantorDSP::kCompression, 0.0f},
                           {VantorDSP::kSideThreshold, 3.0f}, {VantorDSP::kSideCompression, 0.0f},
                           {VantorDSP::kParallel, 100.0f},    {VantorDSP::kRevision, 2.0f},
                           {VantorDSP::kHarmonics, -15.0f},   {VantorDSP::kMeterFullScale, 20.0f}};

// The model is prepared and reset before it gets parameters. The test's settings come after
// kNeutral, so they win wherever both name the same index.
std::unique_ptr<VantorDSP> makeModel(int channels, const Settings& settings)
{
    auto model = VantorDSP::create();
    model->prepare(kRate, channels, channels);
    model->reset();
    for (const auto& [index, value] : kNeutral)
        model->setParameter(index, value, false);
    for (const auto& [index, value] : settings)
        model->setParameter(index, value, false);
    return model;
}

/** Renders whole blocks of a signal through the model (main channels, then
    extraInputs side-chain channels). */
Channels render(VantorDSP& model, int channels, const Signal& signal, float seconds, int extraInputs = 0)
{
    // A partial block at the end of the requested time is dropped, so the output can be slightly
    // shorter than seconds.
    const int blocks = static_cast<int>(seconds * kRate) / kBlockSize;
    Channels out(static_cast<size_t>(channels));
    // channels + extraInputs must not exceed kMaxInputs, nor channels kMaxChannels.
    SampleBlock in[VantorDSP::kMaxInputs], result[VantorDSP::kMaxChannels];
    for (int b = 0; b < blocks; ++b)
    {
        for (int c = 0; c < channels + extraInputs; ++c)
            for (int i = 0; i < kBlockSize; ++i)
                in[c][i] = signal(c, b * kBlockSize + i);
        model.process(result, in, extraInputs);
        for (int c = 0; c < channels; ++c)
            out[static_cast<size_t>(c)].insert(out[static_cast<size_t>(c)].end(), result[c].data(),
                                               result[c].data() + kBlockSize);
    }
    return out;
}

// Every channel other than the first gets the right value, which is 0 unless given.
Signal dc(float left, float right = 0.0f)
{
    return [=](int c, int) { return c == 0 ? left : right; };
}

Signal sine(float amplitude, float hz)
{
    return [=](int, int n) { return amplitude * std::sin(2.0f * kPi * hz * static_cast<float>(n) / kRate); };
}

// count must not exceed the size of x, since the unsigned start index would wrap. The tests take
// 4800 samples, 0.1 s, which hold 45 whole periods at 450 Hz and 100 at 1 kHz.
float peakOfLast(const std::vector<float>& x, size_t count)
{
    float p = 0.0f;
    for (size_t i = x.size() - count; i < x.size(); ++i)
        p = std::max(p, std::fabs(x[i]));
    return p;
}

// extra is applied after the other fields. The expected output is in dB relative to 1.0, so with
// unity gains it is the input level plus the reduction.
struct CurveCase
{
    int revision;
    float thresholdVolts;
    float compression;
    float inputLevel;
    Settings extra;
    float expectedReductionDb;
    float expectedOutputDb;
};

std::ostream& operator<<(std::ostream& os, const CurveCase& c)
{
    return os << "revision " << c.revision << " threshold " << c.thresholdVolts << " V compression "
              << c.compression << " input " << c.inputLevel;
}

class CompressionCurve : public ::testing::TestWithParam<CurveCase>
{
};

// Three seconds of DC let the gain settle, then the reduction meter and the last output sample are
// checked. Example for Rev. XT at compression 1 and input 2.0: the input is 6.02 dB, 13.02 dB
// above the threshold of -7 dB. With slope -0.5 the reduction is 13.02 x (-0.5 - 1) = -19.53 dB
// and the output 6.02 - 19.53 = -13.51 dB.
TEST_P(CompressionCurve, GainReductionAndOutputFollowTheRevisionsSlopeLaw)
{
    const auto& c = GetParam();
    Settings settings = {{VantorDSP::kRevision, static_cast<float>(c.revision)},
                         {VantorDSP::kThreshold, c.thresholdVolts},
                         {VantorDSP::kCompression, c.compression}};
    settings.insert(settings.end(), c.extra.begin(), c.extra.end());
    for (int oversampling : {0, 1, 2})
    {
        // The vector grows with each pass and keeps the earlier factors. makeModel applies the
        // pairs in order, so the last one counts.
        settings.push_back({VantorDSP::kOversampling, static_cast<float>(oversampling)});
        auto model = makeModel(1, settings);
        const auto out = render(*model, 1, dc(c.inputLevel), 3.0f);
        // at 4x the single-precision gain smoother settles to within 0.02 dB
        EXPECT_NEAR(model->getMeterValue(VantorDSP::kMainReduction), c.expectedReductionDb, 0.02f)
            << "oversampling " << oversampling;
        EXPECT_NEAR(toDb(out[0].back()), c.expectedOutputDb, 0.02f) << "oversampling " << oversampling;
    }
}

// Rev. VU, XT and A run the cores in modes 1, 2 and 3. A threshold of 1 V is
// -7 dB (-0.806 log units); above the knee the output is T + (d - T)·slope.
INSTANTIATE_TEST_SUITE_P(
    Revisions, CompressionCurve,
    ::testing::Values(
        // slope 1/20^(x/0.72) = 0.224 at x = 0.36
        CurveCase{0, 1.0f, 0.36f, 1.0f, {}, -5.4361f, -5.4361f},
        // Rev. VU at x >= 0.72: slope 0, every loud input comes out at the threshold
        CurveCase{0, 1.0f, 0.8f, 2.0f, {}, -13.0214f, -7.0008f},
        // Rev. XT and A at x = 1: slope -0.5
        CurveCase{1, 1.0f, 1.0f, 2.0f, {}, -19.5321f, -13.5115f},
        CurveCase{2, 1.0f, 1.0f, 1.0f, {}, -10.5025f, -10.5025f},
        CurveCase{2, 0.1f, 0.5f, 0.5f, {}, -18.3623f, -24.3829f},
        // below the hard knee; then Overeasy's soft knee in Rev. XT
        CurveCase{0, 1.0f, 0.36f, 0.2f, {}, 0.0f, -13.9794f},
        CurveCase{1, 1.0f, 0.36f, 0.2f, {{VantorDSP::kOvereasy, 1.0f}}, -0.0657f, -14.0451f},
        // make-up gain (Output Gain), master output and master input level
        CurveCase{0, 1.0f, 0.36f, 1.0f, {{VantorDSP::kOutputGain, 6.0f}}, -5.4361f, 0.5639f},
        CurveCase{0, 1.0f, 0.36f, 1.0f, {{VantorDSP::kMasterOutput, -6.0f}}, -5.4361f, -11.4361f},
        // +6 dB in: d = ln(1.9953), reduction (d - T)(slope - 1) = -10.10 dB
        CurveCase{0, 1.0f, 0.36f, 1.0f, {{VantorDSP::kMasterInLevel, 6.0f}}, -10.0984f, -4.0984f}));

TEST(VantorDSP, OversamplingKeepsTheTimeConstantsInSeconds)
{
    // release after a loud passage: 90 % of the way back to unity gain, half
    // the time that covers 99 %
    auto releaseSeconds = [](int oversampling)
    {
        // At compression 0.36 and a 1 V threshold, an input of 1.0 settles at 5.4361 dB of
        // reduction, the figure from the first CompressionCurve case.
        auto model = makeModel(1, {{VantorDSP::kRevision, 0.0f},
                                   {VantorDSP::kThreshold, 1.0f},
                                   {VantorDSP::kCompression, 0.36f},
                                   {VantorDSP::kOversampling, static_cast<float>(oversampling)}});
        render(*model, 1, dc(1.0f), 1.0f);
        // 0.05 is -26 dB, well below the -7 dB threshold, so the target is unity gain and the
        // output shows the release alone. This has to be the same model, since a new one would
        // have no reduction to release.
        const auto out = render(*model, 1, dc(0.05f), 1.0f);
        // Searches backwards for the last sample still more than a tenth of 5.4361 dB away from
        // unity. Its index is the release time.
        for (size_t i = out[0].size(); i-- > 0;)
            if (std::fabs(toDb(out[0][i] / 0.05f)) > 0.1f * 5.4361f)
                return static_cast<float>(i) / kRate;
        // Reached when no sample is outside the tolerance. A negative time then fails the
        // comparisons below.
        return -1.0f;
    };
    const float plain = releaseSeconds(0);
    // The nominal time is 0.15 s. The oversampled models are held to the measured plain value
    // instead, with a tighter tolerance of 3 ms.
    EXPECT_NEAR(plain, 0.5f * 0.4f * 0.75f, 0.01f);
    EXPECT_NEAR(releaseSeconds(1), plain, 0.003f);
    EXPECT_NEAR(releaseSeconds(2), plain, 0.003f);
}

// parallel is the wet share in percent, and the expected values are linear sample values.
struct MidSideCase
{
    bool midSide;
    bool midSolo;
    bool sideSolo;
    float parallel;
    float expectedLeft;
    float expectedRight;
};

std::ostream& operator<<(std::ostream& os, const MidSideCase& c)
{
    return os << (c.midSide ? "mid/side" : "left/right") << " mid solo " << c.midSolo << " side solo "
              << c.sideSolo << " parallel " << c.parallel;
}

class MidSide : public ::testing::TestWithParam<MidSideCase>
{
};

// kNeutral keeps the cores from changing the level, so the settled DC shows only the routing.
// Decoding gives left = mid + side and right = mid - side, hence 0.2 and -0.2 when the side alone
// is heard.
TEST_P(MidSide, EncodingAndSolosGiveTheExpectedChannels)
{
    const auto& c = GetParam();
    auto model = makeModel(2, {{VantorDSP::kMode, c.midSide ? 1.0f : 0.0f},
                               {VantorDSP::kMidSolo, c.midSolo ? 1.0f : 0.0f},
                               {VantorDSP::kSideSolo, c.sideSolo ? 1.0f : 0.0f},
                               {VantorDSP::kParallel, c.parallel}});
    // left 0.6 and right 0.2: mid 0.4, side 0.2
    const auto out = render(*model, 2, dc(0.6f, 0.2f), 1.0f);
    EXPECT_NEAR(out[0].back(), c.expectedLeft, 1e-4f);
    EXPECT_NEAR(out[1].back(), c.expectedRight, 1e-4f);
}

// With the mid solo at 50 % the wet signal is 0.4 on both channels and the dry one 0.6 and 0.2, so
// the halves add up to 0.5 and 0.3. Both solos together act like none.
INSTANTIATE_TEST_SUITE_P(Solos, MidSide,
                         ::testing::Values(MidSideCase{true, false, false, 100, 0.6f, 0.2f},
                                           // a mid solo mutes the side core: both channels carry the mid
                                           MidSideCase{true, true, false, 100, 0.4f, 0.4f},
                                           MidSideCase{true, false, true, 100, 0.2f, -0.2f},
                                           MidSideCase{true, true, true, 100, 0.6f, 0.2f},
                                           // the dry share of the parallel mix is not soloed
                                           MidSideCase{true, true, false, 50, 0.5f, 0.3f},
                                           // in left/right mode the solos change nothing
                                           MidSideCase{false, true, false, 100, 0.6f, 0.2f},
                                           MidSideCase{false, false, true, 50, 0.6f, 0.2f}));

// The mode parameter must have no effect on a mono model: the B meters stay at exactly 0 and the
// signal passes unchanged. Silence is rendered first because the A meter reads -1000 only while no
// level has reached it.
TEST(VantorDSP, MonoInputWithMidSideModeRunsLeftRight)
{
    auto model = makeModel(1, {{VantorDSP::kMode, 1.0f}});
    render(*model, 1, dc(0.0f), 0.1f);
    EXPECT_EQ(model->getMeterValue(VantorDSP::kInputB), 0.0f);
    EXPECT_EQ(model->getMeterValue(VantorDSP::kOutputB), 0.0f);
    EXPECT_EQ(model->getMeterValue(VantorDSP::kInputA), -1000.0f) << "silence reads -1000 on a mono meter";
    const auto out = render(*model, 1, dc(0.25f), 0.5f);
    EXPECT_NEAR(out[0].back(), 0.25f, 1e-4f);
}

// Compares levels as ratios to the flat revision, so gain common to both runs cancels and the
// equaliser's share is left.
TEST(VantorDSP, RevisionEqualiserActsOnTheWetPathOnly)
{
    // A 450 Hz tone sits at the centre of Rev. VU's -0.8 dB peak.
    auto levelAt = [](float revision, float parallel)
    {
        // Each call builds a new model, so no filter or detector state carries over from one
        // measurement to the next.
        auto model = makeModel(1, {{VantorDSP::kRevision, revision}, {VantorDSP::kParallel, parallel}});
        const auto out = render(*model, 1, sine(0.1f, 450.0f), 1.0f);
        return peakOfLast(out[0], 4800);
    };
    const float flatWet = levelAt(2, 100);
    auto vu = makeModel(1, {{VantorDSP::kRevision, 0.0f}});
    // The two sections run in series, so their magnitudes multiply. The product is about 0.91, or
    // -0.8 dB.
    const float eq = static_cast<float>(std::abs(vu->getRevisionEqA().responseAt(450.0f)) *
                                        std::abs(vu->getRevisionEqB().responseAt(450.0f)));
    EXPECT_NEAR(toDb(eq), -0.8f, 0.1f);
    EXPECT_NEAR(levelAt(0, 100) / flatWet, eq, 2e-3f);
    EXPECT_NEAR(levelAt(0, 0) / flatWet, 1.0f, 2e-3f) << "the dry share bypasses the EQ";
}

// One model is switched through the revisions without processing a block, so setParameter itself
// must update the drive and the equaliser.
TEST(VantorDSP, RevisionsSetEqualiserHarmonicsFactorAndVoicing)
{
    auto model = makeModel(2, {});
    struct Expect
    {
        // With revisions 0, 1 and 2 the expected drives are 0.016, 0.024 and 0.004.
        float revision;
        float drive; // 0.02 (Harmonics at its minimum) x the revision factor
        bool flat;
    };
    for (const Expect& e :
         {Expect{0, 0.02f * 0.8f, false}, Expect{1, 0.02f * 1.2f, false}, Expect{2, 0.004f, true}})
    {
        model->setParameter(VantorDSP::kRevision, e.revision, false);
        EXPECT_NEAR(model->getHarmonicsDrive(), e.drive, 1e-6f) << e.revision;
        const BiquadSectionD& a = model->getRevisionEqA();
        const BiquadSectionD& b = model->getRevisionEqB();
        // A section with b0 = 1 and all other coefficients 0 passes its input unchanged. The
        // comparison is exact, so a nearly flat curve does not count as flat.
        const bool flat = a.b0 == 1.0f && a.b1 == 0.0f && a.b2 == 0.0f && a.a1 == 0.0f && a.a2 == 0.0f &&
                          b.b0 == 1.0f && b.b1 == 0.0f && b.b2 == 0.0f && b.a1 == 0.0f && b.a2 == 0.0f;
        EXPECT_EQ(flat, e.flat) << e.revision;
    }
    // Rev. XT's high shelf: unity at DC, -1 dB towards the top
    model->setParameter(VantorDSP::kRevision, 1.0f, false);
    // 1 Hz stands in for DC and 20 kHz for the top of the band.
    EXPECT_NEAR(std::abs(model->getRevisionEqB().responseAt(1.0f)), 1.0, 1e-4);
    EXPECT_NEAR(toDb(static_cast<float>(std::abs(model->getRevisionEqB().responseAt(20000.0f)))), -1.0f,
                0.1f);
}

// The lowest position has a drive of its own and does not follow the dB scale. Normalised 0 gives
// 0.02, but 0.002 of the 30 dB range is -14.94 dB, or 0.179, before the revision factor of 0.2.
TEST(VantorDSP, HarmonicsDriveJumpsAboveItsMinimum)
{
    auto model = makeModel(1, {{VantorDSP::kRevision, 2.0f}});
    model->setNormalisedParameter(VantorDSP::kHarmonics, 0.0f, false);
    EXPECT_NEAR(model->getHarmonicsDrive(), 0.02f * 0.2f, 1e-7f);
    model->setNormalisedParameter(VantorDSP::kHarmonics, 0.002f, false);
    EXPECT_NEAR(model->getHarmonicsDrive(), std::pow(10.0f, (-15.0f + 0.06f) / 20.0f) * 0.2f, 1e-5f);
    model->setParameter(VantorDSP::kHarmonics, 15.0f, false);
    // The upper end is 10^(15/20) = 5.62, times 0.2 gives 1.125.
    EXPECT_NEAR(model->getHarmonicsDrive(), std::pow(10.0f, 0.75f) * 0.2f, 1e-5f);
}

// With no wet share the output is the input times the master output gain, 0.5 x 0.501 = 0.25,
// however hard the core compresses. The meter check proves that the core keeps running.
TEST(VantorDSP, ParallelZeroPassesTheScaledInput)
{
    auto model = makeModel(1, {{VantorDSP::kRevision, 0.0f},
                               {VantorDSP::kThreshold, 0.05f},
                               {VantorDSP::kCompression, 1.0f},
                               {VantorDSP::kParallel, 0.0f},
                               {VantorDSP::kMasterOutput, -6.0f}});
    const auto out = render(*model, 1, sine(0.5f, 1000.0f), 1.0f);
    EXPECT_NEAR(peakOfLast(out[0], 4800), 0.5f * std::pow(10.0f, -6.0f / 20.0f), 2e-3f);
    EXPECT_LT(model->getMeterValue(VantorDSP::kMainReduction), -10.0f) << "the core still compresses";
}

class PowerOff : public ::testing::TestWithParam<std::pair<float, int>>
{
};

// The signal is a ramp in which no two samples of a channel are equal, so a wrong delay shows at
// once, and the factor -0.5 reveals swapped channels. Its small whole and half numbers are exact
// in float, which allows comparison without a tolerance.
TEST_P(PowerOff, GivesTheInputDelayedByTheReportedLatency)
{
    const auto [oversampling, latency] = GetParam();
    auto model = makeModel(2, {{VantorDSP::kOversampling, oversampling}});
    // The latency is already correct before the first block: on the model itself the new factor
    // shows in getInfo right after setParameter.
    TEffectInfo info;
    model->getInfo(info);
    EXPECT_EQ(info.latencySamples, latency);

    model->setPower(0);
    auto signal = [](int c, int n) { return static_cast<float>(n + 1) * (c == 0 ? 1.0f : -0.5f); };
    const auto out = render(*model, 2, signal, 0.01f);
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < static_cast<int>(out[0].size()); ++n)
            ASSERT_EQ(out[static_cast<size_t>(c)][static_cast<size_t>(n)],
                      n < latency ? 0.0f : signal(c, n - latency))
                << "channel " << c << " sample " << n;
}

INSTANTIATE_TEST_SUITE_P(Oversampling, PowerOff,
                         ::testing::Values(std::pair<float, int>{0.0f, 0}, std::pair<float, int>{1.0f, 3},
                                           std::pair<float, int>{2.0f, 4}));

// With the power off the output is only the delayed input. The first render fills the delay line
// with ones, so any of them left after the switch would appear in the silence that follows.
TEST(VantorDSP, ChangingTheOversamplingFactorClearsTheOversamplers)
{
    auto model = makeModel(1, {{VantorDSP::kOversampling, 1.0f}});
    model->setPower(0);
    render(*model, 1, dc(1.0f), 0.01f);
    model->setParameter(VantorDSP::kOversampling, 2.0f, false);
    const auto out = render(*model, 1, dc(0.0f), 0.01f);
    for (float s : out[0])
        ASSERT_EQ(s, 0.0f) << "no sample of the old factor's delay line comes out";
}

// values holds the expected readings in the order of the meter index.
struct MeterCase
{
    bool midSide;
    float values[10];
};

std::ostream& operator<<(std::ostream& os, const MeterCase& c)
{
    return os << (c.midSide ? "mid/side" : "left/right");
}

class Meters : public ::testing::TestWithParam<MeterCase>
{
};

// The side core is set to compress in both cases, but only mid/side mode may show it: in
// left/right mode the second reduction reading stays 0. In mid/side mode the side's output reading
// is its input reading plus the reduction, -1.83 - 33.03 = -34.86.
TEST_P(Meters, TheTenReadingsDescribeBothStrips)
{
    const auto& c = GetParam();
    auto model = makeModel(2, {{VantorDSP::kMode, c.midSide ? 1.0f : 0.0f},
                               {VantorDSP::kRevision, 0.0f},
                               {VantorDSP::kSideThreshold, 0.01f},
                               {VantorDSP::kSideCompression, 1.0f}});
    render(*model, 2, dc(0.5f, 0.1f), 3.0f);
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(model->getMeterValue(i), c.values[i], 0.02f) << "meter " << i;
    // An index past the last meter gives 0.
    EXPECT_EQ(model->getMeterValue(10), 0.0f);
    // Reductions are negative, so the smaller value is the deeper one, here -33.03 dB in mid/side
    // mode.
    EXPECT_NEAR(model->getCombinedMeterValue(), std::min(c.values[0], c.values[1]), 0.02f);
}

// DC of 0.5 and 0.1 (mid 0.3, side 0.2); level meters read 20 log10(|x|·4.05)
// at the default calibration of -14 dBFS. The side core (threshold 0.01 V,
// slope 0) reduces the side by 33.03 dB; the main core does not compress and
// its key stays below its 3 V threshold.
INSTANTIATE_TEST_SUITE_P(
    Modes, Meters,
    ::testing::Values(
        MeterCase{false, {0.0f, 0.0f, 6.1285f, 0.0f, 6.1285f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f}},
        MeterCase{true, {0.0f, -33.0291f, 1.6915f, -1.8303f, 1.6915f, -34.8596f, 1.0f, 0.0f, 0.0f, 1.0f}}));

struct CalibrationCase
{
    float calibrationDb;
    float fullScaleDb;
    float level;
    float expectedDb;
};

// Lowering the calibration by 6 dB raises the reading by 6 dB, as the first two cases show. An
// input of 0.5 at -14 dBFS would read 6.13 dB, so a full scale of 0 caps it at 0.
TEST(VantorDSP, MeterCalibrationAndFullScaleSetTheReading)
{
    for (const auto& c :
         {CalibrationCase{-14.0f, 20.0f, 0.1f, -7.8509f}, CalibrationCase{-20.0f, 20.0f, 0.1f, -1.8509f},
          CalibrationCase{-36.0f, 20.0f, 0.01f, -5.8509f},
          // the ceiling caps the reading at the full scale
          CalibrationCase{-14.0f, 0.0f, 0.5f, 0.0f}, CalibrationCase{-20.0f, 3.0f, 0.5f, 3.0f}})
    {
        auto model = makeModel(1, {{VantorDSP::kMeterCalibration, c.calibrationDb},
                                   {VantorDSP::kMeterFullScale, c.fullScaleDb}});
        render(*model, 1, dc(c.level), 3.0f);
        EXPECT_NEAR(model->getMeterValue(VantorDSP::kInputA), c.expectedDb, 0.02f)
            << "calibration " << c.calibrationDb << " full scale " << c.fullScaleDb;
        EXPECT_NEAR(model->getMeterValue(VantorDSP::kOutputA), c.expectedDb, 0.02f);
    }
}

// decayMeters stands in for the passing of time while no blocks arrive. The envelope drops to 1/e,
// which is 20 log10(e) = 8.6859 dB.
TEST(VantorDSP, MetersDecayWhileNothingIsProcessedAndStayDecayed)
{
    auto model = makeModel(1, {});
    render(*model, 1, dc(0.1f), 3.0f);
    const float before = model->getMeterValue(VantorDSP::kInputA);
    model->decayMeters(670); // one release time: the envelope falls by e
    const float decayed = model->getMeterValue(VantorDSP::kInputA);
    EXPECT_NEAR(decayed, before - 8.6859f, 0.05f);

    // the detectors took the same decay: processing resumes from there
    render(*model, 1, dc(0.0f), kBlockSize / kRate);
    // A single silent block may lower the reading only a little. Had only the displayed value
    // decayed, the detectors would bring the old level back, almost 8.7 dB higher.
    EXPECT_LT(model->getMeterValue(VantorDSP::kInputA), decayed);
    EXPECT_GT(model->getMeterValue(VantorDSP::kInputA), decayed - 0.5f);
}

// The input stays at 0.5 throughout, so the fall can come only from the power switch and not from
// a quieter signal.
TEST(VantorDSP, PowerOffLetsTheMetersFall)
{
    auto model = makeModel(2, {});
    render(*model, 2, dc(0.5f, 0.5f), 1.0f);
    const float on = model->getMeterValue(VantorDSP::kOutputA);
    model->setPower(0);
    render(*model, 2, dc(0.5f, 0.5f), 0.5f);
    EXPECT_LT(model->getMeterValue(VantorDSP::kOutputA), on - 3.0f);
}

// Needs neither prepare nor reset: getInfo fills in the structure and returns the rows, which are
// indexed by the parameter constants.
TEST(VantorDSP, ReportsItsParameterTable)
{
    auto model = VantorDSP::create();
    TEffectInfo info;
    const ParameterDescriptor* rows = model->getInfo(info);
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(info.parameterCount, 20);
    EXPECT_EQ(info.classCode, 6);
    EXPECT_EQ(info.latencySamples, 0);
    EXPECT_STREQ(rows[VantorDSP::kMeterFullScale].name, "Fondo scala meter");
    EXPECT_STREQ(rows[VantorDSP::kCompression].unit, ":");
    // A unit can be a null pointer, so code that shows units must test for it first.
    EXPECT_EQ(rows[VantorDSP::kOvereasy].unit, nullptr);
    EXPECT_STREQ(rows[VantorDSP::kMidSolo].unit, "");
    // "Revision" and "Oversampling" take only 0, 1 or 2
    EXPECT_EQ(rows[VantorDSP::kRevision].fromNormalised(0.3f), 1.0f);
    float oversampling = 7.0f;
    // toNormalised also corrects its argument: 7 is limited to 2 in the caller's variable, and 2
    // maps to 1.0.
    EXPECT_EQ(rows[VantorDSP::kOversampling].toNormalised(oversampling), 1.0f);
    EXPECT_EQ(oversampling, 2.0f);
}
} // namespace
