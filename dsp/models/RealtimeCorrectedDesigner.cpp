/*
 * Turns analogue transfer functions in s into digital filter sections. design loads a second-order
 * function into the member work filter, converts it and copies the result out. designThirdOrder
 * splits a cubic by its roots into a quadratic and a linear part, sends the first through design
 * and the second to the first-order section's matched design. Each design overwrites filter_, so
 * two threads must not share one designer.
 */
#include "dsp/models/RealtimeCorrectedDesigner.h"

#include "dsp/maths/PolynomialRoots.h"

#include <cmath>

namespace
{
constexpr double kComplexThreshold = 1e-6;

// Imaginary parts up to the threshold count as rounding error on a real root.
bool isComplex(const double* im, int i)
{
    return std::fabs(im[i]) > kComplexThreshold;
}

int firstComplex(const double* im, int count)
{
    for (int i = 0; i < count; ++i)
        if (isComplex(im, i))
            return i;
    return -1;
}
} // namespace

void RealtimeCorrectedDesigner::design(BiquadSection& section, float sampleRate, float nS2, float nS1,
                                       float nS0, float dS2, float dS1, float dS0) noexcept
{
    // The work filter's arrays are indexed by the power of s, the reverse of the parameter order.
    filter_.analogNum[0] = nS0;
    filter_.analogNum[1] = nS1;
    filter_.analogNum[2] = nS2;
    filter_.analogDen[0] = dS0;
    filter_.analogDen[1] = dS1;
    filter_.analogDen[2] = dS2;
    filter_.designDigital(sampleRate);
    section.b0 = static_cast<float>(filter_.digitalNum[0]);
    section.b1 = static_cast<float>(filter_.digitalNum[1]);
    section.b2 = static_cast<float>(filter_.digitalNum[2]);
    // The section takes its feedback coefficients with the opposite sign to the digital
    // denominator.
    section.a1 = static_cast<float>(-filter_.digitalDen[1]);
    section.a2 = static_cast<float>(-filter_.digitalDen[2]);
}

bool RealtimeCorrectedDesigner::designThirdOrder(BiquadSection& biquad, FirstOrderSection& firstOrder,
                                                 const Polynomial& n, const Polynomial& d) noexcept
{
    const int zeros = n.degree();
    // The degree limits also keep the root finder within the three-element arrays below.
    if (d.degree() != 3 || zeros > 3)
        return false;
    double zeroRe[3] = {}, zeroIm[3] = {}, poleRe[3] = {}, poleIm[3] = {};
    if (!findPolynomialRoots(n, zeroRe, zeroIm) || !findPolynomialRoots(d, poleRe, poleIm))
        return false;
    const float k = n.leading();
    const float g = d.leading();

    double a1, a0, realPole;
    const int complexPole = firstComplex(poleIm, 3);
    if (complexPole >= 0)
    {
        const double re = poleRe[complexPole], im = poleIm[complexPole];
        // The pair re ± j im multiplies out to s^2 - 2 re s + (re^2 + im^2): poles at -1 ± 2j give
        // a1 = 2 and a0 = 5.
        a1 = -2.0 * re;
        a0 = re * re + im * im;
        // Relies on the two members of a pair being neighbours in the root list: a pair starting
        // at 0 leaves the real pole at 2, one starting at 1 leaves it at 0.
        realPole = poleRe[complexPole == 0 ? 2 : 0];
    }
    else
    {
        realPole = poleRe[0];
        a1 = -poleRe[1] - poleRe[2];
        a0 = poleRe[1] * poleRe[2];
    }
    const float q = static_cast<float>(-realPole);

    // The biquad's numerator n2 s^2 + n1 s + n0 and the first-order section's a s + b.
    float n2 = 0.0f, n1 = 0.0f, n0 = 0.0f;
    // The starting numerator makes the first-order section q / (s + q), which has unity gain at
    // DC; the cases with no zeros or two zeros keep it.
    float firstOrderA = 0.0f, firstOrderB = q;
    switch (zeros)
    {
    case 0:
        // The first-order numerator already contributes q, so dividing by it here leaves k as the
        // overall numerator.
        n0 = k / q;
        break;
    case 1:
        n0 = k;
        firstOrderA = 1.0f;
        // The single zero goes to the first-order section as s - z, leaving the biquad a constant
        // numerator.
        firstOrderB = static_cast<float>(-zeroRe[0]);
        break;
    case 2:
    {
        // Both zeros go to the biquad, again divided by q to cancel the first-order numerator.
        const float kq = k / q;
        n2 = kq;
        if (isComplex(zeroIm, 0))
        {
            n1 = static_cast<float>(-2.0 * zeroRe[0]) * kq;
            n0 = static_cast<float>(zeroRe[0] * zeroRe[0] + zeroIm[0] * zeroIm[0]) * kq;
        }
        else
        {
            n1 = static_cast<float>(-zeroRe[0] - zeroRe[1]) * kq;
            n0 = static_cast<float>(zeroRe[0] * zeroRe[1]) * kq;
        }
        break;
    }
    default:
    {
        // A complex pair must stay together in the biquad to keep real coefficients, so the
        // remaining real zero goes to the first-order section. With three real zeros the first one
        // goes there.
        const int i = firstComplex(zeroIm, 3);
        firstOrderA = 1.0f;
        n2 = k;
        if (i >= 0)
        {
            n1 = static_cast<float>(-2.0 * zeroRe[i]) * k;
            n0 = static_cast<float>(zeroRe[i] * zeroRe[i] + zeroIm[i] * zeroIm[i]) * k;
            firstOrderB = static_cast<float>(-zeroRe[i == 0 ? 2 : 0]);
        }
        else
        {
            n1 = static_cast<float>(-zeroRe[1] - zeroRe[2]) * k;
            n0 = static_cast<float>(zeroRe[1] * zeroRe[2]) * k;
            firstOrderB = static_cast<float>(-zeroRe[0]);
        }
        break;
    }
    }

    // The root products describe monic polynomials, so the denominator's leading coefficient g is
    // put back here, once, in the biquad alone.
    design(biquad, biquad.sampleRate, n2, n1, n0, g, g * static_cast<float>(a1), g * static_cast<float>(a0));
    firstOrder.designMatched(firstOrderA, firstOrderB, 1.0f, q);
    return true;
}
