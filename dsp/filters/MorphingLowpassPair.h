#pragma once

#include "dsp/filters/FirstOrderSection.h"

/** Two channels of two first-order low-passes whose corner moves
    geometrically between frequency A (position 0) and frequency B
    (position 1). In each channel the first section sits at the morphed
    frequency f and the second at 6 f (both Nyquist-matched); from 20 kHz up
    every section is pass-through and the pair reports itself bypassed. The
    owner runs the sections. */
class MorphingLowpassPair
{
public:
    static constexpr float kBypassFrequency = 20000.0f;
    static constexpr float kSecondCornerRatio = 6.0f;

    /** Endpoint index 0 (A) or 1 (B) in Hz; redesigns at the stored position. */
    void setEndpointFrequency(int index, float frequencyHz) noexcept;
    void setPosition(float x) noexcept;
    /** Sets the sections' rate and redesigns; ownerValue is kept for the owner. */
    void setSampleRate(float sampleRate, int ownerValue) noexcept;

    FirstOrderSection& section(int channel, int index) noexcept { return sections_[channel][index]; }
    const FirstOrderSection& section(int channel, int index) const noexcept
    {
        return sections_[channel][index];
    }
    bool isBypassed() const noexcept { return bypassed_ != 0; }
    float position() const noexcept { return position_; }
    int ownerValue() const noexcept { return ownerValue_; }

private:
    FirstOrderSection sections_[2][2];
    float logFrequencyA_ = 0.0f;
    float logFrequencyB_ = 0.0f;
    float position_ = 0.0f;
    int bypassed_ = 1;
    int ownerValue_ = 0;
};
