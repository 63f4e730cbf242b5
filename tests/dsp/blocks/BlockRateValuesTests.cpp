/*
 * Checks the values that change once per block: a gain that glides exponentially, a linear ramp, a
 * slew limiter and a pair of peak holds. The gain tests depend on call order, because the first
 * smoothTowards call switches setValue from setting the current gain to setting only the target.
 * Expected numbers follow from each rule's step size.
 */
#include "dsp/blocks/BlockRateValues.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(SmoothedGain, ValuesSetBeforeTheFirstBlockApplyAtOnce)
{
    SmoothedGain gain;
    EXPECT_EQ(gain.current(), 0.0f);
    gain.setValue(1.0f);
    EXPECT_EQ(gain.current(), 1.0f);
    // 10^(-6/20) is 0.501187.
    gain.setDb(-6.0f);
    EXPECT_NEAR(gain.current(), 0.501187f, 1e-6f);
    EXPECT_FALSE(gain.isRunning());
}

TEST(SmoothedGain, OnceRunningItGlidesByEightPercentPerBlockAndSnapsToZero)
{
    SmoothedGain gain;
    gain.setValue(1.0f);
    // This call starts the gain running; it already sits on its target, so the result stays 1.
    EXPECT_EQ(gain.smoothTowards(), 1.0f);
    gain.setValue(0.0f);
    EXPECT_EQ(gain.current(), 1.0f);
    EXPECT_EQ(gain.target(), 0.0f);

    EXPECT_FLOAT_EQ(gain.smoothTowards(), 0.92f);
    EXPECT_FLOAT_EQ(gain.smoothTowards(), 0.8464f);

    // Counts the two steps checked above; the limit of 1000 ends the loop if the gain never
    // reaches 0.
    int steps = 2;
    float previous = gain.current();
    while (gain.current() != 0.0f && steps < 1000)
    {
        const float next = gain.smoothTowards();
        ++steps;
        if (next != 0.0f)
            EXPECT_FLOAT_EQ(next, previous * 0.92f);
        else
            EXPECT_LT(previous * 0.92f, 1e-6f) << "snapped to 0 before falling below 1e-6";
        previous = next;
    }
    // 0.92^n < 1e-6 first holds at n = 166.
    EXPECT_EQ(steps, 166);
}

TEST(SmoothedGain, EnableAndScaleMoveOnlyTheTargetSoARunningGainFadesOut)
{
    SmoothedGain gain;
    gain.setValue(0.8f);
    gain.setScale(0.5f);
    // The target is value times scale, 0.8 * 0.5 = 0.4, or 0 while disabled.
    EXPECT_EQ(gain.target(), 0.4f);
    EXPECT_EQ(gain.current(), 0.8f) << "scale never moves the current gain";

    gain.smoothTowards();
    gain.setEnabled(false);
    EXPECT_EQ(gain.target(), 0.0f);
    float previous = gain.current();
    for (int i = 0; i < 20; ++i)
    {
        const float next = gain.smoothTowards();
        EXPECT_LT(next, previous);
        EXPECT_GT(next, previous * 0.9f) << "disabling must not jump";
        previous = next;
    }
    gain.setEnabled(true);
    EXPECT_FLOAT_EQ(gain.target(), 0.4f);

    // The current gain becomes 2 * 0.5 = 1 without a glide, while value() keeps the unscaled 2.
    gain.setImmediate(2.0f);
    EXPECT_EQ(gain.current(), 1.0f) << "immediate values still pass through enable and scale";
    EXPECT_EQ(gain.value(), 2.0f);
}

TEST(RampedValue, RampsFromTheOldValueInThirtyTwoStepsAndEndsOnTheTarget)
{
    RampedValue value;
    value.current = 0.5f;
    const SampleBlock& flat = value.rampTo(0.5f);
    for (int i = 0; i < kBlockSize; ++i)
        EXPECT_EQ(flat[i], 0.5f);

    // Sample i is i/32, so the block starts on the old value and ends one step short of the
    // target. Only current reaches 1, which lets the next block start there without a repeated
    // sample.
    value.current = 0.0f;
    const SampleBlock& ramp = value.rampTo(1.0f);
    EXPECT_EQ(ramp[0], 0.0f);
    EXPECT_FLOAT_EQ(ramp[16], 0.5f);
    EXPECT_FLOAT_EQ(ramp[31], 31.0f / 32.0f);
    EXPECT_FLOAT_EQ(value.current, 1.0f);
}

TEST(SlewLimitedValue, MovesAtMost0Point0002PerStepAndSettlesExactly)
{
    SlewLimitedValue value;
    value.setTarget(0.001f);
    EXPECT_FLOAT_EQ(value.step(), 0.0002f);
    EXPECT_FLOAT_EQ(value.step(), 0.0004f);
    // Five steps of 0.0002 cover 0.001; with seven taken in all, the last ones show that it does
    // not overshoot.
    for (int i = 0; i < 5; ++i)
        value.step();
    EXPECT_EQ(value.value(), 0.001f);

    // The remaining 0.00005 is less than one step, so a single step lands exactly on the target.
    value.setTarget(0.00095f);
    EXPECT_EQ(value.step(), 0.00095f);
}

TEST(PeakPair, BothMaximaFollowBlockPeaksAndAreClearedSeparately)
{
    PeakPair peaks;
    SampleBlock block;
    block.fill(SampleBlock::kFillZeros);
    // A negative sample shows that peaks are taken from magnitudes.
    block[3] = -0.7f;
    peaks.update(block);
    // Clearing one maximum leaves the other: the quieter block then gives 0.2 in first, while
    // second still holds 0.7.
    peaks.first = 0.0f;
    block[3] = 0.2f;
    peaks.update(block);
    EXPECT_EQ(peaks.first, 0.2f);
    EXPECT_EQ(peaks.second, 0.7f);
}
