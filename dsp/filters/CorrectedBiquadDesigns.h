#pragma once

#include "dsp/filters/BiquadSection.h"
#include "dsp/tables/ResponseSurface.h"

#include <memory>

class BiquadraticFilter;

/** Response-corrected bilinear designs.

    Without prewarping, the bilinear transform pulls a biquad's centre
    frequency, bandwidth and zero shape down as the frequency rises. Here the
    monic second-order prototype is reduced to its natural frequency, damping
    and numerator shape; the correction surfaces of its numerator class give
    factors for those numbers, fitted so that the digital image of the rebuilt
    prototype follows the analog response, and the rebuilt numerator keeps the
    analog gain at the Nyquist frequency.

    The surfaces are built once, on first use, and are read-only afterwards.
    Every design allocates a temporary filter: call them on parameter changes,
    never from a process path. */

/** The class correction, in place on the filter's order-2 analog arrays. A
    prototype outside the surfaces' domain (a non-positive damping or
    frequency, an odd zero-gain sign) is only normalised. */
void correctBiquadPrototype(BiquadraticFilter& filter, double sampleRate) noexcept;

/** (nS2 s^2 + nS1 s + nS0) / (dS2 s^2 + dS1 s + dS0), corrected, into the
    section's coefficients. The section's own sampleRate is not used. */
void designCorrectedBiquad(BiquadSection& section, float sampleRate, float nS2, float nS1, float nS0,
                           float dS2, float dS1, float dS0);

// The prototypes of designPeak, designHighShelf and designLowShelf through
// designCorrectedBiquad; the identity (history kept) within 0.01 dB of 0.
void designCorrectedPeak(BiquadSection& section, float sampleRate, float gainDb, float frequencyHz, float q);
void designCorrectedHighShelf(BiquadSection& section, float sampleRate, float gainDb, float frequencyHz,
                              float q1, float q2);
void designCorrectedLowShelf(BiquadSection& section, float sampleRate, float gainDb, float frequencyHz,
                             float q1, float q2);

/** The correction surfaces of one numerator class: t0 the natural-frequency
    factor, t1 and t2 as the class defines them (t2 null for the high-pass
    class). For tests and tools; the class must not be 9. */
struct ResponseSurfaceSet
{
    std::unique_ptr<ResponseSurface> t0;
    std::unique_ptr<ResponseSurface> t1;
    std::unique_ptr<ResponseSurface> t2;
};
const ResponseSurfaceSet& responseSurfaceSet(int numeratorClass);
