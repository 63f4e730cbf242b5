/*
 * Fits host buffers of varying length to a model that works on 32 samples at a time.
 * EffectBlockRunner calls the model itself; BlockAdapter leaves that to its owner, who, once
 * begin() returns true, turns inputs_ into outputs_ and calls next(), repeating until next()
 * returns false. Both work without delay while host blocks are multiples of 32, then switch to
 * FIFOs, where pending_ counts the samples at the end of the last model output that the host has
 * yet to get. runEffectBlock handles one block without a FIFO, and LatencyDelay shifts a signal by
 * a set number of samples.
 */
#include "dsp/effect/BlockAdapters.h"

#include "dsp/effect/TPublicEffect.h"

#include <algorithm>
#include <cstring>

namespace
{

// The largest piece of a host block a FIFO takes at once: the FIFO holds at
// most 32 samples (its latency) before a piece is appended.
constexpr int kMaxPiece = kAdapterFifoSize - kAdapterLatency;

void copySamples(float* dst, const float* src, int count) noexcept
{
    // This is memmove because the FIFO shifts can overlap and the host may pass one buffer as both
    // input and output; a count of 0 or less copies nothing.
    if (count > 0)
        std::memmove(dst, src, sizeof(float) * static_cast<size_t>(count));
}

std::unique_ptr<float[]> zeroedFifo()
{
    auto fifo = std::make_unique<float[]>(kAdapterFifoSize);
    std::fill_n(fifo.get(), kAdapterFifoSize, 0.0f);
    return fifo;
}

} // namespace

EffectBlockRunner::EffectBlockRunner(TEffect* model)
    : model_(model), blocks_(std::make_unique<SampleBlockSet>())
{
    fifo_[0] = zeroedFifo();
    fifo_[1] = zeroedFifo();
    for (int i : {0, 1, 8, 9})
        blocks_->blocks[i].fill(SampleBlock::kFillZeros);
}

EffectBlockRunner::~EffectBlockRunner() = default;

void EffectBlockRunner::runModel_(const float* left, const float* right) noexcept
{
    SampleBlock* inputs = blocks_->inputs();
    blockCopyFrom(inputs[0], left);
    blockCopyFrom(inputs[1], right);
    // The noise goes into the copies, so the host's input stays as it was.
    inputs[0] += denormalNoiseBlock;
    inputs[1] += denormalNoiseBlock;
    model_->process(blocks_->outputs(), inputs, 0);
}

void EffectBlockRunner::process(float* const out[2], const float* const in[2], int count) noexcept
{
    // An empty call passes this test too and changes nothing. Once another length has cleared
    // aligned_, multiples of 32 also go through the FIFO for as long as it stays false.
    if (aligned_ && pending_ == 0 && count % kBlockSize == 0)
    {
        const SampleBlock* outputs = blocks_->outputs();
        for (int i = 0; i < count; i += kBlockSize)
        {
            runModel_(in[0] + i, in[1] + i);
            std::memcpy(out[0] + i, outputs[0].data(), sizeof(float) * kBlockSize);
            std::memcpy(out[1] + i, outputs[1].data(), sizeof(float) * kBlockSize);
        }
        return;
    }
    aligned_ = false;
    for (int done = 0; done < count; done += kMaxPiece)
    {
        const int piece = std::min(kMaxPiece, count - done);
        float* const outs[2] = {out[0] + done, out[1] + done};
        const float* const ins[2] = {in[0] + done, in[1] + done};
        processFifo_(outs, ins, piece);
    }
}

