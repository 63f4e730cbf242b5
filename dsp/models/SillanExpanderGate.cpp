#include "dsp/models/SillanExpanderGate.h"

#include "dsp/maths/Decibels.h"
#include "dsp/models/SillanDetectorLaws.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kSmallestThreshold = 1e-6f;
} // namespace

SillanExpanderGate::SillanExpanderGate() noexcept
{
    prepare(44100.0f, 1);
    reset();
}

void SillanExpanderGate::prepare(float sampleRate, int channels) noexcept
{
    sampleRate_ = sampleRate;
    channels_ = channels == 2 ? 2 : 1;
    key_.setSampleRate(sampleRate);
    key_.design(kKeyFrequency, 1.0f);
    updateCoefficients_();
}

void SillanExpanderGate::reset() noexcept
{
    key_.reset();
    envelope_ = 0.0;
    gain_ = 1.0;
}

void SillanExpanderGate::process(SampleBlock* out, const SampleBlock* in) noexcept
{
    SampleBlock key;
    if (channels_ == 1)
        key = in[0] * 2.0f;
    else
        key = in[0] + in[1];
    key_.processBlock(key);
    key.abs();

    // key becomes the gain G of each sample
    double envelope = envelope_;
    double gain = gain_;
    for (int i = 0; i < kBlockSize; ++i)
    {
        const float k = key[i];
        envelope += (k - envelope) * (k > envelope ? attackCoefficient_ : releaseCoefficient_);
        const float e = static_cast<float>(envelope);
        const float g = e < threshold_ ? std::pow(e * inverseThreshold_, exponent_) : 1.0f;
        gain += (g - gain) * (g < gain ? attackCoefficient_ : releaseCoefficient_);
        key[i] = static_cast<float>(gain);
    }
    envelope_ = sillan_detector::flushed(envelope);
    gain_ = sillan_detector::flushed(gain);
    meter_ = static_cast<float>(gain_);

    for (int c = 0; c < channels_; ++c)
    {
        out[c] = in[c] * key;
        out[c] += denormalNoiseBlock;
    }

    if (!std::isfinite(envelope_ + gain_ + key_.y1))
    {
        reset();
        meter_ = 1.0f;
        for (int c = 0; c < channels_; ++c)
            out[c].fill(SampleBlock::kFillZeros);
    }
}

void SillanExpanderGate::setThresholdDb(float thresholdDb) noexcept
{
    threshold_ = std::max(decibelsToGain(thresholdDb), kSmallestThreshold);
    inverseThreshold_ = 1.0f / threshold_;
}

void SillanExpanderGate::setAttack(float seconds) noexcept
{
    attack_ = std::max(seconds, 0.0f);
    updateCoefficients_();
}

void SillanExpanderGate::setRelease(float seconds) noexcept
{
    release_ = std::max(seconds, 0.0f);
    updateCoefficients_();
}

void SillanExpanderGate::setExponent(float exponent) noexcept
{
    exponent_ = std::max(exponent, 0.0f);
}

void SillanExpanderGate::updateCoefficients_() noexcept
{
    attackCoefficient_ = sillan_detector::attackCoefficient(attack_, sampleRate_);
    releaseCoefficient_ = sillan_detector::releaseCoefficient(release_, sampleRate_);
}
