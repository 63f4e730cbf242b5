#pragma once

#include "dsp/delays/DelayItem.h"
#include "dsp/delays/DelayLFO.h"

/** A delay line driven by its own LFO: once per block the LFO gives the
    delay the block glides to, as a per-sample step of the delay in 16-bit
    fixed point. depth is the swing in samples. */
class DelayItemLFO : public DelayItem
{
public:
    explicit DelayItemLFO(int maxDelay);

    void setSampleRate(float sampleRate) noexcept { lfo.setSampleRate(sampleRate); }
    /** Triangle at the rate, shape 0.5; the depth restarts at 0. */
    void setRate(float hz) noexcept;
    /** Clears the line and restarts the LFO at the phase (0..1 of a cycle). */
    void resetPhase(float startPhase) noexcept;
    /** The next per-sample change of delayQ16, towards the LFO's value. */
    int updateBlock() noexcept;

    DelayLFO lfo;
    int delayQ16 = 0;
    int delayStep = 0;
    float depth = 0.0f;
};
