/*
 * Checks the low-frequency oscillator that moves delay times, on its own and inside a delay line.
 * The oscillator advances once per 32-sample block, so a rate in hertz turns into a phase
 * increment per update, and the tests count updates to measure cycles. In the delay line its
 * output, scaled by a depth in samples, becomes a step by which the delay moves during the block.
 */
#include "dsp/delays/DelayLFO.h"

#include "dsp/delays/DelayItemLFO.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace
{

TEST(DelayLFO, OneHertzCompletesACycleInAbout1378Updates)
{
    DelayLFO lfo;
    lfo.setSampleRate(44100.0f);
    lfo.configure(2, 1.0f, 0.5f);
    lfo.setStartPhase(0.0f); // the start of a sawtooth cycle
    int updates = 0;
    float previous = lfo.update();
    for (++updates; updates < 5000; ++updates)
    {
        const float v = lfo.update();
        if (v < previous) // the sawtooth wraps once per cycle
            break;
        previous = v;
    }
    // 44100 / 32 = 1378.125 updates per second, so the wrap can fall one update to either side.
    EXPECT_NEAR(updates, 1378, 1);
    // A full cycle spans 4294901760 phase units, and dividing by 1378.125 updates gives 3116482
    // after truncation.
    EXPECT_EQ(lfo.increment, 3116482);
}

TEST(DelayLFO, WaveformsStayInTheirRanges)
{
    const struct
    {
        int waveform;
        float shape;
        float low;
        float high;
    } cases[] = {{0, 0.5f, -1.0f, 1.0f}, {1, 0.5f, -1.0f, 1.0f}, {2, 0.5f, -1.0f, 1.0f},
                 {3, 0.5f, -1.0f, 1.0f}, {4, 0.5f, -1.0f, 1.0f}, {5, 0.2f, -1.0f, 1.0f},
                 {5, 1.0f, -1.0f, 1.0f}, {6, 0.3f, -1.0f, 1.0f}};
    for (const auto& c : cases)
    {
        DelayLFO lfo;
        // 2000 updates at 7 Hz are about ten cycles, enough for each waveform to come near both
        // ends of its range.
        lfo.configure(c.waveform, 7.0f, c.shape);
        float low = 10.0f, high = -10.0f;
        std::set<float> values;
        for (int i = 0; i < 2000; ++i)
        {
            const float v = lfo.update();
            ASSERT_TRUE(std::isfinite(v)) << c.waveform;
            low = std::min(low, v);
            high = std::max(high, v);
            values.insert(v);
        }
        EXPECT_GE(low, c.low - 1e-3f) << c.waveform;
        EXPECT_LE(high, c.high + 1e-3f) << c.waveform;
        EXPECT_LT(low, -0.5f) << c.waveform;
        EXPECT_GT(high, 0.5f) << c.waveform;
        if (c.waveform == 1)
        {
            // The set collects exact values, so a single in-between value from the square wave
            // would fail.
            EXPECT_EQ(values, (std::set<float>{-1.0f, 1.0f}));
        }
    }
}

TEST(DelayLFO, SampleAndHoldChangesTwicePerCycle)
{
    DelayLFO lfo;
    lfo.configure(4, 1.0f, 0.5f); // 1378 updates per cycle at 44.1 kHz
    int changes = 0;
    float previous = lfo.update();
    // Five cycles with two changes each give 10, and where the run starts within a cycle can add
    // or lose one.
    for (int i = 0; i < 1378 * 5; ++i)
    {
        const float v = lfo.update();
        changes += v != previous;
        previous = v;
    }
    EXPECT_NEAR(changes, 10, 1);
}

TEST(DelayLFO, TempoSyncRunsOneCyclePerGivenBars)
{
    DelayLFO lfo;
    lfo.tempoSync = true;
    lfo.tempo = 120.0f;
    lfo.setSyncBars(1.0f); // 2 s per bar of four beats: 0.5 Hz
    EXPECT_EQ(lfo.increment, 3116482 / 2);
}

TEST(DelayItemLFO, DelaySwingsByTheDepthInSamples)
{
    DelayItemLFO line(4096);
    line.setRate(5.0f);
    line.depth = 10.0f;
    line.resetPhase(0.0f);
    float low = 1e9f, high = -1e9f;
    // 1000 blocks last about 0.73 s, more than three cycles at 5 Hz, so both extremes are reached.
    for (int block = 0; block < 1000; ++block)
    {
        const int step = line.updateBlock();
        // updateBlock() returns the change per sample, and the caller has to advance the delay.
        // The test does so for a whole block, in units of 1/65536 sample.
        line.delayQ16 += kBlockSize * step;
        low = std::min(low, static_cast<float>(line.delayQ16) / 65536.0f);
        high = std::max(high, static_cast<float>(line.delayQ16) / 65536.0f);
    }
    EXPECT_NEAR(low, -10.0f, 0.1f);
    EXPECT_NEAR(high, 10.0f, 0.1f);
}

} // namespace
