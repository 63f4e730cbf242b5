#pragma once

#include "dsp/blocks/SampleBlock.h"
#include "dsp/filters/FirstOrderSection.h"
#include "dsp/utilities/InstructionSet.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VANTOR_CLIPPER_LANES 1
#endif

/** A memoryless waveshaper with five curves, chosen by type:
      0  hard clip at the upper and lower limits;
      1  quadratic knees: from each knee start the curve leaves y = x with
         slope 1 and reaches its limit with slope 0 at 2 * limit - knee start;
      2  sine knees: (limit - knee) * sin((x - knee) / (limit - knee)) + knee,
         up to knee + (limit - knee) * pi / 2;
      3  upper overshoot: how far the type 1 curve with the same upper values
         falls below x (0 up to the knee start);
      4  gain ratio: the type 1 value divided by x (1 between the knees).
    Any other type passes samples unchanged. configure() must run before use;
    the upper limit must lie above its knee start and the lower limit below
    its own. */
class Clipper
{
public:
    virtual ~Clipper() = default;

    void configure(int type, float upper, float lower, float kneeUpper, float kneeLower) noexcept;

    /** Shapes count samples in place. */
    void process(float* samples, int count) noexcept;
    void process(SampleBlock& block) noexcept { process(block.data(), kBlockSize); }
    /** As process(), returning the sum of |input - output| (0 for other types). */
    float processMeasured(float* samples, int count) noexcept;
    /** Type 1 only: replaces each of 32 samples x by curve(x) - x, the part the
        clipper removes (negated); other types leave the block unchanged. */
    void processBlock(float* samples) noexcept;
    void processBlock(SampleBlock& block) noexcept { processBlock(block.data()); }

    /** processBlock's value for four samples at once (where vector lanes
        exist): the type 1 curve's constants in all four lanes. */
    struct RemovedLanes;
    /** The type 1 curve's lanes, whatever the type. */
    RemovedLanes removedLanes() const noexcept;

    /** The type 3 curve for one sample. */
    float overshoot(float x) const noexcept;
    /** The type 1 curve for one sample. */
    float clipSample(float x) const noexcept;
    /** clipSample(x) - x, computed from the distance into the knee: exact 0
        between the knees, and within the knee free of the cancellation of
        subtracting x from a curve value near x. */
    float removedSample(float x) const noexcept;

    /** x + curve(drive * x) for types 0 to 3; other types leave samples. */
    void processAdded(float* samples, float drive, int count) noexcept;
    /** x + curve(drive * s(x)) for types 0 to 3, s advancing its state. */
    void processFilteredAdded(float* samples, float drive, int count, FirstOrderSection& section) noexcept;

    int type() const noexcept { return type_; }

private:
    void processBlockBody_(float* samples) noexcept;
    VANTOR_AVX2_FORM void processBlockAvx2_(float* samples) noexcept;
    float hardClip_(float x) const noexcept;
    float sineKnee_(float x) const noexcept;
    float shape_(float x) const noexcept;
    bool shapesAdded_() const noexcept { return type_ >= 0 && type_ <= 3; }

    int type_ = -1;
    float upperStart_ = 0.0f;
    float lowerStart_ = 0.0f;
    float upperEnd_ = 0.0f;
    float lowerEnd_ = 0.0f;
    float upperLimit_ = 0.0f;
    float lowerLimit_ = 0.0f;
    float lowerA_ = 0.0f;
    float lowerB_ = 0.0f;
    float lowerC_ = 0.0f;
    float upperA_ = 0.0f;
    float upperB_ = 0.0f;
    float upperC_ = 0.0f;
};

#if VANTOR_CLIPPER_LANES
struct Clipper::RemovedLanes
{
    __m128 upperStart, upperEnd, upperA;
    __m128 lowerStart, lowerEnd, lowerA;

    /** removedSample() in each lane, without branches. */
    __m128 operator()(__m128 x) const noexcept
    {
        const __m128 zero = _mm_setzero_ps();
        // max before min: a NaN input clamps to the lower end, and c - x keeps it NaN
        const __m128 c = _mm_min_ps(_mm_max_ps(x, lowerEnd), upperEnd);
        const __m128 upper = _mm_max_ps(_mm_sub_ps(c, upperStart), zero);
        const __m128 lower = _mm_min_ps(_mm_sub_ps(c, lowerStart), zero);
        const __m128 knees = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(upper, upper), upperA),
                                        _mm_mul_ps(_mm_mul_ps(lower, lower), lowerA));
        return _mm_add_ps(knees, _mm_sub_ps(c, x));
    }
};

inline Clipper::RemovedLanes Clipper::removedLanes() const noexcept
{
    return {_mm_set1_ps(upperStart_), _mm_set1_ps(upperEnd_), _mm_set1_ps(upperA_),
            _mm_set1_ps(lowerStart_), _mm_set1_ps(lowerEnd_), _mm_set1_ps(lowerA_)};
}
#endif
