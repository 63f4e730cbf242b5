/*
 * Checks the bilinear transform of analog prototypes and the correction applied to first-order
 * prototypes. Analog coefficients are stored by ascending power of s and digital ones by ascending
 * power of z^-1, with the denominator normalised to start at 1. The transform writes to separate
 * output arrays, while the correction rewrites its prototype in place, so the tests take what they
 * need from the prototype beforehand.
 */
#include "dsp/filters/BilinearTransform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

constexpr double kRate = 48000.0;

} // namespace

TEST(BilinearTransform, SecondOrderButterworthGivesTheTextbookLowpass)
{
    const double w = 2.0 * M_PI * 1000.0;
    const double den[] = {w * w, std::sqrt(2.0) * w, 1.0};
    const double num[] = {w * w, 0.0, 0.0};
    double dDen[3], dNum[3];
    bilinearTransform(kRate, den, num, dDen, dNum, 2);

    // With s = k (1 - z^-1) / (1 + z^-1), multiplying through by (1 + z^-1)^2 makes norm the
    // leading denominator coefficient, and the others are divided by it. The corner is not
    // prewarped, so it ends up near 998.6 Hz.
    const double k = 2.0 * kRate;
    const double norm = k * k + std::sqrt(2.0) * w * k + w * w;
    EXPECT_DOUBLE_EQ(dDen[0], 1.0);
    EXPECT_NEAR(dDen[1], 2.0 * (w * w - k * k) / norm, 1e-14);
    EXPECT_NEAR(dDen[2], (k * k - std::sqrt(2.0) * w * k + w * w) / norm, 1e-14);
    EXPECT_NEAR(dNum[0], w * w / norm, 1e-15);
    EXPECT_NEAR(dNum[1], 2.0 * w * w / norm, 1e-15);
    EXPECT_NEAR(dNum[2], w * w / norm, 1e-15);
}

TEST(BilinearTransform, ThirdOrderMatchesTheTextbookExpansion)
{
    // 1 / (s + 1)^3 at a sample rate of 0.5 (k = 1): with s = (1 - z^-1)/(1 + z^-1),
    // the denominator is ((1 - z^-1) + (1 + z^-1))^3 = 8, the numerator (1 + z^-1)^3.
    const double den[] = {1.0, 3.0, 3.0, 1.0};
    const double num[] = {1.0, 0.0, 0.0, 0.0};
    double dDen[4], dNum[4];
    bilinearTransform(0.5, den, num, dDen, dNum, 3);
    const double expectedNum[] = {1.0 / 8, 3.0 / 8, 3.0 / 8, 1.0 / 8};
    for (int i = 0; i < 4; ++i)
    {
        // The triple pole at s = -k maps to z = 0, so no feedback terms remain.
        EXPECT_NEAR(dDen[i], i == 0 ? 1.0 : 0.0, 1e-15) << i;
        EXPECT_NEAR(dNum[i], expectedNum[i], 1e-15) << i;
    }
}

TEST(BilinearTransform, OrdersBeyondFiveOnlyNormalise)
{
    const double den[7] = {};
    const double num[7] = {};
    // The outputs are filled beforehand because order 6 only divides what they already hold by
    // dDen[0]: 2, 4, 6 become 1, 2, 3 and the numerator ones become 0.5. The zero inputs would
    // show up as zeros if they were expanded.
    double dDen[7] = {2.0, 4.0, 6.0, 8.0, 10.0, 12.0, 14.0};
    double dNum[7] = {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
    bilinearTransform(kRate, den, num, dDen, dNum, 6);
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_DOUBLE_EQ(dDen[i], i + 1.0);
        EXPECT_DOUBLE_EQ(dNum[i], 0.5);
    }
}

TEST(CorrectFirstOrderPrototype, KeepsTheAnalogMagnitudeAtTheNyquistFrequencyForLowpassesAndShelves)
{
    // In rad/s, which is three times w, since 24 kHz is three times 8 kHz. The low-pass must
    // therefore keep 1 / sqrt(1 + 9), about 0.316, where a plain transform would give 0.
    const double nyquist = M_PI * kRate;
    const double w = 2.0 * M_PI * 8000.0;
    const struct
    {
        const char* what;
        double num[2], den[2];
    } cases[] = {
        {"low-pass", {w, 0.0}, {w, 1.0}},
        {"low shelf", {2.0 * w, 1.0}, {w, 1.0}},
        {"high shelf", {w, 2.0}, {w, 1.0}},
    };
    for (const auto& c : cases)
    {
        double num[2] = {c.num[0], c.num[1]};
        double den[2] = {c.den[0], c.den[1]};
        // Taken before the call, since the correction overwrites num and den.
        const double before = std::hypot(num[0], num[1] * nyquist) / std::hypot(den[0], den[1] * nyquist);
        correctFirstOrderPrototype(den, num, kRate);
        EXPECT_EQ(den[1], 1.0) << c.what;
        // The digital gain at the Nyquist frequency is num[1] / den[1].
        EXPECT_NEAR(num[1] / den[1], before, 1e-9 * before) << c.what;
    }
}

TEST(CorrectFirstOrderPrototype, ANegativeZeroTermKeepsItsSign)
{
    const double w = 2.0 * M_PI * 3000.0;
    // The prototypes differ only in the sign of the constant numerator term, so magnitudes agree
    // and the corrected values may differ in that sign alone.
    double positiveNum[] = {3.0 * w, 1.0}, positiveDen[] = {w, 1.0};
    double negativeNum[] = {-3.0 * w, 1.0}, negativeDen[] = {w, 1.0};
    correctFirstOrderPrototype(positiveDen, positiveNum, kRate);
    correctFirstOrderPrototype(negativeDen, negativeNum, kRate);
    EXPECT_DOUBLE_EQ(negativeNum[0], -positiveNum[0]);
    EXPECT_DOUBLE_EQ(negativeNum[1], positiveNum[1]);
    EXPECT_DOUBLE_EQ(negativeDen[0], positiveDen[0]);
}