void EffectBlockRunner::processFifo_(float* const out[2], const float* const in[2], int count) noexcept
{
    // The input is stored before out is written, as both may be the same buffer.
    for (int ch = 0; ch < 2; ++ch)
        copySamples(fifo_[ch].get() + fifoFill_, in[ch], count);
    fifoFill_ += count;

    const SampleBlock* outputs = blocks_->outputs();
    if (pending_ >= count)
    {
        for (int ch = 0; ch < 2; ++ch)
            copySamples(out[ch], outputs[ch].data() + kBlockSize - pending_, count);
        pending_ -= count;
        return;
    }
    for (int ch = 0; ch < 2; ++ch)
        copySamples(out[ch], outputs[ch].data() + kBlockSize - pending_, pending_);
    int written = pending_;
    const int remaining = count - pending_;
    // A call leaves the sum fifoFill_ + pending_ unchanged. From 32 and 0, a count of 10 makes one
    // model call, delivers 10 samples and leaves 10 in the FIFO and 22 pending.
    const int calls = (remaining + kBlockSize - 1) / kBlockSize;
    for (int j = 0; j < calls; ++j)
    {
        runModel_(fifo_[0].get() + j * kBlockSize, fifo_[1].get() + j * kBlockSize);
        const int n = std::min(kBlockSize, count - written);
        for (int ch = 0; ch < 2; ++ch)
            copySamples(out[ch] + written, outputs[ch].data(), n);
        written += n;
    }
    const int consumed = calls * kBlockSize;
    fifoFill_ -= consumed;
    pending_ = consumed - remaining;
    for (int ch = 0; ch < 2; ++ch)
        copySamples(fifo_[ch].get(), fifo_[ch].get() + consumed, fifoFill_);
}

// ----------------------------------------------------------------------------

BlockAdapter::BlockAdapter()
{
    fifo_[0] = zeroedFifo();
    fifo_[1] = zeroedFifo();
    for (int ch = 0; ch < 2; ++ch)
    {
        outputs_[ch].fill(SampleBlock::kFillZeros);
        inputs_[ch].fill(SampleBlock::kFillZeros);
    }
}

void BlockAdapter::appendInput_() noexcept
{
    // Takes only what fits; loadFromFifo_ fetches the rest of a long host block later.
    const int n = std::min(count_ - inputTaken_, kAdapterFifoSize - fifoFill_);
    for (int ch = 0; ch < channels_; ++ch)
        copySamples(fifo_[ch].get() + fifoFill_, in_[ch] + inputTaken_, n);
    fifoFill_ += n;
    inputTaken_ += n;
}

void BlockAdapter::compact_() noexcept
{
    fifoFill_ -= fifoRead_;
    for (int ch = 0; ch < channels_; ++ch)
        copySamples(fifo_[ch].get(), fifo_[ch].get() + fifoRead_, fifoFill_);
    fifoRead_ = 0;
}

void BlockAdapter::loadFromFifo_() noexcept
{
    // Taking more host input once half the FIFO is read keeps the input that
    // is still to come well ahead of the output being written, which may
    // share its buffer.
    if (fifoFill_ - fifoRead_ < kBlockSize || (inputTaken_ < count_ && fifoRead_ >= kAdapterFifoSize / 2))
    {
        compact_();
        appendInput_();
    }
    for (int ch = 0; ch < channels_; ++ch)
        blockCopyFrom(inputs_[ch], fifo_[ch].get() + fifoRead_);
}

bool BlockAdapter::begin(float* const out[], const float* const in[], int count) noexcept
{
    for (int ch = 0; ch < channels_; ++ch)
    {
        in_[ch] = in[ch];
        out_[ch] = out[ch];
    }
    count_ = count;
    if (count <= 0)
        return false;
    if (aligned_ && pending_ == 0 && count % kBlockSize == 0)
    {
        alignedPosition_ = 0;
        for (int ch = 0; ch < channels_; ++ch)
            blockCopyFrom(inputs_[ch], in[ch]);
        return true;
    }
    aligned_ = false;
    fifoRead_ = 0;
    inputTaken_ = 0;
    appendInput_();
    // When pending_ equals count, the call still goes on to load a block: that one is processed
    // ahead, delivers nothing yet and leaves pending_ at 32.
    if (pending_ > count)
    {
        for (int ch = 0; ch < channels_; ++ch)
            copySamples(out[ch], outputs_[ch].data() + kBlockSize - pending_, count);
        pending_ -= count;
        compact_();
        return false;
    }
    for (int ch = 0; ch < channels_; ++ch)
        copySamples(out[ch], outputs_[ch].data() + kBlockSize - pending_, pending_);
    outputPosition_ = pending_;
    loadFromFifo_();
    return true;
}

