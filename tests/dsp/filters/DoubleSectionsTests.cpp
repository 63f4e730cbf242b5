/*
 * Checks the double-precision first-order and biquad sections: their coefficients against closed
 * forms, their responses against analog prototypes, and their block processing against a
 * hand-written recursion. Prototypes are given as polynomial coefficients in s, highest power
 * first, with corners in rad/s. A section gets its sample rate before a design that contains a
 * frequency. The last test builds biquads from the roots of a second-order prototype and from a
 * pair of first-order sections.
 */
#include "dsp/filters/DoubleSections.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace
{
constexpr double kRate = 48000.0;
constexpr double kTwoPi = 6.283185307179586;

// Evaluates (a s^2 + b s + c) / (d s^2 + e s + f) at s = j 2 pi hz, without any warping. A
// first-order prototype goes in with a and d at zero.
std::complex<double> analog(double a, double b, double c, double d, double e, double f, double hz)
{
    const std::complex<double> s(0.0, kTwoPi * hz);
    return (a * s * s + b * s + c) / (d * s * s + e * s + f);
}
} // namespace

TEST(FirstOrderSectionD, BilinearDesignsMatchTheirClosedForms)
{
    struct Case
    {
        double a, b, c, d;
        double b0, b1, a1;
    };
    // The expected values come from s = k (1 - z^-1) / (1 + z^-1) with k = 2 fs. For the low-pass,
    // k = 96000 and w = 6283.19 give b0 = b1 = 0.0614 and a1 = 0.8771. Feedback is added, not
    // subtracted, so the DC gain is 0.1229 / (1 - 0.8771) = 1.
    const double k = 2.0 * kRate, w = kTwoPi * 1000.0;
    const Case cases[] = {
        {0.0, 1.0, 0.0, 1.0, 1.0, 0.0, 0.0}, // no s term below: identity
        {0.0, w, 1.0, w, w / (k + w), w / (k + w), (k - w) / (k + w)},
        {1.0, 0.0, 1.0, w, k / (k + w), -k / (k + w), (k - w) / (k + w)},
    };
    for (const Case& c : cases)
    {
        FirstOrderSectionD s;
        s.setSampleRate(static_cast<float>(kRate));
        s.designBilinear(c.a, c.b, c.c, c.d);
        EXPECT_NEAR(s.b0, c.b0, 1e-12);
        EXPECT_NEAR(s.b1, c.b1, 1e-12);
        EXPECT_NEAR(s.a1, c.a1, 1e-12);
    }
}

TEST(FirstOrderSectionD, MatchedDesignKeepsTheAnalogMagnitudeAtDcAndNyquist)
{
    struct Case
    {
        double a, b, c, d;
    };
    // The rows share one pole at -w, so the single check on a1 below holds for each of them.
    const double w = kTwoPi * 8000.0;
    const Case cases[] = {
        {0.0, w, 1.0, w},        // low-pass
        {1.0, 0.0, 1.0, w},      // high-pass
        {1.0, 0.25 * w, 1.0, w}, // shelf
        {-2.0, w, 1.0, w},       // sign change between DC and Nyquist
    };
    for (const Case& c : cases)
    {
        FirstOrderSectionD s;
        s.setSampleRate(static_cast<float>(kRate));
        s.designMatched(c.a, c.b, c.c, c.d);
        EXPECT_NEAR(s.magnitudeAt(0.0f), std::abs(analog(0, c.a, c.b, 0, c.c, c.d, 0.0)), 1e-5);
        EXPECT_NEAR(s.magnitudeAt(24000.0f), std::abs(analog(0, c.a, c.b, 0, c.c, c.d, 24000.0)), 1e-4);
        // The pole is mapped by the exponential, not the bilinear formula: exp(-2 pi 8000 / 48000)
        // = 0.351.
        EXPECT_NEAR(s.a1, std::exp(-w / kRate), 1e-12);
    }
}

TEST(FirstOrderSectionD, ProcessesFloatAndDoubleBlocksAlike)
{
    // One section per processing variant, so that none of them starts with another's history.
    FirstOrderSectionD p, q, r;
    for (FirstOrderSectionD* s : {&p, &q, &r})
    {
        s->setSampleRate(static_cast<float>(kRate));
        s->designBilinear(0.0, 1000.0, 1.0, 1000.0);
    }
    float in[32], out[32];
    double din[32], dout[32], inPlace[32];
    for (int n = 0; n < 32; ++n)
    {
        in[n] = n == 0 ? 1.0f : 0.0f;
        din[n] = inPlace[n] = in[n];
    }
    p.processFloatFromDouble(out, din);
    q.processDoubleFromFloat(dout, in);
    r.processInPlace(inPlace);
    double y = 0.0, x1 = 0.0;
    for (int n = 0; n < 32; ++n)
    {
        // y on the right is still the previous output, and x1 is updated only afterwards. The
        // recursion runs in double; the float variant must round just the finished output, never
        // the state it feeds back.
        y = p.b0 * din[n] + p.b1 * x1 + p.a1 * y;
        x1 = din[n];
        EXPECT_DOUBLE_EQ(dout[n], y);
        EXPECT_DOUBLE_EQ(inPlace[n], y);
        EXPECT_EQ(out[n], static_cast<float>(y));
    }
}

