#pragma once

#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/FirstOrderMorph.h"

/** Receives every coefficient set a BiquadMorph produces. */
class BiquadMorphListener
{
public:
    virtual ~BiquadMorphListener() = default;
    virtual void biquadMorphed(int context, const BiquadCoefficients& coefficients) noexcept = 0;
};

/** Moves a biquad between two designs, A at position 0 and B at position 1.

    When the numerators and denominators of both endpoints all have real
    roots, each endpoint is split into two first-order factors and the two
    FirstOrderMorphs are multiplied (the real-root path). Otherwise every
    quadratic is described by the angle theta = atan((r + 1) / (1 - r)) of
    its root radius r = sign(d) sqrt(|d|) and by its level (1 + c + d) / 4,
    and those, like the gain b0, are interpolated geometrically, which keeps
    complex pole pairs inside the unit circle all the way.

    The owner writes the endpoints directly and sets dirty. A zero b0 is
    read as an empty numerator and a zero gain as 1e-7 in magnitude, so no
    endpoint divides by zero. */
class BiquadMorph
{
public:
    /** Both first-order morphs initialised, A = B = identity, not dirty,
        no targets, no listeners, context 0. */
    void init() noexcept;
    /** Writes the coefficients at x into the targets and tells the listeners;
        returns them. */
    BiquadCoefficients morph(float x) noexcept;

    bool usesRealRootPath() const noexcept { return realRootPath_ != 0; }

    BiquadCoefficients a;
    BiquadCoefficients b;
    BiquadSection* targets[2] = {nullptr, nullptr};
    int context = 0;
    BiquadMorphListener* listeners[2] = {nullptr, nullptr};
    bool dirty = false;

private:
    struct QuadraticPath
    {
        float angleA = 0.0f;
        float angleLogRatio = 0.0f;
        float levelA = 0.0f;
        float levelLogRatio = 0.0f;
    };

    void derive_() noexcept;

    QuadraticPath numerator_;
    QuadraticPath denominator_;
    float gainA_ = 1.0f;
    float gainLogRatio_ = 0.0f;
    int realRootPath_ = 0;
    FirstOrderMorph first_;
    FirstOrderMorph second_;
};
