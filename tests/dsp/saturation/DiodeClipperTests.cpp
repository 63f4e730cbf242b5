#include "dsp/saturation/DiodeClipper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr float kRate = 44100.0f;

std::vector<float> sine(float amplitude, float hz, int count)
{
    std::vector<float> v(static_cast<size_t>(count));
    for (int n = 0; n < count; ++n)
        v[static_cast<size_t>(n)] = amplitude * std::sin(6.2831853f * hz * n / kRate);
    return v;
}
} // namespace

TEST(DiodeClipper, PassesASmallSineThroughTheDividerAndTheCouplingHighpass)
{
    // Corner of the coupling capacitor: 1 / (2 pi (R1 + R2) C) = 0.14 Hz, so
    // 1 kHz passes at the divider ratio R2 / (R1 + R2).
    DiodeClipper clipper;
    clipper.reset();
    EXPECT_NEAR(clipper.dividerRatio(), 220000.0f / 242000.0f, 1e-6f);
    std::vector<float> x = sine(10.0f, 1000.0f, 4410);
    clipper.process(x.data(), static_cast<int>(x.size()));
    float peak = 0.0f;
    for (size_t n = 2205; n < x.size(); ++n)
        peak = std::max(peak, std::fabs(x[n]));
    EXPECT_NEAR(peak, 10.0f * 0.909f, 0.02f);
}

TEST(DiodeClipper, ClipsTheNegativeSideHarderAndDriftsItsDcLevel)
{
    DiodeClipper clipper;
    clipper.reset();
    std::vector<float> x = sine(300.0f, 200.0f, 44100);
    clipper.process(x.data(), static_cast<int>(x.size()));
    float high = -1e9f, low = 1e9f;
    double mean = 0.0;
    for (size_t n = 22050; n < x.size(); ++n)
    {
        high = std::max(high, x[n]);
        low = std::min(low, x[n]);
        mean += x[n];
    }
    mean /= 22050.0;
    // Positive side: knee from 90, limit 200; negative side: knee from -60,
    // limit -110.
    EXPECT_LE(high, 200.0f);
    EXPECT_GT(high, 90.0f);
    EXPECT_GE(low, -110.0f);
    EXPECT_LT(low, -60.0f);
    EXPECT_GT(high, -low);
    // The clipper current charges the capacitor, which moves the output's
    // DC level away from zero.
    EXPECT_GT(std::fabs(clipper.capacitorVoltage()), 1.0f);
    EXPECT_GT(std::fabs(mean), 1.0f);
}

TEST(DiodeClipper, ADcInputDecaysToZeroAsTheCapacitorCharges)
{
    DiodeClipper clipper;
    clipper.setCircuit(22000.0f, 1e-7f, 220000.0f); // tau = 24 ms
    clipper.reset();
    std::vector<float> x(44100, 5.0f);
    clipper.process(x.data(), static_cast<int>(x.size()));
    EXPECT_NEAR(x[0], 5.0f * clipper.dividerRatio(), 1e-4f);
    // The float state stalls once a step falls below half an ulp of 5 V.
    EXPECT_NEAR(x.back(), 0.0f, 1e-3f);
    EXPECT_NEAR(clipper.capacitorVoltage(), 5.0f, 1e-3f);
}

TEST(DiodeClipper, UsesTheSampleRateOnlyAfterTheCircuitIsSetAgain)
{
    DiodeClipper a, b;
    a.reset();
    b.reset();
    b.setSampleRate(88200.0f);
    b.setCircuit(22000.0f, 1e-7f, 220000.0f);
    a.setCircuit(22000.0f, 1e-7f, 220000.0f);
    a.setSampleRate(88200.0f); // not yet in effect
    std::vector<float> xa(4410, 5.0f), xb(4410, 5.0f);
    a.process(xa.data(), 4410);
    b.process(xb.data(), 4410);
    // b charges at half the rate per sample.
    EXPECT_GT(xb.back(), xa.back() * 2.0f);
}
