/*
 * Checks the symbolic analysis that turns a list of resistors and capacitors between numbered
 * nodes into a transfer function, a numerator and a denominator polynomial in s. Each test builds
 * a network, asks for the response at node h, and compares coefficients with hand-derived formulas
 * or the response with that of an equivalent network. The absolute coefficient checks also pin the
 * common scale of the two polynomials, which their ratio alone would not show.
 */
#include "dsp/filters/RcNetworkAnalysis.h"

#include <gtest/gtest.h>

#include <complex>

namespace
{

// Core network component values (ohms, farads).
constexpr float R1 = 1000.0f, R2 = 2200.0f, C3 = 47e-9f, R4 = 10000.0f, R5 = 3300.0f, C6 = 22e-9f,
                R7 = 4700.0f, C8 = 100e-9f, R9 = 1500.0f, R10 = 68000.0f;

// The values are the node numbers themselves. No call names the ground or the driven node, so gnd
// = 0 and vin = 1 carry that meaning and must stay first.
enum
{
    gnd,
    vin,
    s,
    x,
    h,
    t,
    m,
    l
};

// R2 is a parameter so that the short-circuit test can pass zero while the rest of the network
// stays the same.
RcNetworkAnalysis coreNetwork(float r2 = R2)
{
    RcNetworkAnalysis n;
    n.addResistor(vin, s, R1);
    n.addResistor(s, x, r2);
    n.addCapacitor(x, h, C3);
    n.addResistor(s, t, R4);
    n.addCapacitor(t, m, C6);
    n.addCapacitor(t, l, C8);
    n.addResistor(gnd, l, R9);
    n.addResistor(l, m, R7);
    n.addResistor(m, h, R5);
    n.addResistor(h, gnd, R10);
    return n;
}

// Horner's scheme from the highest power down: coefficients 2 and 3 give 3, then 3z + 2. An empty
// polynomial yields 0.
std::complex<double> valueAt(const Polynomial& p, std::complex<double> z)
{
    std::complex<double> v = 0.0;
    for (int i = p.length - 1; i >= 0; --i)
        v = v * z + static_cast<double>(p.coefficient(i));
    return v;
}

} // namespace

TEST(RcNetworkAnalysis, CoreNetworkHasTheResistanceScaledCoefficients)
{
    Polynomial num, den;
    ASSERT_TRUE(coreNetwork().transferFunction(h, num, den));
    // Three capacitors make a third-order network.
    EXPECT_EQ(den.degree(), 3);
    EXPECT_EQ(num.coefficient(0), 0.0f); // no response at DC
    // The constant term is the plain sum 3300 + 4700 + 1500 + 68000 = 77500 ohms, which fixes the
    // scale of both polynomials.
    EXPECT_NEAR(den.coefficient(0), R5 + R7 + R9 + R10, 1e-3);
    const double s1 = double(R10) * (double(C3) * (R5 + R7 + R9) + double(C6) * (R7 + R9) + double(C8) * R9);
    EXPECT_NEAR(num.coefficient(1), s1, 1e-6 * s1);
}

TEST(RcNetworkAnalysis, SecondOrderNetworkHasTheResistanceScaledConstantTerms)
{
    // C6 shorted: R4 to M and C8 across R7.
    RcNetworkAnalysis n;
    // Node t stays unused here, so a gap in the numbering must not count as a floating node.
    n.addResistor(vin, s, R1);
    n.addResistor(s, x, R2);
    n.addCapacitor(x, h, C3);
    n.addResistor(s, m, R4);
    n.addCapacitor(m, l, C8);
    n.addResistor(gnd, l, R9);
    n.addResistor(l, m, R7);
    n.addResistor(m, h, R5);
    n.addResistor(h, gnd, R10);
    Polynomial num, den;
    ASSERT_TRUE(n.transferFunction(h, num, den));
    const double b0 = double(R10) * (R7 + R9);
    // With these values a0 is 11000 * 77500 + 71300 * 6200 = 1.29456e9 and b0 is 4.216e8, a DC
    // gain of about 0.326.
    const double a0 = (double(R1) + R4) * (R5 + R7 + R9 + R10) + (double(R5) + R10) * (R7 + R9);
    EXPECT_NEAR(num.coefficient(0), b0, 1e-6 * b0);
    EXPECT_NEAR(den.coefficient(0), a0, 1e-6 * a0);
    EXPECT_EQ(den.degree(), 2);
}

TEST(RcNetworkAnalysis, AZeroResistanceIsAShort)
{
    // R2 = 0 puts C3 straight on node S.
    RcNetworkAnalysis shorted = coreNetwork(0.0f);
    RcNetworkAnalysis direct;
    direct.addResistor(vin, s, R1);
    direct.addCapacitor(s, h, C3);
    direct.addResistor(s, t, R4);
    direct.addCapacitor(t, m, C6);
    direct.addCapacitor(t, l, C8);
    direct.addResistor(gnd, l, R9);
    direct.addResistor(l, m, R7);
    direct.addResistor(m, h, R5);
    direct.addResistor(h, gnd, R10);
    Polynomial n1, d1, n2, d2;
    ASSERT_TRUE(shorted.transferFunction(h, n1, d1));
    ASSERT_TRUE(direct.transferFunction(h, n2, d2));
    for (double w : {100.0, 5000.0, 100000.0})
    {
        const std::complex<double> jw(0.0, w);
        // Only the ratios are compared, since the two networks may carry different common factors
        // in their polynomials.
        EXPECT_NEAR(std::abs(valueAt(n1, jw) / valueAt(d1, jw)), std::abs(valueAt(n2, jw) / valueAt(d2, jw)),
                    1e-6);
    }
}

TEST(RcNetworkAnalysis, RefusesFloatingNodesAndNodesOutsideTheNetwork)
{
    // The 7 is a marker: a refused analysis must leave the numerator it was given untouched.
    Polynomial num(7.0f), den(7.0f);
    RcNetworkAnalysis floating;
    floating.addResistor(vin, s, R1);
    floating.addCapacitor(x, h, C3); // x and h float
    EXPECT_FALSE(floating.transferFunction(h, num, den));
    // The highest node in the core network is l = 7, so 9 lies outside it.
    EXPECT_FALSE(coreNetwork().transferFunction(9, num, den));
    EXPECT_EQ(num.coefficient(0), 7.0f);
}
