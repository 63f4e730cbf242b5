/*
 * Designs and runs first-order and biquad sections whose coefficients and history are kept in
 * double. A design reads sampleRate and writes coefficients; the process methods then filter one
 * block of kBlockSize samples through a shared template loop and store the history for the next
 * block. Changing the rate does not recompute anything, so a design has to follow it. The two
 * second-order builders combine a pair of first-order designs into one biquad.
 */
#include "dsp/filters/DoubleSections.h"

#include "dsp/blocks/BlockOperations.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kHalfTurn = 6.2831855 / 2.0;

// The history is held in locals and written back after the block. Each input sample is read before
// the output at the same index is written, so in and out may be the same buffer.
template <typename Out, typename In>
void runFirstOrder(FirstOrderSectionD& s, Out* out, const In* in) noexcept
{
    double x1 = s.x1, y1 = s.y1;
    for (int n = 0; n < kBlockSize; ++n)
    {
        const double x = in[n];
        const double y = s.b0 * x + s.b1 * x1 + s.a1 * y1;
        x1 = x;
        // The feedback keeps the unrounded double; only the value written to out is narrowed, so
        // float output adds no rounding error to the recursion.
        y1 = y;
        out[n] = static_cast<Out>(y);
    }
    s.x1 = x1;
    s.y1 = y1;
}

// The in-place overloads rely on in[n] being read before out[n] is written. As in the first-order
// loop, y1 and y2 hold the double result even when the samples are float.
template <typename Out, typename In> void runBiquad(BiquadSectionD& s, Out* out, const In* in) noexcept
{
    double x1 = s.x1, x2 = s.x2, y1 = s.y1, y2 = s.y2;
    for (int n = 0; n < kBlockSize; ++n)
    {
        const double x = in[n];
        const double y = (s.b0 * x + s.b1 * x1 + s.b2 * x2 + s.a2 * y2) + s.a1 * y1;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        out[n] = static_cast<Out>(y);
    }
    s.x1 = x1;
    s.x2 = x2;
    s.y1 = y1;
    s.y2 = y2;
}
} // namespace

void FirstOrderSectionD::designBilinear(double a, double b, double c, double d) noexcept
{
    if (c == 0.0)
    {
        setIdentity();
        return;
    }
    // Substituting s = k (1 - z^-1) / (1 + z^-1) and multiplying out gives these sums; a1 has its
    // sign flipped because the section adds it.
    const double k = 2.0 * sampleRate;
    const double den = k * c + d;
    b0 = (k * a + b) / den;
    b1 = (b - k * a) / den;
    a1 = (k * c - d) / den;
}

void FirstOrderSectionD::designMatched(double a, double b, double c, double d) noexcept
{
    // Both exclusions protect a division: d / c places the pole and b / d is the gain at DC.
    if (c == 0.0 || d == 0.0)
    {
        designBilinear(a, b, c, d);
        return;
    }
    // The analog response is evaluated at s = j pi sampleRate, the Nyquist frequency in radians
    // per second.
    const double nyquist = kHalfTurn * sampleRate;
    const double nyquistMagnitude =
        std::sqrt((b * b + (a * nyquist) * (a * nyquist)) / (d * d + (c * nyquist) * (c * nyquist)));
    const double dcGain = b / d;
    // A first-order section is real at the Nyquist frequency; it takes the
    // sign of the analog response's real part there.
    const double realPart = b * d + a * c * nyquist * nyquist;
    const double nyquistGain = realPart < 0.0 ? -nyquistMagnitude : nyquistMagnitude;
    // The pole lies inside the unit circle only while d / c is positive. For d / c = 0.693
    // sampleRate it is 0.5.
    const double pole = std::exp(-(d / c) / sampleRate);
    // H(1) = (b0 + b1) / (1 - pole), H(-1) = (b0 - b1) / (1 + pole).
    const double sum = dcGain * (1.0 - pole);
    const double difference = nyquistGain * (1.0 + pole);
    // Solves the two gain equations for b0 and b1. With a = 0, b = d and a pole of 0.5 the Nyquist
    // gain is about 0.215, so sum = 0.5, difference = 0.323, b0 = 0.412 and b1 = 0.088; at DC
    // (0.412 + 0.088) / 0.5 gives 1.
    b0 = 0.5 * (sum + difference);
    b1 = 0.5 * (sum - difference);
    a1 = pole;
}

float FirstOrderSectionD::magnitudeAt(float frequencyHz) const noexcept
{
    const double w = 2.0 * kHalfTurn * frequencyHz / sampleRate;
    const double c = std::cos(w);
    // Expands |b0 + b1 e^(-jw)|^2 over |1 - a1 e^(-jw)|^2; the minus sign before the last term
    // comes from a1 being stored as added.
    return static_cast<float>(
        std::sqrt((b0 * b0 + b1 * b1 + 2.0 * b0 * b1 * c) / (a1 * a1 + 1.0 - 2.0 * a1 * c)));
}

void FirstOrderSectionD::processFloatFromDouble(float* out, const double* in) noexcept
{
    runFirstOrder(*this, out, in);
}

