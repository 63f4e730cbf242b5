#pragma once

#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/DoubleSections.h"
#include "dsp/filters/FirstOrderSection.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

/** Writes lane 0 (left) and lane 1 (right) of the x1, x2, y1 and y2 vectors
    a pair kernel stored into state back into the two sections. */
template <typename Section, typename Value, int lanes>
inline void storePairState(Section& left, Section& right, const Value (&state)[4][lanes]) noexcept
{
    left.x1 = state[0][0];
    right.x1 = state[0][1];
    left.x2 = state[1][0];
    right.x2 = state[1][1];
    left.y1 = state[2][0];
    right.y1 = state[2][1];
    left.y2 = state[3][0];
    right.y2 = state[3][1];
}

/** Runs two independent sections (a stereo pair) over their blocks at once.

    A section's recursion is a chain of dependent steps; running the left and
    right sections in the two lanes of one vector register does both for the
    price of one. The arithmetic is that of BiquadSection::process, step for
    step, so the results are identical to two separate processBlock calls.
*/
inline void processBiquadPair(BiquadSection& left, BiquadSection& right, float* leftSamples,
                              float* rightSamples) noexcept
{
#if defined(__SSE2__) || defined(_M_X64)
    const __m128 b0 = _mm_setr_ps(left.b0, right.b0, 0.0f, 0.0f);
    const __m128 b1 = _mm_setr_ps(left.b1, right.b1, 0.0f, 0.0f);
    const __m128 b2 = _mm_setr_ps(left.b2, right.b2, 0.0f, 0.0f);
    const __m128 a1 = _mm_setr_ps(left.a1, right.a1, 0.0f, 0.0f);
    const __m128 a2 = _mm_setr_ps(left.a2, right.a2, 0.0f, 0.0f);
    __m128 xa = _mm_setr_ps(left.x1, right.x1, 0.0f, 0.0f);
    __m128 xb = _mm_setr_ps(left.x2, right.x2, 0.0f, 0.0f);
    __m128 ya = _mm_setr_ps(left.y1, right.y1, 0.0f, 0.0f);
    __m128 yb = _mm_setr_ps(left.y2, right.y2, 0.0f, 0.0f);

    for (int i = 0; i < kBlockSize; i += 4)
    {
        const __m128 l = _mm_load_ps(leftSamples + i);
        const __m128 r = _mm_load_ps(rightSamples + i);
        const __m128 lo = _mm_unpacklo_ps(l, r); // l0 r0 l1 r1
        const __m128 hi = _mm_unpackhi_ps(l, r); // l2 r2 l3 r3
        const __m128 in[4] = {lo, _mm_movehl_ps(lo, lo), hi, _mm_movehl_ps(hi, hi)};
        __m128 out[4];
        for (int k = 0; k < 4; ++k)
        {
            const __m128 x = in[k];
            __m128 y = _mm_add_ps(_mm_mul_ps(b0, x), _mm_mul_ps(b1, xa));
            y = _mm_add_ps(y, _mm_mul_ps(b2, xb));
            y = _mm_add_ps(y, _mm_mul_ps(a2, yb));
            y = _mm_add_ps(y, _mm_mul_ps(a1, ya));
            xb = xa;
            xa = x;
            yb = ya;
            ya = y;
            out[k] = y;
        }
        const __m128 o01 = _mm_movelh_ps(out[0], out[1]); // yl0 yr0 yl1 yr1
        const __m128 o23 = _mm_movelh_ps(out[2], out[3]);
        _mm_store_ps(leftSamples + i, _mm_shuffle_ps(o01, o23, _MM_SHUFFLE(2, 0, 2, 0)));
        _mm_store_ps(rightSamples + i, _mm_shuffle_ps(o01, o23, _MM_SHUFFLE(3, 1, 3, 1)));
    }

    alignas(16) float state[4][4];
    _mm_store_ps(state[0], xa);
    _mm_store_ps(state[1], xb);
    _mm_store_ps(state[2], ya);
    _mm_store_ps(state[3], yb);
    storePairState(left, right, state);
#else
    left.processBlock(leftSamples);
    right.processBlock(rightSamples);
#endif
}

inline void processBiquadPair(BiquadSection& left, BiquadSection& right, SampleBlock& leftBlock,
                              SampleBlock& rightBlock) noexcept
{
    processBiquadPair(left, right, leftBlock.data(), rightBlock.data());
}

/** Runs two independent first-order sections over their blocks in one loop,
    so that the two recursions overlap; identical to two processBlock calls. */
