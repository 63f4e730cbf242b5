#pragma once

#include "dsp/blocks/BlockRateValues.h"
#include "dsp/blocks/SampleBlock.h"
#include "dsp/delays/DelayItem.h"
#include "dsp/delays/DelayLFO.h"
#include "dsp/dynamics/MeterDetector.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/FirstOrderSection.h"
#include "dsp/models/AltecCompr.h"
#include "dsp/models/TableModel.h"
#include "dsp/resampling/Interpolator4Tap.h"
#include "dsp/resampling/Oversampler.h"
#include "dsp/resampling/VariableResampler.h"
#include "dsp/saturation/Clipper.h"

#include <memory>

/** A magnetic-drum echo: an input compressor, a record path with feedback, pre-emphasis, tape saturation
    at twice the rate and de-emphasis, a circular recording read by four playback heads at fixed fractions
    of the drum period, wow from two slow oscillators, a looped tape noise, head selector modes (echo,
    repeat, swell) with per-head play and record switches, a tone control, two optional EQ bands, a second
    head set for the right channel (its own controls or a copy of the top ones), stereo feedback modes,
    tempo sync and a wet/dry mix. */
class BinsonEchorec : public TableModel
{
public:
    static constexpr int kTypeId = 412;
    static constexpr int kMaxChannels = 2;
    static constexpr int kHeads = 4;
    static constexpr float kShortestPeriod = 0.07f;
    static constexpr float kLongestPeriod = 1.36f;
    static constexpr float kLongestBottomTime = 1.35f;
    /** Samples recorded as silence after construction. */
    static constexpr int kStartUpSamples = 128;

    enum Parameter
    {
        kInLevel = 0,
        kMix,
        kOutLevel,
        kTime,
        kSyncSpeed,
        kSyncOn,
        kFeedbackTop,
        kSelectorTop,
        kPlay1Top,
        kRec1Top = kPlay1Top + kHeads,
        kSecondTimeMult = kRec1Top + kHeads,
        kFeedbackBottom,
        kSelectorBottom,
        kPlay1Bottom,
        kRec1Bottom = kPlay1Bottom + kHeads,
        kTone = kRec1Bottom + kHeads,
        kStereoMode,
        kWow,
        kEqOn,
        kEq1Gain,
        kEq1Freq,
        kEq1Q,
        kEq2Gain,
        kEq2Freq,
        kEq2Q,
        kStereoHideShow,
        kNoise,
        kParameterCount
    };

    enum Selector
    {
        kEcho = 0,   // the play switches choose the heads; no feedback
        kRepeat = 1, // the play switches choose the heads; the record switches feed back
        kSwell = 2,  // every head plays; the record switches feed back
    };

    /** One set of heads on its own drum, with its record path. */
    struct HeadSet
    {
        HeadSet();

        void prepare(float rate) noexcept;
        void reset() noexcept;
        /** Sets the drum period (limited to 0.07..1.36 s): head positions and wow rates. */
        void setPeriod(float seconds) noexcept;
        /** One block: records input plus feedback, plays the heads into out and leaves the next feedback
            in feedback. Oscillator overrides of kNoOverride use the set's own oscillators. Switched off
            (on false) the feedback is recorded at a third of its level and no tape noise is added. */
        void process(SampleBlock& out, const SampleBlock& in, SampleBlock& feedback, float override1,
                     float override2, bool on) noexcept;
        bool isFinite() const noexcept;

        static constexpr float kNoOverride = -1000.0f;

        float sampleRate = 44100.0f;
        DelayLFO oscillators[2];
        float oscillatorOutputs[2] = {};
        SmoothedGain inputLevel;
        SmoothedGain feedbackAmount;
        BiquadSection feedbackFilter;
        FirstOrderSection recordHighpass;
        FirstOrderSection preEmphasis;
        FirstOrderSection deEmphasis;
        FirstOrderSection playHighpass;
        Clipper tapeClipper;
        Interpolator4Tap upsampler;
        Oversampler downsampler;
        alignas(16) float oversampled[2 * kBlockSize] = {};
        MeterDetector recordMeter;
        BasicDelay drum;
        int readPositions[kHeads] = {};
        FirstOrderSection positionSmoothers[kHeads];
        float currentPositions[kHeads] = {};
        float nominalPositions[kHeads] = {};
        float period = 0.301f;
        float maxStep = 32.0f / 44100.0f;
        int selector = kEcho;
        int playMask = 8;
        int recordMask = 8;
        float wow = 0.1f;
        int startUpCount = kStartUpSamples;
        bool running = false;
        float noiseLevel = 0.0f;
        VariableResampler noiseReader;
        int noiseIndex = 0;
        float noiseRatio = 1.0f;
        float noiseBuffer[4 + 8 * kBlockSize] = {};

    private:
        void placeHeadsAtNominal_() noexcept;
        void addNoise_(SampleBlock& record) noexcept;
    };

    BinsonEchorec();
    static std::unique_ptr<TEffect> create();
    static const ParameterDescriptor* parameterTable();

    void reset() override;
    void prepare(float sampleRate, int numInputs, int numOutputs) override;
    /** Beats per minute for the synced time; a tempo that is not positive and finite is ignored. */
    void setTempo(float beatsPerMinute) override;
    void process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs) override;
    float getMeterValue(int index) override;

    /** The set of heads: 0 top, 1 the top copy (right channel), 2 bottom (right channel, own controls). */
    const HeadSet& headSet(int index) const { return sets[index]; }
    float tempo() const { return tempo_; }
    const FirstOrderSection& toneSection() const { return tone[0]; }
    /** EQ band 1 or 2 of the first channel. */
    const BiquadSection& eqBand(int band) const { return band == 1 ? eq1[0] : eq2[0]; }

protected:
    float applyRow(int index, float value, float normalised) override;

private:
    void recomputeTimes_();
    void designTone_();
    void designEq_();

    AltecCompr inputCompressor;
    HeadSet sets[3]; // top, top copy, bottom
    FirstOrderSection tone[kMaxChannels];
    BiquadSection eq1[kMaxChannels];
    BiquadSection eq2[kMaxChannels];
    SampleBlock feedbackBlocks[kMaxChannels];
    SampleBlock zeroBlock;
    SmoothedGain mix;
    SmoothedGain outLevel;
    float time = 0.301f;
    float secondTimeMult = 1.0f;
    bool syncOn = false;
    float tempo_ = 120.0f;
    float syncFraction = 0.5f;
    bool eqOn = false;
    float eq1Gain = 0.0f;
    float eq1Freq = 400.0f;
    float eq1Q = 1.0f;
    float eq2Gain = 0.0f;
    float eq2Freq = 2000.0f;
    float eq2Q = 1.0f;
    float toneAmount = 0.5f;
    int stereoMode = 0;
    int stereoHideShow = 0;
    float sampleRate = 44100.0f;
    int numInputs = 2;
    int numOutputs = 2;
};
