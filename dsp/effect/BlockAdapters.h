#pragma once

#include "dsp/blocks/SampleBlock.h"
#include "dsp/effect/SampleBlockSet.h"
#include "dsp/effect/TEffect.h"

#include <memory>

class TPublicEffect;

/** Re-blocking between host buffers of any length and models that take
    exactly 32 samples per call. While every host block is a multiple of 32
    the samples go straight through in 32-sample steps with no latency; at the
    first host block that is not, the adapter switches for good to input FIFOs
    that start with 32 zeros, so from then on the output is 32 samples late.
    The FIFOs hold 24576 samples; longer host blocks are taken in pieces, so no
    FIFO is ever written past its end. Nothing here allocates after
    construction. */

constexpr int kAdapterFifoSize = 24576;
constexpr int kAdapterLatency = kBlockSize;

/** A stereo runner that owns the re-blocking and calls a model (not owned)
    with outputs 0/1 and inputs 8/9 of its block set, adding the anti-denormal
    noise block to every input block. */
class EffectBlockRunner
{
public:
    explicit EffectBlockRunner(TEffect* model);
    ~EffectBlockRunner();

    EffectBlockRunner(const EffectBlockRunner&) = delete;
    EffectBlockRunner& operator=(const EffectBlockRunner&) = delete;

    void process(float* const out[2], const float* const in[2], int count) noexcept;

    bool isAligned() const noexcept { return aligned_; }
    int pending() const noexcept { return pending_; }
    int fifoFill() const noexcept { return fifoFill_; }

private:
    void runModel_(const float* left, const float* right) noexcept;
    void processFifo_(float* const out[2], const float* const in[2], int count) noexcept;

    TEffect* model_;
    int fifoFill_ = kAdapterLatency;
    int pending_ = 0;
    bool aligned_ = true;
    std::unique_ptr<float[]> fifo_[2];
    std::unique_ptr<SampleBlockSet> blocks_;
};

/** A re-blocker that hands 32-sample blocks to its caller one at a time:

      if (adapter.begin(out, in, count))
          do process(adapter.outputBlocks(), adapter.inputBlocks());
          while (adapter.next());

    No noise is added. Up to two channels. */
class BlockAdapter
{
public:
    BlockAdapter();

    void setChannels(int channels) noexcept { channels_ = channels < 2 ? 1 : 2; }
    int channels() const noexcept { return channels_; }

    /** Starts a host block; true when a 32-sample block waits in the input
        blocks. */
    bool begin(float* const out[], const float* const in[], int count) noexcept;
    /** Delivers the output blocks the caller filled; true when another input
        block waits. */
    bool next() noexcept;

    SampleBlock* inputBlocks() noexcept { return inputs_; }
    SampleBlock* outputBlocks() noexcept { return outputs_; }
    bool isAligned() const noexcept { return aligned_; }
    int pending() const noexcept { return pending_; }

private:
    void appendInput_() noexcept;
    void compact_() noexcept;
    void loadFromFifo_() noexcept;

    int channels_ = 1;
    int fifoFill_ = kAdapterLatency;
    int pending_ = 0;
    int outputPosition_ = 0;
    int fifoRead_ = 0;
    std::unique_ptr<float[]> fifo_[2];
    SampleBlock outputs_[2];
    SampleBlock inputs_[2];
    bool aligned_ = true;
    int count_ = 0;
    int alignedPosition_ = 0;
    int inputTaken_ = 0;
    const float* in_[2] = {};
    float* out_[2] = {};
};

/** One model call of the wrapper's model on one 32-sample block: the second
    channel is used when the wrapper has more than one output (its input taken
    from in[1] when it has more than one input, else from in[0]). */
void runEffectBlock(TPublicEffect& wrapper, float* const out[], const float* const in[]) noexcept;

/** A delay of up to 64 samples for up to two channels, for any block length.
    out may be in. */
class LatencyDelay
{
public:
    static constexpr int kMaxDelay = 64;

    LatencyDelay() = default;

    void setDelay(int samples) noexcept;
    void setChannels(int channels) noexcept { channels_ = channels < 2 ? 1 : 2; }
    int delay() const noexcept { return delay_; }

    void process(float* const out[], const float* const in[], int count) noexcept;

private:
    void processChannel_(float* history, float* out, const float* in, int count) noexcept;

    float history_[2][kMaxDelay] = {};
    int delay_ = 0;
    int channels_ = 1;
};
