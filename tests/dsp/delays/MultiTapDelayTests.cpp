/*
 * Covers a delay that records blocks into a ring and sums several delayed, scaled copies of it.
 * Input samples are numbered from 1, so each output value tells which sample was read and zero can
 * only mean silence. A block is recorded before the taps are read, which lets delay 0 return the
 * current input. The ring holds a whole number of 32-sample blocks, and that sets both where it
 * wraps and the longest usable tap.
 */
#include "dsp/delays/MultiTapDelay.h"

#include <gtest/gtest.h>

namespace
{
SampleBlock ramp(float start)
{
    SampleBlock b;
    for (int i = 0; i < kBlockSize; ++i)
        b[i] = start + static_cast<float>(i);
    return b;
}

// Sample n of the stream fed block by block is n + 1.
struct MultiTapDelayFixture : ::testing::Test
{
    void SetUp() override
    {
        // A ring of 128 holds four blocks. The fatal assertion skips the test body if there is no
        // ring to work with.
        ASSERT_TRUE(delay.allocate(128));
        delay.clear();
    }
    void feed(int blocks)
    {
        for (int i = 0; i < blocks; ++i, ++fed)
            delay.process(out, ramp(static_cast<float>(fed * kBlockSize + 1)));
    }
    MultiTapDelay delay;
    SampleBlock out;
    int fed = 0;
};
} // namespace

TEST_F(MultiTapDelayFixture, TapsSumDelayedCopiesOfTheStream)
{
    struct Case
    {
        int delay;
        float gain;
    };
    const Case taps[] = {{0, 1.0f}, {32, 0.5f}, {45, -0.25f}, {96, 2.0f}};
    for (const Case& t : taps)
    {
        // The ring and the counter restart together, otherwise the numbering would no longer match
        // the stored samples.
        delay.clear();
        fed = 0;
        delay.setTaps(1, &t.delay, &t.gain);
        feed(7); // the write position wraps (128 / 32 = 4 blocks per lap)
        for (int k = 0; k < kBlockSize; ++k)
        {
            // After 7 blocks the last one starts at 193, so the tap at 45 with gain -0.25 gives
            // -0.25 * 148 = -37 for k = 0.
            const float expected = t.gain * static_cast<float>((fed - 1) * kBlockSize + k + 1 - t.delay);
            EXPECT_FLOAT_EQ(out[k], expected) << "delay " << t.delay << " k " << k;
        }
    }
    // All four at once add up.
    const int delays[] = {0, 32, 45, 96};
    const float gains[] = {1.0f, 0.5f, -0.25f, 2.0f};
    delay.setTaps(4, delays, gains);
    // Nothing is cleared here, so the stream goes on and the older taps find the previous blocks
    // in the ring.
    feed(1);
    const float n = static_cast<float>((fed - 1) * kBlockSize + 1);
    EXPECT_FLOAT_EQ(out[0], n + 0.5f * (n - 32) - 0.25f * (n - 45) + 2.0f * (n - 96));
}

TEST_F(MultiTapDelayFixture, ATapWindowCrossingTheRingEndWrapsToItsStart)
{
    const int d = 16;
    const float g = 1.0f;
    delay.setTaps(1, &d, &g);
    feed(4);                          // write position back at 0
    // Positions 112 to 127 give 113 to 128, and after the wrap positions 0 to 15 give 129 to 144,
    // which this same call has just written.
    delay.process(out, ramp(129.0f)); // window starts at 128 - 16 = 112
    for (int k = 0; k < kBlockSize; ++k)
        EXPECT_FLOAT_EQ(out[k], 113.0f + k);
}

TEST_F(MultiTapDelayFixture, WithoutTapsTheOutputIsSilentWhileTheRingRecords)
{
    delay.setTaps(0, nullptr, nullptr);
    feed(2);
    for (int k = 0; k < kBlockSize; ++k)
        EXPECT_EQ(out[k], 0.0f);
    SampleBlock previous;
    // readDelayed() counts back from the write position, so 32 means the start of the newest block
    // and not the one before it.
    delay.readDelayed(previous, 32);
    EXPECT_FLOAT_EQ(previous[0], 33.0f); // the block written by the last process
    EXPECT_EQ(delay.writePosition(), 64);
}

TEST_F(MultiTapDelayFixture, ClampsTapCountsAndDelaysToWhatTheRingHolds)
{
    int delays[40];
    float gains[40];
    for (int i = 0; i < 40; ++i)
    {
        delays[i] = 1000 + i; // far beyond the 128-sample ring
        gains[i] = 0.0f;
    }
    // All other gains are zero, so the output shows the first tap alone.
    gains[0] = 1.0f;
    delays[1] = -5;
    delay.setTaps(40, delays, gains);
    EXPECT_EQ(delay.tapCount(), 32);
    feed(6);
    // The longest tap reads the oldest block still in the ring: 96 samples back.
    const float newest = static_cast<float>((fed - 1) * kBlockSize + 1);
    EXPECT_FLOAT_EQ(out[0], newest - 96.0f);

    SampleBlock far;
    delay.readDelayed(far, 1 << 20);
    // Counting from the write position, the limit is the full 128 samples. With 6 blocks fed this
    // is sample 65, the same one the longest tap reached at 161 - 96.
    EXPECT_FLOAT_EQ(far[0], newest + 32.0f - 128.0f);
}

TEST(MultiTapDelay, RoundsTheRingUpAndStaysSilentWithoutOne)
{
    MultiTapDelay delay;
    SampleBlock out, in;
    in.fill(SampleBlock::kFillOnes);
    const int d = 0;
    const float g = 1.0f;
    // The taps are set before there is a ring, and the last check shows that they still apply
    // after allocate().
    delay.setTaps(1, &d, &g);
    EXPECT_EQ(delay.process(out, in), 0);
    EXPECT_EQ(out[3], 0.0f);

    ASSERT_TRUE(delay.allocate(100));
    EXPECT_EQ(delay.size(), 128);
    // A single block is the smallest ring, so a request for 1 sample gives 32, and one processed
    // block brings the write position back to 0.
    ASSERT_TRUE(delay.allocate(1));
    EXPECT_EQ(delay.size(), 32);
    delay.clear();
    EXPECT_EQ(delay.process(out, in), 32);
    EXPECT_EQ(out[3], 1.0f);
    EXPECT_EQ(delay.writePosition(), 0);
}
