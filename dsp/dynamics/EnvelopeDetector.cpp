/*
 * Follows the rectified level of one or two channels with separate attack and release speeds.
 * process gives an envelope value per sample, while processBlockRate gives one per block from the
 * peaks and smooths it further. Both advance the same envelope but use their own coefficients,
 * which the time setters derive together from the sample rate.
 */
#include "dsp/dynamics/EnvelopeDetector.h"

#include <cmath>

#include "dsp/dynamics/LevelConversions.h"

namespace
{
constexpr float kSnapToZero = 1e-8f;

float blockCoefficient(float seconds, float rate) noexcept
{
    // The remaining distance shrinks to about 37 % in the given time. For 0.01 s at 44.1 kHz the
    // result is 1 - exp(-32 / 441), about 0.07 per block.
    return 1.0f - std::pow(2.7185f, -32.0f / (seconds * rate));
}
} // namespace

EnvelopeDetector::EnvelopeDetector() noexcept
{
    prepare(44100.0f, 1);
}

void EnvelopeDetector::prepare(float rate, int channels) noexcept
{
    // The rates must be stored before the setters run, since these derive their coefficients from
    // them. The smoother gets the block rate because it runs once per 32 samples.
    sampleRate_ = rate;
    channels_ = channels;
    smoother_.sampleRate = rate * 0.03125f;
    setAttack(attackTime_);
    setRelease(releaseTime_);
    setHold(holdTime_);
}

void EnvelopeDetector::setAttack(float seconds) noexcept
{
    attackTime_ = seconds;
    // A zero time would divide by zero below; coefficient 1 makes the envelope jump straight to a
    // higher input.
    if (seconds == 0.0f)
    {
        attackCoefficient_ = attackBlockCoefficient_ = 1.0f;
        smoother_.setIdentity();
        return;
    }
    attackCoefficient_ = followerCoefficient(seconds, sampleRate_);
    attackBlockCoefficient_ = blockCoefficient(seconds, sampleRate_);
    smoother_.designLowpass(1.0f / (2.5f * seconds));
}

void EnvelopeDetector::setRelease(float seconds) noexcept
{
    releaseTime_ = seconds;
    releaseCoefficient_ = followerCoefficient(seconds, sampleRate_);
    releaseBlockCoefficient_ = blockCoefficient(seconds, sampleRate_);
}

void EnvelopeDetector::setHold(float seconds) noexcept
{
    holdTime_ = seconds;
    holdSamples_ = static_cast<int>(seconds * sampleRate_);
}

void EnvelopeDetector::process(SampleBlock& out, const SampleBlock* in) noexcept
{
    const float* first = in[0].data();
    const float* second = channels_ == 1 ? nullptr : in[1].data();
    float* result = out.data();
    float envelope = envelope_;
    for (int i = 0; i < kBlockSize; ++i)
    {
        // Two channels are averaged after rectifying, so opposite polarities do not cancel: 0.8
        // and -0.2 give 0.5.
        const float x =
            second == nullptr ? std::fabs(first[i]) : (std::fabs(first[i]) + std::fabs(second[i])) * 0.5f;
        const float c = x > envelope ? attackCoefficient_ : releaseCoefficient_;
        envelope += (x - envelope) * c;
        result[i] = envelope;
    }
    // Ends the exponential release at true zero once it is inaudibly small.
    envelope_ = envelope < kSnapToZero ? 0.0f : envelope;
}

float EnvelopeDetector::processBlockRate(const SampleBlock* in) noexcept
{
    const float x = channels_ == 1 ? in[0].peak() : (in[0].peak() + in[1].peak()) * 0.5f;
    const float c = x > envelope_ ? attackBlockCoefficient_ : releaseBlockCoefficient_;
    envelope_ += (x - envelope_) * c;
    // The smoothed value is only returned; envelope_ keeps the unsmoothed one for the next
    // comparison.
    return smoother_.processSample(envelope_);
}

void EnvelopeDetector::resetState() noexcept
{
    envelope_ = 0.0f;
    holdCounter_ = 0;
    smoother_.reset();
}
