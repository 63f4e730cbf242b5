#pragma once

#include "dsp/blocks/SampleBlock.h"
#include "dsp/models/OversampledSlices.h"
#include "dsp/resampling/Oversampler.h"

#include <algorithm>

/** A block-wise core run at the host rate or 2x or 4x oversampled, on every slice of its inputs or on
    one channel's block at a time: the oversamplers of its inputs (channels, then keys), the slice buffers,
    the latency the factor reports (0, 3 or 4 samples), and the pass-through of a switched-off model that
    keeps that delay. */
template <int MaxInputs, int MaxFactor = 4> class OversampledPath
{
public:
    OversampledPath() noexcept
    {
        for (Oversampler& o : oversamplers)
            o.setFactor(2);
    }

    int factor() const noexcept { return factor_; }
    int latencySamples() const noexcept { return factor_ == 1 ? 0 : oversamplers[0].latencySamples(); }

    /** 4, 2 or 1 from an "Oversampling" row's value 2, 1 or 0. */
    void setFactorFromRow(float value) noexcept { setFactor(value > 1.5f ? 4 : (value > 0.5f ? 2 : 1)); }
    void setFactor(int newFactor) noexcept
    {
        factor_ = std::min(newFactor, MaxFactor);
        for (Oversampler& o : oversamplers)
            o.setFactor(factor_ == 4 ? 4 : 2);
    }

    void reset() noexcept
    {
        for (Oversampler& o : oversamplers)
            o.reset();
    }

    /** core(outputs, inputs) at the host rate, or on every oversampled slice of the inputs. */
    template <typename Core>
    void run(SampleBlock* outputs, SampleBlock* inputs, int numInputs, int numChannels, Core&& core) noexcept
    {
        if (factor_ == 1)
            core(outputs, inputs);
        else
            runOversampledSlices(oversamplers, upsampled, oversampledOut, factor_, inputs, numInputs, outputs,
                                 numChannels, core);
    }

    /** core(samples, count) in place on one channel's block upsampled by the factor (above 1). */
    template <typename Core> void processChannel(int channel, SampleBlock& block, Core&& core) noexcept
    {
        float* samples = upsampled[channel];
        oversamplers[channel].upsample(samples, block);
        core(samples, factor_ * kBlockSize);
        oversamplers[channel].downsample(block, samples);
    }

    /** What core(samples, count) makes of one channel's block upsampled by the factor (above 1), brought
        down into side; the block itself is delayed to match. */
    template <typename Core>
    void processChannelSide(int channel, SampleBlock& block, SampleBlock& side, Core&& core) noexcept
    {
        float* samples = upsampled[channel];
        oversamplers[channel].upsample(samples, block);
        core(samples, factor_ * kBlockSize);
        oversamplers[channel].downsample(side, samples);
        oversamplers[channel].alignLatency(block);
    }

    /** Delays a channel's dry block by the oversampled path's latency (nothing at the host rate). */
    void alignLatency(int channel, SampleBlock& block) noexcept
    {
        if (factor_ > 1)
            oversamplers[channel].alignLatency(block);
    }

    /** The switched-off pass-through: the input delayed by the reported latency. */
    void passThrough(SampleBlock* outputs, const SampleBlock* inputs, int numChannels) noexcept
    {
        for (int c = 0; c < numChannels; ++c)
        {
            if (factor_ > 1)
                oversamplers[c].restoreTail(outputs[c], inputs[c]);
            else
                blockCopy(outputs[c], inputs[c]);
        }
    }

private:
    static constexpr int kLength = MaxFactor * kBlockSize;

    int factor_ = 1;
    Oversampler oversamplers[MaxInputs];
    alignas(16) float upsampled[MaxInputs][kLength] = {};
    alignas(16) float oversampledOut[2][kLength] = {};
};
