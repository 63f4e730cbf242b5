/*
 * Checks MixBusDSP in two ways: one table row sends it through the shared ModelHarness tests, and
 * the tests below reach into the concrete class for its gains, filter sections and clippers. Those
 * tests build their models with makeMixBus and compare single stages with closed formulas, or
 * whole renders with each other. Where a formula assumes matched channels, the tolerance parameter
 * is switched off first.
 */
#include "ModelHarness.h"

#include "dsp/models/MixBusDSP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace
{
using PD = ParameterDescriptor;
using M = MixBusDSP;

// The parameter entries stand in index order, since the harness compares entry i with row i of the
// model's own table. With kNoTypeId the harness skips the factory comparison and puts the
// GuardedModel round the result of create() itself.
const ModelRow kMixBusRows[] = {
    {"MixBusDSP",
     [] { return MixBusDSP::create(); },
     ModelRow::kNoTypeId,
     1,
     false,
     {{"Console model", nullptr, PD::kStepped, 0, 2},
      {"Input Trim", "dB", PD::kLinear, -6, 6},
      {"Mix Level", "dB", PD::kLinear, -6, 6},
      {"Tolerance On/Off", nullptr, PD::kStepped, 0, 1},
      {"VU/PPM", nullptr, PD::kStepped, 0, 1},
      {"Instance count", nullptr, PD::kStepped, 0, 15},
      {"Power", nullptr, PD::kStepped, 0, 1},
      {"Channel/Bus", nullptr, PD::kStepped, 0, 1},
      {"Meter calibration", "dB", PD::kLinear, -36, 0},
      {"Fondo scala meter", "dB", PD::kLinear, 0, 24}},
     ModelRow::kNoOversampling,
     {0},
     {{M::kConsoleModel, 1}, {M::kInputTrim, 3}, {M::kMixLevel, 2}, {M::kInstance, 7}, {M::kChannelBus, 1}},
     1e-9f},
};
INSTANTIATE_TEST_SUITE_P(Console, ModelHarness, ::testing::ValuesIn(kMixBusRows), modelRowName);

// Returns the concrete type, not TEffect, so that tests can call accessors such as summingDrive().
// Settings go in before prepare(), and no settling blocks are run, unlike in the harness's setUp.
std::unique_ptr<M> makeMixBus(std::initializer_list<std::pair<int, float>> settings, float rate = 44100.0f,
                              int channels = 2)
{
    auto model = std::make_unique<M>();
    for (const auto& [index, value] : settings)
        model->setParameter(index, value, false);
    model->prepare(rate, channels, 2);
    model->reset();
    return model;
}

TEST(MixBusDSP, ConsoleModelsSetTheSummingDriveAndTheCrosstalkByChannelOrBus)
{
    struct Case
    {
        int model;
        int channelBus;
        float drive;
        float crosstalkExponent;
    };
    // The drive depends on the console model alone, the crosstalk on both columns. An exponent of
    // -3.6 is a gain of about 0.00025, or -72 dB; the bus setting of the same model, -2.7, is -54
    // dB.
    const Case cases[] = {{0, 0, 4, -3.6f}, {0, 1, 4, -2.7f}, {1, 0, 1, -3.0f},
                          {1, 1, 1, -1.8f}, {2, 0, 8, -2.7f}, {2, 1, 8, -1.5f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE("model " + std::to_string(c.model) + ", channel/bus " + std::to_string(c.channelBus));
        auto model = makeMixBus({{M::kConsoleModel, float(c.model)}, {M::kChannelBus, float(c.channelBus)}});
        EXPECT_EQ(model->summingDrive(), c.drive);
        EXPECT_FLOAT_EQ(model->crosstalk(), std::pow(10.0f, c.crosstalkExponent)) << "instance 0 has T3 = 1";
        // the crosstalk gain takes the first channel's T3 (instance 1: 1.04)
        auto tolerant = makeMixBus(
            {{M::kConsoleModel, float(c.model)}, {M::kChannelBus, float(c.channelBus)}, {M::kInstance, 1}});
        EXPECT_FLOAT_EQ(tolerant->crosstalk(), 1.04f * std::pow(10.0f, c.crosstalkExponent));
    }
}

TEST(MixBusDSP, EachConsoleModelSetsItsEmphasisToneAndClippers)
{
    // Tolerance off (every factor 1): emphasis a first-order high shelf (unity at DC, its gain well above
    // the corner: 2 or 1.3) undone by the de-emphasis; output clipper upper U / d with d = 10^((1.6 M + 3.6)
    // / 20) for the mix level M dB; channel clippers at +-C; the tone at its shelf or peak gains. Within 0.01
    // dB.
    struct Case
    {
        int model;
        float mixDb;
        double emphasisTopDb, outputUpper, channelLimit, toneLowDb, toneHighDb, peakHz, peakDb;
    };
    const double band = 20 * 0.015, top = 20 * -0.03;
    const Case cases[] = {{0, 0, 0, 3.4, 1.52, band, top, 0, 0},
                          {0, -6, 0, 3.4, 1.52, band, top, 0, 0},
                          {1, 0, 6.0206, 2.4, 1.42, 0, 0, 4000, 0.7},
                          {1, 4, 6.0206, 2.4, 1.42, 0, 0, 4000, 0.7},
                          {2, 0, 2.2789, 2.8, 1.42, 0, 0, 0, 0}};
    const auto db = [](float magnitude) { return 20.0 * std::log10(static_cast<double>(magnitude)); };
    // Clipper and sample are taken by value, so probing a curve leaves the model's own clipper as
    // it was.
    const auto clipped = [](Clipper clipper, float x)
    {
        clipper.process(&x, 1);
        return x;
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("model " + std::to_string(c.model) + ", mix " + std::to_string(c.mixDb) + " dB");
        auto model =
            makeMixBus({{M::kConsoleModel, float(c.model)}, {M::kTolerance, 0}, {M::kMixLevel, c.mixDb}});
        EXPECT_NEAR(db(model->emphasisSection().magnitudeAt(1.0f)), 0.0, 0.01);
        EXPECT_NEAR(db(model->emphasisSection().magnitudeAt(20000.0f)), c.emphasisTopDb, 0.1);
        for (float hz : {1.0f, 1000.0f, 3000.0f, 15000.0f})
            EXPECT_NEAR(db(model->emphasisSection().magnitudeAt(hz)) +
                            db(model->deEmphasisSection().magnitudeAt(hz)),
                        0.0, 0.03) // matched first-order designs
                << hz << " Hz";
        // At a mix level of -6 dB, d = 10^(-6 / 20) = 0.501 and the upper limit becomes 3.4 /
        // 0.501 = 6.78; at 0 dB, d is 1.514 and the limit 2.25. The lower limit checked next stays
        // at -10 for every case.
        const double d = std::pow(10.0, (1.6 * c.mixDb + 3.6) / 20.0);
        EXPECT_NEAR(clipped(model->outputCurve(), 1000.0f), c.outputUpper / d, 1e-5);
        EXPECT_FLOAT_EQ(clipped(model->outputCurve(), -1000.0f), -10.0f);
        EXPECT_FLOAT_EQ(clipped(model->channelClipper(), 100.0f), float(c.channelLimit));
        EXPECT_FLOAT_EQ(clipped(model->channelClipper(), -100.0f), -float(c.channelLimit));
        EXPECT_FLOAT_EQ(clipped(model->channelClipper(), 0.9f), 0.9f) << "hard: straight up to the limit";
        // A peakHz of 0 means that the case has no peak. The tone section is then measured near
        // both ends of the band, which for model 2 must be flat.
        if (c.peakHz > 0)
            EXPECT_NEAR(db(model->toneSection().magnitudeAt(float(c.peakHz))), c.peakDb, 0.01);
        else
        {
            EXPECT_NEAR(db(model->toneSection().magnitudeAt(5.0f)), c.toneLowDb, 0.01);
            EXPECT_NEAR(db(model->toneSection().magnitudeAt(21000.0f)), c.toneHighDb, 0.02);
        }
    }
}

TEST(MixBusDSP, SummingLowpassSitsAtThreeHertzAtEveryRate)
{
    for (float rate : {44100.0f, 48000.0f, 96000.0f, 192000.0f})
    {
        auto model = makeMixBus({}, rate);
        const BiquadSectionD& lowpass = model->summingLowpass();
        EXPECT_EQ(lowpass.sampleRate, rate);
        EXPECT_NEAR(std::abs(lowpass.responseAt(0.01f)), 1.0, 1e-4) << rate;
        // A second-order low-pass has the gain 1 / damping at its corner, so damping 1 gives 0 dB
        // at 3 Hz where a Butterworth design would give -3 dB. A decade higher the gain is 1 /
        // sqrt(99^2 + 10^2), or -39.96 dB, which the next check covers.
        EXPECT_NEAR(20.0 * std::log10(std::abs(lowpass.responseAt(3.0f))), 0.0, 0.05)
            << rate << ", damping 1";
        EXPECT_NEAR(20.0 * std::log10(std::abs(lowpass.responseAt(30.0f))), -40.0, 0.2) << rate;
    }
}

TEST(MixBusDSP, PowerOffPassesTheInputUnchangedWhileTheMetersFall)
{
    auto model = makeMixBus({{M::kConsoleModel, 2}, {M::kMixLevel, 6}});
    const auto input = model_render::noise(0.7f, 4096);
    // Run with power on first, so that the meters have something to fall from. The input
    // afterwards is just as loud, so a meter still following it would not drop.
    model_render::renderBlocks(*model, input);
    const float before = model->getMeterValue(0);
    model->setParameter(M::kPower, 0, false);
    EXPECT_EQ(model_render::renderBlocks(*model, input), input);
    EXPECT_LT(model->getMeterValue(0), before);
}

TEST(MixBusDSP, ToleranceOffProcessesBothChannelsAlikeWhateverTheInstance)
{
    model_render::Stereo same = model_render::noise(0.5f, 8192);
    same.second = same.first;
    for (float instance : {0.0f, 9.0f})
    {
        auto model = makeMixBus({{M::kTolerance, 0}, {M::kInstance, instance}, {M::kConsoleModel, 1}});
        const auto out = model_render::renderBlocks(*model, same);
        EXPECT_EQ(out.first, out.second) << instance;
        // Instance 0 is the one the others are compared with.
        if (instance == 0.0f)
            continue;
        auto first = makeMixBus({{M::kTolerance, 0}, {M::kConsoleModel, 1}});
        EXPECT_EQ(model_render::renderBlocks(*first, same), out);
    }
    // The counterpart: with the tolerance left on, the same input must give different channels.
    // Without this, a model that ignored the tolerance altogether would pass the checks above.
    auto tolerant = makeMixBus({{M::kInstance, 9}, {M::kConsoleModel, 1}});
    const auto out = model_render::renderBlocks(*tolerant, same);
    EXPECT_NE(out.first, out.second);
}

TEST(MixBusDSP, CrosstalkLeaksTheOtherChannelAtItsGainAndAMonoInstanceLeaksNothing)
{
    const float rate = 44100.0f;
    auto leftOnly = model_render::sine(5000.0f, 0.1f, rate, 22050);
    std::fill(leftOnly.second.begin(), leftOnly.second.end(), 0.0f);
    auto rms = [](const std::vector<float>& x)
    {
        double sum = 0.0;
        // Only the second half counts, to leave out the settling of the filters.
        for (size_t n = x.size() / 2; n < x.size(); ++n)
            sum += double(x[n]) * x[n];
        return std::sqrt(sum / double(x.size() - x.size() / 2));
    };
    auto model = makeMixBus({{M::kConsoleModel, 0}, {M::kChannelBus, 1}, {M::kTolerance, 0}});
    const auto out = model_render::renderBlocks(*model, leftOnly);
    const double leak = rms(out.second) / rms(out.first);
    // 10^-2.7 through a 100 Hz high-pass, with an echo of 0.4 two milliseconds later
    EXPECT_GT(leak, 0.6 * std::pow(10.0, -2.7));
    // The echo may meet the direct leak in any phase, so the gain lies between 1 - 0.4 = 0.6 and 1
    // + 0.4 = 1.4 times 10^-2.7; the second 1.4 is slack. The ratio must therefore fall between
    // about 0.0012 and 0.0039.
    EXPECT_LT(leak, 1.4 * 1.4 * std::pow(10.0, -2.7));

    auto mono = makeMixBus({{M::kConsoleModel, 0}, {M::kChannelBus, 1}, {M::kTolerance, 0}}, rate, 1);
    const auto monoOut = model_render::renderBlocks(*mono, leftOnly);
    // a second channel is not even written
    SampleBlock in[2], o[2];
    in[0].fill(SampleBlock::kFillZeros);
    in[1].fill(SampleBlock::kFillZeros);
    // The ones are a marker: they survive only if process() leaves the second output alone. For
    // the same reason only the first channel of monoOut is compared below.
    o[1].fill(SampleBlock::kFillOnes);
    mono->process(o, in, 0);
    EXPECT_EQ(o[1][0], 1.0f);
    auto stereoSilentRight = makeMixBus({{M::kConsoleModel, 0}, {M::kChannelBus, 1}, {M::kTolerance, 0}});
    const auto stereoOut = model_render::renderBlocks(*stereoSilentRight, leftOnly);
    double largest = 0.0;
    for (size_t n = 0; n < monoOut.first.size(); ++n)
        largest = std::max(largest, std::fabs(double(monoOut.first[n]) - stereoOut.first[n]));
    // If the right channel's leaked signal leaked back again, it would arrive at about 0.1 *
    // (10^-2.7)^2 = 4e-7, far over this limit. The crosstalk must therefore be fed from signals
    // that do not yet contain any leak.
    EXPECT_LT(largest, 1e-9) << "a silent right channel leaks (next to) nothing back either";
}
} // namespace
