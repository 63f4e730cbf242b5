/*
 * Puts a multi-stage colour processor through the shared harness, then tests its stages
 * separately. Filters, clippers and compressor gains are checked by reading the model's own
 * sections and comparing them with the design formula, which needs no audio; delay, stereo width
 * and meters are checked on rendered signals. makeFusion gives the tests a prepared and reset
 * model, and deviationFromDelayed lines output up with input. Several section tests leave the
 * stage switched off, so coefficients must follow the settings even then.
 */
#include "ModelHarness.h"

#include "dsp/models/TTSSLfusion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
using PD = ParameterDescriptor;
using F = TTSSLfusion;
using model_render::Stereo;

// Low Freq and High Freq are positions from 0 to 3, not hertz. Threshold runs from 10 down to -10,
// so a row's minimum may be larger than its maximum, and code reading the table must not assume an
// order.
const std::vector<DescriptorExpectation> kFusionTable = {
    {"Input Trim", "dB", PD::kLinear, -12, 12},
    {"High Pass", nullptr, PD::kStepped, 0, 3},
    {"FAT", nullptr, PD::kStepped, 0, 1},
    {"Vintage Drive On", nullptr, PD::kStepped, 0, 1},
    {"Drive", nullptr, PD::kLinear, 1, 11},
    {"Density", nullptr, PD::kLinear, 0, 10},
    {"Drive Mix", nullptr, PD::kLinear, 0, 100},
    {"Violet EQ On", nullptr, PD::kStepped, 0, 1},
    {"Low Freq", nullptr, PD::kLinear, 0, 3},
    {"Low Gain", nullptr, PD::kLinear, -9, 9},
    {"High Freq", nullptr, PD::kLinear, 0, 3},
    {"High Gain", nullptr, PD::kLinear, -9, 9},
    {"HFCompr On", nullptr, PD::kStepped, 0, 1},
    {"Threshold", "dB", PD::kLinear, 10, -10},
    {"XOver", "Hz", PD::kLogarithmic, 3000, 20000},
    {"Stereo On", nullptr, PD::kStepped, 0, 1},
    {"Shuffle", "Hz", PD::kLinear, 40, 400},
    {"Space", "dB", PD::kLinear, -12, 12},
    {"Width", "dB", PD::kLinear, -6, 6},
    {"Transformer On", nullptr, PD::kStepped, 0, 1},
    {"Output Trim", "dB", PD::kLinear, -12, 12},
    {"Transformer LF Extend", nullptr, PD::kStepped, 0, 1},
    {"Transformer Shine", "%", PD::kLinear, 0, 200},
    {"Transformer Amount", "%", PD::kLinear, 0, 200},
    {"Transformer Mix", "%", PD::kLinear, 0, 100},
};

const ModelRow kFusionRows[] = {
    {"TTSSLfusion",
     [] { return TTSSLfusion::create(); },
     ModelRow::kNoTypeId,
     6,
     false,
     kFusionTable,
     ModelRow::kNoOversampling,
     {TTSSLfusion::kLatency},
     {{F::kHighPass, 2},
      {F::kVintageDriveOn, 1},
      {F::kDrive, 6},
      {F::kDriveMix, 80},
      {F::kVioletEqOn, 1},
      {F::kLowGain, 4},
      {F::kHighGain, -3},
      {F::kHfComprOn, 1},
      {F::kThreshold, -5},
      {F::kStereoOn, 1},
      {F::kWidth, 3},
      {F::kTransformerOn, 1},
      {F::kTransformerMix, 70}},
     1e-9f}, // the anti-denormal noise behind the high-pass stages
};
INSTANTIATE_TEST_SUITE_P(ColourProcessor, ModelHarness, ::testing::ValuesIn(kFusionRows), modelRowName);

// One channel count serves inputs and outputs. Parameters are set before prepare, so the sample
// rate must still reach everything derived from them. No warm-up follows, since a gain that has
// not run yet starts at its target.
std::unique_ptr<F> makeFusion(std::initializer_list<std::pair<int, float>> settings, float rate = 44100.0f,
                              int channels = 2)
{
    auto model = std::make_unique<F>();
    for (const auto& [index, value] : settings)
        model->setParameter(index, value, false);
    model->prepare(rate, channels, channels);
    model->reset();
    return model;
}

