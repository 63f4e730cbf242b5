/*
 * Checks a resampler that reads its input at a variable step per output, through a direct call and
 * through a block call. The block form has an order to keep: reset, setRatio, then for each block
 * prepareBlock to learn how many samples are consumed, write that many from work[4] on, and call
 * processBlock. The four leading slots are for the history, which links one block to the next.
 */
#include "dsp/resampling/VariableResampler.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

TEST(VariableResampler, UnitRatioThroughBlocksDelaysByThreeSamplesAndKeepsTheLastFour)
{
    VariableResampler resampler;
    resampler.reset(0.0f);
    resampler.setRatio(1.0f);
    resampler.prepareBlock();
    ASSERT_EQ(resampler.consumed, 32);
    float work[36];
    // Slots 0 to 3 are left unset here because processBlock fills them from the history.
    for (int i = 0; i < 32; ++i)
        work[4 + i] = static_cast<float>(i + 1);
    float out[32];
    resampler.processBlock(out, work);
    // The cubic's output at a whole position is the second of its four taps, so output n equals
    // work[n + 1] and the first new sample, at work[4], appears at n = 3.
    for (int n = 0; n < 32; ++n)
        EXPECT_EQ(out[n], work[n + 1]) << n;
    EXPECT_EQ(out[3], 1.0f); // the first new sample, three samples late
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(resampler.history[i], static_cast<float>(29 + i));
}

TEST(VariableResampler, HalfRatioDoublesTheLengthWithCubicMidpoints)
{
    VariableResampler resampler;
    resampler.reset(0.0f);
    resampler.setRatio(0.5f);
    const std::vector<float> in = {0.0f, 1.0f, 4.0f, 9.0f, 16.0f, 25.0f, 36.0f, 49.0f};
    float out[8];
    resampler.process(out, in.data(), 8);
    EXPECT_EQ(resampler.consumed, 4);
    for (int m = 0; m < 4; ++m)
    {
        EXPECT_FLOAT_EQ(out[2 * m], in[m + 1]);
        // The inputs are squares, so the result is easy to verify: taps 0, 1, 4, 9 give (0 + 9 +
        // 36 - 9) / 16 = 2.25, which is 1.5 squared.
        const float p0 = in[m], p1 = in[m + 1], p2 = in[m + 2], p3 = in[m + 3];
        const float midpoint = (-p0 + 9.0f * p1 + 9.0f * p2 - p3) / 16.0f; // Catmull-Rom at t = 0.5
        EXPECT_FLOAT_EQ(out[2 * m + 1], midpoint);
    }
}

// The gain on a constant reveals which kernel ran. The wide one falls about 1.3e-6 below 1 and the
// narrow one 6.9e-5 above, both well outside the 2e-7 tolerance. Ratio 1.3 appears twice because
// the two entry points choose differently there.
TEST(VariableResampler, KernelsFollowTheRatioWithTheirOwnThresholds)
{
    const struct
    {
        float ratio;
        bool block;
        float constantGain; // response to a constant input of 1
    } cases[] = {
        {2.0f, false, 0.99999868f},                      // wide: 2 x 0.24649934 + 0.507
        {2.0f, true, 0.99999868f},  {1.3f, false, 1.0f}, // linear in process
        {1.3f, true, 1.0000694f},                        // narrow in processBlock: 2 x 0.2037347 + 0.5926
        {1.7f, false, 1.0000694f},                       // narrow in both
        {1.1f, true, 1.0f},                              // linear in processBlock
    };
    for (const auto& c : cases)
    {
        VariableResampler resampler;
        resampler.reset(0.25f);
        resampler.setRatio(c.ratio);
        std::vector<float> in(200, 1.0f);
        float out[32];
        if (c.block)
        {
            // Ones in the history as well; otherwise the first outputs would mix in zeros and miss
            // the constant's gain.
            resampler.history[0] = resampler.history[1] = resampler.history[2] = resampler.history[3] = 1.0f;
            resampler.prepareBlock();
            resampler.processBlock(out, in.data());
        }
        else
            resampler.process(out, in.data(), 32);
        for (float v : out)
            ASSERT_NEAR(v, c.constantGain, 2e-7f) << "ratio " << c.ratio << (c.block ? " block" : "");
    }
}

TEST(VariableResampler, StreamedBlocksReadARampAtAConstantSpeed)
{
    for (float ratio : {0.75f, 1.5f, 2.6f})
    {
        VariableResampler resampler;
        resampler.reset(0.0f);
        resampler.setRatio(ratio);
        std::vector<float> output;
        // Room for the largest ratio: 32 * 2.6 is about 84 new samples per block, plus the four
        // history slots.
        float work[4 + 128];
        float next = 0.0f;
        for (int block = 0; block < 20; ++block)
        {
            resampler.prepareBlock();
            // Exactly the consumed count is supplied and next runs on, so a wrong count or lost
            // phase would show as a jump at a block edge.
            for (int i = 0; i < resampler.consumed; ++i)
                work[4 + i] = next++;
            float out[32];
            resampler.processBlock(out, work);
            output.insert(output.end(), out, out + 32);
        }
        // Past the zero history, a ramp read at speed r rises by r per output
        // (every kernel here is exact on a straight line up to its gain).
        const float gain = ratio >= 2.0f ? 0.99999868f : ratio > 1.25f ? 1.0000694f : 1.0f;
        for (size_t n = 40; n < output.size(); ++n)
            ASSERT_NEAR(output[n] - output[n - 1], ratio * gain, 2e-3f)
                << "ratio " << ratio << " output " << n;
    }
}

} // namespace
