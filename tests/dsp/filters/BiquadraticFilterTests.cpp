/*
 * Checks a double-precision biquad that holds its analog prototype, its digital coefficients and
 * its history together. The prototype arrays are filled first, by ascending power of s;
 * classification and parameter extraction read them, and designDigital derives the digital
 * coefficients that processBuffer then uses. Reading the parameters must not change the prototype.
 */
#include "dsp/filters/BiquadraticFilter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

void setNumerator(BiquadraticFilter& f, double n0, double n1, double n2)
{
    f.analogNum[0] = n0;
    f.analogNum[1] = n1;
    f.analogNum[2] = n2;
}

} // namespace

TEST(BiquadraticFilter, ClassifiesTheNumeratorByItsZeroCoefficients)
{
    // Only which coefficients are zero matters, not their sign or size: (-1, 0, -2) falls in the
    // same class as (1, 0, 1). The all-zero numerator has its own code, 9.
    const struct
    {
        double n0, n1, n2;
        int expected;
    } cases[] = {{1, 0, 0, 1}, {0, 1, 0, 2}, {0, 0, 1, 0}, {1, 0, 1, 3},  {1, 1, 1, 6},
                 {1, 1, 0, 7}, {0, 1, 1, 8}, {0, 0, 0, 9}, {-1, 0, -2, 3}};
    BiquadraticFilter filter;
    for (const auto& c : cases)
    {
        setNumerator(filter, c.n0, c.n1, c.n2);
        EXPECT_EQ(filter.classify(), c.expected) << c.n0 << ", " << c.n1 << ", " << c.n2;
    }
}

TEST(BiquadraticFilter, AnalogParametersDescribeAFullPrototypeAndLeaveItUnchanged)
{
    // 3 (4 s^2 + 0.5 * 2 * w s + w^2) / (s^2 + 0.7 w s + w^2)
    const double w = 2.0 * M_PI * 1234.5;
    BiquadraticFilter filter;
    // The numerator is gain (zeroGain^2 s^2 + zeroDamping zeroGain w s + w^2). So n0 / w^2 gives
    // 3, the root of 12 / 3 gives 2, and 3 w / (3 x 2 x w) gives 0.5.
    setNumerator(filter, 3.0 * w * w, 3.0 * 0.5 * 2.0 * w, 3.0 * 4.0);
    filter.analogDen[0] = w * w;
    filter.analogDen[1] = 0.7 * w;
    filter.analogDen[2] = 1.0;
    const double saved[] = {filter.analogNum[0], filter.analogNum[1], filter.analogNum[2]};

    AnalogBiquadParameters p;
    filter.analogParameters(p, 48000.0);
    EXPECT_DOUBLE_EQ(p.gain, 3.0);
    EXPECT_DOUBLE_EQ(p.zeroGain, 2.0);
    EXPECT_DOUBLE_EQ(p.zeroDamping, 0.5);
    EXPECT_DOUBLE_EQ(p.damping, 0.7);
    EXPECT_DOUBLE_EQ(p.naturalFrequency, w);
    // The Nyquist magnitude is stored relative to the gain, hence the division by 3.
    EXPECT_NEAR(p.nyquistMagnitude, filter.analogMagnitudeAt(M_PI * 48000.0) / 3.0, 1e-12);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(filter.analogNum[i], saved[i]);
}

TEST(BiquadraticFilter, DesignsTheCorrectedDigitalFilterAndProcessesIt)
{
    // A 100 Hz low-pass at 48 kHz: the correction is negligible, so the DC gain
    // is 1 and the impulse response settles to it.
    const double w = 2.0 * M_PI * 100.0;
    BiquadraticFilter filter;
    setNumerator(filter, w * w, 0.0, 0.0);
    filter.analogDen[0] = w * w;
    filter.analogDen[1] = std::sqrt(2.0) * w;
    filter.analogDen[2] = 1.0;
    filter.designDigital(48000.0);
    EXPECT_DOUBLE_EQ(filter.digitalDen[0], 1.0);
    // The feedback terms are subtracted in the recursion, so the denominator at z = 1 is a plain
    // sum. BiquadSection uses the opposite sign for a1 and a2.
    const double dc = (filter.digitalNum[0] + filter.digitalNum[1] + filter.digitalNum[2]) /
                      (1.0 + filter.digitalDen[1] + filter.digitalDen[2]);
    EXPECT_NEAR(dc, 1.0, 1e-9);

    double step[4096];
    for (double& x : step)
        x = 1.0;
    // Runs in place on a unit step. The poles decay with a time constant of about 108 samples, so
    // after 4096 samples the transient is far below the tolerance.
    filter.processBuffer(step, step, 4096);
    EXPECT_NEAR(step[4095], 1.0, 1e-6);

    BiquadraticFilter other;
    EXPECT_EQ(other.copyState(filter), 3);
    EXPECT_EQ(other.yHistory[1], filter.yHistory[1]);
    filter.clearState();
    EXPECT_EQ(filter.xHistory[1], 0.0);
}
