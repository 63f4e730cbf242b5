/*
 * Drives a spectrum analyzer with synthetic sine blocks and checks its band layout, its timing and
 * its level arithmetic. Tones sit at k * 44100 / 2048 Hz, the centre of bin k, so the expected
 * peak is known beforehand. The tests push sound through feed, may find the peak with loudestBand,
 * and then compare levels, bins or the ready flag. The sample clock belongs to the test and is
 * carried from one feed call to the next.
 */
#include "dsp/spectral/SpectrumAnalyzer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{

constexpr double kPi = 3.141592653589793;

// Feeds `blocks` blocks of a sine (amplitude 0 for silence) at the frequency.
void feed(SpectrumAnalyzer& analyzer, int blocks, double frequency, float amplitude, double rate,
          long long& t)
{
    SampleBlock channel[2];
    for (int b = 0; b < blocks; ++b)
    {
        // The clock runs on through silent blocks too, so a tone keeps its phase across blocks and
        // calls; a jump would spread its energy over other bins.
        for (int i = 0; i < kBlockSize; ++i, ++t)
            channel[0][i] = channel[1][i] =
                amplitude *
                static_cast<float>(std::sin(2.0 * kPi * frequency * static_cast<double>(t) / rate));
        analyzer.pushBlock(channel);
    }
}

// A tie keeps the lowest index, because only a strictly greater level replaces the best one.
int loudestBand(const SpectrumAnalyzer& analyzer)
{
    int best = 0;
    for (int j = 1; j < analyzer.bandCount(); ++j)
        if (analyzer.level(j) > analyzer.level(best))
            best = j;
    return best;
}

TEST(SpectrumAnalyzer, LaysOutDirectLowBinsThenEverySecondPosition)
{
    auto analyzer = std::make_unique<SpectrumAnalyzer>(20000.0f);
    ASSERT_EQ(analyzer->bandCount(), 110);
    const int early[] = {0, 32, 52, 65, 76};
    for (int j = 0; j < 5; ++j)
    {
        EXPECT_EQ(analyzer->position(j), early[j]);
        EXPECT_EQ(analyzer->bin(j), j + 1);
    }
    EXPECT_EQ(analyzer->position(24), 153);
    EXPECT_EQ(analyzer->bin(24), 25);
    EXPECT_EQ(analyzer->position(25), 155);
    // From band 25 on the positions advance by two: 155 + 2 * (109 - 25) = 323.
    EXPECT_EQ(analyzer->position(109), 323);
    EXPECT_NEAR(analyzer->bin(109), 890, 1);
}

TEST(SpectrumAnalyzer, HigherRatesDecimateAndKeepTheLayout)
{
    auto reference = std::make_unique<SpectrumAnalyzer>(20000.0f);
    const struct
    {
        float rate;
        int decimation;
    } cases[] = {{48000.0f, 1}, {96000.0f, 2}, {192000.0f, 4}};
    // Rate divided by decimation is 48000 in all three cases, and the bins must still match those
    // of an analyzer left at its initial rate.
    for (const auto& c : cases)
    {
        auto analyzer = std::make_unique<SpectrumAnalyzer>(20000.0f);
        analyzer->setSampleRate(c.rate, 2);
        EXPECT_EQ(analyzer->decimation(), c.decimation);
        ASSERT_EQ(analyzer->bandCount(), reference->bandCount());
        for (int j = 0; j < analyzer->bandCount(); ++j)
            ASSERT_EQ(analyzer->bin(j), reference->bin(j));
    }
}

TEST(SpectrumAnalyzer, ASineLightsItsBandOneHopAndTwelveBlocksAfterCapture)
{
    auto analyzer = std::make_unique<SpectrumAnalyzer>(20000.0f);
    long long t = 0;
    const double frequency = 40.0 * 44100.0 / 2048.0; // exactly bin 40
    feed(*analyzer, 32 + 11, frequency, 0.5f, 44100.0, t);
    EXPECT_FALSE(analyzer->isReady());
    // This is block 44, one hop of 32 plus 12; taking the result also clears the ready flag.
    feed(*analyzer, 1, frequency, 0.5f, 44100.0, t);
    EXPECT_TRUE(analyzer->takeReady());
    EXPECT_FALSE(analyzer->isReady());
    const int band = loudestBand(*analyzer);
    EXPECT_NEAR(analyzer->bin(band), 40, 1);
}

TEST(SpectrumAnalyzer, LevelsFallByFixedStepsPerHopWhenTheSignalStops)
{
    auto analyzer = std::make_unique<SpectrumAnalyzer>(20000.0f);
    long long t = 0;
    const double frequency = 10.0 * 44100.0 / 2048.0;
    feed(*analyzer, 32 * 4, frequency, 0.5f, 44100.0, t);
    const int band = loudestBand(*analyzer);
    feed(*analyzer, 32 * 2, 0.0, 0.0f, 44100.0, t); // the window still holds part of the sine
    const float start = analyzer->level(band);
    for (int hop = 1; hop <= 3; ++hop)
    {
        feed(*analyzer, 32, 0.0, 0.0f, 44100.0, t);
        EXPECT_NEAR(analyzer->level(band), start - 1.4f * static_cast<float>(hop), 1e-4f);
    }
}

TEST(SpectrumAnalyzer, StereoAddsTheSecondChannelsPower)
{
    auto mono = std::make_unique<SpectrumAnalyzer>(20000.0f);
    auto stereo = std::make_unique<SpectrumAnalyzer>(20000.0f);
    mono->setSampleRate(44100.0f, 1);
    // With decay left on, a level could still hold a falling value instead of the power of the
    // current window.
    mono->decay = stereo->decay = false;
    long long tm = 0, ts = 0;
    const double frequency = 100.0 * 44100.0 / 2048.0;
    feed(*mono, 32 * 3, frequency, 0.5f, 44100.0, tm);
    feed(*stereo, 32 * 3, frequency, 0.5f, 44100.0, ts);
    const int band = loudestBand(*stereo);
    // Equal signals in two channels double the power, which is 10 * log10(2), about 3.01 dB.
    EXPECT_NEAR(stereo->level(band) - mono->level(band), 10.0f * std::log10(2.0f), 1e-3f);
}

} // namespace
