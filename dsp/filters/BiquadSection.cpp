/*
 * Runs biquads over blocks of samples and computes their coefficients from analog prototypes. Most
 * designs substitute s = k (z - 1) / (z + 1) with k twice the sample rate, either directly or
 * through designFromAnalog; others multiply two first-order sections or solve for a peak with a
 * set Nyquist gain. The sample rate has to be set before a design, because a later change does not
 * recompute the coefficients. Designs leave the sample history alone, so filtering continues from
 * it with the new response.
 */
#include "dsp/filters/BiquadSection.h"

#include "dsp/maths/Decibels.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace
{
constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;
} // namespace

void BiquadSection::processBlock(float* samples) noexcept
{
    process(samples, samples);
}

void BiquadSection::process(float* out, const float* in) noexcept
{
    // The history lives in locals during the loop and is written back once at the end, so the next
    // block continues where this one stopped.
    float xa = x1, xb = x2, ya = y1, yb = y2;
    for (int i = 0; i < kBlockSize; ++i)
    {
        // The input is read before out[i] is written, which is what lets out and in be the same
        // buffer.
        const float x = in[i];
        const float y = (b0 * x + b1 * xa + b2 * xb + a2 * yb) + a1 * ya;
        out[i] = y;
        xb = xa;
        xa = x;
        yb = ya;
        ya = y;
    }
    x1 = xa;
    x2 = xb;
    y1 = ya;
    y2 = yb;
}

float BiquadSection::magnitudeAt(float frequencyHz) const noexcept
{
    const double w = 2.0 * M_PI * static_cast<double>(frequencyHz) / static_cast<double>(sampleRate);
    const std::complex<double> z = std::polar(1.0, w);
    // Both polynomials are multiplied by z^2, which cancels in the quotient, so no negative powers
    // are needed. The feedback terms are subtracted because they are stored with the added sign.
    const std::complex<double> numerator = (double(b0) * z + double(b1)) * z + double(b2);
    const std::complex<double> denominator = (z - double(a1)) * z - double(a2);
    return static_cast<float>(std::abs(numerator / denominator));
}

void BiquadSection::designFromAnalog(float nS2, float nS1, float nS0, float dS2, float dS1,
                                     float dS0) noexcept
{
    const double k = 2.0 * static_cast<double>(sampleRate);
    const double kk = k * k;
    const double n2 = nS2, n1 = nS1, n0 = nS0, d2 = dS2, d1 = dS1, d0 = dS0;
    // The z^2 coefficient of the transformed denominator; dividing by it makes the leading term 1,
    // so it must not be 0. The feedback lines below carry the opposite sign of the polynomial's
    // own coefficients.
    const double denominator = d0 + d2 * kk + d1 * k;
    b0 = static_cast<float>((n0 + n2 * kk + n1 * k) / denominator);
    b1 = static_cast<float>(2.0 * (n0 - n2 * kk) / denominator);
    b2 = static_cast<float>((n0 + n2 * kk - n1 * k) / denominator);
    a1 = static_cast<float>(2.0 * (d2 * kk - d0) / denominator);
    a2 = static_cast<float>((d1 * k - d0 - d2 * kk) / denominator);
}

void BiquadSection::designLowpass(float frequencyHz, float damping) noexcept
{
    const double w = static_cast<double>(kTwoPi * frequencyHz);
    const double k = 2.0 * static_cast<double>(sampleRate);
    const double dkw = static_cast<double>(damping) * k * w;
    const double denominator = k * k + w * w + dkw;
    // The feedforward weights 1, 2, 1 put a double zero at Nyquist, and the gain at DC is 1. With
    // w = k and damping 1 the denominator is 3 k^2, so b0 = 1/3, b1 = 2/3, a1 = 0 and a2 = -1/3.
    b0 = b2 = static_cast<float>(w * w / denominator);
    b1 = static_cast<float>(2.0 * w * w / denominator);
    a1 = static_cast<float>(2.0 * (k * k - w * w) / denominator);
    a2 = static_cast<float>((dkw - k * k - w * w) / denominator);
}

void BiquadSection::designHighpass(float frequencyHz, float damping) noexcept
{
    const double w = static_cast<double>(kTwoPi * frequencyHz);
    const double k = 2.0 * static_cast<double>(sampleRate);
    const double dkw = static_cast<double>(damping) * k * w;
    const double denominator = k * k + w * w + dkw;
    // The weights 1, -2, 1 put a double zero at DC, and the gain at Nyquist is 1. The poles equal
    // those of designLowpass for the same arguments.
    b0 = b2 = static_cast<float>(k * k / denominator);
    b1 = static_cast<float>(-2.0 * k * k / denominator);
    a1 = static_cast<float>(2.0 * (k * k - w * w) / denominator);
    a2 = static_cast<float>((dkw - k * k - w * w) / denominator);
}

