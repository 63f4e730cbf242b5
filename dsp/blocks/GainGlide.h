#pragma once

/** A control value that walks towards its target once per step: by a fixed
    additive step, or multiplicatively by 1.005 up and 1/1.005 down, and
    snaps to the target on the step that would pass it. */
class GainGlide
{
public:
    static constexpr float kRiseFactor = 1.005f;
    static constexpr float kFallFactor = 0.99502486f;
    static constexpr float kFineStep = 0.01f;
    static constexpr float kCoarseStep = 0.001f;

    void jumpTo(float value) noexcept;
    void glideTo(float value) noexcept;
    void finish() noexcept;

    void setAdditive() noexcept { multiplicative_ = 0; }
    void setMultiplicative() noexcept { multiplicative_ = 1; }
    void setStep(float step) noexcept { step_ = step; }
    /** Additive mode with a zero step; returns 0. */
    int clearMode() noexcept;

    /** One step; returns whether the glide was moving. Multiplicative for
        any non-zero mode, else by the stored step. */
    bool step() noexcept;
    /** The same walk with fixed sizes: multiplicative when the mode is 1,
        else additive by 0.01 when fine is non-zero and 0.001 otherwise. */
    bool stepFixed(int fine) noexcept;

    float current() const noexcept { return current_; }
    float target() const noexcept { return target_; }
    bool isMoving() const noexcept { return moving_; }

private:
    bool walk_(bool multiplicative, float step) noexcept;

    float current_ = 1.0f;
    float target_ = 1.0f;
    bool moving_ = false;
    int multiplicative_ = 0;
    float step_ = 0.01f;
};

// Parameter taper curves over x in 0..1. The "Inner" forms map onto
// 0.01 .. 0.99.
float taperInner(float x) noexcept;
float taperExp15(float x) noexcept;
float taperExp15Inner(float x) noexcept;
float taperExp30(float x) noexcept;
float taperExp30Inner(float x) noexcept;
