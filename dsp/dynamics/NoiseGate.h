#pragma once

#include "dsp/blocks/SampleBlock.h"

/** A noise-gate gain computer: turns an audio block into a block of 32 gains
    in 0..1.

    The gate opens while block peaks exceed the threshold and for holdTime
    after the last such block; an open gate moves its gain towards 1 with a
    one-pole attack, a closed gate lets it fall by 40 dB per releaseTime
    (gain *= 10^(-2 / (releaseTime * sampleRate)) per sample) and snaps it to
    0 below 1e-5. The hold is counted in whole blocks. */
class NoiseGate
{
public:
    NoiseGate() noexcept;

    void setSampleRate(float sampleRate) noexcept;
    void setThreshold(float thresholdDb) noexcept;
    void setAttack(float seconds) noexcept;
    void setRelease(float seconds) noexcept;
    void setHold(float seconds) noexcept;

    void reset() noexcept;

    /** Writes 32 gains for the input block. */
    void process(SampleBlock& gains, const SampleBlock& input) noexcept;

    float gain() const noexcept { return gain_; }
    float threshold() const noexcept { return threshold_; }
    float attackCoefficient() const noexcept { return attackCoefficient_; }
    float releaseFactor() const noexcept { return releaseFactor_; }
    int holdSamples() const noexcept { return holdSamples_; }
    const SampleBlock& gainBlock() const noexcept { return gainBlock_; }

private:
    void derive_() noexcept;

    float sampleRate_ = 44100.0f;
    float thresholdDb_ = -50.0f;
    float attackTime_ = 0.001f;
    float releaseTime_ = 0.2f;
    float holdTime_ = 0.1f;
    float threshold_ = 0.0f;
    float attackCoefficient_ = 0.0f;
    float releaseFactor_ = 0.0f;
    int holdSamples_ = 0;
    float gain_ = 0.0f;
    int holdCounter_ = 0;
    SampleBlock gainBlock_;
};
