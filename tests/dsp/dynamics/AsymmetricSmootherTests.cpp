/*
 * Runs a step signal through a smoother that picks, sample by sample, between a rising and a
 * falling first-order section. The coefficients are written straight into the channels after
 * init(), and bypass has to be cleared before they take effect. Processing is in place, so
 * expected values come from a separate recursion or from constants.
 */
#include "dsp/dynamics/AsymmetricSmoother.h"

#include <gtest/gtest.h>

namespace
{
void setSection(FirstOrderSection& s, float b0, float b1, float a1)
{
    s.b0 = b0;
    s.b1 = b1;
    s.a1 = a1;
}
} // namespace

TEST(AsymmetricSmoother, DoesNothingUntilTakenOutOfBypass)
{
    AsymmetricSmoother smoother;
    smoother.init();
    // All-zero coefficients would turn the ones into zeros, so an unchanged sample proves that the
    // section never ran.
    setSection(smoother.channels[0].rising, 0.0f, 0.0f, 0.0f);
    float samples[32];
    for (float& s : samples)
        s = 1.0f;
    smoother.process(samples, nullptr);
    EXPECT_EQ(samples[5], 1.0f);
    EXPECT_EQ(smoother.risingSetting, 30000.0f);
    EXPECT_EQ(smoother.fallingSetting, 30000.0f);
}

TEST(AsymmetricSmoother, SwitchesToTheFallingSectionWhenTheInputDropsBelowTheOutput)
{
    AsymmetricSmoother smoother;
    smoother.init();
    smoother.bypassed = 0;
    smoother.channelCount = 2;
    // Rising: fast one-pole (pole 0.5); falling: slow one-pole (pole 0.9).
    for (AsymmetricSmoother::Channel& ch : smoother.channels)
    {
        setSection(ch.rising, 0.5f, 0.0f, 0.5f);
        setSection(ch.falling, 0.1f, 0.0f, 0.9f);
    }
    float left[32], right[32];
    for (int i = 0; i < 32; ++i)
        left[i] = right[i] = i < 16 ? 1.0f : 0.0f;
    smoother.process(left, right);

    float y = 0.0f;
    for (int i = 0; i < 32; ++i)
    {
        const float x = i < 16 ? 1.0f : 0.0f;
        // The choice compares the new input with the previous output, not with the previous input.
        // At i = 16, x = 0 is below y, so the falling pair applies.
        y = x >= y ? 0.5f * x + 0.5f * y : 0.1f * x + 0.9f * y;
        EXPECT_FLOAT_EQ(left[i], y) << i;
        EXPECT_FLOAT_EQ(right[i], y) << i;
    }
    // The first falling sample uses the slow pole: 0.9 times the last rise.
    EXPECT_FLOAT_EQ(left[16], 0.9f * left[15]);
}

TEST(AsymmetricSmoother, LeavesTheSecondChannelAloneInMono)
{
    AsymmetricSmoother smoother;
    smoother.init();
    smoother.bypassed = 0;
    smoother.channelCount = 1;
    setSection(smoother.channels[0].rising, 0.5f, 0.0f, 0.0f);
    float left[32], right[32];
    for (int i = 0; i < 32; ++i)
        left[i] = right[i] = 1.0f;
    smoother.process(left, right);
    EXPECT_EQ(left[0], 0.5f);
    EXPECT_EQ(right[0], 1.0f);
}
