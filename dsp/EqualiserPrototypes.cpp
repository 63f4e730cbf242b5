/*
 * Turns a gain in dB, a frequency in Hz and Q values into two coefficient triples for an analogue
 * second-order section, so that a cut is the reciprocal of the equal boost.
 */
#include "dsp/EqualiserPrototypes.h"

#include <cmath>

namespace
{

constexpr float kTwoPi = 6.2831855f;

} // namespace

AnalogBiquadPrototype peakPrototype(float gainDb, float frequencyHz, float q) noexcept
{
    const float w = kTwoPi * frequencyHz;
    const float g = std::pow(10.0f, std::fabs(gainDb) / 20.0f);
    if (gainDb > 0.0f)
        return {1.0f, g * w / q, w * w, 1.0f, w / q, w * w};
    return {1.0f, w / q, w * w, 1.0f, g * w / q, w * w};
}

AnalogBiquadPrototype highShelfPrototype(float gainDb, float frequencyHz, float q1, float q2) noexcept
{
    const float w = kTwoPi * frequencyHz;
    const float a = std::pow(10.0f, gainDb / 40.0f);
    const float aa = a * a;
    if (a > 1.0f)
        return {aa, (a / q1) * w, w * w, 1.0f, w / q2, w * w};
    // Dividing both triples by aa yields the equal boost with its triples exchanged: at -12 dB, a
    // is about 0.5 and aa 0.25, so a / q1 becomes 2 / q1.
    return {aa, (aa / q2) * w, aa * w * w, 1.0f, (a / q1) * w, aa * w * w};
}

AnalogBiquadPrototype lowShelfPrototype(float gainDb, float frequencyHz, float q1, float q2) noexcept
{
    const float w = kTwoPi * frequencyHz;
    const float a = std::pow(10.0f, gainDb / 40.0f);
    const float aa = a * a;
    if (a > 1.0f)
        return {1.0f, (a / q1) * w, aa * w * w, 1.0f, w / q2, w * w};
    return {aa, (aa / q2) * w, aa * w * w, aa, (a / q1) * w, w * w};
}