TEST(BiquadSectionD, LowerOrderPrototypesGiveSectionsOfTheirOwnOrder)
{
    BiquadSectionD s;
    // Without s terms the prototype is the constant 1, which must come out as an exact
    // pass-through.
    s.designBilinear(0, 0, 1, 0, 0, 1);
    EXPECT_EQ(s.b0, 1.0);
    for (double v : {s.b1, s.b2, s.a1, s.a2})
        EXPECT_EQ(v, 0.0);

    const double w = kTwoPi * 1000.0;
    FirstOrderSectionD f;
    f.setSampleRate(static_cast<float>(kRate));
    f.designBilinear(0.0, w, 1.0, w);
    s.setSampleRate(static_cast<float>(kRate));
    // The same low-pass written as a second-order prototype. Substituting blindly would leave a
    // common factor (1 + z^-1) above and below, that is a pole on the unit circle at z = -1; zero
    // b2 and a2 show it is gone.
    s.designBilinear(0, 0, w, 0, 1, w);
    EXPECT_DOUBLE_EQ(s.b0, f.b0);
    EXPECT_DOUBLE_EQ(s.b1, f.b1);
    EXPECT_DOUBLE_EQ(s.a1, f.a1);
    EXPECT_EQ(s.b2, 0.0);
    EXPECT_EQ(s.a2, 0.0);
}

TEST(BiquadSectionD, ResponseFollowsTheAnalogPrototypeWithWarpedFrequencies)
{
    // A resonant low-pass at 1 kHz, Q 2: the bilinear image of analog
    // frequency W lies at (fs / pi) atan(W / 2 fs).
    const double w = kTwoPi * 1000.0;
    BiquadSectionD s;
    s.setSampleRate(static_cast<float>(kRate));
    s.designBilinear(0, 0, w * w, 1, w / 2.0, w * w);
    for (double analogHz : {100.0, 1000.0, 5000.0})
    {
        // For 5000 Hz this is 48000 / pi * atan(0.3272), about 4832 Hz.
        const double digitalHz = kRate / M_PI * std::atan(kTwoPi * analogHz / (2.0 * kRate));
        const std::complex<double> h = s.responseAt(static_cast<float>(digitalHz));
        const std::complex<double> expected = analog(0, 0, w * w, 1, w / 2.0, w * w, analogHz);
        EXPECT_NEAR(std::abs(h), std::abs(expected), 1e-4 * std::abs(expected)) << analogHz;
    }
    // The block process agrees with the response: a DC step settles at 1.
    double block[32];
    double sum = 0.0;
    // 6400 samples let the resonance die out far below the tolerance. The block is refilled each
    // time because processing overwrites it, and sum merely holds the last output.
    for (int i = 0; i < 200; ++i)
    {
        for (double& v : block)
            v = 1.0;
        s.processInPlace(block);
        sum = block[31];
    }
    EXPECT_NEAR(sum, 1.0, 1e-9);
}

TEST(BiquadSectionD, SecondOrderFromRootsSplitsRealRootsAndRefusesComplexOnes)
{
    const double p = kTwoPi * 500.0, q = kTwoPi * 6000.0, z = kTwoPi * 2000.0;
    // (s + z)(s + z) / ((s + p)(s + q)): real roots everywhere.
    BiquadSectionD s;
    s.setSampleRate(static_cast<float>(kRate));
    designSecondOrderFromRoots(1.0, 2.0 * z, z * z, 1.0, p + q, p * q, s);
    EXPECT_NEAR(std::abs(s.responseAt(0.0f)), z * z / (p * q), 1e-6);
    // With added feedback, a1 is the sum of the two z-plane poles: 0.9366 + 0.4559 = 1.3926.
    EXPECT_NEAR(s.a1, std::exp(-p / kRate) + std::exp(-q / kRate), 1e-12);

    // Complex poles: the section is left as it was.
    BiquadSectionD untouched;
    untouched.b0 = 0.5;
    // The discriminant 0.01 p^2 - 4 p^2 is negative, so there are no real poles to split. The b0
    // of 0.5 set beforehand would reveal a write.
    designSecondOrderFromRoots(0.0, 0.0, 1.0, 1.0, 0.1 * p, p * p, untouched);
    EXPECT_EQ(untouched.b0, 0.5);
    EXPECT_EQ(untouched.a1, 0.0);

    // The pair product multiplies the two responses.
    FirstOrderSectionD f, g;
    f.setSampleRate(static_cast<float>(kRate));
    g.setSampleRate(static_cast<float>(kRate));
    f.designBilinear(0.0, p, 1.0, p);
    g.designBilinear(1.0, 0.0, 1.0, q);
    BiquadSectionD product;
    designSecondOrderFromPair(f, g, product);
    for (float hz : {50.0f, 1000.0f, 15000.0f})
        EXPECT_NEAR(std::abs(product.responseAt(hz)), f.magnitudeAt(hz) * g.magnitudeAt(hz), 1e-6) << hz;
}
