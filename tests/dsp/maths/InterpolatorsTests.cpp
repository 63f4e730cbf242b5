/*
 * Looks up small tables whose results can be worked out by hand, through the interpolator classes
 * and through free functions on the same data. Linear lookups with irregular steps extrapolate
 * past the table, while those with a fixed step hold the end values. Hermite lookups cover the
 * inner points and hold the values found there. Offsets that do not fit an int, NaN included, fall
 * back to the start of the table.
 */
#include "dsp/maths/Interpolators.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace
{

const double kX3[] = {0.0, 1.0, 2.0};
const double kY3[] = {0.0, 10.0, 20.0};
const double kX5[] = {0.0, 1.0, 2.0, 3.0, 4.0};
const double kY5[] = {0.0, 1.0, 2.0, 3.0, 4.0};

struct LookupCase
{
    double x;
    double expected;
};

} // namespace

TEST(LinearRandomStepInterpolator, InterpolatesInsideAndExtrapolatesOutside)
{
    const double x[] = {0.0, 1.0};
    const double y[] = {0.0, 10.0};
    // borrow leaves the arrays with the caller, so they have to outlive the lookup. The slope of
    // 10 carries on outside: x = 2 gives 20 and x = -1 gives -10.
    const LinearRandomStepInterpolator lookup(x, y, 2, BaseInterpolator::borrow);
    for (const LookupCase& c : {LookupCase{2.0, 20.0}, {-1.0, -10.0}, {0.25, 2.5}, {1.0, 10.0}})
    {
        EXPECT_DOUBLE_EQ(lookup.evaluate(c.x), c.expected) << "x = " << c.x;
        EXPECT_DOUBLE_EQ(interpolateLinear(c.x, x, y, 2), c.expected) << "x = " << c.x;
    }
}

TEST(LinearStepInterpolators, HoldTheEndValuesOutsideTheTable)
{
    const LinearUnityStepInterpolator unity(kX3, kY3, 3, BaseInterpolator::borrow);
    const LinearConstantStepInterpolator constant(kX3, kY3, 3, 1.0, BaseInterpolator::borrow);
    for (const LookupCase& c : {LookupCase{5.0, 20.0}, {-0.5, 0.0}, {1.5, 15.0}, {0.0, 0.0}, {2.0, 20.0}})
    {
        EXPECT_DOUBLE_EQ(unity.evaluate(c.x), c.expected) << "x = " << c.x;
        EXPECT_DOUBLE_EQ(constant.evaluate(c.x), c.expected) << "x = " << c.x;
    }
}

TEST(LinearStepInterpolators, OffsetsBeyondTheIntegerRangeReturnTheFirstValue)
{
    const LinearUnityStepInterpolator unity(kX3, kY3, 3, BaseInterpolator::borrow);
    const HermiteUnityStepInterpolator cubic(kX5, kY5, 5, BaseInterpolator::borrow);
    // Even a large positive offset ends at the start of the table, not at its last value as x = 5
    // does above. The cubic falls back to entry 1, where its curve begins.
    for (double x : {1e12, -1e12, std::numeric_limits<double>::infinity(), std::nan("")})
    {
        EXPECT_EQ(unity.evaluate(x), kY3[0]) << "x = " << x;
        EXPECT_EQ(cubic.evaluate(x), kY5[1]) << "x = " << x;
    }
}

TEST(CheckedFloor, FloorsInRangeAndFlagsEverythingElse)
{
    // INT_MIN flags a result that does not fit, as 3e9 exceeds 2147483647. Negative fractions go
    // down, -2.5 to -3, where a plain cast would give -2.
    const struct
    {
        double d;
        int expected;
    } cases[] = {
        {2.5, 2}, {0.0, 0}, {-0.5, -1}, {-2.5, -3}, {3e9, INT_MIN}, {-3e9, INT_MIN}, {std::nan(""), INT_MIN}};
    for (const auto& c : cases)
        EXPECT_EQ(checkedFloor(c.d), c.expected) << "d = " << c.d;
}

TEST(LinearConstantStepInterpolator, AZeroStepIsTakenFromTheFirstInterval)
{
    const double x[] = {0.0, 0.5, 1.0};
    const double y[] = {0.0, 1.0, 2.0};
    // A step of 0 is replaced by x[1] - x[0] = 0.5, so 0.75 lies at position 1.5 and reads halfway
    // between 1 and 2.
    const LinearConstantStepInterpolator lookup(x, y, 3, 0.0, BaseInterpolator::borrow);
    EXPECT_DOUBLE_EQ(lookup.evaluate(0.75), 1.5);
    EXPECT_DOUBLE_EQ(lookup.evaluate(0.25), 0.5);
}

