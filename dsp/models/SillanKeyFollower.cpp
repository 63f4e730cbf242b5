/*
 * Sets the follower's coefficients and threshold and makes the filtered key that follow() then
 * tracks. A change of rate or of either time recomputes both coefficients. In each block
 * filterKey() comes first, since follow() overwrites the key with its results.
 */
#include "dsp/models/SillanKeyFollower.h"

#include "dsp/maths/Decibels.h"

#include <algorithm>

namespace
{
constexpr float kSmallestThreshold = 1e-6f;
} // namespace

void SillanKeyFollower::prepare(float sampleRate, int channels) noexcept
{
    sampleRate_ = sampleRate;
    channels_ = channels == 2 ? 2 : 1;
    key_.setSampleRate(sampleRate);
    updateCoefficients_();
}

void SillanKeyFollower::designKey(float frequencyHz) noexcept
{
    key_.design(frequencyHz, 1.0f);
}

void SillanKeyFollower::reset() noexcept
{
    key_.reset();
    envelope_ = 0.0;
    gain_ = 1.0;
}

void SillanKeyFollower::setThresholdDb(float thresholdDb) noexcept
{
    // The floor keeps 1 / t finite, at about 1e6 at most, even when a very low threshold converts
    // to a gain of 0.
    threshold_ = std::max(decibelsToGain(thresholdDb), kSmallestThreshold);
    inverseThreshold_ = 1.0f / threshold_;
}

void SillanKeyFollower::setAttack(float seconds) noexcept
{
    attack_ = std::max(seconds, 0.0f);
    updateCoefficients_();
}

void SillanKeyFollower::setRelease(float seconds) noexcept
{
    release_ = std::max(seconds, 0.0f);
    updateCoefficients_();
}

void SillanKeyFollower::filterKey(SampleBlock& key, const SampleBlock* in) noexcept
{
    // Doubling a mono input gives the key of two equal channels, so a threshold means the same in
    // both layouts.
    if (channels_ == 1)
        key = in[0] * 2.0f;
    else
        key = in[0] + in[1];
    key_.processBlock(key);
}

void SillanKeyFollower::updateCoefficients_() noexcept
{
    attackCoefficient_ = sillan_detector::attackCoefficient(attack_, sampleRate_);
    releaseCoefficient_ = sillan_detector::releaseCoefficient(release_, sampleRate_);
}
