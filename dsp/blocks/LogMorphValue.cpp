/*
 * Caches the blended value, which both endpoint setters refresh through setPosition; endpoints of
 * 0 dB and -20 dB give about 0.316 at position 0.5.
 */
#include "dsp/blocks/LogMorphValue.h"

#include <algorithm>
#include <cmath>

void LogMorphValue::setEndpointDb(int index, float gainDb) noexcept
{
    (index == 0 ? logA_ : logB_) = gainDb / 20.0f;
    setPosition(position_);
}

// The floor keeps log10 finite for zero or negative values.
void LogMorphValue::setEndpoint(int index, float value) noexcept
{
    (index == 0 ? logA_ : logB_) = std::log10(std::max(value, kMinimumValue));
    setPosition(position_);
}

float LogMorphValue::setPosition(float x) noexcept
{
    position_ = x;
    value_ = std::pow(10.0f, (1.0f - x) * logA_ + x * logB_);
    return value_;
}
