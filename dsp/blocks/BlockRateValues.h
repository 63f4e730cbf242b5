#pragma once

#include "dsp/blocks/SampleBlock.h"

/** A value that moves to a new target over one block as a linear ramp. */
struct RampedValue
{
    float current = 0.0f;
    SampleBlock ramp;

    /** Fills the ramp from the present value towards the target in 32 equal
        steps (the first sample is the old value) and returns it; afterwards
        current is the target, up to rounding. */
    const SampleBlock& rampTo(float target) noexcept;
};

/** A control value that follows its target by at most 0.0002 per call
    (callers step it once per block). */
class SlewLimitedValue
{
public:
    static constexpr float kMaxStep = 0.0002f;

    void setTarget(float target) noexcept { target_ = target; }
    void setValue(float value) noexcept { value_ = value; }

    float step() noexcept;
    float value() const noexcept { return value_; }
    float target() const noexcept { return target_; }

private:
    float value_ = 0.0f;
    float target_ = 0.0f;
};

/** Two running maxima of block peaks, each read and cleared by its own
    reader (for example a meter and a clip indicator). */
struct PeakPair
{
    float first = 0.0f;
    float second = 0.0f;

    void update(const SampleBlock& block) noexcept;
};

/** A gain that glides to its target by 8 % of the distance per block.

    target = value * enable * scale after every setter. Until the first
    smoothing step the gain is not running and value setters move the current
    gain with the target, so settings made before audio starts apply at once;
    from then on only smoothTowards moves it. enable and scale never move the
    current gain, so switching a running gain off fades it out. */
class SmoothedGain
{
public:
    static constexpr float kSmoothing = 0.08f;
    static constexpr float kSnapToZero = 1e-6f;

    void setValue(float value) noexcept;
    void setDb(float gainDb) noexcept;
    void setImmediate(float value) noexcept;
    void setEnabled(bool on) noexcept;
    void setScale(float scale) noexcept;

    /** One block's step: current += (target - current) * 0.08, snapping to 0
        below 1e-6; marks the gain running and returns current. */
    float smoothTowards() noexcept;

    float current() const noexcept { return current_; }
    float target() const noexcept { return target_; }
    float value() const noexcept { return value_; }
    bool isRunning() const noexcept { return running_; }

private:
    void updateTarget_() noexcept { target_ = value_ * enable_ * scale_; }

    float current_ = 0.0f;
    float target_ = 0.0f;
    float value_ = 0.0f;
    float enable_ = 1.0f;
    float scale_ = 1.0f;
    bool running_ = false;
};
