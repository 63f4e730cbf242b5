/*
 * Splits an analog transfer function of order three or four into low-order sections by way of its
 * roots. Numerator and denominator roots are collected in two lists and regrouped into
 * real-coefficient factors, which go to the section designers together with the overall gain. The
 * fourth-order path consumes its lists from the front, one factor per section; the third-order
 * path picks roots by position and places the zeros according to their number. Order checks and
 * root searches finish before any section is written.
 */
#include "dsp/filters/AnalogSectionDesigns.h"

#include "dsp/filters/CorrectedBiquadDesigns.h"
#include "dsp/maths/PolynomialRoots.h"

#include <cmath>
#include <utility>

namespace
{

// An absolute limit, not relative to the root's size. A root at or below it counts as real and its
// imaginary part is dropped.
constexpr double kComplexThreshold = 1e-6;

// Roots of one or two polynomials, the second appended behind the first.
struct RootList
{
    double re[2 * Polynomial::kCapacity] = {};
    double im[2 * Polynomial::kCapacity] = {};
    int count = 0;

    bool append(const Polynomial& p) noexcept
    {
        const bool converged = findPolynomialRoots(p, re + count, im + count);
        // The count advances even after a failed search, so the entries are usable only when the
        // result is true.
        count += p.degree();
        return converged;
    }

    bool isComplex(int i) const noexcept { return std::fabs(im[i]) > kComplexThreshold; }

    int firstComplex() const noexcept
    {
        for (int i = 0; i < count; ++i)
            if (isComplex(i))
                return i;
        return -1;
    }

    int firstRealAfter(int i) const noexcept
    {
        for (int j = i + 1; j < count; ++j)
            if (!isComplex(j))
                return j;
        return -1;
    }

    // Shifting the tail down keeps the order of the remaining roots, so conjugate partners stay
    // side by side.
    void remove(int i) noexcept
    {
        for (int j = i; j + 1 < count; ++j)
        {
            re[j] = re[j + 1];
            im[j] = im[j + 1];
        }
        --count;
    }

