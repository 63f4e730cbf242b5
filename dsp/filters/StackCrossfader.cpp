/*
 * Replaces filter stacks by running the old and new ones side by side and blending their outputs
 * block by block. install() builds the new pair and decides from the state whether it plays at
 * once, starts a fade or waits behind a running one; process() filters and moves the fade on.
 * Replaced stacks go to a retired list that install() and release() free, so process() itself
 * deletes nothing. Both change the same pointers without a lock here, so their calls must not
 * overlap.
 */
#include "dsp/filters/StackCrossfader.h"

#include <cassert>
#include <memory>

StackCrossfader::~StackCrossfader()
{
    release();
}

void StackCrossfader::configure(float sampleRate, int channels) noexcept
{
    assert(channels == 1 || channels == 2);
    sampleRate_ = sampleRate;
    channels_ = channels;
    updateFadeStep_();
}

void StackCrossfader::setFadeTime(float seconds) noexcept
{
    fadeTime_ = seconds;
    updateFadeStep_();
}

void StackCrossfader::updateFadeStep_() noexcept
{
    // The share of a fade that one block covers. If kBlockSize were 48, a fade of 0.01 s at 48000
    // Hz would last 480 samples, giving a step of 0.1 and about ten blocks.
    fadeStep_ = static_cast<float>(kBlockSize) / (fadeTime_ * sampleRate_);
}

void StackCrossfader::retire_(BiquadStackNoDelay*& stack) noexcept
{
    if (stack == nullptr)
        return;
    // At most six stacks are live between two installs, and install empties the list.
    assert(retiredCount_ < kMaxRetired);
    // The list takes ownership, and the cleared pointer keeps the stack from being used or retired
    // again.
    retired_[retiredCount_++] = stack;
    stack = nullptr;
}

void StackCrossfader::retirePair_(BiquadStackNoDelay* (&pair)[2]) noexcept
{
    retire_(pair[0]);
    retire_(pair[1]);
}

void StackCrossfader::deleteRetired_() noexcept
{
    for (int i = 0; i < retiredCount_; ++i)
    {
        delete retired_[i];
        retired_[i] = nullptr;
    }
    retiredCount_ = 0;
}

void StackCrossfader::install(const BiquadStackNoDelay& stackTemplate, bool quick)
{
    // A new install cancels a clear that process() has not yet carried out.
    clearRequested = false;
    // Both copies are finished before any member pointer changes, so if an allocation throws, the
    // installed stacks stay as they were.
    std::unique_ptr<BiquadStackNoDelay> made[2];
    for (auto& stack : made)
    {
        stack = std::make_unique<BiquadStackNoDelay>();
        stack->copySettings(stackTemplate);
    }
    BiquadStackNoDelay* pair[2] = {made[0].release(), made[1].release()};

    switch (state_)
    {
    case empty:
        current_[0] = pair[0];
        current_[1] = pair[1];
        state_ = steady;
        break;
    case steady:
        incoming_[0] = pair[0];
        incoming_[1] = pair[1];
        // A quick fade starts almost at its end: with a step of 0.01 or more it is over after
        // about one block.
        fadePosition_ = quick ? 0.99f : 0.0f;
        state_ = crossfading;
        break;
    default:
        // Only the latest request waits; an earlier queued pair is dropped unheard. The running
        // fade goes on, and quick has no effect.
        retirePair_(queued_);
        queued_[0] = pair[0];
        queued_[1] = pair[1];
        break;
    }
    deleteRetired_();
}

void StackCrossfader::process(SampleBlock* const outputs[], const SampleBlock* const inputs[]) noexcept
{
    if (clearRequested)
    {
        // Clearing happens without a fade: this block already passes the input through unfiltered.
        retirePair_(current_);
        retirePair_(incoming_);
        retirePair_(queued_);
        clearRequested = false;
        state_ = empty;
    }

    const auto copyInput = [&](int channel)
    {
        if (outputs[channel] != inputs[channel])
            blockCopy(*outputs[channel], *inputs[channel]);
    };

    if (state_ == empty)
    {
        for (int channel = 0; channel < channels_; ++channel)
            copyInput(channel);
        return;
    }

    if (state_ == steady)
    {
        for (int channel = 0; channel < channels_; ++channel)
        {
            copyInput(channel);
            if (current_[channel] != nullptr)
                current_[channel]->processBlock(*outputs[channel]);
        }
        return;
    }

    for (int channel = 0; channel < channels_; ++channel)
    {
        // Copied before the output is filtered, because outputs and inputs may be the same blocks.
        blockCopy(scratch_, *inputs[channel]);
        copyInput(channel);
        if (current_[channel] != nullptr)
            current_[channel]->processBlock(*outputs[channel]);
        *outputs[channel] *= 1.0f - fadePosition_;
        if (incoming_[channel] != nullptr)
            incoming_[channel]->processBlock(scratch_);
        *outputs[channel] += scratch_ * fadePosition_;
    }
    // Advances after the channel loop, so both channels are mixed with the same weights.
    fadePosition_ += fadeStep_;
    if (fadePosition_ >= 1.0f)
    {
        fadePosition_ = 0.0f;
        // Must precede the shift below, which overwrites current_.
        retirePair_(current_);
        // Covers both slots even in mono, since install() makes two stacks whatever the channel
        // count.
        for (int channel = 0; channel < 2; ++channel)
        {
            current_[channel] = incoming_[channel];
            incoming_[channel] = queued_[channel];
            queued_[channel] = nullptr;
        }
        // If a queued pair has moved up, the state stays crossfading and its fade starts from 0
        // with the next block.
        if (incoming_[0] == nullptr && incoming_[1] == nullptr)
            state_ = steady;
    }
}

void StackCrossfader::reset() noexcept
{
    if (state_ < steady)
        return;
    for (int channel = 0; channel < 2; ++channel)
    {
        if (current_[channel] != nullptr)
            current_[channel]->reset();
        if (state_ == crossfading)
        {
            if (incoming_[channel] != nullptr)
                incoming_[channel]->reset();
            if (queued_[channel] != nullptr)
                queued_[channel]->reset();
        }
    }
}

void StackCrossfader::release() noexcept
{
    // Emptying the list first makes room for the stacks retired next.
    deleteRetired_();
    retirePair_(current_);
    retirePair_(incoming_);
    retirePair_(queued_);
    deleteRetired_();
    state_ = empty;
    fadePosition_ = 0.0f;
}
