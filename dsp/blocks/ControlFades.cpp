/*
 * Advances fades and a countdown by one block per call, keeping the progress in the public fields
 * so that the next call carries on from there.
 */
#include "dsp/blocks/ControlFades.h"

#include <algorithm>

void Crossfade::processBlock(SampleBlock& out, const SampleBlock& first, const SampleBlock& second) noexcept
{
    if (towardFirst && amount >= 1.0f)
    {
        blockCopy(out, first);
        return;
    }
    if (!towardFirst && amount <= 0.0f)
    {
        blockCopy(out, second);
        return;
    }
    const float delta = towardFirst ? fadeStep : -fadeStep;
    float a = amount;
    float* o = out.data();
    const float* p = first.data();
    const float* q = second.data();
    for (int n = 0; n < kBlockSize; ++n)
    {
        o[n] = (1.0f - a) * q[n] + a * p[n];
        a += delta;
    }
    // Lands a finished fade exactly on 0 or 1, so the next block takes the copy branch.
    amount = std::clamp(a, 0.0f, 1.0f);
}

float BlockFade::step() noexcept
{
    // The divisor is the number of 32-sample blocks in 20 ms: at 44100 Hz about 27.6 blocks, so
    // value moves by about 0.036 per call.
    const float d = 1.0f / (sampleRate * 0.02f * 0.03125f);
    if (state == kFadingOut)
        value = std::max(value - d, 0.0f);
    else if (state == kFadingIn)
    {
        value += d;
        if (value >= 1.0f)
        {
            value = 1.0f;
            state = kIdle;
        }
    }
    return value;
}

int Countdown::tick() noexcept
{
    if (remaining > 0)
        --remaining;
    if (remaining == 0 && flag != 0)
        flag = 2;
    return remaining;
}
