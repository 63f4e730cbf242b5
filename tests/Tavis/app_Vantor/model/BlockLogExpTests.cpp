/*
 * Compares the block-wise logarithm and exponential with the double-precision library functions,
 * element by element, and checks how the exponential behaves at extreme inputs.
 */
#include "Tavis/app_Vantor/model/BlockLogExp.h"

#include "dsp/blocks/SampleBlock.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
TEST(BlockLogExp, LogMatchesTheLibraryOverTheDetectorsRange)
{
    SampleBlock block;
    // keys from silence (0 + 0.0002) to +24 dBFS, spread over many octaves
    for (float start : {0.0f, 1e-4f, 0.01f, 0.3f, 1.0f, 7.0f})
    {
        for (int i = 0; i < kBlockSize; ++i)
            block[i] = start * (1.0f + 0.37f * static_cast<float>(i));
        // Both functions work in place, so the input is copied before the call.
        SampleBlock expected = block;
        blockLogOffset(block.data(), 0.0002f);
        for (int i = 0; i < kBlockSize; ++i)
        {
            const double exact = std::log(static_cast<double>(expected[i]) + 0.0002);
            // The tolerance is relative for results above 1 in size and absolute below: silence
            // gives ln 0.0002 = -8.52 and allows about 2.6e-6, while results near zero still allow
            // 3e-7.
            ASSERT_NEAR(block[i], exact, 3e-7 * std::fmax(1.0, std::fabs(exact))) << expected[i];
        }
    }
}

TEST(BlockLogExp, ExpMatchesTheLibraryAndSaturatesAtTheEnds)
{
    SampleBlock block;
    for (float start : {-20.0f, -3.0f, -0.5f, 0.0f, 2.0f})
    {
        for (int i = 0; i < kBlockSize; ++i)
            block[i] = start + 0.173f * static_cast<float>(i);
        SampleBlock expected = block;
        blockExpScale(block.data(), 2.0f);
        for (int i = 0; i < kBlockSize; ++i)
        {
            const double exact = 2.0 * std::exp(static_cast<double>(expected[i]));
            ASSERT_NEAR(block[i], exact, 3e-7 * exact) << expected[i];
        }
    }
    // Zero has to give exactly 1, while the true results for -1000 and 1000 lie far outside the
    // range of a float.
    block.fill(SampleBlock::kFillZeros);
    block[1] = -1000.0f;
    block[2] = 1000.0f;
    blockExpScale(block.data(), 1.0f);
    EXPECT_EQ(block[0], 1.0f);
    EXPECT_TRUE(std::isnormal(block[1])) << "limited, never denormal";
    EXPECT_TRUE(std::isfinite(block[2]));
}
} // namespace