void FirstOrderSectionD::processDoubleFromFloat(double* out, const float* in) noexcept
{
    runFirstOrder(*this, out, in);
}

void FirstOrderSectionD::processInPlace(double* samples) noexcept
{
    runFirstOrder(*this, samples, samples);
}

void BiquadSectionD::designBilinear(double a, double b, double c, double d, double e, double f) noexcept
{
    const double k = 2.0 * sampleRate;
    // Lower-order prototypes are transformed at their own order: the full
    // form would leave cancelling (1 + z^-1) factors in both polynomials.
    if (a == 0.0 && d == 0.0 && e != 0.0)
    {
        const double den = k * e + f;
        b0 = (k * b + c) / den;
        b1 = (c - k * b) / den;
        a1 = (k * e - f) / den;
        b2 = a2 = 0.0;
        return;
    }
    // With neither s nor s^2 present the section is a plain gain c / f and has no feedback.
    if (a == 0.0 && d == 0.0 && b == 0.0 && e == 0.0)
    {
        b0 = c / f;
        b1 = b2 = a1 = a2 = 0.0;
        return;
    }
    const double kk = k * k;
    const double den = kk * d + k * e + f;
    b0 = (kk * a + k * b + c) / den;
    b1 = 2.0 * (c - kk * a) / den;
    b2 = (kk * a - k * b + c) / den;
    // Both feedback coefficients are the negated z^-1 and z^-2 terms of the transformed
    // denominator, since runBiquad adds them.
    a1 = 2.0 * (kk * d - f) / den;
    a2 = (k * e - kk * d - f) / den;
}

std::complex<double> BiquadSectionD::responseAt(float frequencyHz) const noexcept
{
    const double w = 2.0 * kHalfTurn * frequencyHz / sampleRate;
    const std::complex<double> z1(std::cos(w), -std::sin(w));
    const std::complex<double> z2(std::cos(2.0 * w), -std::sin(2.0 * w));
    return (b0 + b1 * z1 + b2 * z2) / (1.0 - a1 * z1 - a2 * z2);
}

void BiquadSectionD::processFloatFromDouble(float* out, const double* in) noexcept
{
    runBiquad(*this, out, in);
}

void BiquadSectionD::processDoubleFromFloat(double* out, const float* in) noexcept
{
    runBiquad(*this, out, in);
}

void BiquadSectionD::processInPlace(double* samples) noexcept
{
    runBiquad(*this, samples, samples);
}

void BiquadSectionD::processInPlace(float* samples) noexcept
{
    runBiquad(*this, samples, samples);
}

// Multiplies the polynomials. (1 - 0.5 z^-1)(1 - 0.8 z^-1) = 1 - 1.3 z^-1 + 0.4 z^-2 gives a1 =
// 1.3 and a2 = -0.4 in the added sign. The history in out is not touched.
BiquadSectionD& designSecondOrderFromPair(const FirstOrderSectionD& first, const FirstOrderSectionD& second,
                                          BiquadSectionD& out) noexcept
{
    out.sampleRate = first.sampleRate;
    out.b0 = first.b0 * second.b0;
    out.b1 = first.b0 * second.b1 + first.b1 * second.b0;
    out.b2 = first.b1 * second.b1;
    out.a1 = first.a1 + second.a1;
    out.a2 = -first.a1 * second.a1;
    return out;
}

BiquadSectionD& designSecondOrderFromRoots(double a, double b, double c, double d, double e, double f,
                                           BiquadSectionD& out) noexcept
{
    const double numeratorDiscriminant = b * b - 4.0 * a * c;
    const double denominatorDiscriminant = e * e - 4.0 * d * f;
    if (numeratorDiscriminant < 0.0 || denominatorDiscriminant < 0.0 || d == 0.0)
        return out;
    // Denominator d (s - p1)(s - p2).
    const double rootD = std::sqrt(denominatorDiscriminant);
    const double p1 = (-e + rootD) / (2.0 * d), p2 = (-e - rootD) / (2.0 * d);
    FirstOrderSectionD first, second;
    // Both factors need out's rate before designMatched runs, and designSecondOrderFromPair copies
    // first's rate back into out.
    first.sampleRate = second.sampleRate = out.sampleRate;
    // Without an s^2 term the numerator has at most one root, so first takes b s + c whole and
    // second is 1 / (s - p2). This also avoids dividing by 2 a.
    if (a == 0.0)
    {
        first.designMatched(b, c, d, -d * p1);
        second.designMatched(0.0, 1.0, 1.0, -p2);
    }
    else
    {
        const double rootN = std::sqrt(numeratorDiscriminant);
        const double z1 = (-b + rootN) / (2.0 * a), z2 = (-b - rootN) / (2.0 * a);
        // The leading coefficients a and d stay in the first factor, leaving second monic. For
        // (s^2 + 3s + 2) / (s^2 + 5s + 6) the factors are (s + 1) / (s + 2) and (s + 2) / (s + 3).
        first.designMatched(a, -a * z1, d, -d * p1);
        second.designMatched(1.0, -z2, 1.0, -p2);
    }
    return designSecondOrderFromPair(first, second, out);
}
