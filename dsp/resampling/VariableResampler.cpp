/*
 * Steps a read pointer through the input at a fractional speed and weights up to four neighbouring
 * samples for each output. prepare works out from the current fraction how many whole samples a
 * run will advance, and run_ then changes that fraction, so prepare has to come first. process
 * does both on the caller's buffer, while processBlock relies on an earlier prepareBlock and
 * carries four samples across blocks in history.
 */
#include "dsp/resampling/VariableResampler.h"

void VariableResampler::reset(float startPosition) noexcept
{
    position = startPosition;
    for (float& h : history)
        h = 0.0f;
}

void VariableResampler::setRatio(float x) noexcept
{
    ratio = x;
    // At a ratio of exactly 1 the fraction would never change. With it at 0, the kernels chosen
    // for that ratio return s[1] unaltered.
    if (x == 1.0f)
        position = 0.0f;
}

void VariableResampler::prepare(int count) noexcept
{
    // The cast drops the fraction: 32 outputs at ratio 1.5 from position 0.5 give 48.5, so 48
    // samples are consumed and 0.5 remains.
    consumed = static_cast<int>(static_cast<float>(count) * ratio + position);
}

void VariableResampler::run_(Kernel kernel, float* out, const float* s, int count) noexcept
{
    float t = position;
    switch (kernel)
    {
    case Kernel::cubic:
        for (int n = 0; n < count; ++n)
        {
            out[n] = ((((s[3] - s[0]) * 0.5f + (s[1] - s[2]) * 1.5f) * t +
                       (s[0] - 2.5f * s[1] + 2.0f * s[2] - 0.5f * s[3])) *
                          t +
                      (s[2] - s[0]) * 0.5f) *
                         t +
                     s[1];
            t += ratio;
            // One output can pass two input samples: t = 0.9 plus a ratio of 1.25 gives 2.15.
            while (t >= 1.0f)
            {
                t -= 1.0f;
                ++s;
            }
        }
        break;
    case Kernel::linear:
    case Kernel::narrow:
    {
        // Both kernels run at ratios from 1 to below 2, so t + excess stays below 2 and one
        // subtraction is enough. The narrow weights slide from a three-tap filter centred on s[1]
        // at t = 0 to the same filter centred on s[2] at t = 1.
        const float excess = ratio - 1.0f;
        for (int n = 0; n < count; ++n)
        {
            if (kernel == Kernel::linear)
                out[n] = s[1] + (s[2] - s[1]) * t;
            else
                out[n] = (0.2037347f - 0.2037347f * t) * s[0] + (0.5926f - 0.3888653f * t) * s[1] +
                         (0.2037347f + 0.3888653f * t) * s[2] + 0.2037347f * t * s[3];
            t += excess;
            if (t >= 1.0f)
            {
                t -= 1.0f;
                s += 2;
            }
            else
                s += 1;
        }
        break;
    }
    case Kernel::wide:
    {
        const float excess = ratio - 2.0f;
        for (int n = 0; n < count; ++n)
        {
            out[n] = (0.24649934f - 0.24649934f * t) * s[0] + (0.507f - 0.26050067f * t) * s[1] +
                     (0.24649934f + 0.26050067f * t) * s[2] + 0.24649934f * t * s[3];
            s += 2;
            t += excess;
            while (t >= 1.0f)
            {
                t -= 1.0f;
                ++s;
            }
        }
        break;
    }
    }
    position = t;
}

void VariableResampler::process(float* out, const float* in, int count) noexcept
{
    prepare(count);
    const Kernel kernel = ratio <= 1.25f  ? Kernel::cubic
                          : ratio >= 2.0f ? Kernel::wide
                          : ratio > 1.5f  ? Kernel::narrow
                                          : Kernel::linear;
    run_(kernel, out, in, count);
}

void VariableResampler::processBlock(float* out, float* work) noexcept
{
    for (int i = 0; i < 4; ++i)
        work[i] = history[i];
    const Kernel kernel = ratio < 1.0f    ? Kernel::cubic
                          : ratio >= 2.0f ? Kernel::wide
                          : ratio > 1.25f ? Kernel::narrow
                                          : Kernel::linear;
    run_(kernel, out, work, kBlockSize);
    for (int i = 0; i < 4; ++i)
        history[i] = work[consumed + i];
}
