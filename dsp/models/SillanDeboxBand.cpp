/*
 * Turns one band down while it is loud. The follower filters the input into a key and then turns
 * that key into the gain offset G - 1; process scales each channel's band-passed copy by the
 * offset and adds it to the dry input, so at G = 1 the input passes unchanged. design_ keeps the
 * key filter and the band sections on the same centre frequency. Unlike the gain, the cue fade is
 * constant within a block and moves between blocks.
 */
#include "dsp/models/SillanDeboxBand.h"

#include "dsp/models/SillanDetectorLaws.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kSmallestBandQ = 0.01f;
constexpr float kLowestFrequency = 1.0f;
} // namespace

SillanDeboxBand::SillanDeboxBand() noexcept
{
    // The times are set first, so that prepare can work out their coefficients for the rate.
    follower_.setAttack(0.02f);
    follower_.setRelease(0.5f);
    prepare(44100.0f, 1);
    reset();
}

void SillanDeboxBand::prepare(float sampleRate, int channels) noexcept
{
    follower_.prepare(sampleRate, channels);
    for (ResonantBandpass& section : band_)
        section.setSampleRate(sampleRate);
    design_();
    // One step covers a whole block, because stepCue_ runs once per process call.
    cueStep_ = static_cast<float>(kBlockSize) / (sillan_detector::kCueSeconds * sampleRate);
}

void SillanDeboxBand::reset() noexcept
{
    follower_.reset();
    for (ResonantBandpass& section : band_)
        section.reset();
}

void SillanDeboxBand::process(SampleBlock* out, const SampleBlock* in) noexcept
{
    SampleBlock key;
    follower_.filterKey(key, in);
    // follow overwrites the key with the gain signal, so the cue output needs this copy.
    const SampleBlock filteredKey = key;

    // key becomes the gain signal G - 1
    const float exponent = exponent_;
    // The first function gives the target gain from the envelope, the second turns the smoothed
    // gain into the offset written to key. With the exponent at -0.70588, an envelope of twice the
    // threshold asks for a gain of about 0.61.
    follower_.follow(
        key,
        [exponent](float e, float threshold, float inverseThreshold)
        { return e > threshold ? std::pow(e * inverseThreshold, exponent) : 1.0f; },
        [](double gain) { return static_cast<float>(gain - 1.0); });
    meter_ = static_cast<float>(follower_.gain());

    const int channels = follower_.channels();
    for (int c = 0; c < channels; ++c)
    {
        // Works on a copy, as the dry input is still needed for the sum below.
        SampleBlock band = in[c];
        band_[c].processBlock(band);
        band *= key;
        out[c] = band + in[c];
        blockLerp(out[c], filteredKey, cue_);
    }
    // Stepped after the loop so that both channels are mixed with the same fade.
    stepCue_();

    if (!follower_.hasFiniteState() || !std::isfinite(band_[0].y1 + band_[1].y1))
    {
        reset();
        // reset() touches neither the meter nor the cue fade; the meter is set back here and the
        // fade carries on.
        meter_ = 1.0f;
        for (int c = 0; c < channels; ++c)
            out[c].fill(SampleBlock::kFillZeros);
    }
}

void SillanDeboxBand::stepCue_() noexcept
{
    if (std::fabs(cue_ - cueTarget_) > sillan_detector::kCueSnap)
    {
        const float next = cue_ < cueTarget_ ? cue_ + cueStep_ : cue_ - cueStep_;
        // Tests in the direction of travel, so a step that would overshoot ends exactly on the
        // target.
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
    follower_.setThresholdDb(thresholdDb);
}

void SillanDeboxBand::setAmountDb(float amountDb) noexcept
{
    // An amount of 10 puts the threshold at -15 dB. This replaces any value from setThresholdDb,
    // so the later call wins.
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
    // A ratio of 3.4 gives about -0.70588; a ratio of 1 gives 0, a gain of 1 at any level.
    exponent_ = 1.0f / ratio_ - 1.0f;
}

void SillanDeboxBand::setExponent(float exponent) noexcept
{
    // ratio_ keeps its value, and a later setRatio replaces this exponent.
    exponent_ = std::clamp(exponent, -1.0f, 0.0f);
}

void SillanDeboxBand::setAttack(float seconds) noexcept
{
    follower_.setAttack(seconds);
}

void SillanDeboxBand::setRelease(float seconds) noexcept
{
    follower_.setRelease(seconds);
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
    follower_.designKey(frequency_);
    // The band section is designed from 1 / Q, which the lower limit on bandQ_ holds to at most
    // 100.
    band_[0].design(frequency_, 1.0f / bandQ_);
    band_[1].copySettings(band_[0]);
}
