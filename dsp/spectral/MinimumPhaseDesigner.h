#pragma once

#include "dsp/spectral/FFTransform.h"

#include <memory>
#include <vector>

/** Turns a magnitude response into a minimum-phase impulse response through
    the real cepstrum: the log magnitude is transformed back, folded onto
    positive times (doubling them, dropping negative times), transformed
    forward and exponentiated, and the inverse of that is the impulse.
    Levels are given for n = 256 bins from DC towards half the rate (the last
    one stands for half the rate); dB become natural log magnitudes with the
    factor 2.3 / 20. The second half of the impulse fades out with a raised
    cosine; the optional smoothing is a one-pole low-pass at 100 kHz for
    44.1 kHz. Allocates in its constructor only. */
class MinimumPhaseDesigner
{
public:
    static constexpr int kSize = 256;

    MinimumPhaseDesigner();

    /** out and levelsDb hold kSize values. */
    void design(float* out, const float* levelsDb, bool smooth) noexcept;

private:
    std::unique_ptr<FFTransform> transform_;
    std::vector<float> buffer_;
    std::vector<float> fade_;
};

/** The same from n linear magnitudes (n a power of two of at least 64),
    always smoothed, with its own transform of 2n built and freed in the
    call. Magnitudes are floored at 1e-10 before the logarithm. Returns false
    for another n or without memory. */
bool designMinimumPhase(float* out, int n, const float* magnitudes);

/** t[i] = 0.5 (1 - cos(pi i / 256)) for i < 256 and t[256] = 1. */
void makeFadeInTable(float* table);
