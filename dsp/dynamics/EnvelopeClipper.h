#pragma once

#include "dsp/saturation/Clipper.h"

/** A soft limiter whose gain exp(-12 e^3) falls as its own output envelope e
    rises (rising over about 0.3 s, falling over 0.07 s to 1 %), followed by
    a quadratic-knee clipper at the clip level (knees from half of it). */
class EnvelopeClipper
{
public:
    EnvelopeClipper() noexcept { setSampleRate(44100.0f); }

    /** Also resets the clip level to 1.4. */
    void setSampleRate(float rate) noexcept;
    void setClipLevel(float level) noexcept;
    void setFallTime(float seconds) noexcept;
    void setInputGain(float gain) noexcept { inputGain_ = gain; }
    void setOutputGain(float gain) noexcept { outputGain_ = gain; }
    void reset() noexcept { envelope_ = 0.0f; }

    /** Limits 32 samples in place after multiplying them by gain. */
    void process(float* samples, float gain) noexcept;

    float envelope() const noexcept { return envelope_; }
    float riseCoefficient() const noexcept { return riseCoefficient_; }
    float fallFactor() const noexcept { return fallFactor_; }

private:
    float sampleRate_ = 0.0f;
    float inputGain_ = 1.0f;
    float outputGain_ = 1.0f;
    float envelope_ = 0.0f;
    float riseCoefficient_ = 0.0f;
    float fallFactor_ = 0.0f;
    Clipper clipper_;
};
