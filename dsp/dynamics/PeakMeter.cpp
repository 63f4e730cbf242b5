/*
 * Tracks block peaks as one level that processBlock() or decay() moves once per block; decay()
 * does what a silent block would.
 */
#include "dsp/dynamics/PeakMeter.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kLevelFloor = 1e-6f;
constexpr float kLevelLimit = 1.4f;
} // namespace

PeakMeter::PeakMeter() noexcept
{
    setSampleRate(44100.0f);
    reset();
}

void PeakMeter::setSampleRate(float rate) noexcept
{
    if (std::fabs(sampleRate_ - rate) <= 1.0f)
        return;
    sampleRate_ = rate;
    setTime(decayTime_);
}

void PeakMeter::setTime(float seconds) noexcept
{
    decayTime_ = seconds;
    // The exponent counts blocks: 0.15 s at 44100 Hz is about 206.7 blocks, so the factor is about
    // 0.9952.
    decayCoefficient_ = std::pow(2.7185f, -1.0f / (seconds * sampleRate_ * 0.03125f));
}

void PeakMeter::processBlock(const SampleBlock& block, float gain) noexcept
{
    const float peak = block.peak() * gain;
    if (peak > level_)
        level_ = std::min(peak, kLevelLimit);
    else
        level_ *= decayCoefficient_;
    level_ = std::max(level_, kLevelFloor);
}

void PeakMeter::decay() noexcept
{
    level_ = std::max(level_ * decayCoefficient_, kLevelFloor);
}
