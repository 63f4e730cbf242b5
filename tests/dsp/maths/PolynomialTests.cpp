/*
 * Checks arithmetic on fixed-capacity polynomials by reading the coefficients lowest power first,
 * although the constructors take them highest first. Results lose their leading zeros, and the
 * zero polynomial keeps a single 0. A separate cubic type, whose fields are listed lowest power
 * first, is checked for its bracketed root search and its deflation.
 */
#include "dsp/maths/Polynomial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

namespace
{

std::vector<float> ascending(const Polynomial& p)
{
    return std::vector<float>(p.coefficients, p.coefficients + p.length);
}

} // namespace

TEST(Polynomial, ConstructorsTakeTheHighestPowerFirstAndTrim)
{
    EXPECT_EQ(ascending(Polynomial(1.0f, 2.0f, 5.0f)), (std::vector<float>{5.0f, 2.0f, 1.0f}));
    EXPECT_EQ(ascending(Polynomial(0.0f, 0.0f, 3.0f, 4.0f)), (std::vector<float>{4.0f, 3.0f}));
    EXPECT_EQ(ascending(Polynomial(0.0f, 0.0f)), (std::vector<float>{0.0f}));
    EXPECT_EQ(Polynomial(1.0f, 0.0f, 0.0f, 0.0f, 0.0f).degree(), 4);
}

TEST(Polynomial, TrimKeepsANaNLeadingCoefficient)
{
    Polynomial p(std::nanf(""), 1.0f, 2.0f);
    EXPECT_EQ(p.length, 3);
    // NaN compares unequal to zero, so trimming stopped there. Once the entry is 0, trim drops it
    // and returns the new length, not the degree.
    p.coefficients[2] = 0.0f;
    EXPECT_EQ(p.trim(), 2);
}

TEST(Polynomial, AddAndSubtractExtendToTheLongerOperandAndTrim)
{
    Polynomial p(1.0f, 2.0f); // s + 2
    // (s + 2) - (3s^2 + s) = -3s^2 + 2. The inner zero stays, since trimming affects leading ones
    // only.
    p.subtract(Polynomial(3.0f, 1.0f, 0.0f));
    EXPECT_EQ(ascending(p), (std::vector<float>{2.0f, 0.0f, -3.0f}));

    Polynomial q(1.0f, 1.0f, 1.0f);
    q.add(Polynomial(-1.0f, 0.0f, 0.0f));
    EXPECT_EQ(ascending(q), (std::vector<float>{1.0f, 1.0f}));

    const Polynomial r(4.0f, 3.0f, 2.0f);
    EXPECT_EQ(ascending(Polynomial::difference(r, r)), (std::vector<float>{0.0f}));
    EXPECT_EQ(ascending(Polynomial::sum(r, Polynomial(1.0f))), (std::vector<float>{3.0f, 3.0f, 4.0f}));
}

TEST(Polynomial, MultiplyExpandsAndRefusesProductsBeyondTheCapacity)
{
    const Polynomial product = Polynomial::multiply(Polynomial(1.0f, 1.0f), Polynomial(1.0f, 2.0f));
    EXPECT_EQ(ascending(product), (std::vector<float>{2.0f, 3.0f, 1.0f}));

    const Polynomial quartic(1.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    const Polynomial tooLong = Polynomial::multiply(quartic, quartic); // length 9
    EXPECT_EQ(ascending(tooLong), (std::vector<float>{0.0f}));
    for (float c : tooLong.coefficients)
        EXPECT_EQ(c, 0.0f);

    // A product has length m + n - 1, so 5 and 4 coefficients exactly fill the capacity of 8.
    const Polynomial cubic(1.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(Polynomial::multiply(quartic, cubic).length, 8);
}

TEST(Polynomial, MakeMonicReturnsTheFormerLeadingCoefficient)
{
    Polynomial p(4.0f, 2.0f);
    EXPECT_EQ(p.makeMonic(), 4.0f);
    EXPECT_EQ(ascending(p), (std::vector<float>{0.5f, 1.0f}));
}

TEST(CubicPolynomial, BisectionFindsARootOrReportsNone)
{
    // (s + 100)(s^2 + 200 s + 20000) = s^3 + 300 s^2 + 40000 s + 2000000
    CubicPolynomial cubic{2000000.0f, 40000.0f, 300.0f, 1.0f};
    // The search needs a sign change: the cubic is negative at -1000 and positive at 0, but at -50
    // it is already 625000, so the narrower bracket reports no root.
    const float root = cubic.findRootByBisection(-1000.0f, 0.0f);
    EXPECT_NEAR(root, -100.0f, 0.1f);
    EXPECT_EQ(cubic.findRootByBisection(-50.0f, 0.0f), CubicPolynomial::kNoRoot);

    // Dividing by (s + 100) leaves s^2 + 200 s + 20000 in c2, c1 and c0, while c3 keeps its 1.
    cubic.deflate(-100.0f);
    EXPECT_FLOAT_EQ(cubic.c2, 1.0f);
    EXPECT_FLOAT_EQ(cubic.c1, 200.0f);
    EXPECT_FLOAT_EQ(cubic.c0, 20000.0f);
    EXPECT_FLOAT_EQ(cubic.c3, 1.0f);
}
