/*
 * Shapes samples by curves that depend only on the current input. configure turns limits and knee
 * starts into coefficients, and shape_ picks the curve by type_ for the process methods. The
 * coefficient fields hold different things per type, so a curve method called directly needs a
 * configure with a type that fills its fields. processBlock stands apart: it writes the removed
 * part instead of the shaped sample, four samples at a time where SSE2 is present.
 */
#include "dsp/saturation/Clipper.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kHalfPi = 1.5707964f;
} // namespace

void Clipper::configure(int type, float upper, float lower, float kneeUpper, float kneeLower) noexcept
{
    type_ = type;
    switch (type)
    {
    case 0:
        // hardClip_ reads only the start fields, so here they hold the limits themselves.
        upperStart_ = upper;
        lowerStart_ = lower;
        break;
    case 1:
    case 4:
        // The parabola has its vertex at the end of the knee. With upper 200 and kneeUpper 90 the
        // end is 310 and upperA_ is -0.25 / 110, and the curve gives 90 at x = 90 and 200 at x =
        // 310. A limit equal to its knee start would divide by zero.
        upperStart_ = kneeUpper;
        lowerStart_ = kneeLower;
        upperEnd_ = 2.0f * upper - kneeUpper;
        lowerEnd_ = 2.0f * lower - kneeLower;
        upperLimit_ = upper;
        lowerLimit_ = lower;
        upperA_ = -0.25f / (upper - kneeUpper);
        upperB_ = (2.0f * upper - kneeUpper) * -2.0f * upperA_;
        upperC_ = kneeUpper * kneeUpper * upperA_;
        lowerA_ = -0.25f / (lower - kneeLower);
        lowerB_ = (2.0f * lower - kneeLower) * -2.0f * lowerA_;
        lowerC_ = kneeLower * kneeLower * lowerA_;
        break;
    case 2:
        upperStart_ = kneeUpper;
        upperLimit_ = upper;
        upperA_ = upper - kneeUpper;
        upperB_ = kneeUpper;
        upperC_ = 1.0f / (upper - kneeUpper);
        // The sine peaks a quarter period past the knee start: for upper 1 and kneeUpper 0.5 the
        // end is about 1.285, where the curve reaches 1.
        upperEnd_ = (upper - kneeUpper) * kHalfPi + kneeUpper;
        lowerStart_ = kneeLower;
        lowerLimit_ = lower;
        lowerA_ = lower - kneeLower;
        lowerB_ = kneeLower;
        lowerC_ = 1.0f / (lower - kneeLower);
        lowerEnd_ = (lower - kneeLower) * kHalfPi + kneeLower;
        break;
    case 3:
        // The overshoot keeps its quadratic in the lower coefficient fields.
        upperStart_ = kneeUpper;
        upperLimit_ = upper;
        upperEnd_ = 2.0f * upper - kneeUpper;
        // These are the coefficients of (x - kneeUpper)^2 / (4 * (upper - kneeUpper)). At
        // upperEnd_ it equals upper - kneeUpper, the same as x - upperLimit_ there, so overshoot
        // has no step.
        lowerA_ = 1.0f / (4.0f * (upper - kneeUpper));
        lowerB_ = kneeUpper * -2.0f * lowerA_;
        lowerC_ = kneeUpper * kneeUpper * lowerA_;
        break;
    default:
        break;
    }
}

float Clipper::hardClip_(float x) const noexcept
{
    if (x > upperStart_)
        return upperStart_;
    if (x < lowerStart_)
        return lowerStart_;
    return x;
}

float Clipper::clipSample(float x) const noexcept
{
    if (x > upperStart_)
        return x < upperEnd_ ? (upperA_ * x + upperB_) * x + upperC_ : upperLimit_;
    if (x < lowerStart_)
        return x > lowerEnd_ ? (lowerA_ * x + lowerB_) * x + lowerC_ : lowerLimit_;
    return x;
}

