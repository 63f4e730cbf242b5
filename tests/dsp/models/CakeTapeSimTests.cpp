/*
 * Checks CakeTapeSim in two ways: through the shared ModelHarness suite, fed by one row of
 * expectations, and through tests of its own for noise, hum, filters, record gain, meters and wow.
 * Those tests build a model with makeTape and then either read its filter sections, hum
 * oscillators and meters directly or render audio through it in blocks and measure the result. The
 * expected numbers come from a law written out in the test or from a table of cases. No model is
 * shared between tests, so they do not depend on their order.
 */
#include "ModelHarness.h"

#include "dsp/models/CakeTapeSim.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace
{
using PD = ParameterDescriptor;
using T = CakeTapeSim;

const ModelRow kTapeRows[] = {
    {"CakeTapeSim",
     [] { return CakeTapeSim::create(); },
     ModelRow::kNoTypeId,
     1,
     false,
     {{"Rec Level", "dB", PD::kLinear, -24, 24},
      {"Play Back Level", "dB", PD::kLinear, -24, 24},
      {"Tape Speed", nullptr, PD::kStepped, 0, 2},
      {"Bias", nullptr, PD::kStepped, 0, 1},
      {"Noise Level", nullptr, PD::kLinear, 0, 10},
      {"VU/PPM", nullptr, PD::kStepped, 0, 1},
      {"Wow/Flutter", nullptr, PD::kLinear, 0, 100},
      {"Meter calibration", "dB", PD::kLinear, -36, 0},
      {"Fondo scala meter", "dB", PD::kLinear, 0, 24},
      {"Oversampling", nullptr, PD::kStepped, 0, 1},
      {"Blend", "%", PD::kLinear, 0, 100}},
     T::kOversampling,
     {0, 4},
     // noise and wow run on their own clock, which the block-length check cannot line up; they are
     // checked below
     {{T::kRecLevel, 6}, {T::kTapeSpeed, 1}, {T::kBias, 1}, {T::kMeterMode, 1}},
     1e-9f},
};
// Runs the ModelHarness tests once for the row above; modelRowName supplies the readable end of
// the test names.
INSTANTIATE_TEST_SUITE_P(Tape, ModelHarness, ::testing::ValuesIn(kTapeRows), modelRowName);

// Settings go in before prepare and reset, so a test starts from the state those two calls leave
// for exactly these settings. The caller owns the model.
std::unique_ptr<T> makeTape(std::initializer_list<std::pair<int, float>> settings, int channels = 2,
                            float rate = 44100.0f)
{
    auto model = std::make_unique<T>();
    for (const auto& [index, value] : settings)
        model->setParameter(index, value, false);
    model->prepare(rate, channels, -1);
    model->reset();
    return model;
}

// One bin of a Fourier transform: the signal is multiplied by a phasor turning backwards at hz and
// averaged. A sine of amplitude A over whole cycles comes out with magnitude A / 2. The result
// stays complex because the phase is what tells two channels of opposite polarity apart.
std::complex<double> componentAt(const std::vector<float>& x, double hz, double rate)
{
    std::complex<double> sum;
    for (size_t n = 0; n < x.size(); ++n)
        sum += static_cast<double>(x[n]) * std::polar(1.0, -2.0 * M_PI * hz * n / rate);
    return sum / static_cast<double>(x.size());
}

// Largest absolute sample. An empty vector gives 0, and a NaN compares false in std::max and
// leaves the peak as it was.
float peakOf(const std::vector<float>& x)
{
    float peak = 0.0f;
    for (float v : x)
        peak = std::max(peak, std::fabs(v));
    return peak;
}

// The expected gain is the level times 5e-5, so 5 gives 2.5e-4 and 10 gives 5e-4. Level 0.01 still
// has a target of 5e-7 but must render as silence, which is why target and output are checked
// separately.
TEST(CakeTapeSim, NoiseLevelAddsNothingUpToOneHundredthAndFullNoiseAtGainFiveTenThousandths)
{
    struct Case
    {
        float level;
        float gain;
        // Selects the bound for the rendered peak: above a fifth of the gain when true, below 1e-9
        // when false.
        bool audible;
    };
    for (const Case& c : {Case{0.0f, 0.0f, false}, Case{0.01f, 5e-7f, false}, Case{5.0f, 2.5e-4f, true},
                          Case{10.0f, 5e-4f, true}})
    {
        auto model = makeTape({{T::kNoiseLevel, c.level}});
        EXPECT_FLOAT_EQ(model->noiseGainTarget(), c.gain) << c.level;
        const auto out = model_render::renderBlocks(*model, model_render::noise(0.0f, 44100));
        if (c.audible)
            EXPECT_GT(peakOf(out.first), 0.2f * c.gain) << c.level;
        else
            EXPECT_LT(peakOf(out.first), 1e-9f) << c.level;
    }
}

TEST(CakeTapeSim, HumIsInOppositePolarityOnTheTwoChannelsWhileTheNoiseIsIndependent)
{
    const float rate = 44100.0f;
    auto model = makeTape({{T::kNoiseLevel, 10}});
    const auto out = model_render::renderBlocks(*model, model_render::noise(0.0f, 2 * 44100));
    // the 60 Hz partial: 0.3 x 5e-4, raised by the noise shaping
    const auto left = componentAt(out.first, 60.0, rate);
    // Two seconds hold 120 whole cycles of 60 Hz, so the partial does not leak out of its bin.
    const auto right = componentAt(out.second, 60.0, rate);
    // An amplitude of 0.3 x 5e-4 = 1.5e-4 shows as 7.5e-5 in its bin; half of that, 3.75e-5, is
    // the floor.
    EXPECT_GT(std::abs(left), 0.5 * 0.3 * 5e-4 / 2) << "hum is there";
    // Opposite polarity makes the two bins cancel. The 5 % left over allows for the noise, which
    // differs between the channels.
    EXPECT_LT(std::abs(left + right), 0.05 * std::abs(left));
    double cross = 0.0, leftPower = 0.0, rightPower = 0.0;
    for (size_t n = 0; n < out.first.size(); ++n)
    {
        // the difference of neighbours removes most of the hum and keeps the noise
        const double l = n == 0 ? 0.0 : out.first[n] - out.first[n - 1];
        // Taking differences scales 60 Hz by 2 sin(pi x 60 / 44100), about 0.0085. Without this
        // the inverted hum would itself correlate the channels.
        const double r = n == 0 ? 0.0 : out.second[n] - out.second[n - 1];
        cross += l * r;
        leftPower += l * l;
        rightPower += r * r;
    }
    // The normalised correlation is 1 for equal or inverted channels and near 0 for independent
    // ones; the absolute value catches both signs.
    EXPECT_LT(std::fabs(cross) / std::sqrt(leftPower * rightPower), 0.1);
}

TEST(CakeTapeSim, AHumPartialRestartsOnceTheFirstTimeItsCosineExceedsTheLimitAfterAMillionSamples)
{
    // After 1000000 samples a partial restarts at (1, 0) the first time its cosine exceeds 0.96 and
    // then turns on. Replaying the block from its starting phasor finds that sample.
    auto model = makeTape({{T::kNoiseLevel, 10}}, 1);
    SampleBlock in, out;
    in.fill(SampleBlock::kFillZeros);
    bool restarted[T::kHumPartials] = {};
    // The run must pass 1000000 samples but end before another million has followed a restart, or
    // the check for a single restart would fail. With 40000 blocks that suits a kBlockSize above
    // 25 and up to about 50.
    for (int block = 0; block < 40000; ++block)
    {
        // Copied before process, because the replay needs the phasor as it stood at the start of
        // the block.
        T::HumOscillator before[T::kHumPartials];
        for (int k = 0; k < T::kHumPartials; ++k)
            before[k] = model->humOscillator(k);
        model->process(&out, &in, 0);
        for (int k = 0; k < T::kHumPartials; ++k)
        {
            const T::HumOscillator& after = model->humOscillator(k);
            // The counter grows from block to block, so a smaller value is the sign that this
            // partial restarted within the block just processed.
            if (after.counter >= before[k].counter)
                continue;
            ASSERT_FALSE(restarted[k]) << "partial " << k << " restarts once";
            restarted[k] = true;
            EXPECT_GE(before[k].counter, 1000000) << k;
            int first = -1;
            double c = before[k].cosine, s = before[k].sine;
            for (int i = 0; i < kBlockSize && first < 0; ++i)
            {
                // The limit is tested before the turn, so the sample found is the one whose own
                // cosine exceeds 0.96.
                if (c > 0.96)
                    first = i;
                // The new cosine is held aside because the sine update on the next line still
                // needs the old one.
                const double next = c * after.rotationCos - s * after.rotationSin;
                s = s * after.rotationCos + c * after.rotationSin;
                c = next;
            }
            ASSERT_GE(first, 0) << k;
            // From the restart sample on, the phasor turns kBlockSize - first times, starting at
            // (1, 0).
            c = 1.0, s = 0.0;
            for (int i = first; i < kBlockSize; ++i)
            {
                const double next = c * after.rotationCos - s * after.rotationSin;
                s = s * after.rotationCos + c * after.rotationSin;
                c = next;
            }
            EXPECT_NEAR(after.cosine, c, 1e-12) << "partial " << k << " restarted at sample " << first;
            EXPECT_NEAR(after.sine, s, 1e-12) << "partial " << k << " restarted at sample " << first;
            // The counter takes the whole block, not just the samples after the restart, so the
            // value expected does not depend on first.
            EXPECT_EQ(after.counter, kBlockSize) << k;
        }
    }
    for (int k = 0; k < T::kHumPartials; ++k)
        EXPECT_TRUE(restarted[k]) << k;
}

TEST(CakeTapeSim, TapeFiltersFollowTheSpeedAndTheBias)
{
    // By speed and bias: the bandwidth low-pass (prewarped: -3.01 dB at its frequency), the low-cut
    // high-pass at a + f (a = 7 with bias, 0.5 a at speed 2; -3.01 dB there), the emphasis pair (inverse
    // shelves reaching c' dB at Nyquist, c' = c - 9 with bias), the head dip at its centre and the +8 dB
    // noise shaping at 96 Hz. At 96 kHz, so that even 22 kHz lies well below Nyquist. Within 0.01 dB.
    struct Case
    {
        int speed, bias;
        float lowpassHz, highpassHz, emphasisDb, dipDb, dipHz;
    };
    // For example, bias at speed 0 moves the high-pass from 24 to 7 + 24 = 31 Hz and the emphasis
    // from 17 to 8 dB; at speed 2 it adds only 3.5 Hz, giving 39.5.
    const Case cases[] = {{0, 0, 17500, 24, 17, -1.4f, 340}, {0, 1, 17500, 31, 8, -0.7f, 370},
                          {1, 0, 9500, 19, 20, -1.4f, 340},  {1, 1, 9500, 26, 11, -0.7f, 370},
                          {2, 0, 22000, 36, 16, -1.4f, 340}, {2, 1, 22000, 39.5f, 7, -0.7f, 370}};
    const auto db = [](float magnitude) { return 20.0 * std::log10(static_cast<double>(magnitude)); };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("speed " + std::to_string(c.speed) + ", bias " + std::to_string(c.bias));
        auto model = makeTape({{T::kTapeSpeed, float(c.speed)}, {T::kBias, float(c.bias)}}, 2, 96000.0f);
        EXPECT_NEAR(db(model->bandwidthSection().magnitudeAt(c.lowpassHz)), -3.0103, 0.01);
        EXPECT_NEAR(db(model->lowCutSection().magnitudeAt(c.highpassHz)), -3.0103, 0.01);
        EXPECT_NEAR(db(model->preEmphasisSection().magnitudeAt(48000.0f)), c.emphasisDb, 0.01);
        EXPECT_NEAR(db(model->preEmphasisSection().magnitudeAt(1.0f)), 0.0, 0.01);
        // Decibels of sections in series add, so a sum of 0 at four frequencies shows that the two
        // shelves undo each other.
        for (float hz : {100.0f, 2000.0f, 8000.0f, 20000.0f})
            EXPECT_NEAR(db(model->preEmphasisSection().magnitudeAt(hz)) +
                            db(model->deEmphasisSection().magnitudeAt(hz)),
                        0.0, 0.01)
                << hz << " Hz";
        EXPECT_NEAR(db(model->headDipSection().magnitudeAt(c.dipHz)), c.dipDb, 0.01);
        EXPECT_NEAR(db(model->noiseShapingSection().magnitudeAt(96.0f)), 8.0, 0.01);
    }
}

