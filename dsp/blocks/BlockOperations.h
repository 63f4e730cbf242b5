#pragma once

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VANTOR_BLOCK_SSE2 1
#endif

// Every block the DSP library processes holds exactly this many samples.
constexpr int kBlockSize = 32;

// Kernels over the 32 samples of a block. Every pointer names 32 samples that
// start on a 16-byte boundary (the data of a SampleBlock), except the sources
// of blockCopyFrom and blockFromInt16. The loops have a fixed trip count so the
// compiler turns them into 128-bit vector code; only blockClampToUnit selects
// per sample, and it does so without branching.

namespace blockdetail
{

inline float* aligned(float* p) noexcept
{
    assert((reinterpret_cast<std::uintptr_t>(p) & 15u) == 0 && "block kernels need 16-byte aligned samples");
#if defined(__GNUC__)
    return static_cast<float*>(__builtin_assume_aligned(p, 16));
#else
    return p;
#endif
}

inline const float* aligned(const float* p) noexcept
{
    assert((reinterpret_cast<std::uintptr_t>(p) & 15u) == 0 && "block kernels need 16-byte aligned samples");
#if defined(__GNUC__)
    return static_cast<const float*>(__builtin_assume_aligned(p, 16));
#else
    return p;
#endif
}

} // namespace blockdetail

inline void blockScale(float* x, float gain) noexcept
{
    x = blockdetail::aligned(x);
    for (int i = 0; i < kBlockSize; ++i)
        x[i] *= gain;
}

inline void blockMultiply(float* dst, const float* src) noexcept
{
    dst = blockdetail::aligned(dst);
    src = blockdetail::aligned(src);
    for (int i = 0; i < kBlockSize; ++i)
        dst[i] *= src[i];
}

inline void blockMultiplyInto(float* dst, const float* a, const float* b) noexcept
{
    dst = blockdetail::aligned(dst);
    a = blockdetail::aligned(a);
    b = blockdetail::aligned(b);
    for (int i = 0; i < kBlockSize; ++i)
        dst[i] = a[i] * b[i];
}

inline void blockMaxAbs(float* dst, const float* src) noexcept
{
    dst = blockdetail::aligned(dst);
    src = blockdetail::aligned(src);
    for (int i = 0; i < kBlockSize; ++i)
        dst[i] = std::max(std::fabs(dst[i]), std::fabs(src[i]));
}

inline void blockMaxAbsInto(float* dst, const float* a, const float* b) noexcept
{
    dst = blockdetail::aligned(dst);
    a = blockdetail::aligned(a);
    b = blockdetail::aligned(b);
    for (int i = 0; i < kBlockSize; ++i)
        dst[i] = std::max(std::fabs(a[i]), std::fabs(b[i]));
}

// dst moves the fraction t of the way towards target.
inline void blockLerp(float* dst, const float* target, float t) noexcept
{
    dst = blockdetail::aligned(dst);
    target = blockdetail::aligned(target);
    for (int i = 0; i < kBlockSize; ++i)
        dst[i] += (target[i] - dst[i]) * t;
}

inline void blockSubtract(float* dst, const float* src) noexcept
{
    dst = blockdetail::aligned(dst);
    src = blockdetail::aligned(src);
    for (int i = 0; i < kBlockSize; ++i)
        dst[i] -= src[i];
}

inline void blockMultiplyAdd(float* dst, const float* src, float gain) noexcept
{
    dst = blockdetail::aligned(dst);
    src = blockdetail::aligned(src);
    for (int i = 0; i < kBlockSize; ++i)
        dst[i] += gain * src[i];
}

inline void blockAdd(float* dst, const float* src) noexcept
{
    dst = blockdetail::aligned(dst);
    src = blockdetail::aligned(src);
    for (int i = 0; i < kBlockSize; ++i)
        dst[i] += src[i];
}

inline void blockMultiplyAddInto(float* dst, const float* addend, const float* src, float gain) noexcept
{
    dst = blockdetail::aligned(dst);
    addend = blockdetail::aligned(addend);
    src = blockdetail::aligned(src);
    for (int i = 0; i < kBlockSize; ++i)
        dst[i] = gain * src[i] + addend[i];
}

inline void blockScaleInto(float* dst, const float* src, float gain) noexcept
{
    dst = blockdetail::aligned(dst);
    src = blockdetail::aligned(src);
    for (int i = 0; i < kBlockSize; ++i)
        dst[i] = gain * src[i];
}

inline void blockSubtractInto(float* dst, const float* a, const float* b) noexcept
{
    dst = blockdetail::aligned(dst);
    a = blockdetail::aligned(a);
    b = blockdetail::aligned(b);
    for (int i = 0; i < kBlockSize; ++i)
        dst[i] = a[i] - b[i];
}

