/*
 * Runs a 32-sample model behind host blocks of any length and hands it control changes at block
 * boundaries. Setters leave values in atomic slots, and applyPendingChanges drains them before
 * every model call. process picks one of three routes: direct for whole multiples of 32, realigned
 * when an odd length follows enough silence, and otherwise input FIFOs that add latency. The FIFO
 * route stays in use until resetModel allows the aligned routes again.
 */
#include "dsp/effect/TPublicEffect.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace
{
void copySamples(float* dst, const float* src, int count) noexcept
{
    std::memcpy(dst, src, sizeof(float) * static_cast<std::size_t>(count));
}

/** Copies host samples; a NaN or an infinity counts as silence. */
void copyFiniteSamples(float* dst, const float* src, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        dst[i] = std::isfinite(src[i]) ? src[i] : 0.0f;
}

/** Takes the value waiting in a slot, if any. The slot is read before it is exchanged: the exchange is
    a locked write, and almost every block finds nothing pending. */
template <typename T> bool takePending(std::atomic<T>& slot, T none, T& value) noexcept
{
    if (slot.load(std::memory_order_relaxed) == none)
        return false;
    // Acquire pairs with the setters' release stores, so data written before the flag is visible
    // once the flag is taken. The result is tested again because another caller may have emptied
    // the slot after the first read.
    value = slot.exchange(none, std::memory_order_acquire);
    return value != none;
}
} // namespace

TPublicEffect::TPublicEffect(std::unique_ptr<TEffect> wrapped) : model(std::move(wrapped))
{
    assert(model != nullptr);

    for (auto& fifo : inputFifos)
        fifo = std::make_unique<float[]>(kFifoSize);

    blocks = std::make_unique<SampleBlockSet>();
    for (int i = 0; i < 4; ++i)
        blocks->outputs()[i].fill(SampleBlock::kFillZeros);
    for (int i = 0; i < SampleBlockSet::kInputCount; ++i)
        blocks->inputs()[i].fill(SampleBlock::kFillZeros);

    TEffectInfo info;
    if (model->getInfo(info) != nullptr && info.parameterCount > 0)
    {
        parameterCount = info.parameterCount;
        // One slot per table row, allocated once; the setters use parameterCount as their index
        // bound.
        pendingValues = std::make_unique<PendingValue[]>(static_cast<std::size_t>(parameterCount));
    }
}

TPublicEffect::~TPublicEffect() = default;

void TPublicEffect::prepare(float sampleRate, int newNumInputs, int newNumOutputs)
{
    // Waiting changes reach the model before it is prepared, not at the first block afterwards.
    applyPendingChanges();
    numInputs = std::clamp(newNumInputs, 0, kMaxMainInputs);
    numOutputs = std::clamp(newNumOutputs, 0, kMaxOutputs);
    model->prepare(sampleRate, numInputs, numOutputs);
}

void TPublicEffect::resetModel()
{
    applyPendingChanges();
    model->reset();
    // Lets process use the aligned routes again, and counts the cleared model as already having
    // had its full run of silence.
    alignedPath.store(1, std::memory_order_relaxed);
    silentSamples.store(kRealignAfterSilence, std::memory_order_relaxed);
}

int TPublicEffect::getLatency(int blockSize)
{
    TEffectInfo info;
    model->getInfo(info);
    // A negative size asks for the latency with aligned blocks. A size of 48 counts as direct only
    // while realigning is possible; otherwise kFifoLatency is added to the model's own figure.
    const int size = blockSize < 0 ? kBlockSize : blockSize;
    const bool direct =
        alignedPath.load(std::memory_order_relaxed) == 1 && (size % kBlockSize == 0 || mayRealign_());
    return info.latencySamples + (direct ? 0 : kFifoLatency);
}

float TPublicEffect::setParameter(int index, float value)
{
    if (index < 0 || index >= parameterCount)
        return -1.0f;

    // The clamped value and its position come from the model's table alone.
    const float normalised = model->setParameter(index, value, true);
    PendingValue& slot = pendingValues[static_cast<std::size_t>(index)];
    // The order matters: value, then dirty, then anyPendingValue, the reverse of how the drain
    // reads them. If anyPendingValue came first, a drain could clear it, find no dirty slot and
    // leave this change waiting until another one arrived. Several sets between two drains leave
    // just the last value.
    slot.value.store(value, std::memory_order_relaxed);
    slot.dirty.store(true, std::memory_order_release);
    anyPendingValue.store(true, std::memory_order_release);
    return normalised;
}

