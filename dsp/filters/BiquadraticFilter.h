#pragma once

#include "dsp/filters/BaseFilter.h"
#include "dsp/filters/BiquadCorrection.h"

/** A second-order filter designed from its analog prototype: designDigital
    first moves the prototype so that its bilinear image follows the analog
    response (the response-surface correction for order 2, the Nyquist match
    for order 1), then applies the bilinear transform.

    The corrections write the moved prototype back into the analog arrays, so
    a designer fills them afresh before every designDigital. processSample is a
    direct-form-I step with the usual (subtracted) denominator sign. */
class BiquadraticFilter : public BaseFilter
{
public:
    BiquadraticFilter() = default;
    ~BiquadraticFilter() override = default;

    void processBuffer(const double* source, double* destination, int count) noexcept override;
    double processSample(double in) noexcept override;

    /** The numerator shape by which coefficients are exactly zero (numerator_class). */
    int classify() const noexcept;
    /** Divides analogNum by the class gain and returns that gain. */
    double normalizeNumeratorGain() noexcept;
    double analogMagnitudeAt(double w) const noexcept;
    /** The parameters of a prototype whose analogDen[2] is 1; the prototype is
        left as it was. */
    void analogParameters(AnalogBiquadParameters& out, double sampleRate) noexcept;
    void normalizedAnalogParameters(AnalogBiquadParameters& out, double sampleRate) noexcept;
    void correctPrototype(double sampleRate) noexcept;
    void designDigital(double sampleRate) noexcept;

private:
    double classGain_(int numeratorClass) const noexcept;
};
