/*
 * Cuts a band above the set frequency by a depth that follows the share of high frequencies in the
 * input. process high-passes a copy of each channel, runs the dry and high-passed signals through
 * two detectors, merges the envelopes into one smoothed detection signal and redesigns the cut
 * from it for every sample. The design is made in the first channel's section and copied to the
 * second, so both channels get the same cut.
 */
#include "dsp/models/SillanDeEsser.h"

#include "dsp/maths/Decibels.h"
#include "dsp/models/SillanDetectorLaws.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kTwoPi = 6.2831855f;
constexpr float kHighpassDamping = 1.42f;
constexpr float kDetectionLowpassHz = 700.0f;
constexpr float kCentreRatio = 1.8f;
constexpr float kCutDamping = 1.4285715f;
constexpr float kLowestFrequency = 1.0f;
} // namespace

SillanDeEsser::SillanDeEsser() noexcept
{
    prepare(44100.0f, 1);
    reset();
}

void SillanDeEsser::prepare(float sampleRate, int channels) noexcept
{
    // Any count other than 2 is handled as mono, which keeps the two-element arrays in bounds.
    channels_ = channels == 2 ? 2 : 1;
    fullBand_.prepare(sampleRate, channels_);
    highBand_.prepare(sampleRate, channels_);
    for (BiquadSection& section : cut_)
        section.setSampleRate(sampleRate);
    for (BiquadSection& section : highpass_)
        section.setSampleRate(sampleRate);
    // Comes after the new rate is set on the sections, since the design call itself is given no
    // rate.
    designHighpass_();
    detectionLowpass_.sampleRate = sampleRate;
    detectionLowpass_.designLowpass(kDetectionLowpassHz);
    // The fade moves per sample: 0.1 s at 44100 Hz gives steps of 1 / 4410.
    cueStep_ = 1.0f / (sillan_detector::kCueSeconds * sampleRate);
}

void SillanDeEsser::reset() noexcept
{
    fullBand_.resetState();
    highBand_.resetState();
    for (BiquadSection& section : highpass_)
        section.reset();
    for (BiquadSection& section : cut_)
        section.reset();
    detectionLowpass_.reset();
    // cueTarget_ is kept, so with the cue on the output fades in to it again from the processed
    // signal.
    fade_ = 0.0f;
}

void SillanDeEsser::process(SampleBlock* out, const SampleBlock* in) noexcept
{
    SampleBlock high[2];
    for (int c = 0; c < channels_; ++c)
    {
        // The high-passed copies are taken before anything is written, because out may be the same
        // blocks as in.
        high[c] = in[c];
        highpass_[c].processBlock(high[c]);
    }

    SampleBlock fullEnvelope;
    SampleBlock highEnvelope;
    fullBand_.process(fullEnvelope, in);
    highBand_.process(highEnvelope, high);

    SampleBlock detection;
    for (int i = 0; i < kBlockSize; ++i)
    {
        const float level = std::min(1.0f, 40.0f * fullEnvelope[i]);
        // The level factor reaches 1 at a full-band envelope of 0.025, so quiet signals count for
        // less. With both envelopes at 0.01 the level is 0.4 and the result about 0.16 - 0.1 =
        // 0.06. The 1e-5 keeps the division finite in silence.
        detection[i] = std::max(0.0f, level * level * highEnvelope[i] / (fullEnvelope[i] + 1e-5f) - 0.1f);
    }
    detectionLowpass_.processBlock(detection);

    float step = 0.0f;
    if (std::fabs(fade_ - cueTarget_) > sillan_detector::kCueSnap)
        step = fade_ < cueTarget_ ? cueStep_ : -cueStep_;
    else
        fade_ = cueTarget_;

    const float w = kTwoPi * kCentreRatio * frequency_;
    const float ww = w * w;
    // At the centre the s^2 and w^2 terms cancel and only the damping terms remain, so a depth of
    // 1 halves the band there.
    const float damping = kCutDamping * w;
    float fade = fade_;
    for (int i = 0; i < kBlockSize; ++i)
    {
        const float depth = amount_ * detection[i];
        // At no depth the section is exactly the identity; the bilinear image would only be close to it.
        if (depth == 0.0f)
            cut_[0].setIdentity();
        else
            cut_[0].designFromAnalog(1.0f, damping, ww, 1.0f, damping * (1.0f + depth), ww);
        for (int c = 0; c < channels_; ++c)
        {
            // Only the coefficients are copied; each channel keeps its own filter history.
            if (c > 0)
                cut_[c].setCoefficients(cut_[0].coefficients());
            const float y = cut_[c].processSample(in[c][i]);
            out[c][i] = (1.0f - fade) * y + fade * high[c][i];
        }
        fade += step;
    }
    // The fade may pass its target inside the block, so it is set exactly onto it here.
    if ((step > 0.0f && fade >= cueTarget_) || (step < 0.0f && fade <= cueTarget_))
        fade = cueTarget_;
    fade_ = fade;
    meter_ = 1.0f + amount_ * detection[0];

    // A NaN or infinity in any term makes the whole sum non-finite, so one test covers them all.
    const float state = fullBand_.envelope() + highBand_.envelope() + detectionLowpass_.y1 + cut_[0].y1 +
                        cut_[1].y1 + highpass_[0].y1 + highpass_[1].y1;
    if (!std::isfinite(state))
    {
        reset();
        // reset() leaves the meter alone, so it is put back to no reduction here.
        meter_ = 1.0f;
        for (int c = 0; c < channels_; ++c)
            out[c].fill(SampleBlock::kFillZeros);
    }
}

void SillanDeEsser::setAmountDb(float amountDb) noexcept
{
    // 0 dB or less gives 0, which leaves the cut an identity; about 6.02 dB gives 1.
    amount_ = decibelsToGain(std::max(amountDb, 0.0f)) - 1.0f;
}

void SillanDeEsser::setFrequency(float frequencyHz) noexcept
{
    frequency_ = std::max(frequencyHz, kLowestFrequency);
    // Only the high-pass needs a redesign: process works out the cut's centre from frequency_ on
    // each block.
    designHighpass_();
}

void SillanDeEsser::setDetectorAttack(float seconds) noexcept
{
    fullBand_.setAttack(seconds);
    highBand_.setAttack(seconds);
}

void SillanDeEsser::setDetectorRelease(float seconds) noexcept
{
    fullBand_.setRelease(seconds);
    highBand_.setRelease(seconds);
}

void SillanDeEsser::setCue(bool on) noexcept
{
    cueTarget_ = on ? 1.0f : 0.0f;
}

float SillanDeEsser::readMeterDb() noexcept
{
    // The meter value is the inverse of the centre gain, so the sign is turned to show a cut as
    // negative dB.
    return 0.2f - sillan_detector::readRelaxingDb(meter_);
}

void SillanDeEsser::designHighpass_() noexcept
{
    highpass_[0].designHighpass(frequency_, kHighpassDamping);
    highpass_[1].copySettings(highpass_[0]);
}