float TPublicEffect::setNormalisedParameter(int index, float normalised, bool noApply)
{
    if (index < 0 || index >= parameterCount)
        return -1.0f;

    // Passing true makes the model convert without applying; the change itself goes through the
    // slot in setParameter.
    const float value = model->setNormalisedParameter(index, normalised, true);
    if (!noApply)
        setParameter(index, value);
    return value;
}

void TPublicEffect::setEnabled(int on)
{
    // Takes effect at the next drain, and a later call before then replaces this one.
    pendingPower.store(on, std::memory_order_release);
}

void TPublicEffect::setTempo(float beatsPerMinute)
{
    pendingTempo.store(beatsPerMinute, std::memory_order_release);
}

void TPublicEffect::setNonRealtime(bool nonRealtime)
{
    pendingNonRealtime.store(nonRealtime ? 1 : 0, std::memory_order_release);
}

float TPublicEffect::getMeter(int index)
{
    return model->getMeterValue(index);
}

int TPublicEffect::getDisplayData(int kind, float* buffer, int count)
{
    return model->getDisplayData(kind, buffer, count);
}

const ParameterDescriptor* TPublicEffect::getInfo(TEffectInfo& info)
{
    return model->getInfo(info);
}

void TPublicEffect::getTransferCurve(int curve, int skip, float* points)
{
    model->getTransferCurve(curve, skip, points);
}

float TPublicEffect::getMeterValueOfKind(int kind, int section, int channel)
{
    return model->getMeterValueOfKind(kind, section, channel);
}

void TPublicEffect::setAuxiliaryA(int value)
{
    // Goes straight to the model instead of through a slot, so the caller must keep to TEffect's
    // rule of calling on the processing thread between blocks.
    model->setAuxiliaryA(value);
}

void TPublicEffect::setExtraInputCount(int count)
{
    extraInputCount.store(std::clamp(count, 0, kMaxExtraInputs), std::memory_order_relaxed);
}

void TPublicEffect::applyPendingChanges() noexcept
{
    // Power goes first because TEffect::setPower resets the model when switching on; tempo and
    // parameters then land on the cleared state.
    if (int power; takePending(pendingPower, kNoPendingPower, power))
        model->setPower(power);
    if (float tempo; takePending(pendingTempo, kNoPendingTempo, tempo))
        model->setTempo(tempo);
    if (int nonRealtime; takePending(pendingNonRealtime, kNoPendingNonRealtime, nonRealtime))
        model->setNonRealtime(nonRealtime == 1);

    // Cleared before the slots are scanned, so a change arriving during the scan raises it again
    // and is found at the next drain.
    if (bool any; !takePending(anyPendingValue, false, any))
        return;

    // Changes are applied in index order, not in the order they were set.
    for (int i = 0; i < parameterCount; ++i)
    {
        PendingValue& slot = pendingValues[static_cast<std::size_t>(i)];
        if (bool dirty; takePending(slot.dirty, false, dirty))
            model->setParameter(i, slot.value.load(std::memory_order_relaxed), false);
    }
}

void TPublicEffect::runModel_(int mainInputs, int extraInputs) noexcept
{
    // The noise is added in place and to the main inputs alone; side-chain blocks reach the model
    // as copied.
    SampleBlock* in = blocks->inputs();
    for (int c = 0; c < mainInputs; ++c)
        in[c] += denormalNoiseBlock;

    // Draining here, once per 32 samples, lets a change take effect partway through a long host
    // block.
    applyPendingChanges();
    model->processResettingOnNonFinite(blocks->outputs(), in, extraInputs, numOutputs);
}

