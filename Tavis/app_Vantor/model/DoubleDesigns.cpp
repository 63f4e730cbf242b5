/*
 * Turns decibels, hertz and Q into analogue second-order coefficients, numerator first and highest
 * power of s first, and leaves the bilinear transform to the section. The section must already
 * hold its sample rate when a design is called.
 */
#include "Tavis/app_Vantor/model/DoubleDesigns.h"

#include <cmath>

namespace
{
constexpr double kTwoPi = 6.283185307179586;
}

void designPeakD(BiquadSectionD& section, double gainDb, double hz, double q)
{
    const double w = kTwoPi * hz;
    // Both branches use the gain's magnitude: 3.2 dB gives g of about 1.445, on the numerator's
    // middle term for a boost and the denominator's for a cut.
    const double g = std::pow(10.0, std::fabs(gainDb) / 20.0);
    if (gainDb > 0.0)
        section.designBilinear(1.0, g * w / q, w * w, 1.0, w / q, w * w);
    else
        section.designBilinear(1.0, w / q, w * w, 1.0, g * w / q, w * w);
}

void designLowShelfD(BiquadSectionD& section, double gainDb, double hz, double q1, double q2)
{
    const double w = kTwoPi * hz;
    // The square root of the shelf gain: +4 dB gives a of about 1.259, and a * a, about 1.585, is
    // the gain at DC.
    const double a = std::pow(10.0, gainDb / 40.0);
    if (a > 1.0)
        section.designBilinear(1.0, a / q1 * w, a * a * w * w, 1.0, w / q2, w * w);
    else
        section.designBilinear(a * a, a * a / q2 * w, a * a * w * w, a * a, a / q1 * w, w * w);
}

void designHighShelfD(BiquadSectionD& section, double gainDb, double hz, double q1, double q2)
{
    const double w = kTwoPi * hz;
    const double a = std::pow(10.0, gainDb / 40.0);
    if (a > 1.0)
        section.designBilinear(a * a, a / q1 * w, w * w, 1.0, w / q2, w * w);
    else
        section.designBilinear(a * a, a * a / q2 * w, a * a * w * w, 1.0, a / q1 * w, a * a * w * w);
}

void copySettings(BiquadSectionD& to, const BiquadSectionD& from)
{
    to.sampleRate = from.sampleRate;
    to.b0 = from.b0;
    to.b1 = from.b1;
    to.b2 = from.b2;
    to.a1 = from.a1;
    to.a2 = from.a2;
}