/** Largest |out[n] - in[n - delay]| over both channels. */
float deviationFromDelayed(const Stereo& out, const Stereo& in, int delay)
{
    float worst = 0.0f;
    for (size_t n = 0; n < in.first.size(); ++n)
    {
        // Before the delay has passed the output is compared with 0, so an early sample counts as
        // an error: with a delay of 4, out[0] to out[3] must be silent and out[4] must match
        // in[0].
        const float l = n < size_t(delay) ? 0.0f : in.first[n - delay];
        const float r = n < size_t(delay) ? 0.0f : in.second[n - delay];
        worst = std::max({worst, std::fabs(out.first[n] - l), std::fabs(out.second[n] - r)});
    }
    return worst;
}

TEST(TTSSLfusion, WithEveryStageOffTheOutputIsTheInputDelayedByFourSamplesEnabledOrNot)
{
    const Stereo input = model_render::noise(0.5f, 4096);
    for (int power : {1, 0})
    {
        auto model = makeFusion({});
        model->setPower(power);
        EXPECT_LT(deviationFromDelayed(model_render::renderBlocks(*model, input), input, 4), 1e-6f)
            << "power " << power;
    }
}

TEST(TTSSLfusion, ReportsLatencyFourWhateverTheDriveSays)
{
    for (float drive : {0.0f, 1.0f})
    {
        auto model = makeFusion({{F::kVintageDriveOn, drive}});
        TEffectInfo info;
        model->getInfo(info);
        EXPECT_EQ(info.latencySamples, 4);
    }
}

TEST(TTSSLfusion, DriveAtItsLowestStillShapesTheSignalThroughTheEmphasisAndClipper)
{
    const Stereo input = model_render::sine(1000.0f, 0.9f, 44100.0f, 8192);
    auto plain = makeFusion({});
    // Drive 1 asks for 14 x (1 - 1) / 10 = 0 dB, so the deviation does not come from drive gain.
    // The 0.9 sine exceeds the clipper's upper limit of 0.7, and a mix of 100 keeps dry signal
    // from hiding the effect.
    auto driven = makeFusion({{F::kVintageDriveOn, 1}, {F::kDrive, 1}, {F::kDriveMix, 100}});
    EXPECT_GT(deviationFromDelayed(model_render::renderBlocks(*driven, input), input, 4), 0.01f);
    EXPECT_LT(deviationFromDelayed(model_render::renderBlocks(*plain, input), input, 4), 1e-6f);
}

TEST(TTSSLfusion, ThresholdSetsTheCompressorsInputAndOutputGains)
{
    struct Case
    {
        float thresholdDb;
        float inputGainDb;
    };
    // The input gain is 14.5 dB minus the threshold, so lowering the threshold drives the
    // compressor harder, and the output gain is its inverse. The compressor itself stays off here;
    // its gains are still set.
    for (const Case& k : {Case{10, 4.5f}, Case{0, 14.5f}, Case{-10, 24.5f}})
    {
        auto model = makeFusion({{F::kThreshold, k.thresholdDb}});
        EXPECT_NEAR(20 * std::log10(model->hfCompressor().inputGain.target), k.inputGainDb, 1e-4)
            << k.thresholdDb;
        EXPECT_NEAR(20 * std::log10(model->hfCompressor().outputGain.target), -k.inputGainDb, 1e-4);
        EXPECT_FLOAT_EQ(model->hfCompressor().inputGain.current, model->hfCompressor().inputGain.target)
            << "a gain not yet running jumps";
    }
}

TEST(TTSSLfusion, CompressorTimingFollowsTheSampleRate)
{
    for (float rate : {44100.0f, 96000.0f})
    {
        auto model = makeFusion({}, rate);
        // Multiplied in once per sample, such a factor falls to 10^-2 after the given time. At
        // 44.1 kHz the attack covers 0.0005 x 44100 = 22.05 samples, giving about 0.81, and the
        // release 4410 samples.
        EXPECT_FLOAT_EQ(model->hfCompressor().attack, std::pow(10.0f, -2.0f / (0.0005f * rate))) << rate;
        EXPECT_FLOAT_EQ(model->hfCompressor().release, std::pow(10.0f, -2.0f / (0.1f * rate))) << rate;
    }
}

