#pragma once

/** An analog second-order prototype
    (n2 s^2 + n1 s + n0) / (d2 s^2 + d1 s + d0), in the precision (float or
    double) of the section it designs. */
template <typename T> struct AnalogBiquadPrototype
{
    T n2, n1, n0, d2, d1, d0;
};

// The equaliser prototypes of designPeak, designHighShelf and designLowShelf
// (float) and of their double-precision twins, w = 2 pi frequencyHz. The peak
// is (s^2 + G (w/Q) s + w^2) / (s^2 + (w/Q) s + w^2) for a boost, with the
// gain moved to the denominator for a cut. The shelves use A = 10^(gainDb/40):
// A^2 towards their shelf and q1, q2 to shape the corner, the zeros and poles
// swapping roles for a cut. Defined for float and double.
template <typename T> AnalogBiquadPrototype<T> peakPrototype(T gainDb, T frequencyHz, T q) noexcept;
template <typename T>
AnalogBiquadPrototype<T> highShelfPrototype(T gainDb, T frequencyHz, T q1, T q2) noexcept;
template <typename T>
AnalogBiquadPrototype<T> lowShelfPrototype(T gainDb, T frequencyHz, T q1, T q2) noexcept;

/** The dead band of the equaliser designs: within 0.01 dB of 0 they give the identity section. */
inline bool isEqualiserGainFlat(float gainDb) noexcept
{
    return gainDb > -0.01f && gainDb < 0.01f;
}
