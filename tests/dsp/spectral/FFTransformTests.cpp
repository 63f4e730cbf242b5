/*
 * Checks a real, in-place FFT of power-of-two length against direct sums, round trips and circular
 * convolution. A spectrum is packed into the n floats of its input: slot 0 holds DC, slot 1 the
 * bin at n / 2, and slots 2k and 2k + 1 the real and imaginary parts of bin k. forward leaves
 * values unscaled and inverse applies the scale, so the pair returns the input. The same work can
 * be run stage by stage, in ascending order, with bit-identical results.
 */
#include "dsp/spectral/FFTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{

constexpr double kPi = 3.141592653589793;

std::vector<float> randomSignal(int n, unsigned seed)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> distribution(-1.0f, 1.0f);
    std::vector<float> x(static_cast<size_t>(n));
    for (float& v : x)
        v = distribution(generator);
    return x;
}

// The packed spectrum by the defining sums, in double precision.
std::vector<double> packedDft(const std::vector<float>& x)
{
    const int n = static_cast<int>(x.size());
    std::vector<double> packed(x.size());
    for (int k = 0; k <= n / 2; ++k)
    {
        double re = 0.0, im = 0.0;
        for (int j = 0; j < n; ++j)
        {
            // Taking the product modulo n keeps the phase within one turn, where cos and sin are
            // most accurate. The wide type keeps j * k from overflowing for large n.
            const double phase = 2.0 * kPi * static_cast<double>((static_cast<long long>(j) * k) % n) / n;
            re += x[static_cast<size_t>(j)] * std::cos(phase);
            im += x[static_cast<size_t>(j)] * std::sin(phase);
        }
        // For real input the imaginary parts at DC and at n / 2 are zero, so these two bins need
        // one slot each and the whole spectrum fits into n values.
        if (k == 0)
            packed[0] = re;
        else if (k == n / 2)
            packed[1] = re;
        else
        {
            packed[static_cast<size_t>(2 * k)] = re;
            packed[static_cast<size_t>(2 * k + 1)] = im;
        }
    }
    return packed;
}

class FFTransformSizes : public ::testing::TestWithParam<int>
{
};

TEST_P(FFTransformSizes, ForwardThenInverseReturnsTheInput)
{
    const int n = GetParam();
    FFTransform fft(n);
    // The seed depends on n, so each size gets its own data and a failure can still be repeated.
    const std::vector<float> x = randomSignal(n, 7u + static_cast<unsigned>(n));
    std::vector<float> y = x;
    fft.forward(y.data());
    fft.inverse(y.data());
    // Rounding grows with log2(n); 2e-6 per pass of unit-range data.
    const float tolerance = 2e-6f * static_cast<float>(std::log2(n));
    for (int i = 0; i < n; ++i)
        ASSERT_NEAR(y[static_cast<size_t>(i)], x[static_cast<size_t>(i)], tolerance)
            << "n " << n << " index " << i;
}

class FFTransformStagedSizes : public ::testing::TestWithParam<int>
{
};

TEST_P(FFTransformStagedSizes, StagesInOrderEqualTheWholeTransformExactly)
{
    const int n = GetParam();
    FFTransform fft(n);
    const std::vector<float> x = randomSignal(n, 99u + static_cast<unsigned>(n));

    std::vector<float> whole = x, staged = x;
    fft.forward(whole.data());
    for (int s = 0; s < fft.stageCount(); ++s)
        fft.forwardStage(staged.data(), s);
    // Exact comparison is intended: the stages have to perform the same float operations in the
    // same order as the whole call, not merely come close.
    ASSERT_EQ(staged, whole);

    // The staged inverse scales first; the same order over the whole call.
    std::vector<float> wholeInverse = whole, stagedInverse = whole;
    for (float& v : wholeInverse)
        v *= fft.scale();
    // Called directly, with the object's own work area and table, because the scaling has already
    // been applied by hand above. fft.inverse would scale a second time.
    realFFT(n, -1, wholeInverse.data(), fft.workArea(), fft.table());
    for (int s = 0; s < fft.stageCount(); ++s)
        fft.inverseStage(stagedInverse.data(), s);
    ASSERT_EQ(stagedInverse, wholeInverse);
}

INSTANTIATE_TEST_SUITE_P(PowersOfTwo, FFTransformSizes,
                         ::testing::Values(4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384,
                                           32768, 65536));
