/*
 * Turns changes of control settings into small movements, one step per block. New settings become
 * targets, and each step walks the current value closer by a capped distance or a fixed share of
 * the rest. A ramp spreads the change over the samples instead.
 */
#include "dsp/blocks/BlockRateValues.h"

#include "dsp/maths/Decibels.h"

#include <algorithm>
#include <cmath>

const SampleBlock& RampedValue::rampTo(float target) noexcept
{
    // Going from 0 to 1 yields 0, 0.03125 and so on up to 0.96875, so the target itself is first
    // reached by the next block.
    const float step = (target - current) * (1.0f / kBlockSize);
    for (int i = 0; i < kBlockSize; ++i)
    {
        ramp[i] = current;
        current += step;
    }
    return ramp;
}

float SlewLimitedValue::step() noexcept
{
    value_ += std::clamp(target_ - value_, -kMaxStep, kMaxStep);
    return value_;
}

void PeakPair::update(const SampleBlock& block) noexcept
{
    const float peak = block.peak();
    first = std::max(first, peak);
    second = std::max(second, peak);
}

void SmoothedGain::setValue(float value) noexcept
{
    value_ = value;
    updateTarget_();
    if (!running_)
        current_ = target_;
}

void SmoothedGain::setDb(float gainDb) noexcept
{
    setValue(decibelsToGain(gainDb));
}

void SmoothedGain::setImmediate(float value) noexcept
{
    value_ = value;
    updateTarget_();
    // Copying the target, not the value, keeps a disabled gain at 0 here too.
    current_ = target_;
}

void SmoothedGain::setEnabled(bool on) noexcept
{
    enable_ = on ? 1.0f : 0.0f;
    updateTarget_();
}

void SmoothedGain::setScale(float scale) noexcept
{
    scale_ = scale;
    updateTarget_();
}

float SmoothedGain::smoothTowards() noexcept
{
    running_ = true;
    current_ += (target_ - current_) * kSmoothing;
    if (std::fabs(current_) < kSnapToZero)
        current_ = 0.0f;
    return current_;
}
