/*
 * Feeds generated tones, silence and noise to a pitch detector block by block and checks the
 * frequency it returns, where -1 means that no pitch was found. Detection tests call init first
 * and then process, with reset between unrelated signals so that old history does not leak into
 * the next case. Other tests look at the table of lags that init builds and at the arguments it
 * turns down.
 */
#include "dsp/spectral/PitchDetector.h"

#include "dsp/blocks/SampleBlock.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Feeds blocks of a signal and returns the last estimate.
template <typename Signal> float run(PitchDetector& detector, int blocks, Signal signal)
{
    float block[kBlockSize];
    float estimate = -1.0f;
    // n runs on across blocks, so the signal has no jump in phase at a block border. It restarts
    // at 0 with each call.
    for (int b = 0, n = 0; b < blocks; ++b)
    {
        for (int i = 0; i < kBlockSize; ++i, ++n)
            block[i] = signal(n);
        estimate = detector.process(block);
    }
    return estimate;
}

struct Tone
{
    float sampleRate;
    int decimation;
    float lowest;
    float frequency;
    float amplitude;
};

class PitchDetectorTones : public ::testing::TestWithParam<Tone>
{
};
} // namespace

TEST_P(PitchDetectorTones, FindsThePitchOfAGeneratedTone)
{
    const Tone t = GetParam();
    PitchDetector detector;
    ASSERT_TRUE(detector.init(t.sampleRate, t.decimation, t.lowest, 0.35f));
    const float w = 6.2831853f * t.frequency / t.sampleRate;
    // A sawtooth-like tone: fundamental with two harmonics.
    const float estimate =
        run(detector, static_cast<int>(t.sampleRate * 0.5f / 32.0f),
            [&](int n)
            {
                return t.amplitude * (0.6f * std::sin(w * n) + 0.3f * std::sin(2.0f * w * n) +
                                      0.1f * std::sin(3.0f * w * n));
            });
    // The 1 % limit is finer than whole lags at the top of the range: 3000 Hz has a period of 14.7
    // samples, and a lag of 15 would read as 2940 Hz, 2 % too low.
    EXPECT_NEAR(estimate, t.frequency, t.frequency * 0.01f);
}

INSTANTIATE_TEST_SUITE_P(
    AcrossTheRange, PitchDetectorTones,
    ::testing::Values(Tone{44100.0f, 1, 50.0f, 441.0f, 0.5f}, // lag 100
                      Tone{44100.0f, 1, 50.0f, 60.0f, 0.5f}, Tone{44100.0f, 1, 50.0f, 110.0f, 1.0f},
                      Tone{44100.0f, 1, 50.0f, 1000.0f, 0.1f}, Tone{44100.0f, 1, 50.0f, 3000.0f, 0.5f},
                      Tone{48000.0f, 4, 40.0f, 45.0f, 0.5f}, Tone{48000.0f, 4, 40.0f, 220.0f, 0.5f},
                      Tone{48000.0f, 4, 40.0f, 800.0f, 2.0f}));

TEST(PitchDetector, ReportsNothingForSilenceQuietSignalsAndNoise)
{
    PitchDetector detector;
    ASSERT_TRUE(detector.init(44100.0f, 1, 50.0f, 0.35f));
    EXPECT_EQ(run(detector, 400, [](int) { return 0.0f; }), -1.0f);

    // Sums below 16384 count as no signal.
    detector.reset();
    EXPECT_EQ(run(detector, 400, [](int n) { return 1e-4f * std::sin(0.06f * n); }), -1.0f);

    detector.reset();
    // The generator wraps modulo 2^32, so the noise is the same on every run. Its upper 24 bits
    // are scaled to -0.5 up to just under 0.5. Each block's result is counted, since a false pitch
    // might last only briefly.
    std::uint32_t seed = 12345;
    int reported = 0;
    float block[kBlockSize];
    for (int b = 0; b < 1000; ++b)
    {
        for (float& s : block)
        {
            seed = seed * 1103515245u + 12345u;
            s = 0.5f * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
        }
        if (detector.process(block) != -1.0f)
            ++reported;
    }
    EXPECT_EQ(reported, 0);
}

// Blocks with odd b must repeat the estimate of the block before them. The final check makes sure
// a pitch was found at all, since a constant -1 would pass the loop.
TEST(PitchDetector, ChangesItsEstimateOnlyOnEverySecondBlock)
{
    PitchDetector detector;
    ASSERT_TRUE(detector.init(44100.0f, 1, 50.0f, 0.35f));
    float block[kBlockSize];
    float previous = -1.0f;
    for (int b = 0, n = 0; b < 300; ++b)
    {
        for (float& s : block)
            s = 0.5f * std::sin(6.2831853f * 200.0f * static_cast<float>(n++) / 44100.0f);
        const float estimate = detector.process(block);
        if (b % 2 == 1)
        {
            EXPECT_EQ(estimate, previous) << b;
        }
        previous = estimate;
    }
    EXPECT_NE(previous, -1.0f);
}

TEST(PitchDetector, BuildsLagsFromThreeUpToTheLowestFrequency)
{
    PitchDetector detector;
    ASSERT_TRUE(detector.init(44100.0f, 1, 50.0f, 0.4f));
    EXPECT_FLOAT_EQ(detector.threshold(), 0.2f);
    EXPECT_EQ(detector.lag(0), 3);
    EXPECT_EQ(detector.lag(6), 9);
    const int n = detector.lagCount();
    EXPECT_LE(n, PitchDetector::kMaxLags);
    EXPECT_EQ(detector.lag(n - 2), 882); // 44100 / 50
    // The last lag lies past the lowest frequency by the same step that leads up to it, so lag 882
    // has a neighbour at equal distance on both sides.
    EXPECT_EQ(detector.lag(n - 1), 2 * 882 - detector.lag(n - 3));
    for (int i = 1; i < n; ++i)
        EXPECT_GT(detector.lag(i), detector.lag(i - 1));
    // 5 * maxLag / 2 + 2 * 32 samples of history fit in the ring.
    EXPECT_GE(detector.ringSize(), 5 * detector.lag(n - 1) / 2 + 64);
    // Together the two bounds leave room for exactly one power of two.
    EXPECT_LT(detector.ringSize(), 2 * (5 * detector.lag(n - 1) / 2 + 64));
}

TEST(PitchDetector, RefusesArgumentsItCannotWorkWithAndIsSilentBeforeInit)
{
    PitchDetector detector;
    float block[kBlockSize] = {0.5f};
    EXPECT_EQ(detector.process(block), -1.0f);
    EXPECT_FALSE(detector.init(44100.0f, 3, 50.0f, 0.35f));
    EXPECT_FALSE(detector.init(44100.0f, 0, 50.0f, 0.35f));
    EXPECT_FALSE(detector.init(44100.0f, 1, 0.0f, 0.35f));
    EXPECT_FALSE(detector.init(0.0f, 1, 50.0f, 0.35f));
    // A refused init leaves the detector as silent as one that was not initialised.
    EXPECT_EQ(detector.process(block), -1.0f);
}
