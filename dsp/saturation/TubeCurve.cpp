#include "dsp/saturation/TubeCurve.h"

#include <algorithm>

int tubeCurveShift(const TubeCurveFamily& family, float fraction) noexcept
{
    const float scaled = fraction * 32.0f;
    const int index = scaled >= 0.0f ? std::min(static_cast<int>(scaled), kTubeCurveRowTableSize - 1) : 0;
    return family.rowTable[index] - kTubeCurveRowBase;
}

float rebuildTubeCurve(TubeCurveSegment* curve, const TubeCurveSegment* row, int shift) noexcept
{
    const float o = static_cast<float>(shift) * kTubeCurveWidth;
    for (int k = 0; k < kTubeCurveSegments; ++k)
    {
        const TubeCurveSegment& p = row[k];
        curve[k] = {p.c0, 3.0f * p.c0 * o + p.c1, 3.0f * p.c0 * o * o + 2.0f * p.c1 * o + p.c2,
                    ((p.c0 * o + p.c1) * o + p.c2) * o + p.c3};
    }
    // The operating point sits at the input 0: in segment shift + 64, or on a
    // flat end of the curve when the shift moves it off the stored range.
    const int centre = shift + kTubeCurveCenterSegment;
    const float offset = centre < 0 ? 0.0f : centre >= kTubeCurveSegments ? 1.0f : curve[centre].c3;
    for (int k = 0; k < kTubeCurveSegments; ++k)
        curve[k].c3 -= offset;
    return offset;
}
