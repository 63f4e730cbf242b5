#pragma once

#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/DoubleSections.h"
#include "dsp/filters/FirstOrderSection.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>

/** The vector lanes of the pair kernels in single precision: a stereo pair of
    samples is lanes 0 and 1 of an __m128. */
struct FloatPairLanes
{
    using Vector = __m128;
    using Value = float;
    static constexpr int kLanes = 4;
    static Vector pair(float left, float right) noexcept { return _mm_setr_ps(left, right, 0.0f, 0.0f); }
    static Vector fromSamples(__m128 samples) noexcept { return samples; }
    static __m128 toSamples(Vector v) noexcept { return v; }
    static Vector add(Vector a, Vector b) noexcept { return _mm_add_ps(a, b); }
    static Vector mul(Vector a, Vector b) noexcept { return _mm_mul_ps(a, b); }
    static void store(float* to, Vector v) noexcept { _mm_store_ps(to, v); }
    static Vector loadPair(const float* from) noexcept
    {
        return _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(from)));
    }
    static void storePair(float* to, Vector v) noexcept { _mm_storel_pi(reinterpret_cast<__m64*>(to), v); }
};

/** The same in double precision: the pair is an __m128d, converted from and
    to the float samples. */
struct DoublePairLanes
{
    using Vector = __m128d;
    using Value = double;
    static constexpr int kLanes = 2;
    static Vector pair(double left, double right) noexcept { return _mm_setr_pd(left, right); }
    static Vector fromSamples(__m128 samples) noexcept { return _mm_cvtps_pd(samples); }
    static __m128 toSamples(Vector v) noexcept { return _mm_cvtpd_ps(v); } // yl yr 0 0
    static Vector add(Vector a, Vector b) noexcept { return _mm_add_pd(a, b); }
    static Vector mul(Vector a, Vector b) noexcept { return _mm_mul_pd(a, b); }
    static void store(double* to, Vector v) noexcept { _mm_store_pd(to, v); }
    static Vector loadPair(const float* from) noexcept { return fromSamples(FloatPairLanes::loadPair(from)); }
    static void storePair(float* to, Vector v) noexcept { FloatPairLanes::storePair(to, toSamples(v)); }
};

/** A stereo pair of biquads in vector lanes for the length of one loop:
    y = b0 x + b1 x1 + b2 x2 + a2 y2 + a1 y1 for the left section in lane 0
    and the right one in lane 1, in that order of additions. */
template <typename Lanes, typename Section> struct BiquadPairLanes
{
    using V = typename Lanes::Vector;
    V b0, b1, b2, a1, a2;
    V xa, xb, ya, yb;

    BiquadPairLanes(const Section& left, const Section& right) noexcept
        : b0(Lanes::pair(left.b0, right.b0)), b1(Lanes::pair(left.b1, right.b1)),
          b2(Lanes::pair(left.b2, right.b2)), a1(Lanes::pair(left.a1, right.a1)),
          a2(Lanes::pair(left.a2, right.a2)), xa(Lanes::pair(left.x1, right.x1)),
          xb(Lanes::pair(left.x2, right.x2)), ya(Lanes::pair(left.y1, right.y1)),
          yb(Lanes::pair(left.y2, right.y2))
    {
    }

    V step(V x) noexcept
    {
        V y = Lanes::add(Lanes::mul(b0, x), Lanes::mul(b1, xa));
        y = Lanes::add(y, Lanes::mul(b2, xb));
        y = Lanes::add(y, Lanes::mul(a2, yb));
        y = Lanes::add(y, Lanes::mul(a1, ya));
        xb = xa;
        xa = x;
        yb = ya;
        ya = y;
        return y;
    }

    /** Writes the history back into the sections. */
    void store(Section& left, Section& right) const noexcept
    {
        alignas(16) typename Lanes::Value state[4][Lanes::kLanes];
        Lanes::store(state[0], xa);
        Lanes::store(state[1], xb);
        Lanes::store(state[2], ya);
        Lanes::store(state[3], yb);
        left.x1 = state[0][0];
        right.x1 = state[0][1];
        left.x2 = state[1][0];
        right.x2 = state[1][1];
        left.y1 = state[2][0];
        right.y1 = state[2][1];
        left.y2 = state[3][0];
        right.y2 = state[3][1];
    }
};

/** A stereo pair of first-order sections in lanes 0 and 1 for the length
    of one loop: y = b0 x + b1 x1 + a1 y1, in that order of additions. */
struct FirstOrderPairLanes
{
    __m128 b0, b1, a1, x1, y1;

    FirstOrderPairLanes(const FirstOrderSection& left, const FirstOrderSection& right) noexcept
        : b0(FloatPairLanes::pair(left.b0, right.b0)), b1(FloatPairLanes::pair(left.b1, right.b1)),
          a1(FloatPairLanes::pair(left.a1, right.a1)), x1(FloatPairLanes::pair(left.x1, right.x1)),
          y1(FloatPairLanes::pair(left.y1, right.y1))
    {
    }

    __m128 step(__m128 x) noexcept
    {
        y1 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(b0, x), _mm_mul_ps(b1, x1)), _mm_mul_ps(a1, y1));
        x1 = x;
        return y1;
    }

    void store(FirstOrderSection& left, FirstOrderSection& right) const noexcept
    {
        alignas(16) float state[2][4];
        _mm_store_ps(state[0], x1);
        _mm_store_ps(state[1], y1);
        left.x1 = state[0][0];
        right.x1 = state[0][1];
        left.y1 = state[1][0];
        right.y1 = state[1][1];
    }
};

