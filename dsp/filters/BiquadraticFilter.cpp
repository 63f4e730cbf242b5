/*
 * Filters in double precision and turns an analog prototype into the digital coefficients it
 * filters with. The pattern of zero numerator coefficients selects a class, which decides how gain
 * and zero parameters are read from the prototype. designDigital corrects the analog arrays in
 * place and then transforms them, while processSample reads only the digital arrays and the
 * history.
 */
#include "dsp/filters/BiquadraticFilter.h"

#include "dsp/filters/BilinearTransform.h"
#include "dsp/filters/CorrectedBiquadDesigns.h"

#include <cmath>

void BiquadraticFilter::processBuffer(const double* source, double* destination, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        destination[i] = processSample(source[i]);
}

double BiquadraticFilter::processSample(double x) noexcept
{
    // The leading denominator coefficient is not read, so the digital denominator has to be scaled
    // to make it 1.
    const double y = digitalNum[0] * x + digitalNum[1] * xHistory[1] + digitalNum[2] * xHistory[2] -
                     digitalDen[1] * yHistory[1] - digitalDen[2] * yHistory[2];
    // The older entry is moved first; the other order would copy the new sample into both places.
    xHistory[2] = xHistory[1];
    xHistory[1] = x;
    yHistory[2] = yHistory[1];
    yHistory[1] = y;
    return y;
}

// The test is for exact zero, so a tiny rounding residue counts as a term and changes the class. A
// designer has to store a true 0 for an absent term.
int BiquadraticFilter::classify() const noexcept
{
    const bool n0 = analogNum[0] != 0.0;
    const bool n1 = analogNum[1] != 0.0;
    const bool n2 = analogNum[2] != 0.0;
    if (n2)
    {
        if (n1)
            return n0 ? numerator_class::full : numerator_class::quadraticPlusLinear;
        return n0 ? numerator_class::notch : numerator_class::highpass;
    }
    if (n1)
        return n0 ? numerator_class::linearPlusConstant : numerator_class::bandpass;
    return n0 ? numerator_class::lowpass : numerator_class::empty;
}

// The gain that brings the numerator to its standard form: a leading 1 for classes with s^2 but no
// constant, w0 s for the band-pass, and w0^2 as constant otherwise. A band-pass with numerator 6 s
// and analogDen[0] = 4 has gain 3, leaving 2 s with w0 = 2.
double BiquadraticFilter::classGain_(int numeratorClass) const noexcept
{
    switch (numeratorClass)
    {
    case numerator_class::highpass:
    case numerator_class::quadraticPlusLinear:
        return analogNum[2];
    case numerator_class::bandpass:
        return analogNum[1] / std::sqrt(analogDen[0]);
    case numerator_class::empty:
        // An empty numerator has no gain to read, and 1 keeps the callers from dividing by zero.
        return 1.0;
    default:
        return analogNum[0] / analogDen[0];
    }
}

double BiquadraticFilter::normalizeNumeratorGain() noexcept
{
    const double gain = classGain_(classify());
    scaleNumerator(1.0 / gain);
    return gain;
}

double BiquadraticFilter::analogMagnitudeAt(double w) const noexcept
{
    // For order 2, s = jw makes s^2 equal to -w^2, so the outer terms form the real part and the s
    // term the imaginary part.
    const double numRe = analogNum[0] - analogNum[order] * w * w;
    const double numIm = analogNum[1] * w;
    const double denRe = analogDen[0] - analogDen[order] * w * w;
    const double denIm = analogDen[1] * w;
    return std::sqrt((numIm * numIm + numRe * numRe) / (denIm * denIm + denRe * denRe));
}

void BiquadraticFilter::analogParameters(AnalogBiquadParameters& out, double sampleRate) noexcept
{
    const int numeratorClass = classify();
    const double gain = classGain_(numeratorClass);
    // Dividing and multiplying back by the same gain would not restore the
    // coefficients bit for bit, so the normalised numerator is a copy.
    const double saved[3] = {analogNum[0], analogNum[1], analogNum[2]};
    // analogMagnitudeAt reads the member array, so the normalised numerator has to stand there for
    // a while. The copy is put back at the end, and an early return in between would leave the
    // prototype changed.
    for (int i = 0; i < 3; ++i)
        analogNum[i] = saved[i] / gain;

    out.gain = gain;
    out.nyquistMagnitude = analogMagnitudeAt(M_PI * sampleRate);
    const double w0 = std::sqrt(analogDen[0]);
    out.naturalFrequency = w0;
    out.damping = analogDen[1] / w0;
    const double n1 = analogNum[1];
    const double n2 = analogNum[2];
    switch (numeratorClass)
    {
    case numerator_class::highpass:
        out.zeroGain = 1.0;
        out.zeroDamping = 0.0;
        break;
    case numerator_class::lowpass:
    case numerator_class::bandpass:
        out.zeroGain = 0.0;
        out.zeroDamping = 0.0;
        break;
    case numerator_class::notch:
        out.zeroGain = std::sqrt(n2);
        out.zeroDamping = 0.0;
        break;
    case numerator_class::linearPlusConstant:
    case numerator_class::quadraticPlusLinear:
        out.zeroGain = n1 / w0;
        out.zeroDamping = 0.0;
        break;
    // The zero parameters keep whatever the caller had in them; the fields set above are still
    // written.
    case numerator_class::empty:
        break;
    default:
        // Inverts the full numerator form. (8 s^2 + 4 s + 8) / (s^2 + s + 4) has gain 2 and
        // normalises to 4 s^2 + 2 s + 4; with w0 = 2 that gives zeroGain 2 and zeroDamping 2 / (2
        // * 2) = 0.5.
        out.zeroGain = std::sqrt(n2);
        out.zeroDamping = n1 / (out.zeroGain * w0);
        break;
    }
    for (int i = 0; i < 3; ++i)
        analogNum[i] = saved[i];
}

void BiquadraticFilter::normalizedAnalogParameters(AnalogBiquadParameters& out, double sampleRate) noexcept
{
    // Has to come first, because the analysis takes analogDen[2] as 1. Unlike analogParameters
    // alone, this works on the stored prototype and does not put it back.
    normalizeAnalog();
    analogParameters(out, sampleRate);
}

void BiquadraticFilter::correctPrototype(double sampleRate) noexcept
{
    // An order other than 1 or 2 passes through uncorrected.
    if (order == 1)
        correctFirstOrderPrototype(analogDen, analogNum, sampleRate);
    else if (order == 2)
        correctBiquadPrototype(*this, sampleRate);
}

void BiquadraticFilter::designDigital(double sampleRate) noexcept
{
    // The transform must see the corrected arrays. A second call without refilling them would
    // correct an already corrected prototype.
    correctPrototype(sampleRate);
    bilinearTransform(sampleRate, analogDen, analogNum, digitalDen, digitalNum, order);
}