void BiquadSection::designNotch(float frequencyHz, float damping) noexcept
{
    const float w = kTwoPi * frequencyHz;
    // The numerator lacks the s term, so it vanishes at s = jw, while the gain is 1 at DC and at
    // Nyquist.
    designFromAnalog(1.0f, 0.0f, w * w, 1.0f, damping * w, w * w);
}

void BiquadSection::designBandpassPrewarped(float lowHz, float highHz) noexcept
{
    const float e = 6.283f * prewarpFrequency(highHz, sampleRate);
    const float l = 6.283f * lowHz;
    // This is e s / ((s + l)(s + e)), whose peak gain is e / (l + e): corners a factor of 9 apart
    // peak at 0.9, not 1.
    designFromAnalog(0.0f, e, 0.0f, 1.0f, l + e, l * e);
}

void BiquadSection::designBoostPeak(float gainDb, float frequencyHz, float q) noexcept
{
    const float g = decibelsToGain(gainDb);
    const float w = kTwoPi * frequencyHz;
    // At s = jw the s^2 and constant terms cancel, leaving g. The denominator does not depend on
    // the gain, so a cut is not the mirror image of the boost by the same number of decibels.
    designFromAnalog(1.0f, g * w / q, w * w, 1.0f, w / q, w * w);
}

// Multiplies (b0 + b1 z^-1) / (1 - a1 z^-1) of both sections. The poles are the two a1 values, so
// their sum is a1 and their negated product a2; poles 0.5 and 0.8 give 1.3 and -0.4.
void BiquadSection::setProduct_(const FirstOrderSection& p, const FirstOrderSection& q) noexcept
{
    b0 = p.b0 * q.b0;
    b1 = p.b1 * q.b0 + p.b0 * q.b1;
    b2 = p.b1 * q.b1;
    a1 = p.a1 + q.a1;
    a2 = -(p.a1 * q.a1);
}

void BiquadSection::designFromFirstOrder(float a, float b, float c, float d, float e, float f, float g,
                                         float h) noexcept
{
    FirstOrderSection p, q;
    // The temporary sections would otherwise design for their own default rate instead of this
    // section's.
    p.sampleRate = q.sampleRate = sampleRate;
    p.designMatched(a, b, c, d);
    q.designMatched(e, f, g, h);
    setProduct_(p, q);
}

void BiquadSection::designFromFirstOrderPlain(float a, float b, float c, float d, float e, float f, float g,
                                              float h) noexcept
{
    FirstOrderSection p, q;
    p.sampleRate = q.sampleRate = sampleRate;
    p.designFromAnalog(a, b, c, d);
    q.designFromAnalog(e, f, g, h);
    setProduct_(p, q);
}

// Requires a nonzero dS2, which the split divides by. For s^2 + 3 s + 2 the root term is 1 and the
// factors are s + 2 and s + 1. Complex roots in either polynomial cannot be split into real
// factors and send the whole prototype to the plain transform.
void BiquadSection::designFromRoots(float nS2, float nS1, float nS0, float dS2, float dS1, float dS0) noexcept
{
    const double gN = double(nS1) * nS1 - 4.0 * double(nS2) * nS0;
    const double gD = double(dS1) * dS1 - 4.0 * double(dS2) * dS0;
    if (gN < 0.0 || gD < 0.0)
    {
        designFromAnalog(nS2, nS1, nS0, dS2, dS1, dS0);
        return;
    }
    // (dS2 s + (dS1 + rD)/2) (s + (dS1 - rD)/(2 dS2)), and the numerator alike.
    const double rD = std::sqrt(gD);
    const auto denominatorFirst = static_cast<float>((dS1 + rD) * 0.5);
    const auto denominatorSecond = static_cast<float>((dS1 - rD) / (2.0 * dS2));

    // With nS2 = 0 the numerator is already first-order: it goes whole into the first factor, and
    // the second gets the constant 1.
    float numeratorFirstS = nS1, numeratorFirstConstant = nS0;
    float numeratorSecondS = 0.0f, numeratorSecondConstant = 1.0f;
    if (nS2 != 0.0f)
    {
        const double rN = std::sqrt(gN);
        numeratorFirstS = nS2;
        numeratorFirstConstant = static_cast<float>((nS1 + rN) * 0.5);
        numeratorSecondS = 1.0f;
        numeratorSecondConstant = static_cast<float>((nS1 - rN) / (2.0 * nS2));
    }
    designFromFirstOrder(numeratorFirstS, numeratorFirstConstant, dS2, denominatorFirst, numeratorSecondS,
                         numeratorSecondConstant, 1.0f, denominatorSecond);
}

void BiquadSection::designFirstOrderAsBiquad(float a, float b, float c, float d) noexcept
{
    FirstOrderSection section;
    section.sampleRate = sampleRate;
    section.designFromAnalog(a, b, c, d);
    b0 = section.b0;
    b1 = section.b1;
    a1 = section.a1;
    b2 = a2 = 0.0f;
}

