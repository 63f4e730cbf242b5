/*
 * Convolves audio blocks with a loaded impulse and changes impulses while audio runs. A load
 * builds two engines, and the mailbox carries the pair to processBlock, where install_ makes it
 * current, incoming or queued according to state_. Those three pointers then own it until retire_
 * sends it to the retired ring, which the next load or release empties. The sample rate has to be
 * set before a load, because each pair is tagged with the rate it was built for and is silenced or
 * dropped once that differs from sampleRate_.
 */
#include "dsp/spectral/ImpulseConvolver.h"

#include "dsp/resampling/VariableResampler.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <new>
#include <vector>

namespace
{

struct SegmentLayout
{
    int segments;
    // N segments use the first N - 1 factors, each the ratio of a partition size to the one before
    // it. With blocks of 32, four segments and {8, 16, 8} give partitions of 32, 256, 4096 and
    // 32768 samples.
    int factors[3];
};

// Longer impulses get larger late partitions so each call's work stays bounded.
SegmentLayout layoutFor(int length) noexcept
{
    if (length > 393216)
        return {4, {8, 16, 8}};
    if (length > 196608)
        return {3, {16, 16, 8}};
    if (length > 98304)
        return {3, {8, 16, 8}};
    if (length > 24576)
        return {3, {8, 8, 8}};
    if (length > 12288)
        return {2, {16, 8, 0}};
    if (length > 1536)
        return {2, {8, 8, 0}};
    return {2, {4, 2, 0}};
}

} // namespace

ConvolutionEngine::ConvolutionEngine()
{
    decimator_.reset();
}

bool ConvolutionEngine::loadImpulse(float sampleRate, float impulseRate, const float* impulse, int length)
{
    // A rate of 96000 gives factor_ 2, an engine rate of 48000 and 16 samples per block; 44100
    // stays at factor 1 with full blocks.
    factor_ = sampleRate > 48000.0f ? 2 : 1;
    const float engineRate = sampleRate / static_cast<float>(factor_);
    const int blockSize = kBlockSize / factor_;

    std::vector<float> resampled;
    // Rates within 1 Hz of each other, or an impulse rate of zero or less, leave the impulse as it
    // is.
    if (std::fabs(engineRate - impulseRate) > 1.0f && impulseRate > 0.0f)
    {
        const int count = static_cast<int>(static_cast<double>(length) * engineRate / impulseRate);
        // One zero before the impulse and three after it, for the kernel's
        // four-sample reach.
        std::vector<float> padded(static_cast<size_t>(length) + 4, 0.0f);
        std::copy(impulse, impulse + length, padded.begin() + 1);
        resampled.assign(static_cast<size_t>(std::max(count, 1)), 0.0f);
        VariableResampler resampler;
        resampler.reset(0.0f);
        resampler.setRatio(impulseRate / engineRate);
        resampler.process(resampled.data(), padded.data(), count);
        // At 48000 Hz a 44100 Hz impulse has about 1.088 times as many samples, so its sum grows
        // by that much; the gain of 0.91875 undoes it.
        const float gain = impulseRate / engineRate;
        for (float& v : resampled)
            v *= gain;
        // From here impulse points into resampled, which therefore has to live until convolution_
        // has read it below.
        impulse = resampled.data();
        length = static_cast<int>(resampled.size());
    }

    const SegmentLayout layout = layoutFor(length);
    // Using the block size as the first partition size lets the first segment answer within the
    // same block, so the convolution adds no delay.
    if (!convolution_.configure(blockSize, layout.segments, layout.factors, length, blockSize))
        return false;
    convolution_.loadImpulse(impulse);
    return true;
}

// Clears the signal history only; the loaded impulse stays.
void ConvolutionEngine::reset() noexcept
{
    convolution_.reset();
    decimator_.reset();
    for (float& h : interpolator_.history)
        h = 0.0f;
}

void ConvolutionEngine::process(SampleBlock& out, const SampleBlock& in) noexcept
{
    if (factor_ == 1)
    {
        convolution_.process(out.data(), in.data());
        return;
    }
    constexpr int half = kBlockSize / 2;
    // The first half of out holds the half-rate input until it has been convolved into scratch_;
    // the upsampler then overwrites the whole block.
    decimator_.downsampleFinal(out.data(), in.data(), half);
    convolution_.process(scratch_, out.data());
    interpolator_.upsample2x(out.data(), scratch_, half);
}