TEST(CakeTapeSim, RecordGainAboveOneRaisesThePlaybackGain)
{
    // Taken at -12 dB, where r = 0.251 x 1.162 = 0.29 lies below 1 and the playback gain is not
    // raised. Comparing gains with this one cancels whatever fixed gain the path has.
    const double reference = model_render::gainDbAt(*makeTape({{T::kRecLevel, -12}}), 1000.0f, 44100.0f);
    // At 0 dB r is 1.162 and the extra factor 1.0113, or 0.1 dB; at 12 dB r is 4.63 and the factor
    // 1.254, or 2 dB. The tolerance of 0.05 dB is small enough to notice even the first.
    auto law = [](double recDb)
    {
        const double r = std::pow(10.0, recDb / 20.0) * 1.162;
        return 20.0 * std::log10(r * (r <= 1.0 ? 1.0 : 1.0 + 0.07 * (r - 1.0)));
    };
    for (float recDb : {-6.0f, 0.0f, 6.0f, 12.0f})
    {
        const double gain = model_render::gainDbAt(*makeTape({{T::kRecLevel, recDb}}), 1000.0f, 44100.0f);
        EXPECT_NEAR(gain - reference, law(recDb) - law(-12.0), 0.05) << recDb << " dB";
    }
}

TEST(CakeTapeSim, MetersReadTheDetectorLessOneAndAHalfDecibelsAndMonoAnswersTheFirstForBoth)
{
    auto stereo = makeTape({});
    // A silent detector stands at -10000 dB, and the 1.5 dB offset is taken off that too.
    EXPECT_FLOAT_EQ(stereo->getMeterValue(0), -10001.5f) << "silent";
    model_render::renderBlocks(*stereo, model_render::sine(1000.0f, 0.5f, 44100.0f, 8192));
    EXPECT_FLOAT_EQ(stereo->getMeterValue(0), stereo->meter(0).levelDb() - 1.5f);
    EXPECT_FLOAT_EQ(stereo->getMeterValue(1), stereo->meter(1).levelDb() - 1.5f);
    EXPECT_EQ(stereo->getMeterValue(2), 0.0f);

    auto mono = makeTape({}, 1);
    model_render::renderBlocks(*mono, model_render::sine(1000.0f, 0.5f, 44100.0f, 8192));
    // Shows that the meter has left its silent reading; otherwise the equality below could hold
    // between two idle meters.
    EXPECT_GT(mono->getMeterValue(0), -100.0f);
    EXPECT_EQ(mono->getMeterValue(1), mono->getMeterValue(0));

    const float before = stereo->getMeterValue(0);
    stereo->decayMeters(500);
    EXPECT_LT(stereo->getMeterValue(0), before);
}

