#pragma once

#include "dsp/blocks/SampleBlock.h"

#include <cmath>

/** 32 samples of amplitude x sin(2 pi f n / rate + phase) from sample n = first. */
inline SampleBlock sineBlock(float frequencyHz, float amplitude, float sampleRate, long first,
                             float phase = 0.0f)
{
    SampleBlock block;
    for (int i = 0; i < kBlockSize; ++i)
        block[i] =
            amplitude *
            static_cast<float>(std::sin(2.0 * M_PI * frequencyHz * double(first + i) / sampleRate + phase));
    return block;
}

/** The number of whole blocks that cover the time. */
inline int blocksFor(double seconds, double sampleRate)
{
    return static_cast<int>(std::ceil(seconds * sampleRate / kBlockSize));
}