/** Four samples of a stereo pair of blocks as four pairs (left in lane 0,
    right in lane 1), through step, and back. */
template <typename Step>
inline void stepFourPairs(float* leftSamples, float* rightSamples, Step&& step) noexcept
{
    const __m128 l = _mm_load_ps(leftSamples);
    const __m128 r = _mm_load_ps(rightSamples);
    const __m128 lo = _mm_unpacklo_ps(l, r); // l0 r0 l1 r1
    const __m128 hi = _mm_unpackhi_ps(l, r); // l2 r2 l3 r3
    const __m128 out0 = step(lo);
    const __m128 out1 = step(_mm_movehl_ps(lo, lo));
    const __m128 out2 = step(hi);
    const __m128 out3 = step(_mm_movehl_ps(hi, hi));
    const __m128 o01 = _mm_movelh_ps(out0, out1); // yl0 yr0 yl1 yr1
    const __m128 o23 = _mm_movelh_ps(out2, out3);
    _mm_store_ps(leftSamples, _mm_shuffle_ps(o01, o23, _MM_SHUFFLE(2, 0, 2, 0)));
    _mm_store_ps(rightSamples, _mm_shuffle_ps(o01, o23, _MM_SHUFFLE(3, 1, 3, 1)));
}

template <typename Lanes, typename Section>
inline void processBiquadLanes(Section& left, Section& right, float* leftSamples,
                               float* rightSamples) noexcept
{
    BiquadPairLanes<Lanes, Section> lanes(left, right);
    for (int i = 0; i < kBlockSize; i += 4)
        stepFourPairs(leftSamples + i, rightSamples + i,
                      [&lanes](__m128 x) noexcept
                      { return Lanes::toSamples(lanes.step(Lanes::fromSamples(x))); });
    lanes.store(left, right);
}

/** Two stereo pairs of sections in cascade, first then second, in one pass:
    the two recursions overlap and the samples are transposed once. Identical
    to two processBiquadLanes calls. */
template <typename Lanes, typename Section>
inline void processBiquadLanesCascade(Section& firstLeft, Section& firstRight, Section& secondLeft,
                                      Section& secondRight, float* leftSamples, float* rightSamples) noexcept
{
    BiquadPairLanes<Lanes, Section> first(firstLeft, firstRight);
    BiquadPairLanes<Lanes, Section> second(secondLeft, secondRight);
    for (int i = 0; i < kBlockSize; i += 4)
        stepFourPairs(leftSamples + i, rightSamples + i,
                      [&first, &second](__m128 x) noexcept
                      {
                          const __m128 y = Lanes::toSamples(first.step(Lanes::fromSamples(x)));
                          return Lanes::toSamples(second.step(Lanes::fromSamples(y)));
                      });
    first.store(firstLeft, firstRight);
    second.store(secondLeft, secondRight);
}

/** A stereo pair of blocks as one run of 2 * kBlockSize floats, the left and
    right samples alternating. A chain of pair kernels interleaves once, runs
    every stage on the pairs and deinterleaves once. */
inline void interleavePair(float* __restrict pairs, const float* left, const float* right) noexcept
{
    for (int i = 0; i < kBlockSize; i += 4)
    {
        const __m128 l = _mm_load_ps(left + i);
        const __m128 r = _mm_load_ps(right + i);
        _mm_store_ps(pairs + 2 * i, _mm_unpacklo_ps(l, r));
        _mm_store_ps(pairs + 2 * i + 4, _mm_unpackhi_ps(l, r));
    }
}

inline void deinterleavePair(float* left, float* right, const float* __restrict pairs) noexcept
{
    for (int i = 0; i < kBlockSize; i += 4)
    {
        const __m128 lo = _mm_load_ps(pairs + 2 * i);     // l0 r0 l1 r1
        const __m128 hi = _mm_load_ps(pairs + 2 * i + 4); // l2 r2 l3 r3
        _mm_store_ps(left + i, _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0)));
        _mm_store_ps(right + i, _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1)));
    }
}

#endif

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
    processBiquadLanes<FloatPairLanes>(left, right, leftSamples, rightSamples);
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

/** Filters a float block in place through a double-precision section
    (BiquadSectionD::processInPlace). */
inline void processInPlace(BiquadSectionD& section, float* samples) noexcept
{
    section.processInPlace(samples);
}

/** processInPlace for a stereo pair of double-precision sections, the two
    channels in the two lanes of one register; identical to two separate calls. */
inline void processBiquadPair(BiquadSectionD& left, BiquadSectionD& right, float* leftSamples,
                              float* rightSamples) noexcept
{
#if defined(__SSE2__) || defined(_M_X64)
    processBiquadLanes<DoublePairLanes>(left, right, leftSamples, rightSamples);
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

/** Two stereo pairs of double-precision sections in cascade, first then
    second, in one pass; identical to two processBiquadPair calls. */
inline void processBiquadPairCascade(BiquadSectionD& firstLeft, BiquadSectionD& firstRight,
                                     BiquadSectionD& secondLeft, BiquadSectionD& secondRight,
                                     SampleBlock& leftBlock, SampleBlock& rightBlock) noexcept
{
#if defined(__SSE2__) || defined(_M_X64)
    processBiquadLanesCascade<DoublePairLanes>(firstLeft, firstRight, secondLeft, secondRight,
                                               leftBlock.data(), rightBlock.data());
#else
    processBiquadPair(firstLeft, firstRight, leftBlock, rightBlock);
    processBiquadPair(secondLeft, secondRight, leftBlock, rightBlock);
#endif
}
