/*
 * Converts between frequencies and positions on a logarithmic axis that starts at kLowestHz and
 * spans a ratio of kSpan over count steps.
 */
#include "dsp/models/ResponseCurveCache.h"

#include <cmath>

float ResponseCurveCache::frequencyAt(int position, int count) noexcept
{
    return kLowestHz * std::pow(kSpan, static_cast<float>(position) / static_cast<float>(count));
}

int ResponseCurveCache::frequencyToPosition_(float frequencyHz, int count) noexcept
{
    // Written as a negated test so that NaN is caught as well.
    if (!(frequencyHz > 0.0f))
        return 0;
    // With a count of 100, 220 Hz lands at about 33.8 and is truncated to 33.
    const float position = std::log(frequencyHz / kLowestHz) / std::log(kSpan) * static_cast<float>(count);
    return std::isfinite(position) ? static_cast<int>(position) : 0;
}

int ResponseCurveCache::positionToFrequency_(float position, int count) noexcept
{
    const float frequency = kLowestHz * std::pow(kSpan, position / static_cast<float>(count));
    // The upper limit keeps the cast within the range of int.
    return std::isfinite(frequency) && frequency < 2.0e9f ? static_cast<int>(frequency) : 0;
}