// ----------------------------------------------------------------------------

ImpulseConvolver::~ImpulseConvolver()
{
    release();
}

void ImpulseConvolver::setSampleRate(float rate, int channels) noexcept
{
    sampleRate_.store(rate, std::memory_order_relaxed);
    channels_.store(std::clamp(channels, 1, 2), std::memory_order_relaxed);
    updateStep_();
}

void ImpulseConvolver::setCrossfadeTime(float seconds) noexcept
{
    crossfadeTime_.store(seconds, std::memory_order_relaxed);
    updateStep_();
}

void ImpulseConvolver::updateStep_() noexcept
{
    // At 48000 Hz a time of 0.2 s is 9600 samples, so the position moves by 32 / 9600, about
    // 0.0033 per block, and the fade takes about 300 blocks.
    const float samples =
        crossfadeTime_.load(std::memory_order_relaxed) * sampleRate_.load(std::memory_order_relaxed);
    // A zero time switches within one block.
    crossfadeStep_.store(samples > 0.0f ? static_cast<float>(kBlockSize) / samples : 1.0f,
                         std::memory_order_relaxed);
}

bool ImpulseConvolver::loadImpulse(const float* const impulse[2], int length, float impulseRate)
{
    collectRetired_();
    // Read once, so both engines and the tag agree even if the rate changes during the build;
    // install_ then finds the pair stale.
    const float rate = sampleRate_.load(std::memory_order_relaxed);
    const bool stereo = channels_.load(std::memory_order_relaxed) > 1;

    std::vector<float> silence;
    const float* left = impulse[0];
    // Mono loads the left impulse into both engines, so engine[1] is usable if the channel count
    // rises later.
    const float* right = stereo ? impulse[1] : impulse[0];
    if (length < kBlockSize)
    {
        silence.assign(kBlockSize, 0.0f);
        left = right = silence.data();
        length = kBlockSize;
    }

    // Building a pair allocates several megabytes for long impulses; running
    // out of memory is a failed load, not an exception for the caller.
    std::unique_ptr<EnginePair> pair;
    try
    {
        pair = std::make_unique<EnginePair>();
        pair->sampleRate = rate;
        const float* sources[2] = {left, right};
        for (int i = 0; i < 2; ++i)
        {
            pair->engine[i].reset();
            if (!pair->engine[i].loadImpulse(rate, impulseRate, sources[i], length))
                return false;
        }
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    // The unique_ptr keeps ownership until the push succeeds, so a full mailbox frees the new pair
    // on return. After the push the audio thread may already be using it.
    if (!mailbox_.push(pair.get()))
        return false;
    pair.release();
    return true;
}

bool ImpulseConvolver::isStale_(const EnginePair* pair) const noexcept
{
    // Exact comparison works because the tag is a copy of the stored rate, not a computed value.
    return pair->sampleRate != sampleRate_.load(std::memory_order_relaxed);
}

void ImpulseConvolver::install_(EnginePair* pair) noexcept
{
    if (isStale_(pair))
    {
        retire_(pair);
        return;
    }
    // A stale current pair is already silent, so there is nothing to fade from. retire_ skips null
    // pointers, which lets this pass all three whatever the state.
    if (current_ != nullptr && isStale_(current_))
    {
        for (EnginePair** old : {&current_, &incoming_, &queued_})
            retire_(*old);
        current_ = pair;
        state_ = kPlaying;
        crossfadePosition_.store(0.0f, std::memory_order_relaxed);
        return;
    }
    switch (state_)
    {
    case kNoEngines:
        current_ = pair;
        state_ = kPlaying;
        break;
    case kPlaying:
        // Until processBlock has drained the mailbox for the first time nothing has been heard, so
        // a direct swap cannot click.
        if (idle_)
        {
            retire_(current_);
            current_ = pair;
        }
        else
        {
            incoming_ = pair;
            crossfadePosition_.store(0.0f, std::memory_order_relaxed);
            state_ = kCrossfading;
        }
        break;
    default:
        // With A playing and B fading in, loads C and then D leave D queued and C retired.
        if (queued_ != nullptr)
            retire_(queued_);
        queued_ = pair;
        break;
    }
}

// Takes the pointer by reference and nulls it, so a pair has one owner at a time. As each load
// first empties the ring, at most 8 pairs in the mailbox, 3 held here and 1 new one exist
// together, which is 12 against 16 places.
void ImpulseConvolver::retire_(EnginePair*& pair) noexcept
{
    if (pair == nullptr)
        return;
    const bool stored = retired_.push(pair);
    assert(stored && "the retired ring holds every pair alive");
    (void)stored;
    pair = nullptr;
}

void ImpulseConvolver::collectRetired_() noexcept
{
    while (EnginePair* pair = retired_.pop())
        delete pair;
}

void ImpulseConvolver::processBlock(SampleBlock* out, const SampleBlock* in) noexcept
{
    // The whole mailbox is drained before idle_ drops, so several loads made before the first
    // block all replace one another directly.
    while (EnginePair* pair = mailbox_.pop())
        install_(pair);
    idle_ = false;

    const int channels = channels_.load(std::memory_order_relaxed);
    if (current_ != nullptr && isStale_(current_))
    {
        for (int i = 0; i < channels; ++i)
            out[i].fill(SampleBlock::kFillZeros);
        return;
    }
    switch (state_)
    {
    case kNoEngines:
        for (int i = 0; i < channels; ++i)
            if (&out[i] != &in[i])
                blockCopy(out[i], in[i]);
        break;
    case kPlaying:
        for (int i = 0; i < channels; ++i)
            current_->engine[i].process(out[i], in[i]);
        break;
    default:
    {
        // The position is constant within a block and starts at 0. With a step of 0.25 the blocks
        // mix the new pair at 0, 0.25, 0.5 and 0.75, and the swap follows the fourth.
        const float position = crossfadePosition_.load(std::memory_order_relaxed);
        for (int i = 0; i < channels; ++i)
        {
            // The incoming engine reads the input first, since out may be in.
            incoming_->engine[i].process(temporary_, in[i]);
            current_->engine[i].process(out[i], in[i]);
            out[i] *= 1.0f - position;
            out[i] += temporary_ * position;
        }
        float next = position + crossfadeStep_.load(std::memory_order_relaxed);
        if (next >= 1.0f)
        {
            next = 0.0f;
            // retire_ must come before the shift, or the old pair would be lost. A queued pair
            // becomes incoming and state_ stays kCrossfading, so the next fade starts with the
            // next block.
            retire_(current_);
            current_ = incoming_;
            incoming_ = queued_;
            queued_ = nullptr;
            if (incoming_ == nullptr)
                state_ = kPlaying;
        }
        crossfadePosition_.store(next, std::memory_order_relaxed);
        break;
    }
    }
}

void ImpulseConvolver::reset() noexcept
{
    while (EnginePair* pair = mailbox_.pop())
        install_(pair);
    if (state_ == kNoEngines)
        return;
    // An incoming pair exists only during a crossfade, and a queued one only beside an incoming
    // one, so the newest is queued_ if set and otherwise incoming_.
    if (incoming_ != nullptr)
    {
        retire_(current_);
        if (queued_ != nullptr)
        {
            retire_(incoming_);
            current_ = queued_;
            queued_ = nullptr;
        }
        else
            current_ = incoming_;
        incoming_ = nullptr;
    }
    current_->engine[0].reset();
    current_->engine[1].reset();
    state_ = kPlaying;
    crossfadePosition_.store(0.0f, std::memory_order_relaxed);
}

void ImpulseConvolver::release() noexcept
{
    // Pairs can be deleted directly here, without the retired ring, because no audio thread is
    // running.
    while (EnginePair* pair = mailbox_.pop())
        delete pair;
    collectRetired_();
    for (EnginePair** pair : {&current_, &incoming_, &queued_})
    {
        delete *pair;
        *pair = nullptr;
    }
    state_ = kNoEngines;
    crossfadePosition_.store(0.0f, std::memory_order_relaxed);
}
