/*
 * Feeds a single impulse through a comb filter with variable delay and reads the echoes from the
 * joined output blocks.
 */
#include "dsp/delays/CombVariable.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

std::vector<float> impulseResponse(CombVariable& comb, float delay, int blocks)
{
    std::vector<float> response;
    float in[kBlockSize] = {}, out[kBlockSize];
    comb.processBlock(in, out, delay); // the first block glides from the reset delay
    in[0] = 1.0f;
    for (int b = 0; b < blocks; ++b)
    {
        comb.processBlock(in, out, delay);
        // Only the first recorded block carries the impulse, so every later non-zero output comes
        // from the delay line.
        in[0] = 0.0f;
        response.insert(response.end(), out, out + kBlockSize);
    }
    return response;
}

TEST(CombVariable, WithoutFeedbackIsAnInterpolatedDelay)
{
    CombVariable comb;
    comb.feedback = 0.0f;
    // A delay of 100.5 lies halfway between two samples, so linear interpolation splits the
    // impulse into 0.5 at 100 and 0.5 at 101.
    const std::vector<float> y = impulseResponse(comb, 100.5f, 8);
    for (size_t n = 0; n < y.size(); ++n)
        EXPECT_FLOAT_EQ(y[n], n == 100 || n == 101 ? 0.5f : 0.0f) << n;
    EXPECT_EQ(comb.delayQ12, static_cast<int>(100.5f * 4096.0f));
}

TEST(CombVariable, FeedbackRepeatsTheEchoWithFallingGain)
{
    CombVariable comb;
    comb.feedback = 0.5f;
    const std::vector<float> y = impulseResponse(comb, 64.0f, 8);
    // Each trip of 64 samples multiplies by the feedback of 0.5, and the first echo arrives at
    // full level.
    EXPECT_FLOAT_EQ(y[64], 1.0f);
    EXPECT_FLOAT_EQ(y[128], 0.5f);
    EXPECT_FLOAT_EQ(y[192], 0.25f);
    EXPECT_FLOAT_EQ(y[100], 0.0f);
    comb.reset();
    EXPECT_EQ(comb.delayQ12, CombVariable::kStartDelayQ12);
}

} // namespace
