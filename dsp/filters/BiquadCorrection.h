#pragma once

/** The few numbers that describe a second-order prototype with a monic
    denominator: H(s) = gain * N(s) / (s^2 + damping w0 s + w0^2), w0 the
    natural frequency in rad/s; for a full numerator
    N(s) = zeroGain^2 s^2 + zeroDamping zeroGain w0 s + w0^2.
    nyquistMagnitude is |N / D| (gain removed) at pi * sampleRate rad/s. */
struct AnalogBiquadParameters
{
    double gain = 1.0;
    double zeroGain = 0.0;
    double zeroDamping = 0.0;
    double damping = 0.0;
    double naturalFrequency = 0.0;
    double nyquistMagnitude = 0.0;
};

/** Numerator shapes of a second-order prototype (BiquadraticFilter::classify). */
namespace numerator_class
{
constexpr int highpass = 0; // s^2
constexpr int lowpass = 1;  // constant
constexpr int bandpass = 2; // s
constexpr int notch = 3;    // s^2 + constant
constexpr int full = 6;     // s^2 + s + constant (4 and 5 are treated alike)
constexpr int linearPlusConstant = 7;
constexpr int quadraticPlusLinear = 8;
constexpr int empty = 9;
} // namespace numerator_class

/** Where a prototype lies on the correction grids:
    u = log1000(1000 f0 / fs), v = log100(10 damping), z = log100(10 |zeroDamping|),
    g = zero gain in dB (40 log10 for the notch and full classes, 20 log10 for
    classes 7 and 8). */
struct CorrectionCoordinates
{
    double u = 0.0;
    double g = 0.0;
    double z = 0.0;
    double v = 0.0;
};

CorrectionCoordinates correctionCoordinates(const AnalogBiquadParameters& p, double sampleRate,
                                            int numeratorClass) noexcept;

/** The table values at a grid point: naturalFrequency is always a factor, damping
    a factor (T1 of the high-pass set, T2 of the others), zero the zero-damping
    factor of the full class or the new zero damping of classes 1, 2, 3, 7, 8
    (unused by the high-pass class). */
struct CorrectionFactors
{
    double naturalFrequency = 1.0;
    double zero = 0.0;
    double damping = 1.0;
};

/** Updates the parameters by the factors, as the numerator class defines them. */
void applyCorrectionFactors(AnalogBiquadParameters& p, int numeratorClass,
                            const CorrectionFactors& f) noexcept;

/** Writes the prototype of the corrected parameters (ascending, 3 entries
    each): denominator (w^2, damping w, 1); the numerator keeps the gain at
    s = infinity equal to nyquistMagnitude * gain, so the digital gain at the
    Nyquist frequency equals the analog one. Class 9 writes nothing. */
void rebuildCorrectedPrototype(const AnalogBiquadParameters& p, int numeratorClass, double* analogDen,
                               double* analogNum) noexcept;
