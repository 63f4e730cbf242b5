/*
 * Tests a ring-buffer delay line through its whole-sample, interpolated and ramped block reads.
 * Most tests write a rising ramp, so the delay can be read straight from the output: a sample
 * lower by d was written d samples earlier. Each block is written before it is read, so delay 0
 * returns the newest block. Changing the delay also affects the stored samples, which is why one
 * test depends on the order of setting, writing and reading.
 */
#include "dsp/delays/DelayItem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

// Writes blocks of a ramp (sample i holds i) into the line.
struct RampWriter
{
    // The ramp continues across calls, so the whole stream stays one straight line.
    int next = 0;

    void write(DelayItem& line, int blocks)
    {
        for (int b = 0; b < blocks; ++b)
        {
            float block[kBlockSize];
            for (float& v : block)
                v = static_cast<float>(next++);
            line.writeBlock(block);
        }
    }
    // The value written at sample n of the last block.
    float last(int n) const { return static_cast<float>(next - kBlockSize + n); }
};

TEST(DelayItem, RingIsThePowerOfTwoAboveTheMaximumAndLimitsTheDelay)
{
    DelayItem line(1000);
    EXPECT_EQ(line.size(), 1024);
    line.clear();
    line.setDelay(5000);
    EXPECT_EQ(line.delay(), 1023);
    // With deferDelay set, a new delay is only parked in pendingDelay and the active one stays as
    // it was.
    line.deferDelay = true;
    line.setDelay(77);
    EXPECT_EQ(line.pendingDelay, 77);
    EXPECT_EQ(line.delay(), 1023);
}

TEST(DelayItem, IntegerReadsDelayByExactlyTheGivenSamples)
{
    DelayItem line(1024);
    line.clear();
    RampWriter ramp;
    for (int round = 0; round < 70; ++round) // runs across the ring's end many times
    {
        ramp.write(line, 1);
        // The first 40 blocks, 1280 samples, fill the ring, so even the read at delay 900 finds
        // ramp values and not the initial zeros.
        if (round < 40)
            continue;
        for (int d : {0, 32, 45, 900})
        {
            float out[kBlockSize];
            line.readBlock(out, d);
            for (int n = 0; n < kBlockSize; ++n)
                ASSERT_EQ(out[n], ramp.last(n) - static_cast<float>(d)) << "delay " << d;
            // The feedback read adds to what the output already holds, so the ones must survive
            // underneath.
            std::fill(out, out + kBlockSize, 1.0f);
            line.readBlockFeedback(out, d, 0.5f);
            ASSERT_EQ(out[3], 1.0f + 0.5f * (ramp.last(3) - static_cast<float>(d)));
        }
    }
}

TEST(DelayItem, RaisingTheDelayAfterAClearExposesOnlyZeros)
{
    DelayItem line(1024);
    line.clear();
    line.setDelay(100);
    std::vector<float> ones(kBlockSize, 1.0f);
    for (int b = 0; b < 40; ++b) // more than the whole ring
        line.writeBlock(ones.data());
    float out[kBlockSize];
    line.readBlock(out, 600);
    EXPECT_EQ(out[0], 1.0f); // stale samples are there to be exposed
    line.setDelay(600);      // as a block starts: set the delay, write, read
    line.writeBlock(ones.data());
    line.readBlock(out, 600);
    for (float v : out)
        EXPECT_EQ(v, 0.0f);
    // Only samples older than the previous delay of 100 were zeroed, so a read at 100 still finds
    // the signal.
    line.readBlock(out, 100);
    EXPECT_EQ(out[5], 1.0f);
}

TEST(DelayItem, RampedReadsInterpolateAtFractionalDelays)
{
    DelayItem line(1024);
    line.clear();
    RampWriter ramp;
    ramp.write(line, 10);
    const float delay = 10.25f;
    // Ramped reads take the current delay in units of 1/8192 sample: 10.25 becomes 83968. As this
    // equals the target, the delay stays constant and the same number comes back.
    const int start = static_cast<int>(delay * 8192.0f);
    float out[kBlockSize];
    EXPECT_EQ(line.readBlockLinear(out, start, delay, 2.0f), start);
    for (int n = 0; n < kBlockSize; ++n)
        ASSERT_FLOAT_EQ(out[n], 2.0f * (ramp.last(n) - delay));
    // Catmull-Rom is exact on a straight line and reads 3 samples later.
    line.readBlockModulated(out, start, delay, 1.0f);
    for (int n = 0; n < kBlockSize; ++n)
        ASSERT_FLOAT_EQ(out[n], ramp.last(n) - delay - 3.0f);
    std::fill(out, out + kBlockSize, 1.0f);
    line.readBlockLinearAdd(out, start, delay, 1.0f);
    ASSERT_FLOAT_EQ(out[0], 1.0f + ramp.last(0) - delay);
}

TEST(DelayItem, RampedDelayReachesItsTargetWithinTheTruncatedStep)
{
    DelayItem line(1024);
    line.clear();
    const float target = 3.3f;
    int delay = 0;
    float out[kBlockSize];
    // The returned delay is passed into the next block, so the ramp goes on where it stopped.
    for (int block = 0; block < 3; ++block)
        delay = line.readBlockLinear(out, delay, target, 1.0f);
    // The target is 27033 units. A per-sample step truncated to 844 covers 27008 in a block, and
    // the 25 left are too few for a step of 1.
    EXPECT_LT(std::abs(static_cast<int>(target * 8192.0f) - delay), kBlockSize);
}

TEST(DelayItem, NextPrimeLengthSkipsMultiplesOfSmallPrimesUpTo10000)
{
    // Starting at 8 still gives 101, since smaller primes count as multiples of themselves. Past
    // 10000 composites come back too: 10001 = 73 * 137 and 20001 = 3 * 6667.
    const struct
    {
        unsigned n;
        unsigned expected;
    } cases[] = {{100, 101}, {8, 101}, {9999, 10001}, {1000, 1009}, {20000, 20001}};
    for (const auto& c : cases)
        EXPECT_EQ(nextPrimeLength(c.n), c.expected) << c.n;
}

} // namespace
