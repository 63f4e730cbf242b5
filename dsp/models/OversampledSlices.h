#pragma once

#include "dsp/blocks/SampleBlock.h"
#include "dsp/resampling/Oversampler.h"

#include <algorithm>

// Runs a block-wise core at an oversampled rate: the inputs (channels, then keys) are upsampled `factor`
// times, the core runs once on every kBlockSize slice, and the channels it writes are brought back down.
// The buffers hold up to Length / kBlockSize slices an input.
template <int MaxInputs, int Length, typename Core>
void runOversampledSlices(Oversampler (&oversamplers)[MaxInputs], float (&upsampled)[MaxInputs][Length],
                          float (&oversampledOut)[2][Length], int factor, const SampleBlock* inputs,
                          int numInputs, SampleBlock* outputs, int numChannels, Core&& core) noexcept
{
    for (int i = 0; i < numInputs; ++i)
        oversamplers[i].upsample(upsampled[i], inputs[i]);
    for (int slice = 0; slice < factor; ++slice)
    {
        SampleBlock sliceIn[MaxInputs], sliceOut[2];
        for (int i = 0; i < numInputs; ++i)
            blockCopyFrom(sliceIn[i], upsampled[i] + slice * kBlockSize);
        core(sliceOut, sliceIn);
        for (int c = 0; c < numChannels; ++c)
            std::copy(sliceOut[c].data(), sliceOut[c].data() + kBlockSize,
                      oversampledOut[c] + slice * kBlockSize);
    }
    for (int c = 0; c < numChannels; ++c)
        oversamplers[c].downsample(outputs[c], oversampledOut[c]);
}
