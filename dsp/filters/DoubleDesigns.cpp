/*
 * Each design computes its prototype in double and hands the six coefficients, highest power
 * first, to designBilinear. That reads section.sampleRate, so the rate must be set before the
 * call.
 */
#include "dsp/filters/DoubleDesigns.h"

#include "dsp/filters/EqualiserPrototypes.h"

namespace
{

void designFromPrototype(BiquadSectionD& section, const AnalogBiquadPrototype<double>& p) noexcept
{
    section.designBilinear(p.n2, p.n1, p.n0, p.d2, p.d1, p.d0);
}

} // namespace

void designPeakD(BiquadSectionD& section, double gainDb, double hz, double q)
{
    designFromPrototype(section, peakPrototype(gainDb, hz, q));
}

void designLowShelfD(BiquadSectionD& section, double gainDb, double hz, double q1, double q2)
{
    designFromPrototype(section, lowShelfPrototype(gainDb, hz, q1, q2));
}

void designHighShelfD(BiquadSectionD& section, double gainDb, double hz, double q1, double q2)
{
    designFromPrototype(section, highShelfPrototype(gainDb, hz, q1, q2));
}

// Because x1, x2, y1 and y2 stay put, a running section can take new coefficients without losing
// its history.
void copySettings(BiquadSectionD& to, const BiquadSectionD& from)
{
    to.sampleRate = from.sampleRate;
    to.b0 = from.b0;
    to.b1 = from.b1;
    to.b2 = from.b2;
    to.a1 = from.a1;
    to.a2 = from.a2;
}
