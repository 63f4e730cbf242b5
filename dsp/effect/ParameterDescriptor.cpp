/*
 * Converts a parameter between a 0..1 position and a value in units, with one formula pair for
 * each curve shape that kind selects. fromNormalised applies the curve without clamping x;
 * toNormalised first clamps the caller's value in place and then inverts the curve. The two cases
 * of a kind belong together: change one alone and a value moves on each round trip.
 */
#include "dsp/effect/ParameterDescriptor.h"

#include <cmath>

namespace
{
constexpr float kSevenNinths = 0.7777778f;
constexpr float kTwoNinths = 0.2222222f;

float linearFrom(float x, float lo, float hi)
{
    return lo + (hi - lo) * x;
}

float linearTo(float v, float lo, float hi)
{
    return (v - lo) / (hi - lo);
}

float logFrom(float x, float lo, float hi)
{
    return lo * std::pow(hi / lo, x);
}

float logTo(float v, float lo, float hi)
{
    return std::log(v / lo) / std::log(hi / lo);
}

// Ties move away from zero: 2.5 gives 3 and -2.5 gives -3.
float roundHalfAwayFromZero(float r)
{
    return r >= 0.0f ? std::trunc(r + 0.5f) : std::trunc(r - 0.5f);
}

// Takes the limits in either order, so a linear row may run downwards from a larger minimum.
void clampBetween(float& v, float a, float b)
{
    const float lo = std::fmin(a, b);
    const float hi = std::fmax(a, b);
    if (v < lo)
        v = lo;
    else if (v > hi)
        v = hi;
}
} // namespace

float ParameterDescriptor::fromNormalised(float x) const
{
    const float lo = minimum;
    const float hi = maximum;

    switch (kind)
    {
    case kLogarithmic:
        return logFrom(x, lo, hi);
    case kStepped:
        return roundHalfAwayFromZero(linearFrom(x, lo, hi));
    case kLinearWithOff:
        return x <= 0.0f ? kOffValue : linearFrom(x, lo, hi);
    case kLogarithmicWithEnds:
        if (x == 0.0f)
            return 0.0f;
        if (x == 1.0f)
            return 1000.0f;
        return logFrom(x, lo, hi);
    // Each half has its own slope. With limits -12 and 6, x = 0.75 gives 3 and x = 0.25 gives -6.
    case kBipolarLinear:
        if (x == 0.5f)
            return 0.0f;
        return x > 0.5f ? 2.0f * hi * (x - 0.5f) : 2.0f * lo * (0.5f - x);
    case kBipolarLogarithmic:
        if (x == 0.5f)
            return 0.0f;
        // Magnitudes start at lo on both sides of the centre: with 1 and 100, x = 0.75 gives 10
        // and x = 0.25 gives -10.
        return x > 0.5f ? lo * std::pow(hi / lo, 2.0f * (x - 0.5f))
                        : -lo * std::pow(hi / lo, 2.0f * (0.5f - x));
    case kReverseLogarithmic:
        // The logarithmic curve mirrored, finest near hi: with 1 and 100, x = 0.5 gives 101 - 10 =
        // 91.
        return (lo + hi) - lo * std::pow(hi / lo, 1.0f - x);
    case kLogarithmicAroundOne:
        if (x == 0.5f)
            return 1.0f;
        // Needs lo below 1 and hi above 1, since each half is a logarithmic curve ending at 1.
        return x < 0.5f ? lo * std::pow(1.0f / lo, 2.0f * x) : std::pow(hi, 2.0f * (x - 0.5f));
    case kTwoSlopesWithOff:
        if (x == 0.0f)
            return kOffValue;
        // The lower half of the travel covers two thirds of the range: from -60 to 0, x = 0.5
        // gives -20 in both formulas.
        return x <= 0.5f ? lo + 4.0f * x * (hi - lo) / 3.0f : lo + 2.0f * (x + 0.5f) * (hi - lo) / 3.0f;
    case kNegativeToPositiveWithOff:
        if (x <= 0.0f)
            return kOffValue;
        // Rises from lo to 0 at x = 7/9, then from 0 to hi over the last 2/9.
        return x < kSevenNinths ? (1.0f - x / kSevenNinths) * lo : (x - kSevenNinths) / kTwoNinths * hi;
    case kThreePositions:
        return x < 0.42f ? 0.0f : (x < 0.58f ? 1.0f : 2.0f);
    case kLinear:
    default:
        return linearFrom(x, lo, hi);
    }
}

float ParameterDescriptor::toNormalised(float& value) const
{
    const float lo = minimum;
    const float hi = maximum;

    switch (kind)
    {
    case kLinear:
    case kBipolarLinear:
        clampBetween(value, lo, hi);
        break;
    case kLinearWithOff:
    case kTwoSlopesWithOff:
    case kNegativeToPositiveWithOff:
        // No lower clamp here, so kOffValue survives and the second switch maps it to position 0.
        if (value > hi)
            value = hi;
        break;
    case kBipolarLogarithmic:
        if (value > hi)
            value = hi;
        else if (value < -hi)
            value = -hi;
        break;
    default:
        if (value < lo)
            value = lo;
        else if (value > hi)
            value = hi;
        break;
    }

    const float v = value;
    switch (kind)
    {
    case kLogarithmic:
    case kLogarithmicWithEnds:
        return logTo(v, lo, hi);
    case kLinearWithOff:
        return v < lo ? 0.0f : linearTo(v, lo, hi);
    case kBipolarLinear:
        return v < 0.0f ? 0.5f - 0.5f * v / lo : 0.5f + 0.5f * v / hi;
    case kBipolarLogarithmic:
        // Magnitudes below lo have no place on the curve and count as the centre.
        if (-lo < v && v < lo)
            return 0.5f;
        return v > 0.0f ? 0.5f + 0.5f * logTo(v, lo, hi) : 0.5f - 0.5f * logTo(-v, lo, hi);
    case kReverseLogarithmic:
        return 1.0f - std::log((lo + hi - v) / lo) / std::log(hi / lo);
    case kLogarithmicAroundOne:
        if (v == 1.0f)
            return 0.5f;
        return v < 1.0f ? 0.5f * std::log(v / lo) / std::log(1.0f / lo)
                        : 0.5f + 0.5f * std::log(v) / std::log(hi);
    case kTwoSlopesWithOff:
        if (v < lo)
            return 0.0f;
        if (v <= lo + 2.0f * (hi - lo) / 3.0f)
            return 3.0f * (v - lo) / (4.0f * (hi - lo));
        return 3.0f * (v - lo) / (2.0f * (hi - lo)) - 0.5f;
    case kNegativeToPositiveWithOff:
        if (v < lo)
            return 0.0f;
        return v <= 0.0f ? (1.0f - v / lo) * kSevenNinths : kSevenNinths + kTwoNinths * v / hi;
    case kLinear:
    case kStepped:
    case kThreePositions:
    default:
        return linearTo(v, lo, hi);
    }
}
