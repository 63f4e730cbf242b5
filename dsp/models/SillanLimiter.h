#pragma once

#include "dsp/blocks/SampleBlock.h"

class Clipper;

/** The vocal strip's output limiter: a gain exp(-5 s) driven by a charge s with two slow coupled nodes.

    Per sample, from the state before it: g = exp(-5 s) x input gain, each output = g x input;
    u = g |x| (the larger channel); s' = s + T (0.001 max(0, u - 0.8 - s) + C s1 + C s2 - K s),
    s1 += (s' - s1) C / (8e-6 rate), s2 += (s' - s2) C / (2e-5 rate), T = 1e6 / rate, C = 1e-5,
    K = 2.4545e-5. After the block each output is scaled by the output gain. The threshold control sets
    both gains: e = 0.8 + 0.15 n (n the threshold's position in -27..0 dB), input gain
    10^(-threshold / 20) / e, output gain e. The strip follows it with a soft Clipper. */
class SillanLimiter
{
public:
    static constexpr float kMinThresholdDb = -27.0f;
    static constexpr float kMaxThresholdDb = 0.0f;

    /** Both gains are set as the 0 dB threshold sets them. */
    SillanLimiter() noexcept;

    /** Stores the channel count (1 or 2) and computes the rate's constants. */
    void prepare(float sampleRate, int channels) noexcept;
    /** Clears s, s1 and s2. */
    void reset() noexcept;

    /** One block from in to out (out may be in), one block per channel. A block that leaves a
        non-finite state or output resets the limiter and is written as silence. */
    void process(SampleBlock* out, const SampleBlock* in) noexcept;

    /** Sets the input and output gains from a threshold in dB (clamped to -27..0). */
    void setThresholdDb(float thresholdDb) noexcept;

    /** The gain reduction in dB, 20 log10(exp(-5 s)). */
    float gainReductionDb() const noexcept;
    /** The gain reduction plus 0.1 dB, as the meter reads it. */
    float readMeterDb() const noexcept;

    /** Configures the strip's clipper behind the limiter: quadratic knees from +-0.85 to the limits
        +-0.995. */
    static void configureOutputClipper(Clipper& clipper) noexcept;

    float inputGain() const noexcept { return inputGain_; }
    float outputGain() const noexcept { return outputGain_; }
    float charge() const noexcept { return s_; }

private:
    static constexpr float kThreshold = 0.8f;
    static constexpr float kCoupling = 9.9999997e-06f;
    static constexpr float kDischarge = 2.4545e-05f;
    static constexpr float kCharge = 0.001f;

    int channels_ = 1;
    float step_ = 0.0f;
    float firstNodeCoefficient_ = 0.0f;
    float secondNodeCoefficient_ = 0.0f;
    float s_ = 0.0f;
    float s1_ = 0.0f;
    float s2_ = 0.0f;
    float inputGain_ = 1.0f;
    float outputGain_ = 1.0f;
};
