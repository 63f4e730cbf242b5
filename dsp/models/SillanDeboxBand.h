#pragma once

#include "dsp/blocks/SampleBlock.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/models/SillanKeyFollower.h"

/** A dynamic cut of one band for the vocal strip ("de-box"): the band around the centre frequency is
    pulled down by a gain G that compresses it with ratio R above the threshold t.

    The key is the sum of the channels (twice the channel when mono) through a unity-peak band-pass at
    the centre frequency; its rectified envelope e gives the gain g = (e / t)^q with q = 1 / R - 1 above
    the threshold (1 below), smoothed into G. Each channel is out = in + (G - 1) band(in), the band
    section being a unity-peak band-pass of the band Q. With the cue on, the output fades within 0.1 s
    to the filtered key (the same on every channel). */
class SillanDeboxBand
{
public:
    SillanDeboxBand() noexcept;

    /** Stores the rate and channel count (1 or 2), redesigns the filters and recomputes the time
        coefficients and the cue step. */
    void prepare(float sampleRate, int channels) noexcept;
    /** Clears the filter states and the envelope; G returns to 1. */
    void reset() noexcept;

    /** One block from in to out (out may be in), one block per channel. A block that leaves a
        non-finite value in the state resets the band and is written as silence. */
    void process(SampleBlock* out, const SampleBlock* in) noexcept;

    void setThresholdDb(float thresholdDb) noexcept;
    /** The cut's amount control: the threshold lies 1.5 x amountDb below full scale. */
    void setAmountDb(float amountDb) noexcept;
    void setFrequency(float frequencyHz) noexcept;
    void setBandQ(float q) noexcept;
    /** Sets R (at least 1) and the exponent 1 / R - 1. */
    void setRatio(float ratio) noexcept;
    /** Sets the exponent q alone (between -1 and 0). */
    void setExponent(float exponent) noexcept;
    void setAttack(float seconds) noexcept;
    void setRelease(float seconds) noexcept;
    void setCue(bool on) noexcept;

    /** G after the last block, as the meter reads it. */
    float meterValue() const noexcept { return meter_; }
    /** 20 log10 of the meter value plus 0.2; the read moves the meter value 4 % towards 1. */
    float readMeterDb() noexcept;

    float threshold() const noexcept { return follower_.threshold(); }
    float ratio() const noexcept { return ratio_; }
    float exponent() const noexcept { return exponent_; }
    float frequency() const noexcept { return frequency_; }
    float bandQ() const noexcept { return bandQ_; }
    float attack() const noexcept { return follower_.attack(); }
    float release() const noexcept { return follower_.release(); }
    float attackCoefficient() const noexcept { return follower_.attackCoefficient(); }
    float releaseCoefficient() const noexcept { return follower_.releaseCoefficient(); }
    float gain() const noexcept { return static_cast<float>(follower_.gain()); }
    float cueFade() const noexcept { return cue_; }
    float cueStep() const noexcept { return cueStep_; }

private:
    void design_() noexcept;
    void stepCue_() noexcept;

    SillanKeyFollower follower_;
    ResonantBandpass band_[2];
    float ratio_ = 3.4f;
    float exponent_ = -0.70588f;
    float frequency_ = 500.0f;
    float bandQ_ = 0.4f;
    float meter_ = 1.0f;
    float cue_ = 0.0f;
    float cueTarget_ = 0.0f;
    float cueStep_ = 0.0f;
};
