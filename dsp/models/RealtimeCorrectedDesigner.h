#pragma once

#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/BiquadraticFilter.h"
#include "dsp/filters/FirstOrderSection.h"
#include "dsp/maths/Polynomial.h"

/** The response-corrected designs for models, without heap traffic.

    designCorrectedBiquad builds a temporary double-precision filter on every
    call. A model's setParameter runs on the audio thread (the host wrapper
    hands parameter changes over there), and some models redesign a section
    once per block while a control glides, so each model owns one designer
    whose work filter is made with the model. */
class RealtimeCorrectedDesigner
{
public:
    /** (nS2 s^2 + nS1 s + nS0) / (dS2 s^2 + dS1 s + dS0), corrected for
        sampleRate, into the section's coefficients (its history is kept). */
    void design(BiquadSection& section, float sampleRate, float nS2, float nS1, float nS0, float dS2,
                float dS1, float dS0) noexcept;

    /** A third-order n(s) / d(s) (three poles, at most three zeros) as a
        corrected biquad holding the complex pole pair (or the last two real
        poles) times a matched first-order section holding the remaining real
        pole, both at their own sample rates. Returns false, with both
        sections unchanged, for other orders or when the roots are not found. */
    bool designThirdOrder(BiquadSection& biquad, FirstOrderSection& firstOrder, const Polynomial& n,
                          const Polynomial& d) noexcept;

private:
    BiquadraticFilter filter_;
};
