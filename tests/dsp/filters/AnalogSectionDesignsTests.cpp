/*
 * Checks the functions that turn analog transfer functions of third and fourth order into a
 * cascade of digital sections, either two biquads or a biquad plus a first-order section. Most
 * tests build a polynomial from known factors, run a design on it and compare the sections with
 * ones designed directly from the expected factors. Others multiply the magnitudes of the two
 * sections and compare the product with the polynomial ratio on the imaginary axis. Sections carry
 * their own sample rate, which has to be set before a design runs. Refused orders must return
 * false and leave the marked coefficient as it was.
 */
#include "dsp/filters/AnalogSectionDesigns.h"

#include "dsp/filters/CorrectedBiquadDesigns.h"
#include "dsp/maths/PolynomialRoots.h"

#include "dsp/FilterResponse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace
{

constexpr float kRate = 48000.0f;

// Horner evaluation from the highest power down. coefficient(i) belongs to s^i, whereas the
// constructor takes the highest power first, so Polynomial(1, 2, 3, 4) has coefficient(0) equal to
// 4. The sum runs in double because the fourth powers of audio frequencies span a wide range.
std::complex<double> valueAt(const Polynomial& p, std::complex<double> s)
{
    std::complex<double> v = 0.0;
    for (int i = p.length - 1; i >= 0; --i)
        v = v * s + static_cast<double>(p.coefficient(i));
    return v;
}

// The pair designs take no rate argument, so a section has to hold its rate before it is passed
// in.
BiquadSection sectionAtRate()
{
    BiquadSection s;
    s.sampleRate = kRate;
    return s;
}

// With the plain bilinear transform the digital response at f is the analog
// one at the warped frequency, so the cascade must match it to float precision.
void expectCascadeFollows(const BiquadSection& a, const BiquadSection& b, const Polynomial& n,
                          const Polynomial& d, const char* what)
{
    for (double f : {30.0, 300.0, 1000.0, 5000.0, 15000.0})
    {
        // The warped frequency is 2 fs tan(pi f / fs). At 15 kHz and 48 kHz that is about 143700
        // rad/s rather than 94200, so comparing at 2 pi f would fail at the upper test points.
        const std::complex<double> s(0.0, filter_response::warpedOmega(f, kRate));
        const double expected = std::abs(valueAt(n, s) / valueAt(d, s));
        const double actual = static_cast<double>(a.magnitudeAt(float(f))) * b.magnitudeAt(float(f));
        // The tolerance is relative, so the ratio n / d must not be zero at the test frequencies.
        EXPECT_NEAR(actual / expected, 1.0, 2e-3) << what << " at " << f << " Hz";
    }
}

// Bitwise-equal values are expected because both sides should run the same arithmetic on the same
// roots. A NaN in either section makes the result false.
bool sameCoefficients(const BiquadSection& a, const BiquadSection& b)
{
    return a.b0 == b.b0 && a.b1 == b.b1 && a.b2 == b.b2 && a.a1 == b.a1 && a.a2 == b.a2;
}

} // namespace

