#pragma once

#include "dsp/blocks/BlockRateValues.h"
#include "dsp/blocks/SampleBlock.h"
#include "dsp/delays/DelayItem.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/models/SillanImpulseLoader.h"
#include "dsp/spectral/ImpulseConvolver.h"

/** The vocal strip's space section: the signal convolved with one of the 25
    stored responses (SillanSpaceImpulses.h), the wet signal delayed by a
    pre-delay of at least one block, toned by a two-corner band shelf and mixed
    back with a width control that feeds the wet channels across.

    Threads. Everything runs on the strip's processing thread except
    loadRow, setReverbTimeFactor and finishLoading, which block until the
    response is built and so belong to construction, tests and other non-audio
    callers (and to an offline render, see setNonRealtime). requestRow and requestReverbTimeFactor are the
   audio-thread forms (for the strip's setParameter): they only post the wish to the section's loader thread,
   which decodes, trims and loads the response; the convolver then crossfades to it over 0.3 s. prepare posts
   a rebuild when the rate or the channel count changes, since the built engines keep theirs. Nothing here
   allocates or frees on the processing thread, and it takes no lock there while rendering in real time.

    For the strip: setParameter calls requestRow / requestReverbTimeFactor;
    its construction (after prepare) and its TEffect::prepare when the host
    calls it may end with finishLoading(), so that what is rendered after them
    starts from the wished response rather than a few blocks later; a
    re-prepare from inside setParameter must not wait. A build the loader
    could not make leaves the previous response playing. */
class SillanSpaceSection
{
public:
    static constexpr float kCrossfadeSeconds = 0.3f;
    static constexpr int kPreDelayLineSamples = 16384;
    static constexpr int kMinimumPreDelay = kBlockSize;
    static constexpr int kMaxChannels = 2;
    /** The longest an offline block waits for a response to be built. */
    static constexpr double kOfflineWaitSeconds = 10.0;

    /** Amount 0.3, level 1, width 1, tone 0, pre-delay 0, factor 1, row 0
        loaded at 44100 Hz in stereo. Starts the loader thread. */
    SillanSpaceSection();

    /** Gives the convolver (rate, outputs), redesigns the tone sections;
        posts a rebuild of the response when the rate or the channel count
        changed. Clears nothing. */
    void prepare(float sampleRate, int outputs) noexcept;
    /** Clears the convolver's, the pre-delay lines' and the tone sections'
        histories. */
    void reset() noexcept;

    /** Loads the row (0..24) and waits for it: false, with the playing
        response kept, for a row outside the table or a failed build. Not on
        the audio thread. */
    bool loadRow(int row);
    /** The reverb-time factor (1 = 100 %); a long row is rebuilt with it and
        waited for. Not on the audio thread. */
    bool setReverbTimeFactor(float factor);
    /** Waits until the posted wishes are built (at most timeoutSeconds); true
        when the newest wish is what plays. Returns false at once when the
        wish waits for audio to take earlier responses (a burst of changes
        before any block ran). Not on the audio thread. */
    bool finishLoading(double timeoutSeconds = 10.0);

    /** Audio-thread forms: post the wish and return at once. requestRow
        refuses a row outside 0..24 (false, nothing posted). */
    bool requestRow(int row) noexcept;
    void requestReverbTimeFactor(float factor) noexcept;

    /** Position 0..1 of the amount; the current value follows at once while
        the section has not run. */
    void setAmountPosition(float position) noexcept;
    /** -10..10: width factor l = value / 10 + 1. */
    void setWidth(float value) noexcept;
    /** -10..10: tone value t = value / 10; redesigns the shelf. */
    void setTone(float value) noexcept;
    void setLevelDb(float gainDb) noexcept;
    void setPreDelaySeconds(float seconds) noexcept;
    /** Offline rendering: process waits at the start of a block until the
        posted wishes are built, so a new response always starts crossfading
        at the first block after its request, on every run. In real time the
        loader's pace decides, and process never waits. */
    void setNonRealtime(bool nonRealtime) noexcept { nonRealtime_ = nonRealtime; }

    /** One block in place on the dry blocks, outputChannels being the count
        given to prepare. */
    void process(SampleBlock* outputs, int outputChannels) noexcept;

    /** The row posted last (what will play once built). */
    int requestedRow() const noexcept { return row_; }
    /** The row the convolver was last given, and its stored and trimmed
        samples per channel. */
    int loadedRow() const noexcept { return loader_.loadedRow(); }
    int loadedLength() const noexcept { return loader_.loadedLength(); }
    int loadedImpulseLength() const noexcept { return loader_.loadedImpulseLength(); }
    /** Responses handed to the convolver since construction. */
    int loadCount() const noexcept { return loader_.loadCount(); }
    /** The pre-delay in samples the next block uses. */
    int preDelaySamples() const noexcept;
    const BiquadSection& toneSection() const noexcept { return tone_[0]; }
    const ImpulseConvolver& convolver() const noexcept { return convolver_; }

private:
    void post_() noexcept;
    void updateTone_() noexcept;

    float sampleRate_ = 44100.0f;
    int channels_ = kMaxChannels;
    int row_ = 0;
    float factor_ = 1.0f;
    float preDelaySeconds_ = 0.0f;
    float width_ = 1.0f;
    float toneValue_ = 0.0f;
    bool nonRealtime_ = false;
    SmoothedGain amount_;
    SmoothedGain level_;
    BiquadSection tone_[kMaxChannels];
    BasicDelay preDelay_[kMaxChannels] = {BasicDelay(kPreDelayLineSamples), BasicDelay(kPreDelayLineSamples)};
    SampleBlock wet_[kMaxChannels];
    ImpulseConvolver convolver_;
    // Declared after the convolver: the worker stops before the convolver goes.
    SillanImpulseLoader loader_;
};

/** The Space Tone shelf gains in dB for a tone value t in -1..1: the low gain
    below 500 Hz and the high gain above 2000 Hz. */
struct SillanSpaceToneGains
{
    float lowDb;
    float highDb;
};
SillanSpaceToneGains sillanSpaceToneGains(float toneValue) noexcept;
