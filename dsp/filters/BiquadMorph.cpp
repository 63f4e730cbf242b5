/*
 * Interpolates between two biquad designs and hands the result to up to two sections and two
 * listeners. A changed endpoint takes effect through dirty: the next morph first runs derive_,
 * which picks one of two methods from the roots and stores what that method needs. With real roots
 * the work goes to two first-order morphs whose outputs are multiplied; otherwise gain, root
 * angles and levels move along exponentials and are turned back into coefficients.
 */
#include "dsp/filters/BiquadMorph.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kRadiusLimit = 0.999f;
constexpr float kMinimumLevel = 1e-5f;
constexpr float kMinimumGain = 1e-7f;
constexpr float kFlushBelow = 1e-7f;

// H(z) = g (1 + c z^-1 + d z^-2) / (1 + l z^-1 + m z^-2).
struct Normalised
{
    float g, c, d, l, m;
};

Normalised normalise(const BiquadCoefficients& s) noexcept
{
    const bool hasNumerator = s.b0 != 0.0f;
    // The feedback signs flip because the section stores them as added terms, while the root
    // formulas need the plain denominator 1 + l z^-1 + m z^-2.
    return {s.b0, hasNumerator ? s.b1 / s.b0 : 0.0f, hasNumerator ? s.b2 / s.b0 : 0.0f, -s.a1, -s.a2};
}

float radiusAngle(float d) noexcept
{
    // The clamp keeps r off 1, where the quotient below divides by zero, and off -1, where the
    // angle would be 0 and its logarithm infinite. With d = 0 the angle is pi/4.
    const float r =
        std::clamp((d >= 0.0f ? 1.0f : -1.0f) * std::sqrt(std::fabs(d)), -kRadiusLimit, kRadiusLimit);
    return std::atan((r + 1.0f) / (1.0f - r));
}

float level(float c, float d) noexcept
{
    // This is the polynomial at z = 1 over four: c = -1.8 and d = 0.81 give 0.0025. The floor
    // keeps the later logarithm finite when a root sits at z = 1.
    return std::max((1.0f + c + d) * 0.25f, kMinimumLevel);
}

float gainMagnitude(float g) noexcept
{
    return std::max(std::fabs(g), kMinimumGain);
}

float flushed(float v) noexcept
{
    return std::fabs(v) < kFlushBelow ? 0.0f : v;
}

// Takes one root of each quadratic, chosen by sign; both discriminants must be non-negative. With
// l = -1.3 and m = 0.4 the root term is 0.3, so sign +1 gives the pole 0.5 and -1 gives 0.8; morph
// recombines them to a1 = 1.3 and a2 = -0.4.
FirstOrderCoefficients factor(float gain, float c, float d, float l, float m, float sign) noexcept
{
    return {gain, gain * (c + sign * std::sqrt(c * c - 4.0f * d)) * 0.5f,
            -(l + sign * std::sqrt(l * l - 4.0f * m)) * 0.5f};
}
} // namespace

void BiquadMorph::init() noexcept
{
    first_.init();
    second_.init();
    a = BiquadCoefficients{};
    b = BiquadCoefficients{};
    // Runs after the endpoints are reset because it reads them. Identity has only zero
    // discriminants, so a fresh object starts on the real-root path.
    derive_();
    dirty = false;
    targets[0] = targets[1] = nullptr;
    listeners[0] = listeners[1] = nullptr;
    context = 0;
}

