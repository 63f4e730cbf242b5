#pragma once

#include "dsp/blocks/SampleBlock.h"
#include "dsp/models/SillanKeyFollower.h"

/** The downward expander in front of the vocal strip's compressor.

    The key is the sum of the channels (twice the channel when mono) through a 500 Hz unity-peak
    band-pass; its rectified envelope e gives the gain g = (e / t)^3 below the threshold t (1 above),
    smoothed into G, and each channel is out = in x G. Below the threshold the gain falls with the cube
    of the key level; above it the gate is open. */
class SillanExpanderGate
{
public:
    /** Thresholds at or below this switch the gate off in the strip. */
    static constexpr float kOffAtOrBelowDb = -59.0f;
    static bool isOnAt(float thresholdDb) noexcept { return thresholdDb > kOffAtOrBelowDb; }

    SillanExpanderGate() noexcept;

    /** Stores the rate and channel count (1 or 2), redesigns the key filter and recomputes the time
        coefficients. */
    void prepare(float sampleRate, int channels) noexcept;
    /** Clears the key filter and the envelope; G returns to 1. */
    void reset() noexcept;

    /** One block from in to out (out may be in), one block per channel. A block that leaves a
        non-finite value in the state resets the gate and is written as silence. */
    void process(SampleBlock* out, const SampleBlock* in) noexcept;

    void setThresholdDb(float thresholdDb) noexcept;
    void setAttack(float seconds) noexcept;
    void setRelease(float seconds) noexcept;
    /** The expansion exponent (at least 0; 3 at start). */
    void setExponent(float exponent) noexcept;

    /** G after the last block. */
    float meterValue() const noexcept { return meter_; }

    float threshold() const noexcept { return follower_.threshold(); }
    float exponent() const noexcept { return exponent_; }
    float attackCoefficient() const noexcept { return follower_.attackCoefficient(); }
    float releaseCoefficient() const noexcept { return follower_.releaseCoefficient(); }
    float gain() const noexcept { return static_cast<float>(follower_.gain()); }

private:
    static constexpr float kKeyFrequency = 500.0f;

    SillanKeyFollower follower_;
    float exponent_ = 3.0f;
    float meter_ = 1.0f;
};