void TPublicEffect::process(float* const* outputs, const float* const* inputs, int numSamples) noexcept
{
    if (numOutputs < 1 || numSamples <= 0)
        return;

    // Without inputs the model does not run, and pending changes stay in their slots.
    if (numInputs < 1)
    {
        for (int o = 0; o < numOutputs; ++o)
            std::fill(outputs[o], outputs[o] + numSamples, 0.0f);
        return;
    }

    const int mainInputs = std::min(numInputs, kMaxMainInputs);
    const int extraInputs = extraInputCount.load(std::memory_order_relaxed);
    const float* channels[kFifoCount] = {};
    // The host's pointer array must hold the side-chain channels directly after the main ones.
    for (int c = 0; c < mainInputs + extraInputs; ++c)
        channels[c] = inputs[c];

    // Leftover output from a FIFO block must be delivered first, so a non-zero pendingOutput rules
    // out the aligned routes even when the flag is 1.
    const bool aligned = pendingOutput == 0 && alignedPath.load(std::memory_order_relaxed) == 1;
    const bool direct = aligned && numSamples % kBlockSize == 0;
    const bool realign = aligned && !direct && mayRealign_();
    // Counted before processing: the outputs may share storage with the inputs.
    if (aligned)
        countSilence_(channels, mainInputs + extraInputs, numSamples);
    if (direct)
    {
        processDirect_(outputs, channels, mainInputs, extraInputs, numSamples);
        return;
    }
    if (realign)
    {
        processRealigned_(outputs, channels, mainInputs, extraInputs, numSamples);
        return;
    }

    alignedPath.store(0, std::memory_order_relaxed);

    // The FIFOs hold at most kFifoSize samples: a longer host block goes
    // through them in pieces, which streams exactly as one piece would.
    for (int done = 0; done < numSamples;)
    {
        const int n = std::min(numSamples - done, kMaxFifoChunk);
        float* outs[kMaxOutputs];
        const float* ins[kFifoCount] = {};
        for (int o = 0; o < numOutputs; ++o)
            outs[o] = outputs[o] + done;
        for (int c = 0; c < mainInputs + extraInputs; ++c)
            ins[c] = channels[c] + done;
        processFifo_(outs, ins, mainInputs, extraInputs, n);
        done += n;
    }
}

void TPublicEffect::processDirect_(float* const* outputs, const float* const* channels, int mainInputs,
                                   int extraInputs, int numSamples) noexcept
{
    SampleBlock* in = blocks->inputs();
    SampleBlock* out = blocks->outputs();
    // The FIFO copy has to precede runModel_, which adds noise to these blocks in place; taken
    // afterwards, the samples would get noise a second time when the FIFO route replays them.
    for (int start = 0; start < numSamples; start += kBlockSize)
    {
        for (int c = 0; c < mainInputs + extraInputs; ++c)
            copyFiniteSamples(in[c].data(), channels[c] + start, kBlockSize);
        // The FIFOs hold the latest 32 input samples, so a switch to the FIFO path continues
        // from the input already seen instead of 32 samples of silence.
        if (start + kBlockSize == numSamples)
            for (int c = 0; c < mainInputs + extraInputs; ++c)
                copySamples(inputFifos[c].get(), in[c].data(), kBlockSize);
        runModel_(mainInputs, extraInputs);
        // Written after all inputs of this step have been read, so a host buffer used for both
        // input and output works.
        for (int o = 0; o < numOutputs; ++o)
            copySamples(outputs[o] + start, out[o].data(), kBlockSize);
    }
}

void TPublicEffect::processRealigned_(float* const* outputs, const float* const* channels, int mainInputs,
                                      int extraInputs, int numSamples) noexcept
{
    // The stream gains `lead` silent samples before this block; after silence the model's state is
    // the same whether it saw them or not, and the block now ends on a block boundary.
    const int head = numSamples % kBlockSize;
    // The caller guarantees a non-zero head. For 80 samples head is 16 and lead is 16: the first
    // model block is 16 zeros plus 16 samples, and the other 64 go through processDirect_. For 20
    // samples head is 20, lead is 12 and nothing remains.
    const int lead = kBlockSize - head;
    SampleBlock* in = blocks->inputs();
    SampleBlock* out = blocks->outputs();
    for (int c = 0; c < mainInputs + extraInputs; ++c)
    {
        std::fill(in[c].data(), in[c].data() + lead, 0.0f);
        copyFiniteSamples(in[c].data() + lead, channels[c], head);
        // A block shorter than 32 ends here, so the FIFOs are refreshed now; for longer ones
        // processDirect_ does it.
        if (head == numSamples)
            copySamples(inputFifos[c].get(), in[c].data(), kBlockSize);
    }
    runModel_(mainInputs, extraInputs);
    // Skipping the first lead outputs keeps each result at its input's position, so no latency is
    // added.
    for (int o = 0; o < numOutputs; ++o)
        copySamples(outputs[o], out[o].data() + lead, head);

    if (head == numSamples)
        return;
    float* outs[kMaxOutputs];
    const float* ins[kFifoCount] = {};
    for (int o = 0; o < numOutputs; ++o)
        outs[o] = outputs[o] + head;
    for (int c = 0; c < mainInputs + extraInputs; ++c)
        ins[c] = channels[c] + head;
    processDirect_(outs, ins, mainInputs, extraInputs, numSamples - head);
}