TEST(BiquadPairFromPolynomials, PlainDesignTakesThePolesInRootFinderOrder)
{
    // 1 / ((s + 100)(s + 200)(s + 300)(s + 400))
    const Polynomial d =
        Polynomial::multiply(Polynomial(1.0f, 300.0f, 20000.0f), Polynomial(1.0f, 700.0f, 120000.0f));
    // The order in which the finder returns the roots decides which poles share a section, so the
    // expectation is built from its output and not from the factors above.
    double re[7], im[7];
    findPolynomialRoots(d, re, im);

    BiquadSection first = sectionAtRate(), second = sectionAtRate();
    // The design takes its polynomials by mutable reference, so it gets a copy and d stays usable
    // for the response check below.
    Polynomial n(1.0f), dCopy = d;
    ASSERT_TRUE(designBiquadPairFromAnalog(first, second, n, dCopy));

    BiquadSection expectedFirst = sectionAtRate(), expectedSecond = sectionAtRate();
    // Two roots r0 and r1 give (s - r0)(s - r1) = s^2 - (r0 + r1) s + r0 r1, hence the negated sum
    // and the plain product. Roots 0 and 1 go to the first section, 2 and 3 to the second.
    expectedFirst.designFromAnalog(0.0f, 0.0f, 1.0f, 1.0f, float(-re[0] - re[1]), float(re[0] * re[1]));
    expectedSecond.designFromAnalog(0.0f, 0.0f, 1.0f, 1.0f, float(-re[2] - re[3]), float(re[2] * re[3]));
    EXPECT_TRUE(sameCoefficients(first, expectedFirst));
    EXPECT_TRUE(sameCoefficients(second, expectedSecond));
    expectCascadeFollows(first, second, Polynomial(1.0f), d, "four real poles");
}

TEST(BiquadPairFromPolynomials, TheOverallGainLandsInTheSecondSection)
{
    const Polynomial d =
        Polynomial::multiply(Polynomial(1.0f, 2000.0f, 4e6f), Polynomial(1.0f, 600.0f, 9e4f));
    BiquadSection unitFirst = sectionAtRate(), unitSecond = sectionAtRate();
    BiquadSection first = sectionAtRate(), second = sectionAtRate();
    // The two numerators have the same zero at -1 and differ only by the factor 2, so any
    // difference between the designs comes from the gain. Each call needs its own denominator
    // copy.
    Polynomial unit(1.0f, 1.0f), doubled(2.0f, 2.0f), d1 = d, d2 = d;
    ASSERT_TRUE(designBiquadPairFromAnalog(unitFirst, unitSecond, unit, d1));
    ASSERT_TRUE(designBiquadPairFromAnalog(first, second, doubled, d2));
    EXPECT_EQ(doubled.coefficient(1), 1.0f); // the inputs are made monic in place

    EXPECT_TRUE(sameCoefficients(first, unitFirst));
    // Gain scales the numerator only: b0 and b2 double while a1 stays exactly the same.
    EXPECT_FLOAT_EQ(second.b0, 2.0f * unitSecond.b0);
    EXPECT_FLOAT_EQ(second.b2, 2.0f * unitSecond.b2);
    EXPECT_EQ(second.a1, unitSecond.a1);
    expectCascadeFollows(first, second, Polynomial(2.0f, 2.0f), d, "2 (s + 1)");
}

TEST(BiquadPairFromPolynomials, AnUnpairedRealZeroGetsAFirstOrderFactor)
{
    // (s + 500)(s^2 + 400 s + 1e6): the real zero comes first and has no real partner.
    const Polynomial n = Polynomial::multiply(Polynomial(1.0f, 500.0f), Polynomial(1.0f, 400.0f, 1e6f));
    // Both denominator factors have complex poles, so the three zeros must be spread over two
    // complex pole pairs, leaving one section with a single zero.
    const Polynomial d =
        Polynomial::multiply(Polynomial(1.0f, 3000.0f, 9e6f), Polynomial(1.0f, 800.0f, 4e6f));
    BiquadSection first = sectionAtRate(), second = sectionAtRate();
    Polynomial nCopy = n, dCopy = d;
    ASSERT_TRUE(designBiquadPairFromAnalog(first, second, nCopy, dCopy));
    for (float c : {first.b0, first.b1, first.b2, second.b0, second.b1, second.b2})
        EXPECT_TRUE(std::isfinite(c));
    expectCascadeFollows(first, second, n, d, "real zero and a complex pair");
}

