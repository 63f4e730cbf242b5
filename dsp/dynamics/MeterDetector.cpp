#include "dsp/dynamics/MeterDetector.h"

#include "dsp/maths/Decibels.h"

#include <cmath>

namespace
{
constexpr float kEnvelopeFloor = 1e-6f;
constexpr float kReferenceGain = 4.05f;
} // namespace

MeterDetector::MeterDetector() noexcept
{
    setSampleRate(44100.0f);
    setMode(0);
    reset();
    calibrationGain_ = kReferenceGain;
    fastGain_ = 5.2f;
    ceiling_ = 2.0f;
}

void MeterDetector::setSampleRate(float rate) noexcept
{
    if (std::fabs(sampleRate_ - rate) <= 1.0f)
        return;
    sampleRate_ = rate;
    smoother_.sampleRate = rate * 0.03125f;
    setAttack(attackTime_);
    setRelease(releaseTime_);
}

void MeterDetector::setAttack(float seconds) noexcept
{
    attackTime_ = seconds;
    attackCoefficient_ = followerCoefficient(seconds, sampleRate_);
    smoother_.designLowpass(1.0f / (2.5f * seconds));
}

void MeterDetector::setRelease(float seconds) noexcept
{
    releaseTime_ = seconds;
    releaseCoefficient_ = followerCoefficient(seconds, sampleRate_);
}

void MeterDetector::setMode(int mode) noexcept
{
    mode_ = mode;
    setAttack(mode != 0 ? 0.0014f : 0.023f);
    setRelease(0.67f);
}

void MeterDetector::setCalibration(float dBFS) noexcept
{
    calibrationGain_ = decibelsToGain(-14.0f - dBFS) * kReferenceGain;
}

void MeterDetector::setCeiling(float gainDb) noexcept
{
    ceiling_ = decibelsToGain(gainDb);
}

void MeterDetector::setInputGainDb(float gainDb) noexcept
{
    inputGain_ = decibelsToGain(gainDb);
}

float MeterDetector::follow_(float envelope, float x) const noexcept
{
    if (x > envelope)
    {
        envelope += (x - envelope) * attackCoefficient_;
        return envelope > ceiling_ ? ceiling_ : envelope;
    }
    return envelope * (1.0f - releaseCoefficient_);
}

void MeterDetector::finishBlock_(float envelope) noexcept
{
    envelope_ = envelope < kEnvelopeFloor ? kEnvelopeFloor : envelope;
    level_ = smoother_.processSample(envelope_);
}

float MeterDetector::processBlock(const float* samples) noexcept
{
    const float gain = (mode_ == 0 ? calibrationGain_ : fastGain_) * inputGain_;
    float envelope = envelope_;
    for (int i = 0; i < kBlockSize; ++i)
        envelope = follow_(envelope, std::fabs(samples[i]) * gain);
    finishBlock_(envelope);
    return level_;
}

float MeterDetector::processStereoBlock(const SampleBlock* blocks) noexcept
{
    const float gain = (mode_ == 0 ? calibrationGain_ : fastGain_) * inputGain_ * 0.5f;
    const float* left = blocks[0].data();
    const float* right = blocks[1].data();
    float envelope = envelope_;
    for (int i = 0; i < kBlockSize; ++i)
        envelope = follow_(envelope, (std::fabs(left[i]) + std::fabs(right[i])) * gain);
    finishBlock_(envelope);
    return level_;
}

void MeterDetector::decayBlock() noexcept
{
    const float keep = 1.0f - releaseCoefficient_;
    float envelope = envelope_;
    for (int i = 0; i < kBlockSize; ++i)
        envelope *= keep;
    finishBlock_(envelope);
}

void MeterDetector::decayFor(int milliseconds) noexcept
{
    float envelope = envelope_ * std::exp(-(static_cast<float>(milliseconds) * 0.001f) / releaseTime_);
    if (envelope < kEnvelopeFloor)
        envelope = kEnvelopeFloor;
    envelope_ = envelope;
    smoother_.x1 = smoother_.y1 = level_ = envelope;
}

void MeterDetector::reset() noexcept
{
    level_ = kEnvelopeFloor;
    envelope_ = 0.0f;
    smoother_.reset();
}

float MeterDetector::levelDb() const noexcept
{
    return levelToDb(level_);
}
