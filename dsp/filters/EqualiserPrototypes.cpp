/*
 * Computes the analog peak and shelf prototypes that the float and double equaliser designs
 * transform to digital, without reading a sample rate. The q arguments are divisors and must not
 * be zero.
 */
#include "dsp/filters/EqualiserPrototypes.h"

#include "dsp/maths/Decibels.h"

#include <cmath>

namespace
{

template <typename T> constexpr T kTwoPi = T(6.283185307179586);

} // namespace

template <typename T> AnalogBiquadPrototype<T> peakPrototype(T gainDb, T frequencyHz, T q) noexcept
{
    const T w = kTwoPi<T> * frequencyHz;
    // The magnitude of gainDb is used, so g is at least 1 and the branch decides which side it
    // widens. At s = jw the s^2 and w^2 terms cancel, leaving a gain of g for a boost and 1 / g
    // for a cut.
    const T g = decibelsToGain(std::fabs(gainDb));
    if (gainDb > T(0))
        return {T(1), g * w / q, w * w, T(1), w / q, w * w};
    return {T(1), w / q, w * w, T(1), g * w / q, w * w};
}

template <typename T>
AnalogBiquadPrototype<T> highShelfPrototype(T gainDb, T frequencyHz, T q1, T q2) noexcept
{
    const T w = kTwoPi<T> * frequencyHz;
    const T a = std::pow(T(10), gainDb / T(40));
    const T aa = a * a;
    if (a > T(1))
        return {aa, (a / q1) * w, w * w, T(1), w / q2, w * w};
    // This is the boost form for 1 / a turned upside down and scaled by aa, so equal boosts and
    // cuts cancel. At -20 dB aa is 0.1: the gain is 0.1 at high frequencies and 1 at DC.
    return {aa, (aa / q2) * w, aa * w * w, T(1), (a / q1) * w, aa * w * w};
}

template <typename T> AnalogBiquadPrototype<T> lowShelfPrototype(T gainDb, T frequencyHz, T q1, T q2) noexcept
{
    const T w = kTwoPi<T> * frequencyHz;
    const T a = std::pow(T(10), gainDb / T(40));
    const T aa = a * a;
    if (a > T(1))
        return {T(1), (a / q1) * w, aa * w * w, T(1), w / q2, w * w};
    // Here the denominator's leading coefficient is aa, not 1. At -20 dB the gain is 0.1 w^2 / w^2
    // = 0.1 at DC and 0.1 / 0.1 = 1 at high frequencies.
    return {aa, (aa / q2) * w, aa * w * w, aa, (a / q1) * w, w * w};
}

// The templates are defined in this source file, so other files can link only against the types
// instantiated here.
template AnalogBiquadPrototype<float> peakPrototype(float, float, float) noexcept;
template AnalogBiquadPrototype<double> peakPrototype(double, double, double) noexcept;
template AnalogBiquadPrototype<float> highShelfPrototype(float, float, float, float) noexcept;
template AnalogBiquadPrototype<double> highShelfPrototype(double, double, double, double) noexcept;
template AnalogBiquadPrototype<float> lowShelfPrototype(float, float, float, float) noexcept;
template AnalogBiquadPrototype<double> lowShelfPrototype(double, double, double, double) noexcept;
