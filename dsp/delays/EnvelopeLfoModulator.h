#pragma once

#include "dsp/blocks/BlockRateValues.h"
#include "dsp/blocks/SampleBlock.h"
#include "dsp/delays/DelayLFO.h"
#include "dsp/filters/FirstOrderSection.h"

/** One control value per 32-sample block: an envelope follower on the
    400 Hz high-passed input plus a low-frequency oscillator that can follow
    the host tempo.

      result = envelopeDepth * envelope * gain * 50 + (lfo + 1) * lfoDepth / 2

    The envelope is the block RMS through a one-pole smoother that falls to
    1 % in releaseTime; the gain glides by 8 % per block; the LFO part moves
    between 0 and lfoDepth. The owner writes gain, lfoDepth and envelopeDepth
    directly; a new modulator gives 0 until it does. */
struct EnvelopeLfoModulator
{
    static constexpr int kSyncDivisionCount = 19;
    /** LFO cycle lengths in bars of four beats. */
    static const float syncDivisions[kSyncDivisionCount];

    EnvelopeLfoModulator() noexcept;

    void setSampleRate(float rate) noexcept;
    /** releaseCoefficient = 0.01^(32 / (sampleRate releaseTime)). */
    void updateRelease() noexcept;
    /** The LFO cycle of syncDivisions[index] bars (index clamped to the
        table); it applies while the LFO follows the tempo. */
    void setSyncDivision(int index) noexcept;
    /** Envelope 0, LFO back to its start phase, high-pass history cleared. */
    void reset() noexcept;

    float process(const SampleBlock& block) noexcept;

    SmoothedGain gain;
    SampleBlock scratch;
    FirstOrderSection highpass;
    DelayLFO lfo;
    float lfoDepth = 0.0f;
    float envelope = 0.0f;
    float releaseTime = 0.4f;
    float releaseCoefficient = 0.0f;
    float envelopeDepth = 1.0f;
    float sampleRate = 44100.0f;
};
