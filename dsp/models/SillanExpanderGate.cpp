/*
 * Multiplies every channel by one gain block derived from a filtered key, so the channels keep
 * their balance. The follower holds the smoothing state, and process supplies the gain law. The
 * key is filtered before any output is written, which is what lets out be in.
 */
#include "dsp/models/SillanExpanderGate.h"

#include <algorithm>
#include <cmath>

SillanExpanderGate::SillanExpanderGate() noexcept
{
    follower_.setAttack(0.002f);
    follower_.setRelease(0.3f);
    prepare(44100.0f, 1);
    reset();
}

void SillanExpanderGate::prepare(float sampleRate, int channels) noexcept
{
    follower_.prepare(sampleRate, channels);
    follower_.designKey(kKeyFrequency);
}

void SillanExpanderGate::reset() noexcept
{
    follower_.reset();
}

void SillanExpanderGate::process(SampleBlock* out, const SampleBlock* in) noexcept
{
    // key becomes the gain G of each sample
    SampleBlock key;
    follower_.filterKey(key, in);
    const float exponent = exponent_;
    // With the exponent at 3, an envelope at half the threshold gives 0.5^3 = 0.125, about -18 dB.
    follower_.follow(
        key,
        [exponent](float e, float threshold, float inverseThreshold)
        { return e < threshold ? std::pow(e * inverseThreshold, exponent) : 1.0f; },
        [](double gain) { return static_cast<float>(gain); });
    // Under a silent key the law tends to 0, and G would shrink into denormals.
    follower_.flushGain();
    meter_ = static_cast<float>(follower_.gain());

    const int channels = follower_.channels();
    for (int c = 0; c < channels; ++c)
    {
        out[c] = in[c] * key;
        out[c] += denormalNoiseBlock;
    }

    if (!follower_.hasFiniteState())
    {
        reset();
        meter_ = 1.0f;
        for (int c = 0; c < channels; ++c)
            out[c].fill(SampleBlock::kFillZeros);
    }
}

void SillanExpanderGate::setThresholdDb(float thresholdDb) noexcept
{
    follower_.setThresholdDb(thresholdDb);
}

void SillanExpanderGate::setAttack(float seconds) noexcept
{
    follower_.setAttack(seconds);
}

void SillanExpanderGate::setRelease(float seconds) noexcept
{
    follower_.setRelease(seconds);
}

void SillanExpanderGate::setExponent(float exponent) noexcept
{
    // A negative exponent would boost what lies below the threshold; 0 holds the gain at 1.
    exponent_ = std::max(exponent, 0.0f);
}
