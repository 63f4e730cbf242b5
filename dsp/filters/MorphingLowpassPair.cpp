/*
 * Keeps the endpoint frequencies as base-10 logarithms and derives the four sections from them;
 * each setter ends in setPosition, which holds the design and bypass logic.
 */
#include "dsp/filters/MorphingLowpassPair.h"

#include "dsp/filters/FilterDesigns.h"

#include <cmath>

void MorphingLowpassPair::setEndpointFrequency(int index, float frequencyHz) noexcept
{
    (index == 0 ? logFrequencyA_ : logFrequencyB_) = std::log10(frequencyHz);
    setPosition(position_);
}

void MorphingLowpassPair::setPosition(float x) noexcept
{
    position_ = x;
    // Blending logarithms linearly moves the frequency geometrically: 100 Hz and 10000 Hz give
    // 1000 Hz at x = 0.5. Endpoint frequencies must be positive for log10.
    const float f = std::pow(10.0f, (1.0f - x) * logFrequencyA_ + x * logFrequencyB_);
    if (f >= kBypassFrequency)
    {
        bypassed_ = 1;
        for (auto& channel : sections_)
            for (FirstOrderSection& s : channel)
                s.setIdentity();
        return;
    }
    bypassed_ = 0;
    for (auto& channel : sections_)
    {
        designFirstOrderLowpassMatched(channel[0], f);
        designFirstOrderLowpassMatched(channel[1], kSecondCornerRatio * f);
    }
}

void MorphingLowpassPair::setSampleRate(float sampleRate, int ownerValue) noexcept
{
    ownerValue_ = ownerValue;
    for (auto& channel : sections_)
        for (FirstOrderSection& s : channel)
            s.sampleRate = sampleRate;
    // Runs after the rates are stored, so that the redesign works with the new rate.
    setPosition(position_);
}
