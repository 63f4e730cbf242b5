#pragma once

/** A scalar that moves geometrically between endpoint A (position 0) and
    endpoint B (position 1): the endpoints are kept as log10 and interpolated
    linearly, so position 0.5 gives their geometric mean. */
class LogMorphValue
{
public:
    static constexpr float kMinimumValue = 1e-4f;

    /** Endpoint index 0 (A) or 1 (B) in dB; recomputes at the stored position. */
    void setEndpointDb(int index, float gainDb) noexcept;
    /** Endpoint as a linear value, floored at 1e-4; recomputes. */
    void setEndpoint(int index, float value) noexcept;
    /** Stores the position and returns 10^((1 - x) A + x B). */
    float setPosition(float x) noexcept;

    float value() const noexcept { return value_; }
    float position() const noexcept { return position_; }

private:
    float logA_ = 0.0f;
    float logB_ = 0.0f;
    float value_ = 1.0f;
    float position_ = 0.0f;
};