bool BlockAdapter::next() noexcept
{
    if (aligned_)
    {
        // The block just processed is delivered before the next input is loaded, so the owner must
        // have filled outputs_ before each call.
        for (int ch = 0; ch < channels_; ++ch)
            std::memcpy(out_[ch] + alignedPosition_, outputs_[ch].data(), sizeof(float) * kBlockSize);
        alignedPosition_ += kBlockSize;
        if (alignedPosition_ >= count_)
            return false;
        for (int ch = 0; ch < channels_; ++ch)
            blockCopyFrom(inputs_[ch], in_[ch] + alignedPosition_);
        return true;
    }
    fifoRead_ += kBlockSize;
    const int n = std::min(kBlockSize, count_ - outputPosition_);
    for (int ch = 0; ch < channels_; ++ch)
        copySamples(out_[ch] + outputPosition_, outputs_[ch].data(), n);
    outputPosition_ += kBlockSize;
    if (outputPosition_ < count_)
    {
        loadFromFifo_();
        return true;
    }
    // outputPosition_ moves in whole blocks: with count 40 and nothing pending at the start it
    // ends at 64, so 24 samples wait for the next call.
    pending_ = outputPosition_ - count_;
    compact_();
    return false;
}

// ----------------------------------------------------------------------------

void runEffectBlock(TPublicEffect& wrapper, float* const out[], const float* const in[]) noexcept
{
    // Needs 32 samples in each host channel. The model works on local blocks, so out may be the
    // same buffer as in.
    SampleBlock outputs[2];
    SampleBlock inputs[2];
    const bool secondOutput = wrapper.getNumOutputs() > 1;
    blockCopyFrom(inputs[0], in[0]);
    // A single input feeds both sides when there are two outputs; with one output the second side
    // gets silence.
    if (secondOutput)
        blockCopyFrom(inputs[1], wrapper.getNumInputs() > 1 ? in[1] : in[0]);
    else
        inputs[1].fill(SampleBlock::kFillZeros);
    outputs[1].fill(SampleBlock::kFillZeros);
    wrapper.getModel().process(outputs, inputs, 0);
    std::memcpy(out[0], outputs[0].data(), sizeof(float) * kBlockSize);
    if (secondOutput)
        std::memcpy(out[1], outputs[1].data(), sizeof(float) * kBlockSize);
}

// ----------------------------------------------------------------------------

void LatencyDelay::setDelay(int samples) noexcept
{
    // The upper limit keeps the delay within the tail array of processChannel_, which has room for
    // kMaxDelay samples.
    delay_ = std::clamp(samples, 0, kMaxDelay);
}

void LatencyDelay::process(float* const out[], const float* const in[], int count) noexcept
{
    for (int ch = 0; ch < channels_; ++ch)
        processChannel_(history_[ch], out[ch], in[ch], count);
}

void LatencyDelay::processChannel_(float* history, float* out, const float* in, int count) noexcept
{
    const int d = delay_;
    if (count <= 0)
        return;
    if (d == 0)
    {
        copySamples(out, in, count);
        return;
    }
    // The input's last samples are kept before out, which may be in, is written.
    float tail[kMaxDelay];
    const int kept = std::min(d, count);
    std::memcpy(tail, in + count - kept, sizeof(float) * static_cast<size_t>(kept));
    // With d = 3 and count = 8, out gets the 3 stored samples and then in[0..4], and in[5..7]
    // become the history. The shifted copy comes first, because in a shared buffer writing the
    // history to out would overwrite the start of in.
    if (d < count)
    {
        copySamples(out + d, in, count - d);
        std::memcpy(out, history, sizeof(float) * static_cast<size_t>(d));
        std::memcpy(history, tail, sizeof(float) * static_cast<size_t>(d));
    }
    else
    {
        // With d = 8 and count = 3, out gets the 3 oldest samples, the other 5 move to the front
        // of the history and the 3 new ones follow them.
        std::memcpy(out, history, sizeof(float) * static_cast<size_t>(count));
        copySamples(history, history + count, d - count);
        std::memcpy(history + d - count, tail, sizeof(float) * static_cast<size_t>(count));
    }
}
