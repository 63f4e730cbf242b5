#pragma once

#include "dsp/blocks/SampleBlock.h"
#include "dsp/filters/FilterStack.h"

/** Replaces the filter stacks of a mono or stereo equaliser without clicks:
    a newly installed pair of BiquadStackNoDelay fades in over fadeTime while
    the current pair fades out. A pair installed during a fade is queued and
    fades in after it; a later install replaces the queued pair.

    install allocates and deletes; process only moves stack pointers into a
    fixed retired list, so it never allocates, frees or locks. The owner keeps
    install and process apart (nothing here synchronises them) and may set
    clearRequested to drop every stack on the next process call. */
class StackCrossfader
{
public:
    StackCrossfader() noexcept = default;
    ~StackCrossfader();
    StackCrossfader(const StackCrossfader&) = delete;
    StackCrossfader& operator=(const StackCrossfader&) = delete;

    void configure(float sampleRate, int channels) noexcept;
    void setFadeTime(float seconds) noexcept;

    /** Two stacks (one per channel) with the template's settings and cleared
        history; they take over at once when nothing sounds, fade in when a
        pair sounds (from 99% at once when quick), or wait behind a running
        fade. Deletes the retired stacks afterwards. */
    void install(const BiquadStackNoDelay& stackTemplate, bool quick);

    /** One block per channel; outputs may be the inputs. */
    void process(SampleBlock* const outputs[], const SampleBlock* const inputs[]) noexcept;

    /** Clears the history of every live stack. */
    void reset() noexcept;
    /** Deletes every stack, live or retired; nothing sounds afterwards. */
    void release() noexcept;

    enum State
    {
        empty = -1,
        steady = 0,
        crossfading = 1
    };
    int state() const noexcept { return state_; }
    float fadePosition() const noexcept { return fadePosition_; }
    float fadeStep() const noexcept { return fadeStep_; }
    int retiredCount() const noexcept { return retiredCount_; }
    const BiquadStackNoDelay* current(int channel) const noexcept { return current_[channel]; }
    const BiquadStackNoDelay* incoming(int channel) const noexcept { return incoming_[channel]; }
    const BiquadStackNoDelay* queued(int channel) const noexcept { return queued_[channel]; }

    bool clearRequested = false;

private:
    static constexpr int kMaxRetired = 8;

    void retire_(BiquadStackNoDelay*& stack) noexcept;
    void retirePair_(BiquadStackNoDelay* (&pair)[2]) noexcept;
    void deleteRetired_() noexcept;
    void updateFadeStep_() noexcept;

    float sampleRate_ = 1.0f;
    int channels_ = 1;
    int state_ = empty;
    float fadeTime_ = 0.2f;
    float fadePosition_ = 0.0f;
    float fadeStep_ = 32.0f / 0.2f;
    SampleBlock scratch_;
    BiquadStackNoDelay* current_[2] = {};
    BiquadStackNoDelay* incoming_[2] = {};
    BiquadStackNoDelay* queued_[2] = {};
    BiquadStackNoDelay* retired_[kMaxRetired] = {};
    int retiredCount_ = 0;
};