    // Ascending real part; bubble passes from the last pair down, so equal
    // real parts keep their order.
    void sortByRealPart() noexcept
    {
        for (int pass = 0; pass < count; ++pass)
            for (int j = count - 2; j >= 0; --j)
                if (re[j + 1] < re[j])
                {
                    std::swap(re[j], re[j + 1]);
                    std::swap(im[j], im[j + 1]);
                }
    }
};

// The roots of n1 n2 onto zeros and of d1 d2 onto poles, every search run;
// false when one of them did not converge.
bool appendRoots(RootList& zeros, RootList& poles, const Polynomial& n1, const Polynomial& n2,
                 const Polynomial& d1, const Polynomial& d2) noexcept
{
    bool converged = zeros.append(n1);
    converged = zeros.append(n2) && converged;
    converged = poles.append(d1) && converged;
    converged = poles.append(d2) && converged;
    return converged;
}

// s-domain coefficients, highest power first.
struct Quadratic
{
    float c2 = 0.0f;
    float c1 = 0.0f;
    float c0 = 1.0f;
};

// Takes the next group of roots off the list as a monic factor: a conjugate
// pair or two real roots give a quadratic, a single or unpaired real root a
// first-order factor, an empty list the constant 1. The coefficients are
// rounded to float before scaling by gain.
Quadratic takeFactor(RootList& roots, float gain) noexcept
{
    // Branches that leave c2 at its initial zero are how designSection recognises a first-order
    // factor.
    Quadratic q;
    if (roots.count == 0)
    {
        q.c0 = gain;
        return q;
    }
    const double re0 = roots.re[0];
    if (roots.isComplex(0))
    {
        // The roots -1 + 2i and -1 - 2i give s^2 + 2s + 5. The conjugate is taken to sit at index
        // 1, so pairs must be adjacent in the list.
        q.c2 = gain;
        q.c1 = static_cast<float>(-2.0 * re0) * gain;
        q.c0 = static_cast<float>(re0 * re0 + roots.im[0] * roots.im[0]) * gain;
        roots.remove(1);
        roots.remove(0);
        return q;
    }
    // Skips complex pairs in between: for -3, -2 + i, -2 - i, -1 the partner of -3 is -1, giving
    // s^2 + 4s + 3 and leaving the pair for the next call.
    const int partner = roots.firstRealAfter(0);
    if (partner < 0)
    {
        q.c1 = gain;
        q.c0 = static_cast<float>(-re0) * gain;
        roots.remove(0);
        return q;
    }
    const double rePartner = roots.re[partner];
    q.c2 = gain;
    q.c1 = static_cast<float>(-re0 - rePartner) * gain;
    q.c0 = static_cast<float>(re0 * rePartner) * gain;
    // The higher index goes first, because removing index 0 would shift the partner down by one.
    roots.remove(partner);
    roots.remove(0);
    return q;
}

void designSection(BiquadSection& section, const Quadratic& num, const Quadratic& den, bool corrected)
{
    // An exact comparison is enough, as takeFactor never computes c2 for a first-order factor but
    // leaves it at zero.
    if (den.c2 == 0.0f)
    {
        // A first-order denominator: the matched first-order design when the
        // numerator allows it.
        if (num.c2 == 0.0f)
        {
            FirstOrderSection firstOrder;
            firstOrder.sampleRate = section.getSampleRate();
            firstOrder.designMatched(num.c1, num.c0, den.c1, den.c0);
            section.setFromFirstOrder(firstOrder);
            return;
        }
        // A second-order numerator does not fit a first-order section, so this case takes the
        // plain design even when corrected is set.
        section.designFromAnalog(num.c2, num.c1, num.c0, den.c2, den.c1, den.c0);
        return;
    }
    if (corrected)
        designCorrectedBiquad(section, section.getSampleRate(), num.c2, num.c1, num.c0, den.c2, den.c1,
                              den.c0);
    else
        section.designFromAnalog(num.c2, num.c1, num.c0, den.c2, den.c1, den.c0);
}

bool designPair(BiquadSection& first, BiquadSection& second, Polynomial& n1, Polynomial& n2, Polynomial& d1,
                Polynomial& d2, bool corrected)
{
    const int zeros = n1.degree() + n2.degree();
    const int poles = d1.degree() + d2.degree();
    if (poles != 4 || zeros > 4)
        return false;
    // The order check comes first, so a rejected call leaves the polynomials alone; a failed root
    // search below returns with them already rescaled.
    const float ln1 = n1.makeMonic();
    const float ln2 = n2.makeMonic();
    const float ld1 = d1.makeMonic();
    const float ld2 = d2.makeMonic();

    RootList zeroList, poleList;
    if (!appendRoots(zeroList, poleList, n1, n2, d1, d2))
        return false;
    if (corrected)
    {
        zeroList.sortByRealPart();
        poleList.sortByRealPart();
    }

    BiquadSection* sections[] = {&first, &second};
    for (int k = 0; k < 2; ++k)
    {
        // The leading coefficients hold the whole gain, so it is applied once. With only two
        // zeros, section 0 takes both and the second numerator is just this gain.
        const float gain = k == 0 ? 1.0f : (ln1 / ld1) * (ln2 / ld2);
        const Quadratic num = takeFactor(zeroList, gain);
        const Quadratic den = takeFactor(poleList, 1.0f);
        designSection(*sections[k], num, den, corrected);
    }
    return true;
}

} // namespace

bool designCorrectedBiquadPairFromPolynomials(BiquadSection& first, BiquadSection& second, Polynomial& n1,
                                              Polynomial& n2, Polynomial& d1, Polynomial& d2)
{
    return designPair(first, second, n1, n2, d1, d2, true);
}

bool designBiquadPairFromPolynomials(BiquadSection& first, BiquadSection& second, Polynomial& n1,
                                     Polynomial& n2, Polynomial& d1, Polynomial& d2) noexcept
{
    // The plain design allocates nothing, so nothing can throw.
    return designPair(first, second, n1, n2, d1, d2, false);
}

bool designBiquadPairFromAnalog(BiquadSection& first, BiquadSection& second, Polynomial& n,
                                Polynomial& d) noexcept
{
    // Two separate constants, because the callee takes non-const references and rescales each
    // polynomial in place.
    Polynomial one(1.0f), alsoOne(1.0f);
    return designBiquadPairFromPolynomials(first, second, n, one, d, alsoOne);
}