inline void processFirstOrderPair(FirstOrderSection& left, FirstOrderSection& right,
                                  float* __restrict leftSamples, float* __restrict rightSamples) noexcept
{
    float lx = left.x1, ly = left.y1, rx = right.x1, ry = right.y1;
    for (int i = 0; i < kBlockSize; ++i)
    {
        const float l = leftSamples[i];
        const float r = rightSamples[i];
        ly = left.b0 * l + left.b1 * lx + left.a1 * ly;
        ry = right.b0 * r + right.b1 * rx + right.a1 * ry;
        leftSamples[i] = ly;
        rightSamples[i] = ry;
        lx = l;
        rx = r;
    }
    left.x1 = lx;
    left.y1 = ly;
    right.x1 = rx;
    right.y1 = ry;
}

/** Filters a float block in place through a double-precision section, whose
    state keeps the precision that low corner frequencies at high rates need;
    the same arithmetic as BiquadSectionD::processDoubleFromFloat. */
inline void processInPlace(BiquadSectionD& section, float* samples) noexcept
{
    double x1 = section.x1, x2 = section.x2, y1 = section.y1, y2 = section.y2;
    for (int i = 0; i < kBlockSize; ++i)
    {
        const double x = samples[i];
        const double y =
            (section.b0 * x + section.b1 * x1 + section.b2 * x2 + section.a2 * y2) + section.a1 * y1;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        samples[i] = static_cast<float>(y);
    }
    section.x1 = x1;
    section.x2 = x2;
    section.y1 = y1;
    section.y2 = y2;
}

/** processInPlace for a stereo pair of double-precision sections, the two
    channels in the two lanes of one register; identical to two separate calls. */
inline void processBiquadPair(BiquadSectionD& left, BiquadSectionD& right, float* leftSamples,
                              float* rightSamples) noexcept
{
#if defined(__SSE2__) || defined(_M_X64)
    const __m128d b0 = _mm_setr_pd(left.b0, right.b0);
    const __m128d b1 = _mm_setr_pd(left.b1, right.b1);
    const __m128d b2 = _mm_setr_pd(left.b2, right.b2);
    const __m128d a1 = _mm_setr_pd(left.a1, right.a1);
    const __m128d a2 = _mm_setr_pd(left.a2, right.a2);
    __m128d xa = _mm_setr_pd(left.x1, right.x1);
    __m128d xb = _mm_setr_pd(left.x2, right.x2);
    __m128d ya = _mm_setr_pd(left.y1, right.y1);
    __m128d yb = _mm_setr_pd(left.y2, right.y2);

    for (int i = 0; i < kBlockSize; i += 4)
    {
        const __m128 l = _mm_load_ps(leftSamples + i);
        const __m128 r = _mm_load_ps(rightSamples + i);
        const __m128 lo = _mm_unpacklo_ps(l, r); // l0 r0 l1 r1
        const __m128 hi = _mm_unpackhi_ps(l, r); // l2 r2 l3 r3
        const __m128d in[4] = {_mm_cvtps_pd(lo), _mm_cvtps_pd(_mm_movehl_ps(lo, lo)), _mm_cvtps_pd(hi),
                               _mm_cvtps_pd(_mm_movehl_ps(hi, hi))};
        __m128 out[4];
        for (int k = 0; k < 4; ++k)
        {
            const __m128d x = in[k];
            __m128d y = _mm_add_pd(_mm_mul_pd(b0, x), _mm_mul_pd(b1, xa));
            y = _mm_add_pd(y, _mm_mul_pd(b2, xb));
            y = _mm_add_pd(y, _mm_mul_pd(a2, yb));
            y = _mm_add_pd(y, _mm_mul_pd(a1, ya));
            xb = xa;
            xa = x;
            yb = ya;
            ya = y;
            out[k] = _mm_cvtpd_ps(y); // yl yr 0 0
        }
        const __m128 o01 = _mm_movelh_ps(out[0], out[1]); // yl0 yr0 yl1 yr1
        const __m128 o23 = _mm_movelh_ps(out[2], out[3]);
        _mm_store_ps(leftSamples + i, _mm_shuffle_ps(o01, o23, _MM_SHUFFLE(2, 0, 2, 0)));
        _mm_store_ps(rightSamples + i, _mm_shuffle_ps(o01, o23, _MM_SHUFFLE(3, 1, 3, 1)));
    }

    alignas(16) double state[4][2];
    _mm_store_pd(state[0], xa);
    _mm_store_pd(state[1], xb);
    _mm_store_pd(state[2], ya);
    _mm_store_pd(state[3], yb);
    storePairState(left, right, state);
#else
    processInPlace(left, leftSamples);
    processInPlace(right, rightSamples);
#endif
}

inline void processBiquadPair(BiquadSectionD& left, BiquadSectionD& right, SampleBlock& leftBlock,
                              SampleBlock& rightBlock) noexcept
{
    processBiquadPair(left, right, leftBlock.data(), rightBlock.data());
}