void TPublicEffect::countSilence_(const float* const* channels, int channelCount, int numSamples) noexcept
{
    // Counted back from the block's end, so a block with sound in it costs a few samples.
    int trailing = 0;
    while (trailing < numSamples)
    {
        const int n = numSamples - 1 - trailing;
        bool silent = true;
        // A NaN compares unequal to zero and so counts as sound here, although the copy turns it
        // into silence.
        for (int c = 0; c < channelCount && silent; ++c)
            silent = channels[c][n] == 0.0f;
        if (!silent)
            break;
        ++trailing;
    }
    // A wholly silent block extends the earlier run, while any sound restarts it: 480 samples
    // ending in 100 zeros leave 100. The cap also keeps the sum from growing without limit.
    const int before = trailing == numSamples ? silentSamples.load(std::memory_order_relaxed) : 0;
    silentSamples.store(std::min(kRealignAfterSilence, before + trailing), std::memory_order_relaxed);
}

// Needs n to be at most kMaxFifoChunk. fifoFill plus pendingOutput is the same before and after
// each call. Starting from 32 and 0, n = 48 fills to 80, runs two blocks and leaves 16 and 16; a
// following n = 10 just delivers, leaving 26 and 6.
void TPublicEffect::processFifo_(float* const* outputs, const float* const* channels, int mainInputs,
                                 int extraInputs, int n) noexcept
{
    const int fifoChannels = mainInputs + extraInputs;
    SampleBlock* in = blocks->inputs();
    SampleBlock* out = blocks->outputs();

    for (int c = 0; c < fifoChannels; ++c)
        copyFiniteSamples(inputFifos[c].get() + fifoFill, channels[c], n);
    fifoFill += n;

    // The last model block still covers this request, so the model is not run. Undelivered samples
    // sit at the end of the output block, hence the offset kBlockSize - pendingOutput.
    if (pendingOutput > n)
    {
        for (int o = 0; o < numOutputs; ++o)
            copySamples(outputs[o], out[o].data() + kBlockSize - pendingOutput, n);
        pendingOutput -= n;
        return;
    }

    const int carried = pendingOutput;
    // The remainder must leave the output blocks before the loop, because the next model call
    // overwrites them.
    for (int o = 0; o < numOutputs; ++o)
        copySamples(outputs[o], out[o].data() + kBlockSize - carried, carried);

    int written = carried;
    int processed = 0;
    while (written < n)
    {
        for (int c = 0; c < fifoChannels; ++c)
            blockCopyFrom(in[c], inputFifos[c].get() + processed * kBlockSize);
        runModel_(mainInputs, extraInputs);
        // The final block may be delivered in part; its tail stays in the output block for the
        // next call.
        const int count = std::min(kBlockSize, n - written);
        for (int o = 0; o < numOutputs; ++o)
            copySamples(outputs[o] + written, out[o].data(), count);
        written += count;
        ++processed;
    }

    fifoFill -= processed * kBlockSize;
    pendingOutput = carried + processed * kBlockSize - n;
    for (int c = 0; c < fifoChannels; ++c)
    {
        float* fifo = inputFifos[c].get();
        // Moves unread input to the front, where the next call starts reading. When n equals
        // pendingOutput no block runs and source and destination coincide, which memmove permits
        // and memcpy does not.
        std::memmove(fifo, fifo + processed * kBlockSize, sizeof(float) * static_cast<std::size_t>(fifoFill));
    }
}
