/*
 * Raises the sample rate by 2 or 4 by interpolating between past inputs, which costs a short
 * delay, and keeps the last inputs so that blocks join without a break.
 */
#include "dsp/resampling/Interpolator4Tap.h"

void Interpolator4Tap::upsample2x(float* out, const float* in, int count) noexcept
{
    float x3 = history[0], x2 = history[1], x1 = history[2]; // x[k-3], x[k-2], x[k-1]
    for (int k = 0; k < count; ++k)
    {
        const float x0 = in[k];
        // Midpoint of x2 and x1; the weights sum to 1, so a constant keeps its level.
        out[2 * k] = (x2 + x1) * 0.5625f - (x3 + x0) * 0.0625f;
        out[2 * k + 1] = x1;
        x3 = x2;
        x2 = x1;
        x1 = x0;
    }
    history[0] = x3;
    history[1] = x2;
    history[2] = x1;
}

void BlockResampler::process(float* out, const SampleBlock& in) noexcept
{
    float c = history[0], d = history[1], b = history[2]; // x[i-3], x[i-2], x[i-1]
    for (int i = 0; i < kBlockSize; ++i)
    {
        const float a = in[i];
        // Cubic through d and b, with slopes taken from their neighbours c and a. At 0 it gives d,
        // at 1 it would give b, so segments meet.
        const float e = ((d - b) * 3.0f - c + a) * 0.5f;
        const float f = 2.0f * b + c - (5.0f * d + a) * 0.5f;
        const float g = (b - c) * 0.5f;
        out[4 * i] = d;
        out[4 * i + 1] = ((e * 0.25f + f) * 0.25f + g) * 0.25f + d;
        out[4 * i + 2] = ((e * 0.5f + f) * 0.5f + g) * 0.5f + d;
        out[4 * i + 3] = ((e * 0.75f + f) * 0.75f + g) * 0.75f + d;
        c = d;
        d = b;
        b = a;
    }
    history[0] = c;
    history[1] = d;
    history[2] = b;
}

// Delays by one input sample: from 0 to 4 it puts out 0, 1, 2, 3. Its history is separate from
// that of process().
void BlockResampler::processLinear(float* out, const SampleBlock& in) noexcept
{
    float previous = linearHistory;
    for (int i = 0; i < kBlockSize; ++i)
    {
        const float x = in[i];
        out[4 * i] = previous;
        out[4 * i + 1] = 0.75f * previous + 0.25f * x;
        out[4 * i + 2] = 0.5f * (previous + x);
        out[4 * i + 3] = 0.25f * previous + 0.75f * x;
        previous = x;
    }
    linearHistory = previous;
}