TEST(BiquadPairFromPolynomials, CorrectedDesignSortsTheRootsByRealPart)
{
    // Zeros 0, 0, -10 +- 5i: after sorting the complex pair comes first, so the
    // double zero at the origin, (1 - z^-1)^2 in the digital numerator, lands
    // in section 1.
    Polynomial n1(1.0f, 0.0f, 0.0f), n2(1.0f, 20.0f, 125.0f);
    // The origin zeros are passed in the first numerator on purpose: the argument order must not
    // decide the section, only the sorted real parts, -10 before 0.
    Polynomial d1(1.0f, 2000.0f, 4e6f), d2(1.0f, 600.0f, 9e4f);
    BiquadSection first = sectionAtRate(), second = sectionAtRate();
    ASSERT_TRUE(designCorrectedBiquadPairFromPolynomials(first, second, n1, n2, d1, d2));
    // Zeros exactly at the origin give a numerator of the form b0 (1, -2, 1), so exact float
    // comparison holds here.
    EXPECT_EQ(second.b1, -2.0f * second.b0);
    EXPECT_EQ(second.b2, second.b0);
    EXPECT_NE(first.b1, -2.0f * first.b0);
}

TEST(BiquadPairFromPolynomials, RefusesOrdersOutsideFourPoles)
{
    BiquadSection first = sectionAtRate(), second = sectionAtRate();
    // A marker value that shows whether a refused call wrote to the section.
    first.b0 = 0.5f;
    Polynomial n(1.0f), cubic(1.0f, 2.0f, 3.0f, 4.0f);
    EXPECT_FALSE(designBiquadPairFromAnalog(first, second, n, cubic));
    EXPECT_EQ(first.b0, 0.5f);
    EXPECT_EQ(cubic.coefficient(0), 4.0f); // untouched
}

TEST(BiquadAndFirstOrderFromPolynomials, SetFromAnalogPolynomialsSplitsOffTheRealPole)
{
    // s^3 / ((s + 100)(s^2 + 200 s + 20000))
    const Polynomial n(1.0f, 0.0f, 0.0f, 0.0f);
    const Polynomial d = Polynomial::multiply(Polynomial(1.0f, 100.0f), Polynomial(1.0f, 200.0f, 20000.0f));
    // The real pole at -100 and the pair -100 +- 100i have to be recovered from the multiplied-out
    // cubic, which is why the coefficients below are compared within a tolerance.
    BiquadSection biquad = sectionAtRate();
    FirstOrderSection firstOrder;
    firstOrder.sampleRate = kRate;
    ASSERT_TRUE(biquad.setFromAnalogPolynomials(firstOrder, n, d));

    FirstOrderSection expectedFirst;
    expectedFirst.sampleRate = kRate;
    // One of the three origin zeros goes with the real pole, s / (s + 100), and the other two with
    // the complex pair, s^2 / (s^2 + 200 s + 20000).
    expectedFirst.designMatched(1.0f, 0.0f, 1.0f, 100.0f);
    EXPECT_NEAR(firstOrder.b0, expectedFirst.b0, 1e-6f);
    EXPECT_NEAR(firstOrder.b1, expectedFirst.b1, 1e-6f);
    EXPECT_NEAR(firstOrder.a1, expectedFirst.a1, 1e-6f);

    BiquadSection expectedBiquad = sectionAtRate();
    designCorrectedBiquad(expectedBiquad, kRate, 1.0f, 0.0f, 0.0f, 1.0f, 200.0f, 20000.0f);
    EXPECT_NEAR(biquad.b0, expectedBiquad.b0, 1e-5f);
    EXPECT_NEAR(biquad.a1, expectedBiquad.a1, 1e-5f);
    EXPECT_NEAR(biquad.a2, expectedBiquad.a2, 1e-5f);
}

