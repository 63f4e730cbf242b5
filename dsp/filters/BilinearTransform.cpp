/*
 * Maps analog coefficients to digital ones by expanding each power of s into factors in z^-1, and
 * offers a first-order correction to run on the prototype before that mapping. The bilinear
 * transform sends the Nyquist frequency to infinite s, where a first-order gain is num[1] /
 * den[1], so the correction works by setting that ratio.
 */
#include "dsp/filters/BilinearTransform.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr int kMaxTransformOrder = 5;

// Coefficients of (1 - z^-1)^minusCount (1 + z^-1)^plusCount, ascending.
void expandFactors(int minusCount, int plusCount, double* out) noexcept
{
    const int order = minusCount + plusCount;
    std::fill(out, out + order + 1, 0.0);
    out[0] = 1.0;
    for (int f = 0; f < order; ++f)
    {
        const double sign = f < minusCount ? -1.0 : 1.0;
        // Running downwards keeps out[j - 1] as it was before this factor, so the product builds
        // in place: with one factor of each sign, 1 becomes 1, -1 and then 1, 0, -1.
        for (int j = f + 1; j >= 1; --j)
            out[j] += sign * out[j - 1];
    }
}

// For order 1, a0 + a1 s becomes (a0 + k a1) + (a0 - k a1) z^-1.
void transformPolynomial(double k, const double* analog, double* digital, int order) noexcept
{
    std::fill(digital, digital + order + 1, 0.0);
    double terms[kMaxTransformOrder + 1];
    double kPower = 1.0;
    for (int i = 0; i <= order; ++i)
    {
        expandFactors(i, order - i, terms);
        for (int j = 0; j <= order; ++j)
            digital[j] += analog[i] * kPower * terms[j];
        kPower *= k;
    }
}

// The single-precision constants of the first-order match, widened.
constexpr double kHighpassPull = static_cast<double>(0.075f);
constexpr double kShelfPull = static_cast<double>(0.13f);
constexpr double kShelfFloor = static_cast<double>(0.35f);

} // namespace

void normalizeDigitalCoefficients(double* den, double* num, int order) noexcept
{
    // Copied because the first pass turns den[0] itself into 1.
    const double x = den[0];
    for (int i = 0; i <= order; ++i)
    {
        den[i] /= x;
        num[i] /= x;
    }
}

void bilinearTransform(double sampleRate, const double* analogDen, const double* analogNum,
                       double* digitalDen, double* digitalNum, int order) noexcept
{
    if (order >= 0 && order <= kMaxTransformOrder)
    {
        const double k = 2.0 * sampleRate;
        transformPolynomial(k, analogDen, digitalDen, order);
        transformPolynomial(k, analogNum, digitalNum, order);
    }
    normalizeDigitalCoefficients(digitalDen, digitalNum, order);
}

void correctFirstOrderPrototype(double* den, double* num, double sampleRate) noexcept
{
    const double nyquist = M_PI * sampleRate;
    const bool negativeZeroTerm = num[0] < 0.0;
    double n0 = std::fabs(num[0]);
    double n1 = num[1];
    const double d0 = den[0];
    const double d1 = den[1];

    const double peak = std::max(n0 / d0, n1 / d1);
    n0 /= peak;
    n1 /= peak;
    const double m =
        std::sqrt((n0 * n0 + (n1 * nyquist) * (n1 * nyquist)) / (d0 * d0 + (d1 * nyquist) * (d1 * nyquist)));
    // Keeps the division below finite for a lowpass with num[1] = 0; m already holds the magnitude
    // of the unaltered prototype.
    if (std::fabs(n1) < 1e-8)
        n1 = 1e-8;
    const double zero = n0 / n1;
    const double pole = d0 / d1;

    if (zero < 1e-6)
    {
        // A pole at Nyquist gives the factor 1 - 0.075 = 0.925; higher poles lower it to 0.75 at
        // the least.
        const double q = std::max(0.75, 1.0 - kHighpassPull * pole / nyquist) * m;
        num[1] = q * peak;
        num[0] = 0.0;
        den[0] = q * pole;
    }
    else if (zero < pole)
    {
        num[1] = m * peak;
        num[0] = zero * m * peak;
        // Chosen so that num[0] / den[0], the gain at s = 0, stays what it was.
        den[0] = zero * m / (n0 / d0);
    }
    else
    {
        const double t = std::max(kShelfFloor, 1.0 - kShelfPull * pole / nyquist);
        num[1] = m * peak;
        // t scales num[0] and den[0] alike, so it moves the pole without changing the gain at s =
        // 0.
        num[0] = (n0 / d0) * pole * t * peak;
        den[0] = t * pole;
    }
    den[1] = 1.0;
    if (negativeZeroTerm)
        num[0] = -num[0];
}
