#pragma once

#include "dsp/blocks/SampleBlock.h"
#include "dsp/dynamics/EnvelopeDetector.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/FirstOrderSection.h"

/** A ratio-detecting de-esser for the vocal strip.

    A full-band detector follows the input and a high-band detector its high-passed copy; the
    detection k = max(0, min(1, 40 e1)^2 e2 / (e1 + 1e-5) - 0.1), smoothed by a 700 Hz low-pass, rises
    with the share of high-frequency energy in a loud enough signal. Every sample the de-essing section
    is the bilinear image of (s^2 + 1.4285715 w s + w^2) / (s^2 + 1.4285715 w (1 + a k) s + w^2),
    w = 2 pi 1.8 f: a band cut at 1.8 times the frequency whose depth at the centre is 1 / (1 + a k),
    a = 10^(amount / 20) - 1. With the cue on, the output fades within 0.1 s to the high-passed signal. */
class SillanDeEsser
{
public:
    SillanDeEsser() noexcept;

    /** Stores the rate and channel count (1 or 2), prepares both detectors, redesigns the high-pass and
        the 700 Hz low-pass and recomputes the cue step. */
    void prepare(float sampleRate, int channels) noexcept;
    /** Clears the detectors, the filter states and the cue fade. */
    void reset() noexcept;

    /** One block from in to out (out may be in), one block per channel. A block that leaves a
        non-finite value in the state resets the de-esser and is written as silence. */
    void process(SampleBlock* out, const SampleBlock* in) noexcept;

    /** The depth at full detection in dB (at least 0). */
    void setAmountDb(float amountDb) noexcept;
    void setFrequency(float frequencyHz) noexcept;
    void setDetectorAttack(float seconds) noexcept;
    void setDetectorRelease(float seconds) noexcept;
    void setCue(bool on) noexcept;

    /** 1 + a k of the last block's first sample, as the meter reads it. */
    float meterValue() const noexcept { return meter_; }
    /** -20 log10 of the meter value plus 0.2; the read moves the meter value 4 % towards 1. */
    float readMeterDb() noexcept;

    float amountFactor() const noexcept { return amount_; }
    float frequency() const noexcept { return frequency_; }
    const EnvelopeDetector& fullBandDetector() const noexcept { return fullBand_; }
    const EnvelopeDetector& highBandDetector() const noexcept { return highBand_; }
    float cueFade() const noexcept { return fade_; }
    float cueStep() const noexcept { return cueStep_; }

private:
    void designHighpass_() noexcept;

    int channels_ = 1;
    EnvelopeDetector fullBand_;
    EnvelopeDetector highBand_;
    BiquadSection highpass_[2];
    BiquadSection cut_[2];
    FirstOrderSection detectionLowpass_;
    float frequency_ = 5000.0f;
    float amount_ = 0.0f;
    float meter_ = 1.0f;
    float fade_ = 0.0f;
    float cueTarget_ = 0.0f;
    float cueStep_ = 0.0f;
};
