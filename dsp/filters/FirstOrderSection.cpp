/*
 * Filters blocks with one pole and one zero and computes the coefficients from an analog prototype
 * or a cutoff. designMatched adjusts the prototype and passes the result to designFromAnalog,
 * while designLowpass writes its bilinear result directly. The designs use sampleRate as it is at
 * the call, so a later rate change has no effect on the coefficients until the section is designed
 * again.
 */
#include "dsp/filters/FirstOrderSection.h"

#include "dsp/maths/Decibels.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;
} // namespace

void FirstOrderSection::processBlock(float* samples) noexcept
{
    process(samples, samples);
}

void FirstOrderSection::process(float* out, const float* in) noexcept
{
    float xPrev = x1;
    float yPrev = y1;
    for (int i = 0; i < kBlockSize; ++i)
    {
        // Read before out[i] is written, which is what lets both pointers name the same buffer.
        const float x = in[i];
        const float y = b0 * x + b1 * xPrev + a1 * yPrev;
        out[i] = y;
        xPrev = x;
        yPrev = y;
    }
    x1 = xPrev;
    y1 = yPrev;
}

float FirstOrderSection::magnitudeAt(float frequencyHz) const noexcept
{
    // |b0 + b1 z^-1|^2 / |1 - a1 z^-1|^2 with 1 - cos w written as 2 sin^2(w/2),
    // in double precision: near DC the plain form cancels to nothing in float.
    const double halfAngle = M_PI * static_cast<double>(frequencyHz) / static_cast<double>(sampleRate);
    const double oneMinusCos = 2.0 * std::sin(halfAngle) * std::sin(halfAngle);
    const double p = b0, q = b1, r = a1;
    // At DC oneMinusCos is 0 and the result is |b0 + b1| / |1 - a1|; at Nyquist it is 2 and the
    // result is |b0 - b1| / |1 + a1|.
    const double numerator = (p + q) * (p + q) - 2.0 * p * q * oneMinusCos;
    const double denominator = (1.0 - r) * (1.0 - r) + 2.0 * r * oneMinusCos;
    return static_cast<float>(std::sqrt(numerator / denominator));
}

void FirstOrderSection::designFromAnalog(float a, float b, float c, float d) noexcept
{
    if (c == 0.0f)
    {
        setIdentity();
        return;
    }
    // Substitutes s = k (1 - z^-1) / (1 + z^-1) and divides by the constant term of the
    // denominator; a1 is negated for the added feedback. For example a = 0, b = d = k, c = 1 gives
    // b0 = b1 = 0.5 and a1 = 0.
    const double k = 2.0 * static_cast<double>(sampleRate);
    const double denominator = static_cast<double>(d) + static_cast<double>(c) * k;
    b0 = static_cast<float>((b + a * k) / denominator);
    b1 = static_cast<float>((b - a * k) / denominator);
    a1 = static_cast<float>((c * k - d) / denominator);
}

AnalogFirstOrder FirstOrderSection::matchAnalogPrototype(float a, float b, float c, float d) const noexcept
{
    const float nyquist = kPi * sampleRate; // rad/s
    // The larger of the DC gain b / d and the high-frequency gain a / c, so c and d must not be
    // zero. Dividing by it normalises the numerator, and m is then the relative magnitude at
    // Nyquist.
    const float peakGain = std::max(b / d, a / c);
    const float an = a / peakGain;
    const float bn = b / peakGain;
    const float m =
        std::sqrt(((nyquist * an) * (nyquist * an) + bn * bn) / ((nyquist * c) * (nyquist * c) + d * d));
    // Corner frequencies in rad/s. A low-pass with a = 0 gets a huge zero through the 1e-8 floor
    // and so ends in the last branch.
    const float zero = bn / (std::fabs(an) < 1e-8f ? 1e-8f : an);
    const float pole = d / c;

    AnalogFirstOrder matched;
    matched.c = 1.0f;
    // A zero at or near DC, as in a high-pass: b = 0 puts it exactly at DC.
    if (zero < 1e-6f)
    {
        const float q = std::max(0.75f, 1.0f - 0.075f * pole / nyquist) * m;
        matched.a = q * peakGain;
        matched.b = 0.0f;
        matched.d = q * pole;
    }
    else if (pole > zero)
    {
        matched.a = m * peakGain;
        matched.b = zero * m * peakGain;
        // Chosen so that matched.b / matched.d equals the original DC gain b / d; the last branch
        // keeps it too.
        matched.d = zero * m / (bn / d);
    }
    else
    {
        // The pole factor is 0.87 for a pole at Nyquist and reaches its floor of 0.35 at five
        // times Nyquist.
        const float t = std::max(0.35f, 1.0f - 0.13f * pole / nyquist);
        matched.a = m * peakGain;
        matched.b = (bn / d) * pole * t * peakGain;
        matched.d = t * pole;
    }
    return matched;
}

void FirstOrderSection::designMatched(float a, float b, float c, float d) noexcept
{
    const AnalogFirstOrder m = matchAnalogPrototype(a, b, c, d);
    // m.c is 1, so the identity case for c == 0 cannot occur here.
    designFromAnalog(m.a, m.b, m.c, m.d);
}

void FirstOrderSection::designLowpass(float frequencyHz) noexcept
{
    // Bilinear form of w / (s + w): equal b0 and b1 put the zero at Nyquist, and the DC gain is 1.
    const double w = static_cast<double>(kTwoPi * frequencyHz);
    const double k = 2.0 * static_cast<double>(sampleRate);
    b0 = b1 = static_cast<float>(w / (w + k));
    a1 = static_cast<float>((k - w) / (k + w));
}

void FirstOrderSection::applyGainDb(float gainDb) noexcept
{
    // Scales the current numerator, so repeated calls add up in dB and a later design discards the
    // gain; the pole stays where it is.
    const float gain = decibelsToGain(gainDb);
    b0 *= gain;
    b1 *= gain;
}

void TimeConstantLowpass::configure(float sampleRate, float seconds) noexcept
{
    timeSeconds = seconds;
    section.sampleRate = sampleRate;
    // The rate has to be set before this design. seconds must be positive; 0.01 gives a cutoff of
    // about 15.9 Hz.
    section.designLowpass(1.0f / (6.283f * seconds));
}
