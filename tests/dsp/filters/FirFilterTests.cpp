/*
 * Tests the FIR filter against a direct convolution, then its variants that take taps per call or
 * glide between two tap sets within a block. The history of past inputs carries over from block to
 * block, so consecutive calls form one signal until clear() is called. The per-call variants still
 * need setCoefficients() first, which fixes the tap count and the window weights.
 */
#include "dsp/filters/FirFilter.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
SampleBlock noiseBlock()
{
    SampleBlock b;
    b.fill(SampleBlock::kFillNoise);
    return b;
}

// Direct convolution of the concatenated input blocks with h.
std::vector<float> convolve(const std::vector<float>& x, const std::vector<float>& h)
{
    // Inputs before the start count as zero, so a match requires a new filter to begin with an
    // empty history.
    std::vector<float> y(x.size(), 0.0f);
    for (size_t n = 0; n < x.size(); ++n)
        for (size_t k = 0; k < h.size() && k <= n; ++k)
            y[n] += h[k] * x[n - k];
    return y;
}
} // namespace

TEST(FirFilter, EqualsTheDirectConvolutionAcrossBlocksForEveryTapCount)
{
    for (int taps : {1, 3, 4, 7, 16, 33})
    {
        std::vector<float> h(static_cast<size_t>(taps));
        // Taps 1, -1/2, 1/3, -1/4 and so on: no two are alike, so a reversed or shifted order
        // shows. At 16 and 33 taps the result also proves that process() leaves the window weights
        // out.
        for (int k = 0; k < taps; ++k)
            h[static_cast<size_t>(k)] = 1.0f / (1.0f + k) * (k % 2 ? -1.0f : 1.0f);
        FirFilter fir;
        ASSERT_TRUE(fir.setCoefficients(taps, h.data()));
        std::vector<float> x, y;
        SampleBlock out;
        for (int b = 0; b < 4; ++b)
        {
            const SampleBlock in = noiseBlock();
            fir.process(out, in);
            x.insert(x.end(), in.data(), in.data() + kBlockSize);
            y.insert(y.end(), out.data(), out.data() + kBlockSize);
        }
        const std::vector<float> expected = convolve(x, h);
        for (size_t n = 0; n < y.size(); ++n)
            ASSERT_NEAR(y[n], expected[n], 1e-5f) << "taps " << taps << " n " << n;
    }
}

TEST(FirFilter, OneUnitTapReturnsTheInput)
{
    FirFilter fir;
    const float one = 1.0f;
    fir.setCoefficients(1, &one);
    const SampleBlock in = noiseBlock();
    SampleBlock out;
    fir.process(out, in);
    for (int n = 0; n < kBlockSize; ++n)
        EXPECT_EQ(out[n], in[n]);
}

TEST(FirFilter, PerCallTapsAndAnEqualCrossfadeMatchTheFixedTaps)
{
    const float h[3] = {0.5f, -0.25f, 0.125f}; // below 4 taps the weights are 1
    FirFilter fixed, perCall, faded;
    for (FirFilter* f : {&fixed, &perCall, &faded})
        f->setCoefficients(3, h);
    SampleBlock a, b, c;
    for (int block = 0; block < 3; ++block)
    {
        const SampleBlock in = noiseBlock();
        fixed.process(a, in);
        perCall.processWith(b, in, h);
        // Fading from a set to itself must change nothing, whatever the mix at each sample.
        faded.processCrossfade(c, in, h, h);
        for (int n = 0; n < kBlockSize; ++n)
        {
            EXPECT_FLOAT_EQ(b[n], a[n]);
            EXPECT_FLOAT_EQ(c[n], a[n]);
        }
    }
}

TEST(FirFilter, CrossfadeGlidesBetweenTheSetsAndWindowsTheOuterQuarters)
{
    FirFilter fir;
    const float zeros[16] = {};
    fir.setCoefficients(16, zeros);
    // Raised-cosine ends: 0 at the outside, 1 at the inner edge of each quarter.
    EXPECT_NEAR(fir.weights()[0], 0.1464f, 1e-3f);
    // The rise fits (1 - cos(pi (k + 1) / 4)) / 2, which gives 0.1464 for k = 0 and 1 for k = 3;
    // the last quarter mirrors it.
    EXPECT_FLOAT_EQ(fir.weights()[3], 1.0f);
    EXPECT_FLOAT_EQ(fir.weights()[12], 1.0f);
    EXPECT_NEAR(fir.weights()[15], 0.1464f, 1e-3f);
    for (int k = 4; k < 12; ++k)
        EXPECT_EQ(fir.weights()[k], 1.0f);

    // Taps that pick one delayed sample where the weight is 1.
    float from[16] = {}, to[16] = {};
    from[5] = 1.0f;
    to[5] = 3.0f;
    SampleBlock in, out;
    in.fill(SampleBlock::kFillOnes);
    fir.processCrossfade(out, in, from, to);
    // The first call still reaches back into the empty history for its first five outputs. In the
    // second, the delayed input is 1 throughout.
    fir.processCrossfade(out, in, from, to);
    // The glide is linear: 1 at n = 0 and 2 at n = 16.
    for (int n = 0; n < kBlockSize; ++n)
        EXPECT_FLOAT_EQ(out[n], 1.0f + 2.0f * n / 32.0f);
}

TEST(FirFilter, ClearForgetsThePastInputs)
{
    // A pure delay of one sample, so out[0] shows the last input of the block before: 1 without
    // clear(), 0 with it.
    const float h[2] = {0.0f, 1.0f};
    FirFilter fir;
    fir.setCoefficients(2, h);
    SampleBlock in, out;
    in.fill(SampleBlock::kFillOnes);
    fir.process(out, in);
    fir.clear();
    fir.process(out, in);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 1.0f);
    // A tap count of zero is refused, and the filter keeps its two taps.
    EXPECT_FALSE(fir.setCoefficients(0, h));
    EXPECT_EQ(fir.taps(), 2);
}
