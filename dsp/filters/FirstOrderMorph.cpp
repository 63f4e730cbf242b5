/*
 * Turns a position between two first-order designs into one coefficient set and hands it to the
 * attached sections and listeners. Each endpoint pair is reduced to a start value and a
 * logarithmic ratio for zero, pole and gain, which morph then evaluates at the position. These
 * values are cached until dirty is set: an endpoint changed without it shows at positions 0 and 1,
 * while positions between still follow the old path.
 */
#include "dsp/filters/FirstOrderMorph.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kRootLimit = 0.997;
constexpr double kMinimumGain = 1e-7;
constexpr float kFlushBelow = 1e-7f;

double clampedAngle(double v) noexcept
{
    // v = 1 would divide by zero, and v = -1 would give angle 0, which has no usable ratio or
    // logarithm. The clamp keeps angles between about 0.0015 and 1.5693.
    v = std::clamp(v, -kRootLimit, kRootLimit);
    return std::atan((v + 1.0) / (1.0 - v));
}

// b1 / b0; a section without b0 has its zero beyond the clamped range.
double zeroOf(const FirstOrderCoefficients& c) noexcept
{
    if (c.b0 == 0.0f)
        return c.b1 >= 0.0f ? kRootLimit : -kRootLimit;
    return static_cast<double>(c.b1) / c.b0;
}

double gainMagnitude(double g) noexcept
{
    return std::max(std::fabs(g), kMinimumGain);
}

float flushed(double v) noexcept
{
    const float f = static_cast<float>(v);
    return std::fabs(f) < kFlushBelow ? 0.0f : f;
}
} // namespace

void FirstOrderMorph::init() noexcept
{
    a = FirstOrderCoefficients{};
    b = FirstOrderCoefficients{};
    derive_();
    dirty = true;
    setTarget(nullptr);
}

void FirstOrderMorph::setTarget(FirstOrderSection* section) noexcept
{
    targets[0] = section;
    targets[1] = nullptr;
    listeners[0] = listeners[1] = nullptr;
    context = 0;
}

void FirstOrderMorph::derive_() noexcept
{
    // Both quantities are negated z-plane positions: the zero lies at -b1 / b0 and, with added
    // feedback, the pole lies at a1.
    double zA = zeroOf(a), kA = a.b0, pA = -static_cast<double>(a.a1);
    double zB = zeroOf(b), kB = b.b0, pB = -static_cast<double>(b.a1);
    if (a.a1 == 0.0f)
    {
        zA = pA = pB;
        kA = 1.0;
    }
    else if (b.a1 == 0.0f)
    {
        zB = pB = pA;
        kB = 1.0;
    }
    zeroAngleA_ = clampedAngle(zA);
    zeroAngleLogRatio_ = std::log(clampedAngle(zB) / zeroAngleA_);
    poleAngleA_ = clampedAngle(pA);
    poleAngleLogRatio_ = std::log(clampedAngle(pB) / poleAngleA_);
    // The path moves the gain's magnitude; its sign is the one at A.
    gainA_ = kA < 0.0 ? -gainMagnitude(kA) : gainMagnitude(kA);
    gainLogRatio_ = std::log(gainMagnitude(kB) / gainMagnitude(kA));
}

FirstOrderCoefficients FirstOrderMorph::morph(float x) noexcept
{
    if (dirty)
    {
        derive_();
        dirty = false;
    }
    FirstOrderCoefficients c;
    if (x == 0.0f)
        c = a;
    else if (x == 1.0f)
        c = b;
    else
    {
        // Start times exp(x log(end / start)): a gain going from 1 to 4 is 2 at x = 0.5.
        const double k = gainA_ * std::exp(x * gainLogRatio_);
        const double tz = std::tan(zeroAngleA_ * std::exp(x * zeroAngleLogRatio_));
        // Zeros exactly at z = 1 would be moved off it by the clamp; setting b1 = -b0 directly
        // keeps the DC gain at zero along the path.
        const bool zeroAtDc = a.b0 == -a.b1 && b.b0 == -b.b1;
        const double b1 = zeroAtDc ? -k : k * (tz - 1.0) / (tz + 1.0);
        // Undoes the angle mapping with v = (t - 1) / (t + 1); a1 is -v, hence the swapped
        // numerator below.
        const double tp = std::tan(poleAngleA_ * std::exp(x * poleAngleLogRatio_));
        c.b0 = flushed(k);
        c.b1 = flushed(b1);
        c.a1 = flushed((1.0 - tp) / (tp + 1.0));
    }
    for (FirstOrderSection* target : targets)
        if (target != nullptr)
            target->setCoefficients(c);
    // Listeners run last, when the targets already hold the new set.
    for (FirstOrderMorphListener* listener : listeners)
        if (listener != nullptr)
            listener->firstOrderMorphed(context, c);
    return c;
}