inline void blockAddInto(float* dst, const float* a, const float* b) noexcept
{
    dst = blockdetail::aligned(dst);
    a = blockdetail::aligned(a);
    b = blockdetail::aligned(b);
    for (int i = 0; i < kBlockSize; ++i)
        dst[i] = a[i] + b[i];
}

inline void blockAddScalar(float* x, float c) noexcept
{
    x = blockdetail::aligned(x);
    for (int i = 0; i < kBlockSize; ++i)
        x[i] += c;
}

// Multiplies by a linear ramp that starts at `from` and stops one step short
// of `to`: sample i gets from + i * (to - from) / 32, so consecutive ramps
// joined end to start form one continuous ramp.
inline void blockGainRamp(float* x, float from, float to) noexcept
{
    x = blockdetail::aligned(x);
    const float step = (to - from) * (1.0f / kBlockSize);
    for (int i = 0; i < kBlockSize; ++i)
        x[i] *= from + static_cast<float>(i) * step;
}

inline void blockGainRampTo(float* x, float to, float from) noexcept
{
    blockGainRamp(x, from, to);
}

inline void blockAbs(float* x) noexcept
{
    x = blockdetail::aligned(x);
    for (int i = 0; i < kBlockSize; ++i)
        x[i] = std::fabs(x[i]);
}

// Limits every sample to +-0.99995, keeping its sign.
inline void blockClampToUnit(float* x) noexcept
{
    constexpr float kLimit = 0.99995f;
    x = blockdetail::aligned(x);
    for (int i = 0; i < kBlockSize; ++i)
        x[i] = std::fabs(x[i]) > kLimit ? std::copysign(kLimit, x[i]) : x[i];
}

// The reductions run four independent lanes, combined at the end, so the
// result does not depend on how the compiler vectorises the loop. A maximum
// is not reassociated by the compiler without fast-math, so the peak spells
// out its vector form.
inline float blockPeak(const float* x) noexcept
{
    x = blockdetail::aligned(x);
#if defined(VANTOR_BLOCK_SSE2)
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    __m128 peak = _mm_setzero_ps();
    for (int i = 0; i < kBlockSize; i += 4)
        peak = _mm_max_ps(peak, _mm_and_ps(_mm_load_ps(x + i), absMask));
    alignas(16) float lane[4];
    _mm_store_ps(lane, peak);
#else
    float lane[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < kBlockSize; i += 4)
        for (int j = 0; j < 4; ++j)
            lane[j] = std::max(lane[j], std::fabs(x[i + j]));
#endif
    return std::max(std::max(lane[0], lane[1]), std::max(lane[2], lane[3]));
}

inline float blockSumOfSquares(const float* x) noexcept
{
    x = blockdetail::aligned(x);
    float lane[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < kBlockSize; i += 4)
        for (int j = 0; j < 4; ++j)
            lane[j] += x[i + j] * x[i + j];
    return (lane[0] + lane[1]) + (lane[2] + lane[3]);
}

// Whether no sample is a NaN or an infinity: x·0 is 0 for every finite x and
// NaN otherwise, so the lanes stay 0 exactly while every sample is finite.
inline bool blockIsFinite(const float* x) noexcept
{
    x = blockdetail::aligned(x);
#if VANTOR_BLOCK_SSE2
    // the compiler leaves the lane form below scalar
    const __m128 zero = _mm_setzero_ps();
    __m128 a = zero;
    __m128 b = zero;
    for (int i = 0; i < kBlockSize; i += 8)
    {
        a = _mm_add_ps(a, _mm_mul_ps(_mm_load_ps(x + i), zero));
        b = _mm_add_ps(b, _mm_mul_ps(_mm_load_ps(x + i + 4), zero));
    }
    return _mm_movemask_ps(_mm_cmpunord_ps(a, b)) == 0;
#else
    float lane[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < kBlockSize; i += 4)
        for (int j = 0; j < 4; ++j)
            lane[j] += x[i + j] * 0.0f;
    return (lane[0] + lane[1]) + (lane[2] + lane[3]) == 0.0f;
#endif
}

// 16-bit PCM to float; the source may have any alignment.
inline void blockFromInt16(float* dst, const std::int16_t* src) noexcept
{
    constexpr float kScale = 1.0f / 32768.0f;
    dst = blockdetail::aligned(dst);
    for (int i = 0; i < kBlockSize; ++i)
        dst[i] = static_cast<float>(src[i]) * kScale;
}

// Reinterprets the 32 words of the block as signed 32-bit integers and
// replaces them in place by integer * 2^-15.
inline void blockFromInt32(float* x) noexcept
{
    constexpr float kScale = 1.0f / 32768.0f;
    std::int32_t words[kBlockSize];
    std::memcpy(words, x, sizeof(words));
    x = blockdetail::aligned(x);
    for (int i = 0; i < kBlockSize; ++i)
        x[i] = static_cast<float>(words[i]) * kScale;
}