TEST(TTSSLfusion, VioletShelvesSitAtTheirInterpolatedCorners)
{
    // Low corner 0.355 x ((1 - r) L[i] + r L[i + 1]) x 10^(|G| / 20), L = 95, 158, 250, 410, 410 Hz. The
    // shelf (Q 0.5) has magnitude (10^(G/20) + 1) / 2 at its corner when boosting and its inverse
    // 2 / (10^(-G/20) + 1) when cutting; the bilinear warp moves it by under 0.002 dB this low.
    struct Case
    {
        float lowFreq, lowGain;
        double interpolatedHz;
    };
    // Position 1.5 lies halfway between 158 and 250 Hz, hence 204; 2.25 gives 0.75 x 250 + 0.25 x
    // 410 = 290. The repeated 410 at the end of the table gives position 3 a right-hand neighbour.
    for (const Case& k : {Case{1.5f, 6.0f, 204.0}, Case{0.0f, -6.0f, 95.0}, Case{2.25f, 9.0f, 290.0},
                          Case{3.0f, -9.0f, 410.0}, Case{0.5f, 3.0f, 126.5}})
    {
        SCOPED_TRACE(std::to_string(k.lowFreq) + ", " + std::to_string(k.lowGain) + " dB");
        auto model = makeFusion({{F::kLowFreq, k.lowFreq}, {F::kLowGain, k.lowGain}});
        const BiquadSection& shelf = model->lowShelf();
        const double corner = 0.355 * k.interpolatedHz * std::pow(10.0, std::fabs(k.lowGain) / 20.0);
        const double g = std::pow(10.0, std::fabs(k.lowGain) / 20.0);
        // For 6 dB, g is 1.995 and the corner gain 1.498, or 3.51 dB; -6 dB gives -3.51 dB. With
        // position 1.5 the corner lies at 0.355 x 204 x 1.995, about 144.5 Hz.
        const double atCorner = k.lowGain > 0 ? (g + 1.0) / 2.0 : 2.0 / (g + 1.0);
        EXPECT_NEAR(20 * std::log10(shelf.magnitudeAt(float(corner))), 20 * std::log10(atCorner), 0.002);
        EXPECT_NEAR(20 * std::log10(shelf.magnitudeAt(2.0f)), k.lowGain, 0.05);
        EXPECT_NEAR(20 * std::log10(shelf.magnitudeAt(20000.0f)), 0.0, 0.05);
    }
    auto flat = makeFusion({{F::kLowFreq, 1.5f}, {F::kLowGain, 0}});
    EXPECT_NEAR(20 * std::log10(flat.get()->lowShelf().magnitudeAt(100.0f)), 0.0, 1e-4);
}

