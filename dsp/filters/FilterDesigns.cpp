/*
 * Computes float section coefficients from frequency, gain and Q by writing each filter as an
 * analog ratio in s and passing it to the section's own transform; only the first-order high-pass
 * is worked out in place. The shelves and tilts switch formulas between boost and cut so that
 * reciprocal gains give reciprocal analog responses. Gains close to unity bypass the formulas and
 * set the identity. The section's sampleRate must be set beforehand.
 */
#include "dsp/filters/FilterDesigns.h"

#include "dsp/filters/EqualiserPrototypes.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr float kTwoPi = 6.2831855f;

bool isUnityGain(float gain) noexcept
{
    return std::fabs(gain - 1.0f) < 0.01f;
}

void designEqualiser(BiquadSection& section, float gainDb, const AnalogBiquadPrototype<float>& p) noexcept
{
    if (isEqualiserGainFlat(gainDb))
        section.setIdentity();
    else
        section.designFromAnalog(p.n2, p.n1, p.n0, p.d2, p.d1, p.d0);
}

} // namespace

void designFirstOrderHighpass(FirstOrderSection& section, float frequencyHz) noexcept
{
    const double w = static_cast<double>(kTwoPi * frequencyHz);
    const double k = 2.0 * static_cast<double>(section.sampleRate);
    section.b0 = static_cast<float>(k / (w + k));
    // Taking b1 as the exact negative of the rounded b0 makes the gain at DC exactly zero.
    section.b1 = -section.b0;
    section.a1 = static_cast<float>((k - w) / (k + w));
}

void designFirstOrderLowpassMatched(FirstOrderSection& section, float frequencyHz) noexcept
{
    const float w = 6.283f * frequencyHz;
    section.designMatched(0.0f, w, 1.0f, w);
}

void designFirstOrderLowShelf(FirstOrderSection& section, float frequencyHz, float gain) noexcept
{
    if (isUnityGain(gain))
    {
        section.setIdentity();
        return;
    }
    const float w = kTwoPi * frequencyHz;
    // For a cut x = gain scales both s terms: gain 0.5 gives (0.5 s + 0.5 w) / (0.5 s + w) = (s +
    // w) / (s + 2w), the inverse of the gain 2 result (s + 2w) / (s + w).
    const float x = std::min(gain, 1.0f);
    section.designMatched(x, w * gain, x, w);
}

void designFirstOrderHighShelf(FirstOrderSection& section, float frequencyHz, float gain) noexcept
{
    if (isUnityGain(gain))
    {
        section.setIdentity();
        return;
    }
    float w = kTwoPi * frequencyHz;
    // A cut moves the pole down to gain * w and leaves the zero at w. Gain 0.5 gives 0.5 (s + w) /
    // (s + 0.5 w), the inverse of the gain 2 shelf.
    if (gain <= 1.0f)
        w *= gain;
    section.designMatched(gain, w, 1.0f, w);
}

void designFirstOrderTilt(FirstOrderSection& section, float frequencyHz, float gain) noexcept
{
    if (isUnityGain(gain))
    {
        section.setIdentity();
        return;
    }
    const float r = std::sqrt(gain);
    const float w = kTwoPi * frequencyHz;
    // The analog gain passes through 1 at frequencyHz. For gain 4, r is 2 and the response runs
    // from 0.5 at DC to 2 at high frequencies.
    section.designMatched(r, w, 1.0f, w * r);
}

void designPeak(BiquadSection& section, float gainDb, float frequencyHz, float q) noexcept
{
    designEqualiser(section, gainDb, peakPrototype(gainDb, frequencyHz, q));
}

void designHighShelf(BiquadSection& section, float gainDb, float frequencyHz, float q1, float q2) noexcept
{
    designEqualiser(section, gainDb, highShelfPrototype(gainDb, frequencyHz, q1, q2));
}

void designLowShelf(BiquadSection& section, float gainDb, float frequencyHz, float q1, float q2) noexcept
{
    designEqualiser(section, gainDb, lowShelfPrototype(gainDb, frequencyHz, q1, q2));
}

void designTiltShelf(BiquadSection& section, float gainDb, float frequencyHz, float q1, float q2) noexcept
{
    if (isEqualiserGainFlat(gainDb))
    {
        section.setIdentity();
        return;
    }
    const float w = kTwoPi * frequencyHz;
    const float a = std::pow(10.0f, gainDb / 40.0f);
    const float root = std::sqrt(a);
    // q1 and q2 trade places for a cut, which makes it the exact analog inverse of the boost with
    // the same figures.
    if (a > 1.0f)
        section.designFromAnalog(a, root * w / q1, w * w, 1.0f, root * w / q2, a * w * w);
    else
        section.designFromAnalog(a, root * w / q2, w * w, 1.0f, root * w / q1, a * w * w);
}

void designBandShelf(BiquadSection& section, float f1, float g1, float f2, float g2) noexcept
{
    if (isUnityGain(g1) && isUnityGain(g2))
    {
        section.setIdentity();
        return;
    }
    const float w2 = kTwoPi * f2;
    // In either branch upperPole / upperZero equals g2, and lowerZero / lowerPole below equals g1;
    // the branches only choose which of the two sits at the given frequency. g1 must be above zero
    // because a cut divides w1 by it.
    const float upperPole = g2 >= 1.0f ? w2 : w2 * g2;
    const float upperZero = g2 >= 1.0f ? w2 / g2 : w2;
    const float w1 = kTwoPi * f1;
    const float lowerPole = g1 >= 1.0f ? w1 : w1 / g1;
    const float lowerZero = g1 >= 1.0f ? w1 * g1 : w1;
    // Sets the gain at DC to g1, and n itself works out to g2, the gain at high frequencies. With
    // g1 = 2 and g2 = 0.5: w1 * 0.5 w2 * 2 / (2 w1 * w2) = 0.5.
    const float n = lowerPole * upperPole * g1 / (lowerZero * upperZero);
    section.designFromAnalog(n, (lowerZero + upperZero) * n, n * upperZero * lowerZero, 1.0f,
                             lowerPole + upperPole, lowerPole * upperPole);
}

void splitSecondOrder(FirstOrderSection& first, FirstOrderSection& second, float a, float b, float c, float d,
                      float e, float f) noexcept
{
    // Clamping a negative discriminant to zero makes both roots equal to the real part of the
    // complex pair. The terms are formed in double because they can nearly cancel.
    const double h = std::sqrt(std::max(0.0, double(e) * e - 4.0 * double(d) * f));
    // p1 and p2 are negated roots, as in s + p, and d must not be zero. For s^2 + 5s + 6, h is 1,
    // p1 is 3 and p2 is 2, so first takes the faster pole.
    const auto p1 = static_cast<float>((e + h) / (2.0 * d));
    const auto p2 = static_cast<float>((e - h) / (2.0 * d));
    if (a == 0.0f)
    {
        first.designFromAnalog(b, c, d, p1 * d);
        second.designFromAnalog(0.0f, 1.0f, 1.0f, p2);
        return;
    }
    const double r = std::sqrt(std::max(0.0, double(b) * b - 4.0 * double(a) * c));
    const auto z1 = static_cast<float>((b + r) / (2.0 * a));
    const auto z2 = static_cast<float>((b - r) / (2.0 * a));
    // The factors a and d go into first alone; putting them into second as well would apply the
    // overall gain a / d twice.
    first.designFromAnalog(a, z1 * a, d, p1 * d);
    second.designFromAnalog(1.0f, z2, 1.0f, p2);
}