void BiquadMorph::derive_() noexcept
{
    const Normalised na = normalise(a);
    const Normalised nb = normalise(b);
    const bool realRoots = na.c * na.c - 4.0f * na.d >= 0.0f && na.l * na.l - 4.0f * na.m >= 0.0f &&
                           nb.c * nb.c - 4.0f * nb.d >= 0.0f && nb.l * nb.l - 4.0f * nb.m >= 0.0f;
    if (realRoots)
    {
        realRootPath_ = 1;
        // The whole gain goes into the first factor and the second has gain 1, so the product
        // carries it once. Using the same sign at A and B pairs corresponding roots.
        first_.a = factor(na.g, na.c, na.d, na.l, na.m, 1.0f);
        first_.b = factor(nb.g, nb.c, nb.d, nb.l, nb.m, 1.0f);
        second_.a = factor(1.0f, na.c, na.d, na.l, na.m, -1.0f);
        second_.b = factor(1.0f, nb.c, nb.d, nb.l, nb.m, -1.0f);
        first_.dirty = second_.dirty = true;
        return;
    }
    realRootPath_ = 0;
    const auto path = [](float cA, float dA, float cB, float dB)
    {
        QuadraticPath p;
        p.angleA = radiusAngle(dA);
        p.angleLogRatio = std::log(radiusAngle(dB) / p.angleA);
        p.levelA = level(cA, dA);
        p.levelLogRatio = std::log(level(cB, dB) / p.levelA);
        return p;
    };
    numerator_ = path(na.c, na.d, nb.c, nb.d);
    denominator_ = path(na.l, na.m, nb.l, nb.m);
    // The path moves the gain's magnitude; its sign is the one at A.
    gainA_ = na.g < 0.0f ? -gainMagnitude(na.g) : gainMagnitude(na.g);
    gainLogRatio_ = std::log(gainMagnitude(nb.g) / gainMagnitude(na.g));
}

BiquadCoefficients BiquadMorph::morph(float x) noexcept
{
    if (dirty)
    {
        derive_();
        dirty = false;
    }
    BiquadCoefficients c;
    // On the other path positions 0 and 1 return the endpoints as written, since the clamp and the
    // floors could alter them.
    if (realRootPath_ != 0)
    {
        const FirstOrderCoefficients p = first_.morph(x);
        const FirstOrderCoefficients q = second_.morph(x);
        c.b0 = p.b0 * q.b0;
        c.b1 = p.b0 * q.b1 + p.b1 * q.b0;
        c.b2 = p.b1 * q.b1;
        c.a1 = p.a1 + q.a1;
        c.a2 = -p.a1 * q.a1;
    }
    else if (x == 0.0f)
        c = a;
    else if (x == 1.0f)
        c = b;
    else
    {
        // Start value times exp(x * log ratio) moves geometrically: halfway between 0.01 and 0.04
        // lies 0.02.
        const float g = gainA_ * std::exp(x * gainLogRatio_);
        const float tn = std::tan(numerator_.angleA * std::exp(x * numerator_.angleLogRatio));
        // Inverts radiusAngle: the tangent is (r + 1) / (1 - r), so a tangent of 3 gives r = 0.5.
        // The squared radius with its sign is then the last coefficient.
        const float r = (tn - 1.0f) / (tn + 1.0f);
        c.b2 = (r >= 0.0f ? 1.0f : -1.0f) * g * r * r;
        const float ln = numerator_.levelA * std::exp(x * numerator_.levelLogRatio);
        // Solves the level for the middle coefficient, c = 4 level - 1 - d, scaled by the gain; b2
        // already holds g d and must be computed first.
        c.b1 = (4.0f * ln - 1.0f) * g - c.b2;
        c.b0 = g;
        const float td = std::tan(denominator_.angleA * std::exp(x * denominator_.angleLogRatio));
        const float u = (td - 1.0f) / (td + 1.0f);
        c.a2 = u >= 0.0f ? -u * u : u * u;
        const float ld = denominator_.levelA * std::exp(x * denominator_.levelLogRatio);
        c.a1 = -(4.0f * ld - 1.0f) - c.a2;
    }
    c.b0 = flushed(c.b0);
    c.b1 = flushed(c.b1);
    c.b2 = flushed(c.b2);
    c.a1 = flushed(c.a1);
    c.a2 = flushed(c.a2);
    for (BiquadSection* target : targets)
        if (target != nullptr)
            target->setCoefficients(c);
    for (BiquadMorphListener* listener : listeners)
        if (listener != nullptr)
            listener->biquadMorphed(context, c);
    return c;
}