TEST(TTSSLfusion, FilterDriveDensityTransformerAndShineFollowTheirLaws)
{
    const auto db = [](float magnitude) { return 20.0 * std::log10(static_cast<double>(magnitude)); };
    // High pass: mode 1..3 at 24, 34, 44 Hz; the biquad's gain at f is 1 / damping (damping 1.4285714,
    // FAT 0.5263158); the first-order section is -3.01 dB at 0.9 f. Within 0.01 dB.
    for (const auto& [mode, hz] : {std::pair{1, 24.0f}, {2, 34.0f}, {3, 44.0f}})
        for (int fat = 0; fat < 2; ++fat)
        {
            SCOPED_TRACE("high pass mode " + std::to_string(mode) + ", FAT " + std::to_string(fat));
            auto model = makeFusion({{F::kHighPass, float(mode)}, {F::kFat, float(fat)}});
            // The damping values are 1 / 0.7 and 1 / 1.9, so the plain filter is 3.1 dB down at
            // its corner while FAT lifts it by 5.6 dB there.
            EXPECT_NEAR(db(model->highPassSection().magnitudeAt(hz)), -db(fat ? 0.5263158f : 1.4285714f),
                        0.01);
            EXPECT_NEAR(db(model->highPassFirstOrder().magnitudeAt(0.9f * hz)), -3.0103, 0.01);
        }
    // Density n (row / 10): the drive clipper's limits 0.7 and m = (0.2 - 0.2 n - 1) x 0.7, knee starts
    // 0.7 s and m s with s = 0.8 - 0.7 sqrt(n). Drive: a target of 14 x position dB.
    for (const auto& [densityRow, driveRow] : {std::pair{0.0f, 1.0f}, {2.0f, 6.0f}, {10.0f, 11.0f}})
    {
        SCOPED_TRACE("density " + std::to_string(densityRow) + ", drive " + std::to_string(driveRow));
        auto model = makeFusion({{F::kDensity, densityRow}, {F::kDrive, driveRow}});
        // Density 2 gives n = 0.2, m = -0.588 and s of about 0.487, so the knees start near 0.341
        // and -0.286. At density 10 the limits are symmetric at 0.7 and s falls to 0.1.
        const float n = densityRow / 10.0f;
        const float sn = 0.8f - 0.7f * std::sqrt(n);
        const float m = (0.2f - 0.2f * n - 1.0f) * 0.7f;
        const Clipper& clip = model->driveCurve();
        EXPECT_FLOAT_EQ(clip.clipSample(100.0f), 0.7f);
        EXPECT_FLOAT_EQ(clip.clipSample(-100.0f), m);
        EXPECT_FLOAT_EQ(clip.clipSample(0.999f * 0.7f * sn), 0.999f * 0.7f * sn) << "straight below the knee";
        // At density 0 the probe is 1.2 x 0.56 = 0.672, still under the 0.7 limit, so a lower
        // result shows the knee bending the curve before the hard limit.
        EXPECT_LT(clip.clipSample(1.2f * 0.7f * sn), 1.2f * 0.7f * sn) << "bent above it";
        EXPECT_FLOAT_EQ(clip.clipSample(0.999f * m * sn), 0.999f * m * sn);
        EXPECT_FLOAT_EQ(model->driveTargetDb(), 14.0f * (driveRow - 1.0f) / 10.0f);
    }
    // Transformer: a clipper at +-2; the +12 dB and -12 dB low shelves at 80 Hz (Q 0.55) are exact
    // inverses, +12 dB at DC, and the boost is Q sqrt((A^2 - 1)^2 + A^2 / Q^2) at 80 Hz (8.24 dB).
    {
        auto model = makeFusion({{F::kTransformerOn, 1}});
        EXPECT_FLOAT_EQ(model->transformerCurve().clipSample(100.0f), 2.0f);
        EXPECT_FLOAT_EQ(model->transformerCurve().clipSample(-100.0f), -2.0f);
        for (float hz : {5.0f, 80.0f, 300.0f, 5000.0f})
            EXPECT_NEAR(db(model->transformerBoost().magnitudeAt(hz)) +
                            db(model->transformerCut().magnitudeAt(hz)),
                        0.0, 0.01) // the float designs at 44.1 kHz
                << hz << " Hz";
        EXPECT_NEAR(db(model->transformerBoost().magnitudeAt(1.0f)), 12.0, 0.01);
        // a2 is the gain at DC, 10^(12/20) or 3.981, which equals A^2 in the formula because A is
        // 10^(12/40). The expression then gives 2.58, or 8.24 dB.
        const double a2 = std::pow(10.0, 12.0 / 20.0), q = 0.55;
        EXPECT_NEAR(db(model->transformerBoost().magnitudeAt(80.0f)),
                    20 * std::log10(q * std::sqrt((a2 - 1) * (a2 - 1) + a2 / (q * q))), 0.01);
    }
    // Shine: s = min(2.8, Amount x Shine); the top end is 1 at DC and g = 10^(-1.25 s / 20) at Nyquist
    // (where the bilinear transform puts the analog infinity); the shine shelf lifts towards 2.5 s dB.
    for (const auto& [shinePercent, amountPercent] :
         {std::pair{100.0f, 100.0f}, {200.0f, 100.0f}, {200.0f, 200.0f}, {0.0f, 150.0f}, {50.0f, 60.0f}})
    {
        SCOPED_TRACE("shine " + std::to_string(shinePercent) + ", amount " + std::to_string(amountPercent));
        auto model =
            makeFusion({{F::kTransformerShine, shinePercent}, {F::kTransformerAmount, amountPercent}});
        // The cap matters for 200 % by 200 %: the product 4 becomes 2.8, so Nyquist sits at -3.5
        // dB and the shelf may lift up to 7 dB. For 50 % by 60 % s is 0.3, giving -0.375 dB and at
        // most 0.75 dB.
        const double sh = std::min(2.8, shinePercent / 100.0 * amountPercent / 100.0);
        EXPECT_NEAR(db(model->topEndSection().magnitudeAt(1.0f)), 0.0, 0.001);
        EXPECT_NEAR(db(model->topEndSection().magnitudeAt(22050.0f)), -1.25 * sh, 0.01);
        EXPECT_NEAR(db(model->shineSection().magnitudeAt(1.0f)), 0.0, 0.01);
        const double lift = db(model->shineSection().magnitudeAt(20000.0f));
        EXPECT_GE(lift, sh > 0 ? 0.3 * 2.5 * sh : -0.001);
        EXPECT_LE(lift, 2.5 * sh + 0.001);
    }
}

