/*
 * Pins down how a descriptor maps a position from 0 to 1 to a value in units and back, one kind of
 * curve at a time. Two case tables feed the parameterised tests, one per direction, and row turns
 * the kind and range of a case into a descriptor. The backward direction also clamps the caller's
 * value in place. A last test chains both directions and expects the starting position again.
 */
#include "dsp/effect/ParameterDescriptor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace
{
using K = ParameterDescriptor::Kind;

ParameterDescriptor row(int kind, float lo, float hi)
{
    // Only the kind and the range vary between cases; the remaining fields are fixed fillers.
    return {kind, lo, hi, 0, "p", nullptr};
}

struct FromCase
{
    int kind;
    float lo, hi, x, expected;
};

std::ostream& operator<<(std::ostream& os, const FromCase& c)
{
    // Printed by GoogleTest when a case fails, so it names the inputs and leaves the expected
    // value to the assertion.
    return os << "kind " << c.kind << " [" << c.lo << ", " << c.hi << "] x=" << c.x;
}

class FromNormalised : public ::testing::TestWithParam<FromCase>
{
};

TEST_P(FromNormalised, GivesTheValueInUnits)
{
    const auto& c = GetParam();
    // The tolerance grows with the result: 1e-4 around 0, but about 0.1 at 1000, where float
    // rounding is coarser.
    EXPECT_NEAR(row(c.kind, c.lo, c.hi).fromNormalised(c.x), c.expected,
                1e-4f * (1.0f + std::fabs(c.expected)));
}

// Middle positions tell the curves apart. From 1 to 100, position 0.5 gives 10 on the logarithmic
// curve and 1 + 100 - 10 = 91 on the reversed one. The bipolar kinds put 0 at 0.5 and scale each
// half by itself, so -12 to 24 gives 12 at 0.75. The two slopes climb 20 units in the first half
// and 10 in the second. From -48 to 6, 0 sits at 7/9, and half of that gives -24. The value -1000
// stands for off.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, FromNormalised,
    ::testing::Values(
        FromCase{K::kLinear, -20, 20, 0.25f, -10}, FromCase{K::kLogarithmic, 0.01f, 3, 0, 0.01f},
        FromCase{K::kLogarithmic, 0.01f, 3, 1, 3}, FromCase{K::kLogarithmic, 1, 100, 0.5f, 10},
        // 1.5 rounds away from zero, 1.48 to the nearest step
        FromCase{K::kStepped, 0, 2, 0.75f, 2}, FromCase{K::kStepped, 0, 2, 0.74f, 1},
        FromCase{K::kStepped, -2, 0, 0.25f, -2}, FromCase{K::kLinearWithOff, 0, 10, 0, -1000},
        FromCase{K::kLinearWithOff, 0, 10, 0.5f, 5}, FromCase{K::kLogarithmicWithEnds, 1, 100, 0, 0},
        FromCase{K::kLogarithmicWithEnds, 1, 100, 1, 1000},
        FromCase{K::kLogarithmicWithEnds, 1, 100, 0.5f, 10}, FromCase{K::kBipolarLinear, -12, 24, 0.5f, 0},
        FromCase{K::kBipolarLinear, -12, 24, 0, -12}, FromCase{K::kBipolarLinear, -12, 24, 0.75f, 12},
        FromCase{K::kBipolarLogarithmic, 1, 100, 0.5f, 0}, FromCase{K::kBipolarLogarithmic, 1, 100, 1, 100},
        FromCase{K::kBipolarLogarithmic, 1, 100, 0, -100},
        FromCase{K::kBipolarLogarithmic, 1, 100, 0.75f, 10}, FromCase{K::kReverseLogarithmic, 1, 100, 0, 1},
        FromCase{K::kReverseLogarithmic, 1, 100, 1, 100}, FromCase{K::kReverseLogarithmic, 1, 100, 0.5f, 91},
        FromCase{K::kLogarithmicAroundOne, 0.1f, 10, 0.5f, 1},
        FromCase{K::kLogarithmicAroundOne, 0.1f, 10, 0, 0.1f},
        FromCase{K::kLogarithmicAroundOne, 0.1f, 10, 1, 10}, FromCase{K::kTwoSlopesWithOff, 0, 30, 0, -1000},
        FromCase{K::kTwoSlopesWithOff, 0, 30, 0.5f, 20}, FromCase{K::kTwoSlopesWithOff, 0, 30, 1, 30},
        FromCase{K::kNegativeToPositiveWithOff, -48, 6, 0, -1000},
        FromCase{K::kNegativeToPositiveWithOff, -48, 6, 0.7777778f, 0},
        FromCase{K::kNegativeToPositiveWithOff, -48, 6, 1, 6},
        FromCase{K::kNegativeToPositiveWithOff, -48, 6, 0.3888889f, -24},
        FromCase{K::kThreePositions, 0, 2, 0.41f, 0}, FromCase{K::kThreePositions, 0, 2, 0.42f, 1},
        FromCase{K::kThreePositions, 0, 2, 0.58f, 2},
        // an unknown kind converts linearly
        FromCase{42, 0, 10, 0.3f, 3}));

struct ToCase
{
    int kind;
    // The value handed in, what it must be after the call, and the position returned. On a linear
    // range from -20 to 20, 30 becomes 20 and gives 1.
    float lo, hi, value, clamped, expected;
};

std::ostream& operator<<(std::ostream& os, const ToCase& c)
{
    return os << "kind " << c.kind << " [" << c.lo << ", " << c.hi << "] v=" << c.value;
}