float Clipper::removedSample(float x) const noexcept
{
    // Each knee is x + a * (x - start)^2, which reaches its limit at the end.
    const float c = std::min(std::max(x, lowerEnd_), upperEnd_);
    // Past the end of the knee, c - x supplies the rest. With limit 200, start 90 and x = 400, c
    // is 310, the knee term is 220^2 * -0.25 / 110 = -110 and c - x is -90, giving 200 - 400 =
    // -200.
    const float upper = std::max(c - upperStart_, 0.0f);
    const float lower = std::min(c - lowerStart_, 0.0f);
    return (upper * upper * upperA_ + lower * lower * lowerA_) + (c - x);
}

float Clipper::sineKnee_(float x) const noexcept
{
    if (x > upperStart_)
        return x < upperEnd_ ? std::sin((x - upperB_) * upperC_) * upperA_ + upperB_ : upperLimit_;
    if (x < lowerStart_)
        return x > lowerEnd_ ? std::sin((x - lowerB_) * lowerC_) * lowerA_ + lowerB_ : lowerLimit_;
    return x;
}

float Clipper::overshoot(float x) const noexcept
{
    if (x > upperEnd_)
        return x - upperLimit_;
    if (x > upperStart_)
        return (lowerA_ * x + lowerB_) * x + lowerC_;
    return 0.0f;
}

float Clipper::shape_(float x) const noexcept
{
    switch (type_)
    {
    case 0:
        return hardClip_(x);
    case 1:
        return clipSample(x);
    case 2:
        return sineKnee_(x);
    case 3:
        return overshoot(x);
    case 4:
        // Only reached outside the knee starts, where x is not 0.
        return (x > upperStart_ || x < lowerStart_) ? clipSample(x) / x : 1.0f;
    default:
        return x;
    }
}

void Clipper::process(float* samples, int count) noexcept
{
    if (type_ < 0 || type_ > 4)
        return;
    for (int i = 0; i < count; ++i)
        samples[i] = shape_(samples[i]);
}

float Clipper::processMeasured(float* samples, int count) noexcept
{
    if (type_ < 0 || type_ > 4)
        return 0.0f;
    float removed = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const float x = samples[i];
        const float y = shape_(x);
        removed += std::fabs(x - y);
        samples[i] = y;
    }
    return removed;
}

void Clipper::processBlock(float* samples) noexcept
{
    // The AVX2 form may run only where the processor supports it; both forms share
    // processBlockBody_.
    if (instruction_set::usesAvx2())
        processBlockAvx2_(samples);
    else
        processBlockBody_(samples);
}

VANTOR_AVX2_FORM void Clipper::processBlockAvx2_(float* samples) noexcept
{
    processBlockBody_(samples);
}

void Clipper::processBlockBody_(float* samples) noexcept
{
    if (type_ != 1)
        return;
#if VANTOR_CLIPPER_LANES
    // Unaligned loads let samples start at any float, while the step of four relies on kBlockSize
    // being a multiple of 4.
    const RemovedLanes removed = removedLanes();
    for (int i = 0; i < kBlockSize; i += 4)
        _mm_storeu_ps(samples + i, removed(_mm_loadu_ps(samples + i)));
#else
    for (int i = 0; i < kBlockSize; ++i)
        samples[i] = removedSample(samples[i]);
#endif
}

void Clipper::processAdded(float* samples, float drive, int count) noexcept
{
    if (!shapesAdded_())
        return;
    // drive scales only the input of the curve; the sample itself is kept at its original level.
    for (int i = 0; i < count; ++i)
        samples[i] += shape_(drive * samples[i]);
}

void Clipper::processFilteredAdded(float* samples, float drive, int count,
                                   FirstOrderSection& section) noexcept
{
    // Returning here also leaves the section's state where it was.
    if (!shapesAdded_())
        return;
    for (int i = 0; i < count; ++i)
        samples[i] += shape_(drive * section.processSample(samples[i]));
}