TEST(BiquadAndFirstOrderFromPolynomials, FollowsTheThirdOrderResponseForEveryZeroCount)
{
    // The leading coefficient is 2, so the design must also carry the normalising factor into the
    // gain. The real pole is at -300.
    const Polynomial d = Polynomial::multiply(Polynomial(2.0f, 600.0f), Polynomial(1.0f, 3000.0f, 2.5e7f));
    // Zero counts 0 to 3. The second entry, 3 (s + 300), cancels the real pole and leaves 1.5 /
    // (s^2 + 3000 s + 2.5e7).
    const Polynomial numerators[] = {
        Polynomial(5e7f),
        Polynomial(3.0f, 900.0f),
        Polynomial(1.0f, 100.0f, 1e6f),
        Polynomial::multiply(Polynomial(1.0f, 50.0f), Polynomial(1.0f, 20.0f, 4e4f)),
    };
    for (const Polynomial& n : numerators)
    {
        BiquadSection biquad = sectionAtRate();
        FirstOrderSection firstOrder;
        firstOrder.sampleRate = kRate;
        ASSERT_TRUE(designBiquadAndFirstOrderFromPolynomials(biquad, firstOrder, n, Polynomial(1.0f), d,
                                                             Polynomial(1.0f), false));
        // The first-order section is Nyquist-matched, not plain, so compare at
        // low frequencies where both transforms agree with the analog response.
        for (double f : {20.0, 100.0, 500.0})
        {
            // No warping is applied here: at 500 Hz and 48 kHz the bilinear shift is only about
            // 0.04 %, far inside the 2 % tolerance.
            const std::complex<double> s(0.0, 2.0 * M_PI * f);
            const double expected = std::abs(valueAt(n, s) / valueAt(d, s));
            const double actual = double(biquad.magnitudeAt(float(f))) * firstOrder.magnitudeAt(float(f));
            EXPECT_NEAR(actual / expected, 1.0, 0.02) << n.degree() << " zeros at " << f << " Hz";
        }
    }
}

TEST(BiquadAndFirstOrderFromPolynomials, ThreeRealPolesGiveTheFirstToTheFirstOrderSection)
{
    // The quadratic factors into (s + 200)(s + 3000), so all three poles are real and the choice
    // of the first-order pole depends on the order of the root finder.
    const Polynomial d = Polynomial::multiply(Polynomial(1.0f, 10.0f), Polynomial(1.0f, 3200.0f, 600000.0f));
    double re[7], im[7];
    findPolynomialRoots(d, re, im);
    BiquadSection biquad = sectionAtRate();
    FirstOrderSection firstOrder, expected;
    firstOrder.sampleRate = expected.sampleRate = kRate;
    ASSERT_TRUE(designBiquadAndFirstOrderFromPolynomials(biquad, firstOrder, Polynomial(1.0f),
                                                         Polynomial(1.0f), d, Polynomial(1.0f), false));
    // The first-order section is q / (s + q), with unity gain at DC, so the remaining gain of the
    // transfer function has to sit in the biquad.
    const float q = float(-re[0]);
    expected.designMatched(0.0f, q, 1.0f, q);
    EXPECT_EQ(firstOrder.a1, expected.a1);
    EXPECT_EQ(firstOrder.b0, expected.b0);
}

TEST(BiquadAndFirstOrderFromPolynomials, RefusesAnythingButThreePoles)
{
    BiquadSection biquad = sectionAtRate();
    FirstOrderSection firstOrder;
    // Marker that must survive both refusals below: first two poles, then three poles under four
    // zeros.
    biquad.b0 = 0.25f;
    EXPECT_FALSE(designBiquadAndFirstOrderFromPolynomials(biquad, firstOrder, Polynomial(1.0f),
                                                          Polynomial(1.0f), Polynomial(1.0f, 2.0f, 3.0f),
                                                          Polynomial(1.0f), true));
    EXPECT_FALSE(designBiquadAndFirstOrderFromPolynomials(
        biquad, firstOrder, Polynomial(1.0f, 1.0f, 1.0f, 1.0f, 1.0f), Polynomial(1.0f),
        Polynomial(1.0f, 2.0f, 3.0f, 4.0f), Polynomial(1.0f), true));
    EXPECT_EQ(biquad.b0, 0.25f);
}