TEST(HermiteInterpolators, ReproduceALineBetweenTheInnerPointsAndHoldOutside)
{
    const HermiteRandomStepInterpolator random(kX5, kY5, 5, BaseInterpolator::borrow);
    const HermiteUnityStepInterpolator unity(kX5, kY5, 5, BaseInterpolator::borrow);
    const HermiteConstantStepInterpolator constant(kX5, kY5, 5, 1.0, BaseInterpolator::borrow);
    // A tangent needs a neighbour on both sides, so the curve runs from x = 1 to x = 3: 0.5 gives
    // y[1] = 1 and 3.5 gives y[3] = 3.
    for (const LookupCase& c :
         {LookupCase{2.5, 2.5}, {1.25, 1.25}, {0.5, 1.0}, {-3.0, 1.0}, {3.0, 3.0}, {3.5, 3.0}, {9.0, 3.0}})
    {
        EXPECT_NEAR(random.evaluate(c.x), c.expected, 1e-12) << "x = " << c.x;
        EXPECT_NEAR(unity.evaluate(c.x), c.expected, 1e-12) << "x = " << c.x;
        EXPECT_NEAR(constant.evaluate(c.x), c.expected, 1e-12) << "x = " << c.x;
        EXPECT_NEAR(interpolateHermite(c.x, kX5, kY5, 5), c.expected, 1e-12) << "x = " << c.x;
    }
}

TEST(HermiteInterpolators, FollowTheCatmullRomSegmentOnCurvedData)
{
    const double y[] = {0.0, 1.0, 4.0, 9.0, 16.0};
    const HermiteRandomStepInterpolator lookup(kX5, y, 5, BaseInterpolator::borrow);
    // Catmull-Rom reproduces quadratics exactly only at the knots; in between it
    // equals the four-point cubic.
    EXPECT_DOUBLE_EQ(lookup.evaluate(2.0), 4.0);
    EXPECT_DOUBLE_EQ(lookup.evaluate(1.5), interpolateCubic(1.5, 1.0, 2.0, 0.0, 1.0, 4.0, 9.0));
    EXPECT_NEAR(lookup.evaluate(1.5), 2.25, 0.2);
}

TEST(Interpolators, OwnershipModesCopyOrReleaseTheArrays)
{
    {
        // These arrays come from new[] because the lookup releases them. The test must not delete
        // them itself.
        auto* x = new double[3]{0.0, 1.0, 2.0};
        auto* y = new double[3]{0.0, 10.0, 20.0};
        const LinearRandomStepInterpolator lookup(x, y, 3, BaseInterpolator::copyAndFree);
        EXPECT_NE(lookup.xs(), x); // the originals are gone (checked by ASan builds)
        EXPECT_DOUBLE_EQ(lookup.evaluate(1.5), 15.0);
    }
    {
        double x[] = {0.0, 1.0, 2.0};
        double y[] = {0.0, 10.0, 20.0};
        const LinearRandomStepInterpolator lookup(x, y, 3, BaseInterpolator::copy);
        // A private copy is unaffected by this write. A shared array would give (10 + 1000) / 2 =
        // 505.
        y[2] = 1000.0;
        EXPECT_DOUBLE_EQ(lookup.evaluate(1.5), 15.0);
    }
    {
        auto* x = new double[3]{0.0, 1.0, 2.0};
        auto* y = new double[3]{0.0, 10.0, 20.0};
        const LinearRandomStepInterpolator lookup(x, y, 3, BaseInterpolator::adopt);
        EXPECT_EQ(lookup.ys(), y);
    }
}

TEST(FindFourPointNeighbourhood, ClampsTheIndicesToTheTableInEverySearchMode)
{
    const double xs[] = {0.0, 0.5, 1.0, 1.5, 2.0};
    // A segment starting at i yields i - 1 to i + 2, clamped to 0..4: for 1.9 the step search
    // finds 3, and 2, 3, 4, 5 becomes 2, 3, 4, 4. unityStep takes the spacing as 1 whatever xs
    // holds, so 1.2 gives i = 1 although it lies between xs[2] and xs[3]. For 1e15 the index
    // overflows and all four become 0.
    const struct
    {
        double x;
        SegmentSearch search;
        int indices[4];
    } cases[] = {
        {0.7, SegmentSearch::binarySearch, {0, 1, 2, 3}},  {0.7, SegmentSearch::constantStep, {0, 1, 2, 3}},
        {-5.0, SegmentSearch::binarySearch, {0, 0, 1, 2}}, {1.9, SegmentSearch::constantStep, {2, 3, 4, 4}},
        {1.2, SegmentSearch::unityStep, {0, 1, 2, 3}},     {1e15, SegmentSearch::unityStep, {0, 0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        double values[4];
        int indices[4];
        findFourPointNeighbourhood(c.x, xs, 5, values, indices, c.search);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(indices[i], c.indices[i]) << "x = " << c.x << ", entry " << i;
            EXPECT_EQ(values[i], xs[indices[i]]);
        }
    }
}
