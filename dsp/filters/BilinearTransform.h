#pragma once

// Double-precision steps from an analog prototype H(s) to a digital filter
// H(z). Coefficient arrays run in ascending powers (of s for the analog side,
// of z^-1 for the digital side) and hold order + 1 entries.

/** Substitutes s = k (1 - z^-1) / (1 + z^-1), k = 2 sampleRate (no
    prewarping), multiplied through by (1 + z^-1)^order, for orders 0 to 5,
    then divides both digital polynomials by digitalDen[0]. Any other order
    only normalises the digital arrays as they are. */
void bilinearTransform(double sampleRate, const double* analogDen, const double* analogNum,
                       double* digitalDen, double* digitalNum, int order) noexcept;

/** Divides den and num (order + 1 entries each) by den[0]. */
void normalizeDigitalCoefficients(double* den, double* num, int order) noexcept;

/** Moves the first-order prototype (num[1] s + num[0]) / (den[1] s + den[0])
    so that its bilinear image keeps the analog magnitude at the Nyquist
    frequency, in place; den[1] becomes 1. The double-precision form of
    FirstOrderSection::matchAnalogPrototype, with a negative num[0] handled by
    its magnitude and the sign restored. */
void correctFirstOrderPrototype(double* den, double* num, double sampleRate) noexcept;
