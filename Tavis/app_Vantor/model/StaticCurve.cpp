/*
 * Maps a level in natural-log units to a gain change: none below the knee, a parabola across it
 * and a straight line above. update() must run after the threshold, slope or knee changes, before
 * targetGainBlock() uses the results.
 */
#include "Tavis/app_Vantor/model/StaticCurve.h"

#include "dsp/blocks/BlockOperations.h"
#include "dsp/maths/Decibels.h"

#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VANTOR_STATIC_CURVE_SSE2 1
#endif

void StaticCurve::update()
{
    thresholdLn = std::log(decibelsToGain(thresholdDb));
    const float w = softKnee ? kSoftKneeWidth : kHardKneeWidth;
    // The parabola's slope runs from 1 at lowerKnee to slope at upperKnee, and c makes it meet the
    // line. With threshold 0, w = 2 and slope 0.5, a, b and c are -0.125, 0.75 and -0.125.
    a = (slope - 1.0f) / (2.0f * w);
    upperKnee = thresholdLn + w / 2.0f;
    lowerKnee = thresholdLn - w / 2.0f;
    b = 1.0f - (slope - 1.0f) * lowerKnee / w;
    c = (upperKnee - thresholdLn) * slope + thresholdLn - a * upperKnee * upperKnee - b * upperKnee;
}

void StaticCurve::targetGainBlock(float* d) const noexcept
{
#if VANTOR_STATIC_CURVE_SSE2
    // all three pieces for four values at a time, then a select
    const __m128 lower = _mm_set1_ps(lowerKnee), upper = _mm_set1_ps(upperKnee);
    const __m128 qa = _mm_set1_ps(a), qb = _mm_set1_ps(b), qc = _mm_set1_ps(c);
    const __m128 t = _mm_set1_ps(thresholdLn), s = _mm_set1_ps(slope);
    for (int i = 0; i < kBlockSize; i += 4)
    {
        // The aligned load needs d on a 16-byte boundary.
        const __m128 x = _mm_load_ps(d + i);
        const __m128 knee = _mm_add_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(qa, x), qb), x), qc);
        const __m128 line = _mm_add_ps(t, _mm_mul_ps(_mm_sub_ps(x, t), s));
        const __m128 belowUpper = _mm_cmplt_ps(x, upper);
        const __m128 belowLower = _mm_cmplt_ps(x, lower);
        __m128 y = _mm_or_ps(_mm_and_ps(belowUpper, knee), _mm_andnot_ps(belowUpper, line));
        // Applied last, because values below lowerKnee are also below upperKnee and have picked
        // the parabola.
        y = _mm_or_ps(_mm_and_ps(belowLower, x), _mm_andnot_ps(belowLower, y));
        _mm_store_ps(d + i, _mm_sub_ps(y, x));
    }
#else
    for (int i = 0; i < kBlockSize; ++i)
        d[i] = apply(d[i]) - d[i];
#endif
}