void BiquadSection::designPeakNyquistMatched(float gainDb, float frequencyHz, float q) noexcept
{
    const double G = decibelsToGain(static_cast<double>(gainDb));
    // At G = 1 the difference G00 below would be 0 and W2 would divide by it. A boost of 0.5 dB
    // has G of about 1.06 and therefore becomes the identity.
    if (std::fabs(G - 1.0) < 0.1)
    {
        setIdentity();
        return;
    }
    const double pi = M_PI;
    const double GG = G * G;
    const double GBGB = GG / 4.0;
    // The centre frequency in radians per sample, where pi is Nyquist; dw is the bandwidth on the
    // same scale.
    const double w0 = 6.283 * static_cast<double>(frequencyHz) / static_cast<double>(sampleRate);
    const double dw = w0 / static_cast<double>(q);

    const double F = std::fabs(GG - GBGB);
    const double F00 = std::fabs(GBGB - 1.0);
    const double detune = (w0 * w0 - pi * pi) * (w0 * w0 - pi * pi);
    const double spread = pi * pi * dw * dw * F00 / F;
    // The squared gain the analog peak has at Nyquist; the digital filter is made to reach this
    // value there instead of falling back to 1.
    const double G1G1 = (detune + GG * spread) / (detune + spread);
    const double G1 = std::sqrt(G1G1);

    const double G00 = std::fabs(GG - 1.0);
    const double G01 = std::fabs(GG - G1);
    const double G11 = std::fabs(GG - G1G1);
    const double F01 = std::fabs(GBGB - G1);
    const double F11 = std::fabs(GBGB - G1G1);

    // The tangents carry centre and bandwidth to the bilinear frequency scale, and the square
    // roots adjust both for a Nyquist gain other than 1.
    const double tanHalf = std::tan(w0 / 2.0);
    const double W2 = std::sqrt(G11 / G00) * tanHalf * tanHalf;
    const double DW = (1.0 + std::sqrt(F00 / F11) * W2) * std::tan(dw / 2.0);

    const double C = F11 * DW * DW - 2.0 * W2 * (F01 - std::sqrt(F00 * F11));
    const double D = 2.0 * W2 * (G01 - std::sqrt(G00 * G11));
    const double A = std::sqrt((C + D) / F);
    const double B = std::sqrt((GG * C + GBGB * D) / F);

    // Dividing by N makes the leading denominator term 1. At z = 1 both polynomials are then 4 W2
    // / N, so the DC gain is 1; at z = -1 they are 4 G1 / N and 4 / N, so the Nyquist gain is G1.
    const double N = 1.0 + W2 + A;
    b0 = static_cast<float>((G1 + W2 + B) / N);
    b1 = static_cast<float>(-2.0 * (G1 - W2) / N);
    b2 = static_cast<float>((G1 - B + W2) / N);
    a1 = static_cast<float>(2.0 * (1.0 - W2) / N);
    a2 = static_cast<float>((A - 1.0 - W2) / N);
}

void BiquadSection::applyGainDb(float gainDb) noexcept
{
    const float gain = decibelsToGain(gainDb);
    // Scaling the feedforward terms leaves the poles alone. Repeated calls accumulate until a new
    // design overwrites the coefficients.
    b0 *= gain;
    b1 *= gain;
    b2 *= gain;
}

void ResonantBandpass::design(float frequencyHz, float damping) noexcept
{
    const double w = static_cast<double>(kTwoPi * frequencyHz);
    const double k = 2.0 * static_cast<double>(sampleRate);
    const double d = static_cast<double>(damping) * k * w;
    const double e = k * k + w * w;
    const double denominator = d + e;
    // With b2 = -b0 the zeros lie at DC and Nyquist. At the centre d cancels between numerator and
    // denominator, so the peak gain is 1 for any damping.
    b0 = static_cast<float>(d / denominator);
    b1 = 0.0f;
    b2 = -b0;
    a1 = static_cast<float>(2.0 * (k * k - w * w) / denominator);
    a2 = static_cast<float>((d - e) / denominator);
}

// Hides the base version rather than overriding it. It is valid only while b1 = 0 and b2 = -b0, so
// arbitrary coefficients must not be loaded before calling it.
void ResonantBandpass::processBlock(float* samples) noexcept
{
    float xa = x1, xb = x2, ya = y1, yb = y2;
    for (int i = 0; i < kBlockSize; ++i)
    {
        const float x = samples[i];
        const float y = (b0 * (x - xb) + a2 * yb) + a1 * ya;
        samples[i] = y;
        // The previous input has no term of its own here, but it still has to be kept because it
        // becomes xb one sample later.
        xb = xa;
        xa = x;
        yb = ya;
        ya = y;
    }
    x1 = xa;
    x2 = xb;
    y1 = ya;
    y2 = yb;
}

float prewarpFrequency(float frequencyHz, float sampleRate) noexcept
{
    // The cap keeps the tangent away from its pole at half the sample rate. At 48000 Hz, 12000 Hz
    // gives tan(pi/4) = 1 and thus about 15279 Hz.
    return std::tan(kPi * std::min(frequencyHz, 0.495f * sampleRate) / sampleRate) * sampleRate / kPi;
}