INSTANTIATE_TEST_SUITE_P(PowersOfTwo, FFTransformStagedSizes,
                         ::testing::Values(16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384, 32768,
                                           65536));

TEST(FFTransform, ForwardMatchesTheDefiningSumsInThePackedLayout)
{
    // The defining sums cost about n * n / 2 steps, so only small sizes are compared this way.
    for (int n : {4, 8, 16, 32, 128, 512})
    {
        FFTransform fft(n);
        const std::vector<float> x = randomSignal(n, 3u);
        const std::vector<double> expected = packedDft(x);
        std::vector<float> y = x;
        fft.forward(y.data());
        for (int i = 0; i < n; ++i)
            ASSERT_NEAR(y[static_cast<size_t>(i)], expected[static_cast<size_t>(i)], 1e-4)
                << "n " << n << " index " << i;
    }
}

TEST(FFTransform, ImpulsesGiveUnitAndRotatingSpectra)
{
    const int n = 64;
    FFTransform fft(n);
    std::vector<float> atZero(n, 0.0f), atOne(n, 0.0f);
    atZero[0] = 1.0f;
    atOne[1] = 1.0f;
    fft.forward(atZero.data());
    fft.forward(atOne.data());
    EXPECT_FLOAT_EQ(atZero[0], 1.0f);
    EXPECT_FLOAT_EQ(atZero[1], 1.0f);
    EXPECT_NEAR(atOne[0], 1.0f, 1e-6);
    // A unit impulse at index 1 turns by 2 pi k / n at bin k, so the bin at n / 2 is cos(pi) = -1.
    // The positive sine expected in the loop below fixes the sign convention of the imaginary
    // parts.
    EXPECT_NEAR(atOne[1], -1.0f, 1e-6);
    for (int k = 1; k < n / 2; ++k)
    {
        EXPECT_NEAR(atZero[static_cast<size_t>(2 * k)], 1.0f, 1e-6);
        EXPECT_NEAR(atZero[static_cast<size_t>(2 * k + 1)], 0.0f, 1e-6);
        EXPECT_NEAR(atOne[static_cast<size_t>(2 * k)], std::cos(2.0 * kPi * k / n), 1e-6);
        EXPECT_NEAR(atOne[static_cast<size_t>(2 * k + 1)], std::sin(2.0 * kPi * k / n), 1e-6) << k;
    }
}

TEST(FFTransform, StageCountsFollowThePassStructure)
{
    const struct
    {
        int n;
        // The counts equal log2(n) / 2 rounded down: 2048 is 2^11 and takes 5 stages, 4096 is 2^12
        // and takes 6.
        int stages;
    } cases[] = {{16, 2}, {2048, 5}, {4096, 6}, {8192, 6}, {16384, 7}, {32768, 7}, {65536, 8}, {131072, 8}};
    for (const auto& c : cases)
        EXPECT_EQ(fftStageCount(c.n), c.stages) << c.n;
    EXPECT_EQ(fftWorkAreaSize(2048), 34);
}

TEST(FFTransform, ProductsOfPackedSpectraTransformBackToCircularConvolution)
{
    const int n = 32;
    FFTransform fft(n);
    const std::vector<float> a = randomSignal(n, 11u), b = randomSignal(n, 12u);
    std::vector<float> fa = a, fb = b;
    fft.forward(fa.data());
    fft.forward(fb.data());
    std::vector<float> product(n);
    // Slots 0 and 1 are two separate real bins. Multiplying them as one complex number would mix
    // DC with the bin at n / 2.
    product[0] = fa[0] * fb[0];
    product[1] = fa[1] * fb[1];
    for (int k = 1; k < n / 2; ++k)
    {
        const float ar = fa[2 * k], ai = fa[2 * k + 1], br = fb[2 * k], bi = fb[2 * k + 1];
        product[2 * k] = ar * br - ai * bi;
        product[2 * k + 1] = ar * bi + ai * br;
    }
    fft.inverse(product.data());
    for (int j = 0; j < n; ++j)
    {
        double expected = 0.0;
        // Adding n before the remainder keeps the index from going negative: for j = 0 and i = 31
        // it is 1, which is the wrap-around of a circular convolution.
        for (int i = 0; i < n; ++i)
            expected += a[i] * b[(j - i + n) % n];
        EXPECT_NEAR(product[j], expected, 1e-5) << j;
    }
}

} // namespace
