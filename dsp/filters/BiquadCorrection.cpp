/*
 * Corrects an analog second-order prototype in three stateless steps: its parameters become
 * coordinates on logarithmic grids, the factors for that point change the parameters, and new
 * polynomials are written from the result. The coordinates describe the uncorrected parameters, so
 * they have to be taken before the factors are applied.
 */
#include "dsp/filters/BiquadCorrection.h"

#include <cmath>

CorrectionCoordinates correctionCoordinates(const AnalogBiquadParameters& p, double sampleRate,
                                            int numeratorClass) noexcept
{
    CorrectionCoordinates c;
    // A natural frequency at half the sample rate gives log1000(500), about 0.9; one at a
    // thousandth of the rate gives 0.
    c.u = std::log(500.0 * p.naturalFrequency / (M_PI * sampleRate)) / std::log(1000.0);
    c.v = std::log(10.0 * p.damping) / std::log(100.0);
    c.z = std::log(10.0 * std::fabs(p.zeroDamping)) / std::log(100.0);
    // The s^2 coefficient of these classes is zeroGain squared, hence 40 log10: a zeroGain of 10
    // means a coefficient of 100, or 40 dB.
    const bool squaredZeroGain = numeratorClass == numerator_class::notch ||
                                 (numeratorClass >= 4 && numeratorClass <= numerator_class::full);
    c.g = (squaredZeroGain ? 40.0 : 20.0) * std::log10(p.zeroGain);
    return c;
}

void applyCorrectionFactors(AnalogBiquadParameters& p, int numeratorClass,
                            const CorrectionFactors& f) noexcept
{
    if (numeratorClass == numerator_class::empty)
        return;
    p.naturalFrequency *= f.naturalFrequency;
    p.damping *= f.damping;
    // The full class has a zero damping to scale. The classes of the next branch come from the
    // analysis with 0, which a product would leave at 0, so they take the table value itself.
    if (numeratorClass >= 4 && numeratorClass <= numerator_class::full)
        p.zeroDamping *= f.zero;
    else if (numeratorClass != numerator_class::highpass)
        p.zeroDamping = f.zero;
}

void rebuildCorrectedPrototype(const AnalogBiquadParameters& p, int numeratorClass, double* analogDen,
                               double* analogNum) noexcept
{
    if (numeratorClass == numerator_class::empty)
        return;
    const double w = p.naturalFrequency;
    const double n = p.nyquistMagnitude;
    const double g = p.gain;
    analogDen[0] = w * w;
    analogDen[1] = p.damping * w;
    analogDen[2] = 1.0;
    // The bilinear transform maps s = infinity to Nyquist. Even a low-pass gets this s^2 term, so
    // the rebuilt numerator can belong to another class than the one passed in.
    analogNum[2] = n * g;
    switch (numeratorClass)
    {
    case numerator_class::highpass:
        analogNum[0] = analogNum[1] = 0.0;
        break;
    case numerator_class::bandpass:
    case numerator_class::quadraticPlusLinear:
        analogNum[0] = 0.0;
        analogNum[1] = std::sqrt(n) * p.zeroDamping * w * g;
        break;
    default:
        analogNum[0] = w * w * g;
        analogNum[1] = std::sqrt(n) * p.zeroDamping * w * g;
        break;
    }
}
