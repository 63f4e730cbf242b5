/*
 * Decides once per block whether the gate is open, then writes one gain per sample, continuing
 * from the gain_ the last block left. The setters store a value and call derive_, so they work in
 * whatever order and leave the running gain and hold counter alone.
 */
#include "dsp/dynamics/NoiseGate.h"

#include "dsp/maths/Decibels.h"

#include <cmath>

namespace
{
constexpr float kGainFloor = 1e-5f;
}

NoiseGate::NoiseGate() noexcept
{
    derive_();
}

void NoiseGate::setSampleRate(float sampleRate) noexcept
{
    sampleRate_ = sampleRate;
    derive_();
}

void NoiseGate::setThreshold(float thresholdDb) noexcept
{
    thresholdDb_ = thresholdDb;
    derive_();
}

void NoiseGate::setAttack(float seconds) noexcept
{
    attackTime_ = seconds;
    derive_();
}

void NoiseGate::setRelease(float seconds) noexcept
{
    releaseTime_ = seconds;
    derive_();
}

void NoiseGate::setHold(float seconds) noexcept
{
    holdTime_ = seconds;
    derive_();
}

void NoiseGate::reset() noexcept
{
    gain_ = 0.0f;
    holdCounter_ = 0;
}

void NoiseGate::derive_() noexcept
{
    threshold_ = decibelsToGain(thresholdDb_);
    // At 44100 Hz an attack of 0.001 s spans 44.1 samples, so the coefficient is about 0.099 and
    // 99% of the distance to 1 is covered in that time.
    attackCoefficient_ = 1.0f - std::pow(10.0f, -2.0f / (attackTime_ * sampleRate_));
    releaseFactor_ = std::pow(10.0f, -2.0f / (releaseTime_ * sampleRate_));
    holdSamples_ = static_cast<int>(holdTime_ * sampleRate_);
}

void NoiseGate::process(SampleBlock& gains, const SampleBlock& input) noexcept
{
    const bool above = blockPeak(input) > threshold_;
    // With 4410 hold samples, the gate stays open for 137 quiet blocks after a loud one (counter
    // 4384) and closes on the 138th (4416).
    if (above)
        holdCounter_ = 0;
    else if (holdCounter_ < holdSamples_)
        holdCounter_ += kBlockSize;

    float g = gain_;
    float* out = gainBlock_.data();
    // A block above the threshold opens the gate even without hold time.
    if (above || holdCounter_ < holdSamples_)
    {
        for (int i = 0; i < kBlockSize; ++i)
        {
            g = (1.0f - g) * attackCoefficient_ + g;
            out[i] = g;
        }
    }
    else
    {
        for (int i = 0; i < kBlockSize; ++i)
        {
            g *= releaseFactor_;
            out[i] = g;
        }
        if (g < kGainFloor)
            g = 0.0f;
    }
    gain_ = g;
    blockCopy(gains, gainBlock_);
}