TEST(TTSSLfusion, StereoImageWidensTheSideAndAMonoModelIgnoresIt)
{
    auto wide = makeFusion({{F::kStereoOn, 1}, {F::kWidth, 6}});
    auto plain = makeFusion({});
    const Stereo input = model_render::sine(2000.0f, 0.2f, 44100.0f, 8192);
    const Stereo a = model_render::renderBlocks(*wide, input);
    const Stereo b = model_render::renderBlocks(*plain, input);
    double sideWide = 0, sidePlain = 0, midWide = 0, midPlain = 0;
    for (size_t n = 4096; n < a.first.size(); ++n)
    {
        // The difference of the channels is the side and their sum the mid; the squares are
        // energies, hence 10 log10. The input's channels must differ, or sidePlain would be zero.
        sideWide += std::pow(a.first[n] - a.second[n], 2);
        sidePlain += std::pow(b.first[n] - b.second[n], 2);
        midWide += std::pow(a.first[n] + a.second[n], 2);
        midPlain += std::pow(b.first[n] + b.second[n], 2);
    }
    EXPECT_NEAR(10 * std::log10(sideWide / sidePlain), 6.0, 0.1);
    EXPECT_NEAR(10 * std::log10(midWide / midPlain), 0.0, 0.1);

    // With one channel there is no side to widen, so the same settings must leave just the
    // four-sample delay.
    auto mono = makeFusion({{F::kStereoOn, 1}, {F::kWidth, 6}}, 44100.0f, 1);
    const Stereo monoIn = model_render::noise(0.3f, 2048);
    const Stereo monoOut = model_render::renderBlocks(*mono, monoIn);
    for (size_t n = 4; n < monoIn.first.size(); ++n)
        ASSERT_NEAR(monoOut.first[n], monoIn.first[n - 4], 1e-6f) << n;
}

TEST(TTSSLfusion, MetersFallBackWhenReadWithoutProcessing)
{
    auto model =
        makeFusion({{F::kHfComprOn, 1}, {F::kThreshold, -10}, {F::kVintageDriveOn, 1}, {F::kDrive, 11}});
    model_render::renderBlocks(*model, model_render::sine(9000.0f, 1.0f, 44100.0f, 8192));
    // Taken before the meter reads, because those change what is stored: the first one returns
    // this value raised by 0.2 and later ones climb on towards 0. At that step 200 reads would
    // recover 40 dB.
    const float stored = model->getCombinedMeterValue();
    ASSERT_LT(stored, -1.0f) << "the high band is compressed";

    float previous = model->getMeterValue(F::kHfGainReductionMeter);
    EXPECT_NEAR(previous, stored + 0.2f, 1e-4f);
    for (int read = 0; read < 200; ++read)
    {
        const float next = model->getMeterValue(F::kHfGainReductionMeter);
        ASSERT_GE(next, previous);
        previous = next;
    }
    EXPECT_EQ(previous, 0.0f) << "0 once the stored value is above -0.2 dB";

    const float led = model->getMeterValue(F::kDriveLedMeter);
    ASSERT_GT(led, 0.0f) << "a hard drive lights the LED";
    // The first read after this silence is still 0.75 of the earlier one, so the LED falls per
    // read and not while audio runs. From 1 the four reads would give 0.75, 0.5625, 0.4219 and
    // 0.3164.
    model_render::renderBlocks(*model, model_render::noise(0.0f, 32768)); // the activity dies away
    float hold = led;
    for (int read = 0; read < 4; ++read)
    {
        const float next = model->getMeterValue(F::kDriveLedMeter);
        ASSERT_FLOAT_EQ(next, 0.75f * hold) << "read " << read;
        hold = next;
    }
}
} // namespace
