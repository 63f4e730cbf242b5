/*
 * Feeds constants and ramps, block after block, through a doubling interpolator and a quadrupling
 * resampler, and compares the outputs with values known exactly for a straight line. State has to
 * carry over between calls for the ramp to stay unbroken, and outputs that still depend on the
 * zero start are left out.
 */
#include "dsp/resampling/Interpolator4Tap.h"

#include <gtest/gtest.h>

TEST(Interpolator4Tap, KeepsConstantsAndPutsMidpointsOnALineOneAndAHalfSamplesLate)
{
    Interpolator4Tap constant;
    SampleBlock ones;
    ones.fill(SampleBlock::kFillOnes);
    float out[2 * kBlockSize];
    // This call still mixes in the zero history; the next one overwrites out, so the checks see
    // settled output alone.
    constant.upsample2x(out, ones);
    constant.upsample2x(out, ones);
    for (float y : out)
        EXPECT_EQ(y, 1.0f);

    Interpolator4Tap line;
    for (int block = 0; block < 2; ++block)
    {
        float in[kBlockSize];
        for (int i = 0; i < kBlockSize; ++i)
            in[i] = static_cast<float>(block * kBlockSize + i);
        line.upsample2x(out, in, kBlockSize);
        for (int k = 0; k < kBlockSize; ++k)
        {
            const int n = block * kBlockSize + k;
            // At n = 3 the four taps hold 0, 1, 2, 3 and give the midpoint 1.5, then the sample 2;
            // earlier taps reach zeros that are off the line.
            if (n < 3)
                continue; // the history starts at 0
            EXPECT_EQ(out[2 * k], static_cast<float>(n) - 1.5f) << n;
            EXPECT_EQ(out[2 * k + 1], static_cast<float>(n) - 1.0f) << n;
        }
    }
}

TEST(BlockResampler, ReturnsAStraightLineExactlyTwoInputSamplesLate)
{
    BlockResampler cubic, linear;
    float out[4 * kBlockSize], outLinear[4 * kBlockSize];
    for (int block = 0; block < 3; ++block)
    {
        SampleBlock in;
        for (int i = 0; i < kBlockSize; ++i)
            in[i] = 0.5f * static_cast<float>(block * kBlockSize + i);
        cubic.process(out, in);
        linear.processLinear(outLinear, in);
        if (block == 0)
            continue;
        for (int i = 0; i < kBlockSize; ++i)
            for (int j = 0; j < 4; ++j)
            {
                const float position =
                    static_cast<float>(block * kBlockSize + i) + 0.25f * static_cast<float>(j);
                // For block 1, i = 0, j = 1 the position is 32.25, so cubic gives 0.5 * 30.25 =
                // 15.125 and linear 15.625.
                ASSERT_FLOAT_EQ(out[4 * i + j], 0.5f * (position - 2.0f)) << block << " " << i << " " << j;
                ASSERT_FLOAT_EQ(outLinear[4 * i + j], 0.5f * (position - 1.0f))
                    << block << " " << i << " " << j;
            }
    }
}
