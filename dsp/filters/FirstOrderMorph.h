#pragma once

#include "dsp/filters/FirstOrderSection.h"

/** Receives every coefficient set a FirstOrderMorph produces. */
class FirstOrderMorphListener
{
public:
    virtual ~FirstOrderMorphListener() = default;
    virtual void firstOrderMorphed(int context, const FirstOrderCoefficients& coefficients) noexcept = 0;
};

/** Moves a first-order section between two designs, A at position 0 and B at
    position 1, along a path that keeps it stable and minimum-phase: the zero
    and the pole are mapped to angles theta = atan((v + 1) / (1 - v)) in
    (0, pi/2) and, like the gain b0, interpolated geometrically. An endpoint
    without a pole (a1 == 0) is read as the identity with a cancelling
    pole-zero pair at the other endpoint's pole, so a morph from a flat
    section grows the filter out of nothing.

    The owner writes the endpoints directly and sets dirty; the next morph
    derives the path again. A zero b0 (no finite zero) is taken as a zero at
    the edge of the clamped range and a zero gain as 1e-7 in magnitude, so
    such endpoints never divide by zero. */
class FirstOrderMorph
{
public:
    /** A = B = identity, dirty, no targets, no listeners, context 0. */
    void init() noexcept;
    /** First target = section; the second target, the listeners and the
        context are cleared. */
    void setTarget(FirstOrderSection* section) noexcept;
    /** Writes the coefficients at x into the targets and tells the listeners;
        returns them. x = 0 and x = 1 give the endpoints exactly. */
    FirstOrderCoefficients morph(float x) noexcept;

    FirstOrderCoefficients a;
    FirstOrderCoefficients b;
    FirstOrderSection* targets[2] = {nullptr, nullptr};
    int context = 0;
    FirstOrderMorphListener* listeners[2] = {nullptr, nullptr};
    bool dirty = true;

private:
    void derive_() noexcept;

    double zeroAngleA_ = 0.0;
    double zeroAngleLogRatio_ = 0.0;
    double poleAngleA_ = 0.0;
    double poleAngleLogRatio_ = 0.0;
    double gainA_ = 1.0;
    double gainLogRatio_ = 0.0;
};
