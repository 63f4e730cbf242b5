/*
 * Feeds noise and fixed control frequencies block by block to a delay whose length spans a set
 * number of control cycles. The length follows the frequency passed with each block, so the tests
 * run blocks first and read delaySamples() afterwards. A frequency that completes no cycle has to
 * leave the length as it was.
 */
#include "dsp/delays/PeriodDelay.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{

TEST(PeriodDelay, DelaysByTheLastCyclesOfTheControlFrequency)
{
    PeriodDelay delay;
    delay.setSampleRate(44100.0f);
    delay.setCount(4);
    delay.reset();
    std::mt19937 generator(1u);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> in, out;
    for (int block = 0; block < 100; ++block)
    {
        float x[kBlockSize], y[kBlockSize];
        for (float& v : x)
            v = noise(generator);
        delay.processBlock(x, y, 441.0f);
        in.insert(in.end(), x, x + kBlockSize);
        out.insert(out.end(), y, y + kBlockSize);
    }
    // Four periods of 441 Hz: 400 samples (up to the nanosecond rounding).
    EXPECT_NEAR(delay.delaySamples(), 400.0f, 0.01f);
    // Skipping the first 2000 samples leaves time for the length to settle and keeps n - 400 a
    // valid index.
    for (size_t n = 2000; n < out.size(); ++n)
        ASSERT_NEAR(out[n], in[n - 400], 0.02f) << n;
}

TEST(PeriodDelay, ANonPositiveOrHugeFrequencyCompletesNoCycle)
{
    PeriodDelay delay;
    delay.setCount(8);
    delay.reset();
    const float before = delay.delaySamples();
    float x[kBlockSize] = {}, y[kBlockSize];
    for (float f : {0.0f, -5.0f, 1e12f})
        for (int block = 0; block < 50; ++block)
            delay.processBlock(x, y, f);
    EXPECT_EQ(delay.delaySamples(), before);
    delay.processBlock(x, y, 100.0f); // the held-up time does not replay a flood of cycles
    EXPECT_LT(delay.delaySamples(), 8.0f * 441.0f + 1.0f);
}

} // namespace
