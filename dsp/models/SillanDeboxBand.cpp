#include "dsp/models/SillanDeboxBand.h"

#include "dsp/maths/Decibels.h"
#include "dsp/models/SillanDetectorLaws.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kSmallestThreshold = 1e-6f;
constexpr float kSmallestBandQ = 0.01f;
constexpr float kLowestFrequency = 1.0f;
} // namespace

SillanDeboxBand::SillanDeboxBand() noexcept
{
    prepare(44100.0f, 1);
    reset();
}

void SillanDeboxBand::prepare(float sampleRate, int channels) noexcept
{
    sampleRate_ = sampleRate;
    channels_ = channels == 2 ? 2 : 1;
    key_.setSampleRate(sampleRate);
    for (ResonantBandpass& section : band_)
        section.setSampleRate(sampleRate);
    design_();
    updateCoefficients_();
    cueStep_ = static_cast<float>(kBlockSize) / (sillan_detector::kCueSeconds * sampleRate);
}

void SillanDeboxBand::reset() noexcept
{
    key_.reset();
    for (ResonantBandpass& section : band_)
        section.reset();
    envelope_ = 0.0;
    gain_ = 1.0;
}

void SillanDeboxBand::process(SampleBlock* out, const SampleBlock* in) noexcept
{
    SampleBlock key;
    if (channels_ == 1)
        key = in[0] * 2.0f;
    else
        key = in[0] + in[1];
    key_.processBlock(key);
    const SampleBlock filteredKey = key;
    key.abs();

    // key becomes the gain signal G - 1
    double envelope = envelope_;
    double gain = gain_;
    for (int i = 0; i < kBlockSize; ++i)
    {
        const float k = key[i];
        envelope += (k - envelope) * (k > envelope ? attackCoefficient_ : releaseCoefficient_);
        const float e = static_cast<float>(envelope);
        const float g = e > threshold_ ? std::pow(e * inverseThreshold_, exponent_) : 1.0f;
        gain += (g - gain) * (g < gain ? attackCoefficient_ : releaseCoefficient_);
        key[i] = static_cast<float>(gain - 1.0);
    }
    envelope_ = sillan_detector::flushed(envelope);
    gain_ = gain;
    meter_ = static_cast<float>(gain);

    for (int c = 0; c < channels_; ++c)
    {
        SampleBlock band = in[c];
        band_[c].processBlock(band);
        band *= key;
        out[c] = band + in[c];
        blockLerp(out[c], filteredKey, cue_);
    }
    stepCue_();

    if (!std::isfinite(envelope_ + gain_ + band_[0].y1 + band_[1].y1 + key_.y1))
    {
        reset();
        meter_ = 1.0f;
        for (int c = 0; c < channels_; ++c)
            out[c].fill(SampleBlock::kFillZeros);
    }
}

void SillanDeboxBand::stepCue_() noexcept
{
    if (std::fabs(cue_ - cueTarget_) > sillan_detector::kCueSnap)
    {
        const float next = cue_ < cueTarget_ ? cue_ + cueStep_ : cue_ - cueStep_;
        const bool reached = cue_ < cueTarget_ ? next >= cueTarget_ : next <= cueTarget_;
        cue_ = reached ? cueTarget_ : next;
    }
    else
    {
        cue_ = cueTarget_;
    }
}

void SillanDeboxBand::setThresholdDb(float thresholdDb) noexcept
{
    threshold_ = std::max(decibelsToGain(thresholdDb), kSmallestThreshold);
    inverseThreshold_ = 1.0f / threshold_;
}

void SillanDeboxBand::setAmountDb(float amountDb) noexcept
{
    setThresholdDb(-1.5f * amountDb);
}

void SillanDeboxBand::setFrequency(float frequencyHz) noexcept
{
    frequency_ = std::max(frequencyHz, kLowestFrequency);
    design_();
}

void SillanDeboxBand::setBandQ(float q) noexcept
{
    bandQ_ = std::max(q, kSmallestBandQ);
    design_();
}

void SillanDeboxBand::setRatio(float ratio) noexcept
{
    ratio_ = std::max(ratio, 1.0f);
    exponent_ = 1.0f / ratio_ - 1.0f;
}

void SillanDeboxBand::setExponent(float exponent) noexcept
{
    exponent_ = std::clamp(exponent, -1.0f, 0.0f);
}

void SillanDeboxBand::setAttack(float seconds) noexcept
{
    attack_ = std::max(seconds, 0.0f);
    updateCoefficients_();
}

void SillanDeboxBand::setRelease(float seconds) noexcept
{
    release_ = std::max(seconds, 0.0f);
    updateCoefficients_();
}

void SillanDeboxBand::setCue(bool on) noexcept
{
    cueTarget_ = on ? 1.0f : 0.0f;
}

float SillanDeboxBand::readMeterDb() noexcept
{
    return sillan_detector::readRelaxingDb(meter_) + 0.2f;
}

void SillanDeboxBand::design_() noexcept
{
    key_.design(frequency_, 1.0f);
    band_[0].design(frequency_, 1.0f / bandQ_);
    band_[1].copySettings(band_[0]);
}

void SillanDeboxBand::updateCoefficients_() noexcept
{
    attackCoefficient_ = sillan_detector::attackCoefficient(attack_, sampleRate_);
    releaseCoefficient_ = sillan_detector::releaseCoefficient(release_, sampleRate_);
}