class ToNormalised : public ::testing::TestWithParam<ToCase>
{
};

TEST_P(ToNormalised, ClampsTheValueInPlaceAndGivesItsPosition)
{
    const auto& c = GetParam();
    // A copy, because toNormalised changes its argument and the case is const.
    float value = c.value;
    const float n = row(c.kind, c.lo, c.hi).toNormalised(value);
    EXPECT_NEAR(value, c.clamped, 1e-5f * (1.0f + std::fabs(c.clamped)));
    EXPECT_NEAR(n, c.expected, 1e-5f);
}

// The cases cover values inside the range, beyond its ends and in the special zones. For the
// bipolar logarithmic kind from 1 to 100, 0.5 is smaller than the lowest magnitude, so it maps to
// the centre 0.5 and stays unclamped, while -500 is cut to -100. For -12 to 24, -6 is half of the
// negative side and gives 0.25.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, ToNormalised,
    ::testing::Values(
        ToCase{K::kLinear, -20, 20, 10, 10, 0.75f}, ToCase{K::kLinear, -20, 20, 30, 20, 1},
        // kinds 0 and 5 accept a range whose ends are swapped
        ToCase{K::kLinear, 20, -20, 30, 20, 0}, ToCase{K::kLinear, 20, -20, -30, -20, 1},
        ToCase{K::kLogarithmic, 0.01f, 3, 0.001f, 0.01f, 0}, ToCase{K::kLogarithmic, 0.01f, 3, 5, 3, 1},
        ToCase{K::kLogarithmic, 1, 100, 10, 10, 0.5f}, ToCase{K::kStepped, 0, 2, 1, 1, 0.5f},
        ToCase{K::kStepped, 0, 2, -1, 0, 0},
        // off passes below the range and maps to 0
        ToCase{K::kLinearWithOff, 0, 10, -1000, -1000, 0}, ToCase{K::kLinearWithOff, 0, 10, 12, 10, 1},
        ToCase{K::kLogarithmicWithEnds, 1, 100, 10, 10, 0.5f},
        ToCase{K::kBipolarLinear, -12, 24, -6, -6, 0.25f}, ToCase{K::kBipolarLinear, -12, 24, 12, 12, 0.75f},
        ToCase{K::kBipolarLinear, -12, 24, -20, -12, 0},
        ToCase{K::kBipolarLogarithmic, 1, 100, 0.5f, 0.5f, 0.5f},
        ToCase{K::kBipolarLogarithmic, 1, 100, 10, 10, 0.75f},
        ToCase{K::kBipolarLogarithmic, 1, 100, -10, -10, 0.25f},
        ToCase{K::kBipolarLogarithmic, 1, 100, -500, -100, 0},
        ToCase{K::kReverseLogarithmic, 1, 100, 91, 91, 0.5f},
        ToCase{K::kLogarithmicAroundOne, 0.1f, 10, 1, 1, 0.5f},
        ToCase{K::kLogarithmicAroundOne, 0.1f, 10, 0.1f, 0.1f, 0},
        ToCase{K::kLogarithmicAroundOne, 0.1f, 10, 10, 10, 1},
        ToCase{K::kTwoSlopesWithOff, 0, 30, -1000, -1000, 0},
        ToCase{K::kTwoSlopesWithOff, 0, 30, 20, 20, 0.5f}, ToCase{K::kTwoSlopesWithOff, 0, 30, 30, 30, 1},
        ToCase{K::kNegativeToPositiveWithOff, -48, 6, -1000, -1000, 0},
        ToCase{K::kNegativeToPositiveWithOff, -48, 6, 0, 0, 0.7777778f},
        ToCase{K::kNegativeToPositiveWithOff, -48, 6, 6, 6, 1},
        ToCase{K::kNegativeToPositiveWithOff, -48, 6, -24, -24, 0.3888889f},
        ToCase{K::kThreePositions, 0, 2, 1, 1, 0.5f}, ToCase{K::kThreePositions, 0, 2, 3, 2, 1}));

TEST(ParameterDescriptor, ContinuousKindsRoundTripThroughTheirNormalisedPosition)
{
    // The stepped and three-position kinds are left out, since many positions share one value
    // there and the way back cannot recover them.
    const ParameterDescriptor rows[] = {row(K::kLinear, -20, 20),
                                        row(K::kLogarithmic, 0.01f, 3),
                                        row(K::kLinearWithOff, 0, 10),
                                        row(K::kLogarithmicWithEnds, 1, 100),
                                        row(K::kBipolarLinear, -12, 24),
                                        row(K::kBipolarLogarithmic, 1, 100),
                                        row(K::kReverseLogarithmic, 1, 100),
                                        row(K::kLogarithmicAroundOne, 0.1f, 10),
                                        row(K::kTwoSlopesWithOff, 0, 30),
                                        row(K::kNegativeToPositiveWithOff, -48, 6)};
    // Runs 0.05 to 0.95. The ends are avoided because some kinds jump there, to -1000 or 1000. The
    // limit 0.999 keeps the position near 1 out, whichever way the repeated additions round.
    for (const auto& r : rows)
        for (float x = 0.05f; x < 0.999f; x += 0.05f)
        {
            // Not const, since toNormalised takes it by reference and may clamp it.
            float value = r.fromNormalised(x);
            EXPECT_NEAR(r.toNormalised(value), x, 2e-5f) << "kind " << r.kind << " x " << x;
        }
}
} // namespace
