/*
 * Checks a gain that moves towards a target one step at a time, by adding or by multiplying, and
 * the taper curves that map a 0 to 1 control position. A glide is set up by choosing a mode, then
 * a target, then stepping until isMoving() is false. The last step replaces the computed value
 * with the target, so arrival can be compared exactly.
 */
#include "dsp/blocks/GainGlide.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(GainGlide, AdditiveGlideArrivesExactlyAfterItsSteps)
{
    GainGlide g;
    g.setAdditive();
    g.glideTo(2.0f);
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(g.step());
    // A hundred float additions of 0.01 land 7e-7 short of 2; the next step
    // passes the target and snaps to it.
    EXPECT_NEAR(g.current(), 2.0f, 1e-6f);
    EXPECT_TRUE(g.step());
    EXPECT_FALSE(g.isMoving());
    EXPECT_EQ(g.current(), 2.0f);
    // Once arrived, step() reports false and leaves the value alone.
    EXPECT_FALSE(g.step());
}

TEST(GainGlide, MultiplicativeGlideFallsByTheInverseFactorAndSnapsToTheTarget)
{
    GainGlide g;
    g.setMultiplicative();
    g.glideTo(0.5f);
    float expected = 1.0f;
    int steps = 0;
    while (g.isMoving())
    {
        g.step();
        // A falling glide multiplies by kFallFactor, so the test repeats the same float product to
        // follow its rounding.
        expected *= GainGlide::kFallFactor;
        ++steps;
        if (g.isMoving())
        {
            EXPECT_FLOAT_EQ(g.current(), expected);
        }
    }
    EXPECT_EQ(g.current(), 0.5f);
    // ln 2 / ln 1.005 = 138.98: the 139th step would pass 0.5.
    EXPECT_EQ(steps, 139);
}

TEST(GainGlide, FixedStepsDependOnTheFineFlagAndOnlyModeOneIsMultiplicative)
{
    struct Case
    {
        int fine;
        float expected;
    };
    for (const Case& c : {Case{1, 1.01f}, Case{0, 1.001f}})
    {
        GainGlide g;
        // Starting from 1, one fixed step adds 0.01 when the argument is 1 and 0.001 when it is 0.
        g.glideTo(3.0f);
        EXPECT_TRUE(g.stepFixed(c.fine));
        EXPECT_FLOAT_EQ(g.current(), c.expected);
    }
    GainGlide g;
    g.setMultiplicative();
    g.glideTo(3.0f);
    g.stepFixed(0);
    EXPECT_FLOAT_EQ(g.current(), 1.005f);
    // Clearing the mode keeps the target of 3 but leaves no step, so the next step() does not move
    // the value.
    EXPECT_EQ(g.clearMode(), 0);
    g.step(); // additive by a zero step
    EXPECT_FLOAT_EQ(g.current(), 1.005f);
    g.jumpTo(0.25f);
    EXPECT_FALSE(g.isMoving());
    EXPECT_EQ(g.target(), 0.25f);
}

TEST(Tapers, MapTheEndsAndTheMiddle)
{
    struct Case
    {
        float (*taper)(float);
        float x, expected;
    };
    // The exponential tapers follow (b^x - 1) / (b - 1): for b = 15 and x = 0.5 that is (3.873 -
    // 1) / 14 = 0.2052. The Inner variants keep the result between 0.01 and 0.99.
    const Case cases[] = {
        {taperExp15, 0.0f, 0.0f},       {taperExp15, 1.0f, 1.0f},
        {taperExp15, 0.5f, 0.2052f},    {taperExp30, 0.0f, 0.0f},
        {taperExp30, 1.0f, 1.0f},       {taperExp30, 0.5f, (std::sqrt(30.0f) - 1.0f) / 29.0f},
        {taperInner, 0.0f, 0.01f},      {taperInner, 1.0f, 0.99f},
        {taperExp15Inner, 0.0f, 0.01f}, {taperExp15Inner, 1.0f, 0.99f},
        {taperExp30Inner, 0.0f, 0.01f}, {taperExp30Inner, 1.0f, 0.99f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.taper(c.x), c.expected, 1e-4f) << c.x;
}
