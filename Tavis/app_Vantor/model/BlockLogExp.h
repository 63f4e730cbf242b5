#pragma once

#include "dsp/blocks/BlockOperations.h"

#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VANTOR_BLOCK_LOG_EXP_SSE2 1
#endif

// Natural logarithm and exponential over the 32 samples of a block, four at a
// time, for the compressor core, which needs one of each per sample. Both use
// the Cephes single-precision polynomials (within a few ulp of std::log and
// std::exp); where SSE2 is missing the library functions take their place.

#if VANTOR_BLOCK_LOG_EXP_SSE2
namespace blocklogexp
{
inline __m128 log4(__m128 x) noexcept
{
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128i bits = _mm_castps_si128(x);
    __m128 e = _mm_cvtepi32_ps(
        _mm_sub_epi32(_mm_and_si128(_mm_srli_epi32(bits, 23), _mm_set1_epi32(0xff)), _mm_set1_epi32(126)));
    // mantissa in [0.5, 1); below sqrt(1/2) take 2m - 1 and one exponent less
    __m128 m = _mm_castsi128_ps(_mm_or_si128(
        _mm_and_si128(bits, _mm_set1_epi32(static_cast<int>(0x807fffffu))), _mm_set1_epi32(0x3f000000)));
    const __m128 low = _mm_cmplt_ps(m, _mm_set1_ps(0.707106781186547524f));
    e = _mm_sub_ps(e, _mm_and_ps(one, low));
    m = _mm_add_ps(_mm_sub_ps(m, one), _mm_and_ps(m, low));

    const __m128 z = _mm_mul_ps(m, m);
    __m128 y = _mm_set1_ps(7.0376836292e-2f);
    y = _mm_add_ps(_mm_mul_ps(y, m), _mm_set1_ps(-1.1514610310e-1f));
    y = _mm_add_ps(_mm_mul_ps(y, m), _mm_set1_ps(1.1676998740e-1f));
    y = _mm_add_ps(_mm_mul_ps(y, m), _mm_set1_ps(-1.2420140846e-1f));
    y = _mm_add_ps(_mm_mul_ps(y, m), _mm_set1_ps(1.4249322787e-1f));
    y = _mm_add_ps(_mm_mul_ps(y, m), _mm_set1_ps(-1.6668057665e-1f));
    y = _mm_add_ps(_mm_mul_ps(y, m), _mm_set1_ps(2.0000714765e-1f));
    y = _mm_add_ps(_mm_mul_ps(y, m), _mm_set1_ps(-2.4999993993e-1f));
    y = _mm_add_ps(_mm_mul_ps(y, m), _mm_set1_ps(3.3333331174e-1f));
    y = _mm_mul_ps(_mm_mul_ps(y, m), z);
    y = _mm_add_ps(y, _mm_mul_ps(e, _mm_set1_ps(-2.12194440e-4f)));
    y = _mm_sub_ps(y, _mm_mul_ps(z, _mm_set1_ps(0.5f)));
    return _mm_add_ps(_mm_add_ps(m, y), _mm_mul_ps(e, _mm_set1_ps(0.693359375f)));
}

inline __m128 exp4(__m128 x) noexcept
{
    x = _mm_min_ps(_mm_max_ps(x, _mm_set1_ps(-87.0f)), _mm_set1_ps(88.0f));
    // n = floor(x / ln 2 + 0.5)
    const __m128 t = _mm_add_ps(_mm_mul_ps(x, _mm_set1_ps(1.44269504088896341f)), _mm_set1_ps(0.5f));
    __m128 n = _mm_cvtepi32_ps(_mm_cvttps_epi32(t));
    n = _mm_sub_ps(n, _mm_and_ps(_mm_cmpgt_ps(n, t), _mm_set1_ps(1.0f)));
    x = _mm_sub_ps(x, _mm_mul_ps(n, _mm_set1_ps(0.693359375f)));
    x = _mm_sub_ps(x, _mm_mul_ps(n, _mm_set1_ps(-2.12194440e-4f)));

    __m128 y = _mm_set1_ps(1.9875691500e-4f);
    y = _mm_add_ps(_mm_mul_ps(y, x), _mm_set1_ps(1.3981999507e-3f));
    y = _mm_add_ps(_mm_mul_ps(y, x), _mm_set1_ps(8.3334519073e-3f));
    y = _mm_add_ps(_mm_mul_ps(y, x), _mm_set1_ps(4.1665795894e-2f));
    y = _mm_add_ps(_mm_mul_ps(y, x), _mm_set1_ps(1.6666665459e-1f));
    y = _mm_add_ps(_mm_mul_ps(y, x), _mm_set1_ps(5.0000001201e-1f));
    y = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_mul_ps(y, x), x), x), _mm_set1_ps(1.0f));
    const __m128i pow2n = _mm_slli_epi32(_mm_add_epi32(_mm_cvttps_epi32(n), _mm_set1_epi32(127)), 23);
    return _mm_mul_ps(y, _mm_castsi128_ps(pow2n));
}
} // namespace blocklogexp
#endif

/** x[i] = ln(x[i] + offset); every x[i] + offset must be positive and normal. */
inline void blockLogOffset(float* x, float offset) noexcept
{
#if VANTOR_BLOCK_LOG_EXP_SSE2
    const __m128 o = _mm_set1_ps(offset);
    for (int i = 0; i < kBlockSize; i += 4)
        _mm_store_ps(x + i, blocklogexp::log4(_mm_add_ps(_mm_load_ps(x + i), o)));
#else
    for (int i = 0; i < kBlockSize; ++i)
        x[i] = std::log(x[i] + offset);
#endif
}

/** x[i] = e^x[i] · gain, with x[i] limited to [-87, 88]. */
inline void blockExpScale(float* x, float gain) noexcept
{
#if VANTOR_BLOCK_LOG_EXP_SSE2
    const __m128 g = _mm_set1_ps(gain);
    for (int i = 0; i < kBlockSize; i += 4)
        _mm_store_ps(x + i, _mm_mul_ps(blocklogexp::exp4(_mm_load_ps(x + i)), g));
#else
    for (int i = 0; i < kBlockSize; ++i)
        x[i] = std::exp(std::fmin(std::fmax(x[i], -87.0f), 88.0f)) * gain;
#endif
}
