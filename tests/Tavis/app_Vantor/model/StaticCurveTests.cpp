/*
 * Checks the compressor's static curve, which maps a key level to an output level, both in
 * natural-log units. The curve follows its input below the knee, a line of the given slope through
 * the threshold above it, and a smooth bend between. Tests build a curve from decibel settings and
 * probe its edges, its block version and its LED comparison.
 */
#include "Tavis/app_Vantor/model/StaticCurve.h"

#include <gtest/gtest.h>

#include "dsp/blocks/BlockOperations.h"

#include <cmath>

namespace
{
StaticCurve makeCurve(float thresholdDb, float slope, bool softKnee)
{
    StaticCurve c;
    c.thresholdDb = thresholdDb;
    c.slope = slope;
    c.softKnee = softKnee;
    // update derives thresholdLn and the knee edges from the fields above, so it has to come after
    // them.
    c.update();
    return c;
}

TEST(StaticCurve, KneeEdgesFollowTheThresholdAndTheKneeWidth)
{
    // a threshold of 1 V is -7 dB, ln(10^(-7/20)) = -0.8059 log units
    const StaticCurve hard = makeCurve(-7.0f, 0.5f, false);
    EXPECT_NEAR(hard.thresholdLn, -0.8059f, 1e-4f);
    // The hard knee still has a small width: 0.125 log units on either side of the threshold.
    EXPECT_NEAR(hard.lowerKnee, -0.9309f, 1e-4f);
    EXPECT_NEAR(hard.upperKnee, -0.6809f, 1e-4f);

    const StaticCurve soft = makeCurve(-7.0f, 0.5f, true);
    // The soft knee reaches 1 log unit to each side.
    EXPECT_NEAR(soft.lowerKnee, -1.8059f, 1e-4f);
    EXPECT_NEAR(soft.upperKnee, 0.1941f, 1e-4f);

    // a steady key of 0.2 (ln -1.61) is below the hard knee but inside the soft one
    const float key = std::log(0.2f);
    EXPECT_EQ(hard.apply(key), key);
    EXPECT_LT(soft.apply(key), key);
}

TEST(StaticCurve, TheKneeJoinsBothLinesWithMatchingValueAndSlope)
{
    for (float slope : {1.0f, 0.5f, 0.05f, 0.0f, -0.5f})
        for (bool soft : {false, true})
        {
            const StaticCurve c = makeCurve(-12.0f, slope, soft);
            const float h = 1e-3f;
            for (float edge : {c.lowerKnee, c.upperKnee})
            {
                // From h below an edge to h above it, the curve should rise by 2h times the slope
                // of the adjoining line: 1 at the lower edge, `slope` at the upper one. With slope
                // 0.5 that is 0.002 and 0.001. A step or a kink at the edge would exceed the
                // tolerance.
                EXPECT_NEAR(c.apply(edge - h),
                            c.apply(edge + h) - (edge == c.lowerKnee ? 2 * h : 2 * h * slope), 2e-5f)
                    << "slope " << slope << " soft " << soft;
            }
            const float above = c.upperKnee + 1.0f;
            EXPECT_NEAR(c.apply(above), c.thresholdLn + (above - c.thresholdLn) * slope, 1e-5f);
        }
}

TEST(StaticCurve, BlockTargetGainIsTheCurveMinusItsInput)
{
    for (bool soft : {false, true})
    {
        const StaticCurve c = makeCurve(-7.0f, 0.3f, soft);
        alignas(16) float d[kBlockSize];
        for (int i = 0; i < kBlockSize; ++i)
            d[i] = -3.0f + 0.12f * static_cast<float>(i); // across both knee edges
        // The expected gains are computed first, because targetGainBlock replaces the levels in d
        // with gains.
        float expected[kBlockSize];
        for (int i = 0; i < kBlockSize; ++i)
            expected[i] = c.apply(d[i]) - d[i];
        c.targetGainBlock(d);
        for (int i = 0; i < kBlockSize; ++i)
            ASSERT_EQ(d[i], expected[i]) << i;
    }
}

TEST(StaticCurve, LedComparisonHasAHysteresisBandAroundTheThreshold)
{
    // A 0 dB threshold is 0 in log units, so the arguments are distances from the threshold. The
    // band reaches 0.4 to each side, and 0 means inside it.
    const StaticCurve c = makeCurve(0.0f, 0.5f, false);
    EXPECT_EQ(c.compareLed(-0.41f), -1);
    EXPECT_EQ(c.compareLed(-0.39f), 0);
    EXPECT_EQ(c.compareLed(0.39f), 0);
    EXPECT_EQ(c.compareLed(0.41f), 1);
}
} // namespace
