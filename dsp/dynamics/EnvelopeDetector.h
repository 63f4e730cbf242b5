#pragma once

#include "dsp/blocks/SampleBlock.h"
#include "dsp/filters/FirstOrderSection.h"

/** An attack/release envelope of one channel, or of the mean of two
    channels' rectified samples.

    process() yields one value per sample; processBlockRate() follows the
    block peak once per block with coefficients for 32 samples and smooths the
    result with a one-pole low-pass at 1 / (2.5 * attack) Hz. Coefficients are
    1 - 2.7185^(-n / (t * sampleRate)); an attack of 0 is instantaneous. The
    hold time is stored (in seconds and whole samples) for the owner; neither
    process applies it. */
class EnvelopeDetector
{
public:
    EnvelopeDetector() noexcept;

    /** Stores the rate and channel count (1 = mono, any other value = two
        channels) and recomputes every coefficient from the stored times. */
    void prepare(float rate, int channels) noexcept;
    void setAttack(float seconds) noexcept;
    void setRelease(float seconds) noexcept;
    void setHold(float seconds) noexcept;

    /** One envelope value per sample of in[0] (and in[1] with two channels)
        into out; an envelope below 1e-8 after the block becomes 0. */
    void process(SampleBlock& out, const SampleBlock* in) noexcept;
    /** One smoothed envelope value for the block; returns it. */
    float processBlockRate(const SampleBlock* in) noexcept;
    void resetState() noexcept;

    float envelope() const noexcept { return envelope_; }
    float smoothedEnvelope() const noexcept { return smoother_.y1; }
    float attackCoefficient() const noexcept { return attackCoefficient_; }
    float releaseCoefficient() const noexcept { return releaseCoefficient_; }
    float attackBlockCoefficient() const noexcept { return attackBlockCoefficient_; }
    float releaseBlockCoefficient() const noexcept { return releaseBlockCoefficient_; }
    int holdSamples() const noexcept { return holdSamples_; }
    float holdTime() const noexcept { return holdTime_; }
    int holdCounter() const noexcept { return holdCounter_; }

private:
    float sampleRate_ = 44100.0f;
    int channels_ = 1;
    float envelope_ = 0.0f;
    float attackTime_ = 0.001f;
    float attackCoefficient_ = 0.0f;
    float attackBlockCoefficient_ = 0.0f;
    FirstOrderSection smoother_;
    float releaseTime_ = 0.1f;
    float releaseCoefficient_ = 0.0f;
    float releaseBlockCoefficient_ = 0.0f;
    float holdTime_ = 0.0f;
    int holdSamples_ = 0;
    int holdCounter_ = 0;
};