TEST(CakeTapeSim, WowAndFlutterZeroBypassesTheDelayLineAndAnyDepthDelays)
{
    model_render::Stereo impulse{std::vector<float>(4096), std::vector<float>(4096)};
    impulse.first[0] = impulse.second[0] = 0.5f;
    // Returns -1 if nothing exceeds 1e-4, which fails the checks below, so a silent output cannot
    // pass for a delayed one.
    auto firstNonZero = [](const std::vector<float>& x)
    {
        for (size_t n = 0; n < x.size(); ++n)
            if (std::fabs(x[n]) > 1e-4f)
                return static_cast<int>(n);
        return -1;
    };
    EXPECT_EQ(firstNonZero(model_render::renderBlocks(*makeTape({}), impulse).first), 0);
    for (float depth : {1.0f, 50.0f, 100.0f})
    {
        const auto out = model_render::renderBlocks(*makeTape({{T::kWowFlutter, depth}}), impulse);
        EXPECT_GE(firstNonZero(out.first), 2) << depth;
    }
    // at full depth the delay reaches several milliseconds
    const auto deep = model_render::renderBlocks(*makeTape({{T::kWowFlutter, 100}}), impulse);
    // 0.003 x 44100 is 132.3, cut to 132, so the impulse must arrive at sample 133 or later.
    EXPECT_GT(firstNonZero(deep.first), static_cast<int>(0.003 * 44100));
}
} // namespace
