/*
 * Limits a block by feedback: every sample is scaled by a gain taken from the envelope of earlier
 * outputs, and the result then updates that envelope. The clipper comes last, after the output
 * gain, and bounds what the envelope was too slow to catch.
 */
#include "dsp/dynamics/EnvelopeClipper.h"

#include <cmath>

#include "dsp/blocks/BlockOperations.h"

void EnvelopeClipper::setSampleRate(float rate) noexcept
{
    sampleRate_ = rate;
    riseCoefficient_ = static_cast<float>(1.0 - std::pow(10.0, -2.0 / (0.3 * static_cast<double>(rate))));
    fallFactor_ = std::pow(10.0f, -2.0f / (0.07f * rate));
    setClipLevel(1.4f);
}

void EnvelopeClipper::setClipLevel(float level) noexcept
{
    clipper_.configure(1, level, -level, 0.5f * level, -0.5f * level);
}

void EnvelopeClipper::setFallTime(float seconds) noexcept
{
    // Here the envelope falls to about 37 % in the given time. setSampleRate overwrites this
    // factor, so call it first.
    fallFactor_ = std::pow(2.718f, -1.0f / (seconds * sampleRate_));
}

void EnvelopeClipper::process(float* samples, float gain) noexcept
{
    blockScale(samples, gain * inputGain_);
    float envelope = envelope_;
    for (int i = 0; i < kBlockSize; ++i)
    {
        // An envelope of 0.5 gives exp(-1.5), about 0.22.
        const float y = samples[i] * std::exp(-12.0f * envelope * envelope * envelope);
        const float rise = std::fabs(y) - envelope;
        if (rise < 0.0f)
            envelope *= fallFactor_;
        else
            envelope += rise * riseCoefficient_;
        samples[i] = y;
    }
    // Repeated multiplication would otherwise shrink the envelope into denormal numbers during
    // silence.
    envelope_ = envelope < 1e-5f ? 0.0f : envelope;
    blockScale(samples, outputGain_);
    clipper_.process(samples, kBlockSize);
}
