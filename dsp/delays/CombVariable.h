#pragma once

#include "dsp/delays/DelayItem.h"

/** A feedback comb whose delay glides per sample: the delay (12 fraction
    bits) ramps linearly to the block's target, the read interpolates
    linearly, and ring[write] = read x feedback + input. With feedback 0 it is
    a plain interpolated delay. */
class CombVariable : public DelayItem
{
public:
    static constexpr int kStartDelayQ12 = 6553600; // 1600 samples

    CombVariable();

    void reset() noexcept;
    /** Returns the new write position. */
    int processBlock(const float* in, float* out, float targetDelaySamples) noexcept;
    int processBlock(const SampleBlock& in, SampleBlock& out, float targetDelaySamples) noexcept
    {
        return processBlock(in.data(), out.data(), targetDelaySamples);
    }

    int delayQ12 = kStartDelayQ12;
};