bool designBiquadAndFirstOrderFromPolynomials(BiquadSection& biquad, FirstOrderSection& firstOrder,
                                              const Polynomial& n1, const Polynomial& n2,
                                              const Polynomial& d1, const Polynomial& d2, bool corrected)
{
    const int zeros = n1.degree() + n2.degree();
    if (d1.degree() + d2.degree() != 3 || zeros > 3)
        return false;
    RootList zeroList, poleList;
    if (!appendRoots(zeroList, poleList, n1, n2, d1, d2))
        return false;
    // Roots carry no gain and these polynomials are not rescaled, so k goes into the biquad
    // numerator and g into its denominator.
    const float k = n1.leading() * n2.leading();
    const float g = d2.leading() * d1.leading();

    // The conjugate pair (or the last two real poles) for the biquad, the
    // remaining real pole for the first-order section.
    double a1, a0, realPole;
    const int complexPole = poleList.firstComplex();
    if (complexPole >= 0)
    {
        const double re = poleList.re[complexPole], im = poleList.im[complexPole];
        a1 = -2.0 * re;
        a0 = re * re + im * im;
        // The pair is adjacent among three poles, so the real one is at an end: index 2 when the
        // pair starts at 0, otherwise index 0.
        realPole = poleList.re[complexPole == 0 ? 2 : 0];
    }
    else
    {
        realPole = poleList.re[0];
        a1 = -poleList.re[1] - poleList.re[2];
        a0 = poleList.re[1] * poleList.re[2];
    }
    const float q = static_cast<float>(-realPole);

    Quadratic num;
    // The starting value q / (s + q) has gain 1 at s = 0. It is kept for zero or two zeros, where
    // the k / q in the biquad cancels the q.
    float firstOrderA = 0.0f, firstOrderB = q; // numerator a s + b of the first-order section
    const double* re = zeroList.re;
    const double* im = zeroList.im;
    switch (zeros)
    {
    case 0:
        // With k = 6 and the real pole at -2, q is 2 and the numerator 3; 3 * 2 / (s + 2) gives
        // back 6 / (s + 2).
        num = {0.0f, 0.0f, k / q};
        break;
    case 1:
        num = {0.0f, 0.0f, k};
        firstOrderA = 1.0f;
        firstOrderB = static_cast<float>(-re[0]);
        break;
    case 2:
    {
        const float kq = k / q;
        if (zeroList.isComplex(0))
            num = {kq, static_cast<float>(-2.0 * re[0]) * kq,
                   static_cast<float>(re[0] * re[0] + im[0] * im[0]) * kq};
        else
            num = {kq, static_cast<float>(-re[0] - re[1]) * kq, static_cast<float>(re[0] * re[1]) * kq};
        break;
    }
    default:
    {
        // The first-order section needs a real zero, so a conjugate pair goes whole to the biquad.
        // Of three real zeros, the first in the list goes to the first-order section.
        const int i = zeroList.firstComplex();
        firstOrderA = 1.0f;
        if (i >= 0)
        {
            num = {k, static_cast<float>(-2.0 * re[i]) * k,
                   static_cast<float>(re[i] * re[i] + im[i] * im[i]) * k};
            firstOrderB = static_cast<float>(-re[i == 0 ? 2 : 0]);
        }
        else
        {
            num = {k, static_cast<float>(-re[1] - re[2]) * k, static_cast<float>(re[1] * re[2]) * k};
            firstOrderB = static_cast<float>(-re[0]);
        }
        break;
    }
    }

    const Quadratic den{g, g * static_cast<float>(a1), g * static_cast<float>(a0)};
    designSection(biquad, num, den, corrected);
    firstOrder.designMatched(firstOrderA, firstOrderB, 1.0f, q);
    return true;
}

bool BiquadSection::setFromAnalogPolynomials(FirstOrderSection& firstOrder, const Polynomial& n,
                                             const Polynomial& d)
{
    // One shared constant suffices here, since the callee takes const references.
    const Polynomial one(1.0f);
    return designBiquadAndFirstOrderFromPolynomials(*this, firstOrder, n, one, d, one, true);
}
