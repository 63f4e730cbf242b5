#pragma once

#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/FirstOrderSection.h"
#include "dsp/maths/Polynomial.h"

// Cascades of float sections from analog transfer functions given as
// polynomials, H(s) = (N1 N2) / (D1 D2): the roots of numerator and
// denominator are found, grouped into conjugate pairs or pairs of real roots,
// and each group becomes one section's s-domain quadratic, designed by the
// plain bilinear transform or the response-corrected design at the section's
// own sample rate. A root is complex when its imaginary part exceeds 1e-6 in
// magnitude.
//
// Each design returns false, leaving the sections unchanged, when the root
// counts are outside its order or the root finder does not converge. The
// corrected designs allocate: run all of them on parameter changes only.

/** Fourth-order H(s) into two biquads with the corrected design. The roots are
    sorted by ascending real part, so section 0 takes the leftmost pairs. The
    four inputs are made monic in place; the overall gain goes to section 1. A
    real root without a later real partner gets a first-order factor of its own
    (a first-order denominator is designed as a matched first-order section). */
bool designCorrectedBiquadPairFromPolynomials(BiquadSection& first, BiquadSection& second, Polynomial& n1,
                                              Polynomial& n2, Polynomial& d1, Polynomial& d2);

/** As above with the plain bilinear design and the roots in root-finder order. */
bool designBiquadPairFromPolynomials(BiquadSection& first, BiquadSection& second, Polynomial& n1,
                                     Polynomial& n2, Polynomial& d1, Polynomial& d2) noexcept;

/** designBiquadPairFromPolynomials of n / d (n and d are made monic). */
bool designBiquadPairFromAnalog(BiquadSection& first, BiquadSection& second, Polynomial& n,
                                Polynomial& d) noexcept;

/** Third-order H(s) (three poles, at most three zeros) into one biquad, plain
    or corrected, and one matched first-order section holding the real pole
    (the first pole in root-finder order when all three are real). */
bool designBiquadAndFirstOrderFromPolynomials(BiquadSection& biquad, FirstOrderSection& firstOrder,
                                              const Polynomial& n1, const Polynomial& n2,
                                              const Polynomial& d1, const Polynomial& d2, bool corrected);
