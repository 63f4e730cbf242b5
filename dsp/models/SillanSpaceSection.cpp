/*
 * Adds a convolved reverb to the outputs in place. process() convolves the still unscaled outputs
 * into wet_, runs each wet channel through its pre-delay and tone shelf, then scales the dry
 * signal and mixes the wet in. Row and reverb time reach the convolver as wishes through the
 * loader: the request methods only post, while loadRow() and setReverbTimeFactor() also wait and
 * so do not belong on the audio thread.
 */
#include "dsp/models/SillanSpaceSection.h"

#include "dsp/filters/FilterDesigns.h"
#include "dsp/maths/Decibels.h"
#include "dsp/models/SillanSpaceImpulses.h"

#include <algorithm>
#include <cmath>

// The high gain meets at -3 and +3 dB where the pieces join. At the ends, t = -1 gives +6 dB low
// and -6 dB high, and t = 1 gives -3 dB low and +10 dB high.
SillanSpaceToneGains sillanSpaceToneGains(float t) noexcept
{
    if (t < -0.35f)
    {
        const float a = -0.35f - t;
        return {6.0f * a / 0.65f, -3.0f - 3.0f * a / 0.65f};
    }
    if (t < 0.35f)
        return {-0.1f, 3.0f * t / 0.35f};
    return {-3.0f * (t - 0.35f) / 0.65f, 3.0f + 7.0f * (t - 0.35f) / 0.65f};
}

SillanSpaceSection::SillanSpaceSection() : loader_(convolver_)
{
    convolver_.setCrossfadeTime(kCrossfadeSeconds);
    convolver_.setSampleRate(sampleRate_, channels_);
    amount_.setValue(0.3f);
    level_.setValue(1.0f);
    for (BiquadSection& section : tone_)
        section.setSampleRate(sampleRate_);
    updateTone_();
    for (BasicDelay& line : preDelay_)
        line.clear();
    // This waits for the worker, so construction blocks while the first response is built.
    loadRow(0);
}

void SillanSpaceSection::prepare(float sampleRate, int outputs) noexcept
{
    const int channels = std::clamp(outputs, 1, kMaxChannels);
    const bool changed = sampleRate != sampleRate_ || channels != channels_;
    sampleRate_ = sampleRate;
    channels_ = channels;
    convolver_.setSampleRate(sampleRate_, channels_);
    for (BiquadSection& section : tone_)
        section.setSampleRate(sampleRate_);
    updateTone_();
    if (changed)
        post_();
}

void SillanSpaceSection::reset() noexcept
{
    convolver_.reset();
    // A reset counts as a block, so it too wakes a worker that has deferred a wish.
    loader_.noteBlockProcessed();
    for (BasicDelay& line : preDelay_)
        line.clear();
    for (BiquadSection& section : tone_)
        section.reset();
}

bool SillanSpaceSection::loadRow(int row)
{
    if (!requestRow(row))
        return false;
    return finishLoading();
}

bool SillanSpaceSection::setReverbTimeFactor(float factor)
{
    requestReverbTimeFactor(factor);
    return finishLoading();
}

bool SillanSpaceSection::finishLoading(double timeoutSeconds)
{
    return loader_.finish(timeoutSeconds);
}

bool SillanSpaceSection::requestRow(int row) noexcept
{
    if (row < 0 || row >= kSillanSpaceImpulseCount)
        return false;
    row_ = row;
    post_();
    return true;
}

void SillanSpaceSection::requestReverbTimeFactor(float factor) noexcept
{
    // Stored as given, since request() limits its own copy. A short row ignores it, but it takes
    // effect once a long row is chosen.
    factor_ = factor;
    post_();
}

void SillanSpaceSection::post_() noexcept
{
    loader_.request(row_, factor_, sampleRate_, channels_);
}

void SillanSpaceSection::setAmountPosition(float position) noexcept
{
    amount_.setValue(position);
}

void SillanSpaceSection::setWidth(float value) noexcept
{
    width_ = value / 10.0f + 1.0f;
}

void SillanSpaceSection::setTone(float value) noexcept
{
    toneValue_ = value / 10.0f;
    updateTone_();
}

void SillanSpaceSection::setLevelDb(float gainDb) noexcept
{
    level_.setDb(gainDb);
}

void SillanSpaceSection::setPreDelaySeconds(float seconds) noexcept
{
    preDelaySeconds_ = seconds;
}

int SillanSpaceSection::preDelaySamples() const noexcept
{
    // A non-finite or negative time falls to the minimum; the ring bounds the longest.
    const float samples = preDelaySeconds_ * sampleRate_;
    // Converting a float beyond the range of int is undefined, hence the cap before the cast.
    const int whole = samples > 0.0f ? static_cast<int>(std::min(samples, 1e9f)) : 0;
    // process() writes a whole block before reading, so the longest delay is the ring less one
    // block.
    return std::clamp(whole, kMinimumPreDelay, kPreDelayLineSamples - kBlockSize);
}

void SillanSpaceSection::updateTone_() noexcept
{
    const SillanSpaceToneGains gains = sillanSpaceToneGains(toneValue_);
    designBandShelf(tone_[0], 500.0f, decibelsToGain(gains.lowDb), 2000.0f, decibelsToGain(gains.highDb));
    tone_[1].copySettings(tone_[0]);
}

void SillanSpaceSection::process(SampleBlock* outputs, int outputChannels) noexcept
{
    const int channels = std::clamp(outputChannels, 1, channels_);
    const float a = amount_.smoothTowards();
    const float h = level_.smoothTowards();
    const int d = preDelaySamples();
    // Up to a = 0.6 the dry signal stays whole; beyond that it falls, to 0.6 at a = 1.
    const float dry = (a > 0.6f ? 1.6f - a : 1.0f) * h;
    const float same = (width_ + 1.0f) * 0.11f * a * h;
    // Before a and h, width 0 gives both outputs the same wet mix (0.11 and 0.11), width 1 keeps
    // the channels apart (0.22 and 0), and width 2 subtracts the opposite one (0.33 and -0.11).
    const float cross = (1.0f - width_) * 0.11f * a * h;

    // Blocking is acceptable only offline; in real time the block goes ahead with whatever the
    // convolver already has.
    if (nonRealtime_ && loader_.hasOutstandingWish())
        loader_.finish(kOfflineWaitSeconds);
    convolver_.processBlock(wet_, outputs);
    loader_.noteBlockProcessed();
    for (int c = 0; c < channels; ++c)
    {
        preDelay_[c].writeBlock(wet_[c]);
        preDelay_[c].readBlock(wet_[c], d);
        tone_[c].processBlock(wet_[c]);
    }
    SampleBlock& out1 = outputs[0];
    out1 *= dry;
    out1 += wet_[0] * same;
    // A single output gets no cross term, so it carries just the first wet channel.
    if (channels < 2)
        return;
    SampleBlock& out2 = outputs[1];
    out1 += wet_[1] * cross;
    out2 *= dry;
    out2 += wet_[0] * cross;
    out2 += wet_[1] * same;
}
