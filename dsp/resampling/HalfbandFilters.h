#pragma once

/** Polyphase half-band IIR stages for rate changes by 2.

    Each branch is a cascade of first-order allpass sections at the low rate,
    (a + z^-1) / (1 + a z^-1), computed as y = a x + s, s = x - a y. The even
    and odd branches together form a half-band low-pass whose images (when
    upsampling) or aliases (when downsampling) fall in the stop band above a
    quarter of the high rate. Coefficient sets, by stop-band attenuation
    relative to the high rate:
      A (3 + 2 sections): flat to 0.23, >= 71 dB from 0.28
      B (2 + 2):          >= 76 dB from 0.3125
      C (2 + 1):          >= 64 dB from 0.35
      D (4 + 3):          >= 93 dB from 0.28 */

/** The state of one upsampling stage (one value per allpass section). */
struct HalfbandUpsampler
{
    float state[7] = {};

    /** Set A: count input samples to 2 * count output samples. */
    void upsampleFirst(float* out, const float* in, int count) noexcept;
    /** Set B, the second stage of 4x upsampling. */
    void upsampleSecond(float* out, const float* in, int count) noexcept;
    /** Set D, the steepest stage. */
    void upsampleSteep(float* out, const float* in, int count) noexcept;
    void reset() noexcept;
};

/** The state of one downsampling stage: the allpass sections and the held
    output of the odd branch, which contributes the sample before the even
    one. */
struct HalfbandDownsampler
{
    float state[6] = {};

    /** Set A: 2 * count input samples to count output samples. */
    void downsampleFinal(float* out, const float* in, int count) noexcept;
    /** Set C, the first stage of 4x downsampling. */
    void downsampleFirst(float* out, const float* in, int count) noexcept;
    /** Set B. */
    void downsampleMedium(float* out, const float* in, int count) noexcept;
    void reset() noexcept;
};

/** Two channels through the same stage at once: the left and right states of
    the even and the odd branch are the four lanes of one vector, so the four
    recursions overlap. The arithmetic is that of the one-channel calls, step
    for step, and so are the results. */
void upsampleFirstPair(HalfbandUpsampler& left, HalfbandUpsampler& right, float* outLeft, float* outRight,
                       const float* inLeft, const float* inRight, int count) noexcept;
void upsampleSecondPair(HalfbandUpsampler& left, HalfbandUpsampler& right, float* outLeft, float* outRight,
                        const float* inLeft, const float* inRight, int count) noexcept;
void downsampleFinalPair(HalfbandDownsampler& left, HalfbandDownsampler& right, float* outLeft,
                         float* outRight, const float* inLeft, const float* inRight, int count) noexcept;
void downsampleFirstPair(HalfbandDownsampler& left, HalfbandDownsampler& right, float* outLeft,
                         float* outRight, const float* inLeft, const float* inRight, int count) noexcept;

/** upsampleFirstPair, then upsampleSecondPair on its output, in one pass:
    count input samples to 4 * count output samples per channel. */
void upsampleFirstAndSecondPair(HalfbandUpsampler& firstLeft, HalfbandUpsampler& firstRight,
                                HalfbandUpsampler& secondLeft, HalfbandUpsampler& secondRight, float* outLeft,
                                float* outRight, const float* inLeft, const float* inRight,
                                int count) noexcept;
/** downsampleFirstPair, then downsampleFinalPair on its output, in one pass:
    4 * count input samples to count output samples per channel. */
void downsampleFirstAndFinalPair(HalfbandDownsampler& firstLeft, HalfbandDownsampler& firstRight,
                                 HalfbandDownsampler& finalLeft, HalfbandDownsampler& finalRight,
                                 float* outLeft, float* outRight, const float* inLeft, const float* inRight,
                                 int count) noexcept;
