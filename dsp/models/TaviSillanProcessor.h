#pragma once

#include "dsp/blocks/BlockRateValues.h"
#include "dsp/blocks/SampleBlock.h"
#include "dsp/effect/SoloMuteMatrix.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/FirstOrderSection.h"
#include "dsp/models/SillanDeEsser.h"
#include "dsp/models/SillanDeboxBand.h"
#include "dsp/models/SillanDynamicsVoicing.h"
#include "dsp/models/SillanEqualiser.h"
#include "dsp/models/SillanExpanderGate.h"
#include "dsp/models/SillanLimiter.h"
#include "dsp/models/SillanSpaceSection.h"
#include "dsp/models/TableModel.h"
#include "dsp/resampling/Oversampler.h"
#include "dsp/saturation/Clipper.h"
#include "dsp/saturation/SaturationStage.h"

#include <memory>

class SpectrumAnalyzer;

/** A vocal channel strip of nine sections in a fixed order, each with a power and a solo switch: mic
    pre, tape, enhancer, multiband (de-box band and de-esser), compressor (behind an expander gate), EQ
    (after the enhancer or after the compressor), space (convolution), delay (echo) and limiter, then
    left and right master faders with an optional mono sum.

    The mic pre and tape run in a front end that can be oversampled 2x or 4x; everything else runs at
    the base rate. The tape machine, the enhancer, both compressors and the echo are library models the
    strip makes through replaceable makers and owns; a section whose model could not be made stays
    bypassed and allInnerModelsMade() says so. */
class TaviSillanProcessor : public TableModel
{
public:
    static constexpr int kTypeId = 415;
    static constexpr int kParameterCount = 73;
    static constexpr int kSectionCount = SoloMuteMatrix::kChannelCount;

    enum Section
    {
        kMicPreSection = 0,
        kTapeSection,
        kEnhancerSection,
        kMultibandSection,
        kCompressorSection,
        kEqSection,
        kSpaceSection,
        kDelaySection,
        kLimiterSection,
    };

    enum Parameter
    {
        kMicPrePower = 0,
        kMicPreSolo,
        kMicPreModel,
        kMicGain,
        kMicPhase,
        kMicLevel,
        kTapePower,
        kTapeSolo,
        kTapeModel,
        kTapeAmount,
        kTapeBlend,
        kTapeLevel,
        kEnhancerPower,
        kEnhancerSolo,
        kEnhancerModel,
        kEnhancerAmount,
        kEnhancerLevel,
        kMultibandPower,
        kMultibandSolo,
        kMultibandModel,
        kDeboxAmount,
        kDeboxFreq,
        kDeEsserAmount,
        kDeEsserFreq,
        kMultibandLevel,
        kCompressorPower,
        kCompressorSolo,
        kCompressorModel,
        kCompressorAmount,
        kCompressorTime,
        kCompressorLfSens,
        kCompressorLevel,
        kEqPower,
        kEqSolo,
        kEqModel,
        kEqLowCut,
        kEqLowGain,
        kEqLowFreq,
        kEqMidGain,
        kEqMidFreq,
        kEqHighGain,
        kEqHighFreq,
        kEqLevel,
        kSpacePower,
        kSpaceSolo,
        kSpaceModel,
        kSpaceAmount,
        kSpaceWide,
        kSpaceTone,
        kSpaceLevel,
        kDelayPower,
        kDelaySolo,
        kDelayModel,
        kDelayAmount,
        kDelayTime,
        kSyncSpeed,
        kDelaySync,
        kDelayLevel,
        kLimiterPower,
        kLimiterSolo,
        kLimiterThreshold,
        kMasterLeft,
        kMasterRight,
        kMasterStereoMode,
        kOversampling,
        kEqPosition,
        kMicPreHighpass,
        kSpaceDepth,
        kEqHighpass,
        kDeboxCue,
        kDeEsserCue,
        kExpanderGate,
        kReverbTimeMult,
    };

    /** getDisplayData kinds. */
    enum DisplayKind
    {
        kSpectrumPositions = 0,
        kSpectrumLevels = 1,
        kEqCurve = 2,
        kFrequencyToPosition = 3,
        kSectionStates = 4,
        kPositionToFrequency = 5,
    };

    /** getMeterValue indices besides the section peaks (section index x 10). */
    enum Meter
    {
        kDeboxMeter = 31,
        kDeEsserMeter = 32,
        kCompressorMeter = 41,
        kGateLevelMeter = 42,
        kLimiterMeter = 80,
        kOutputLeftMeter = 81,
        kOutputRightMeter = 82,
    };

    /** How the strip makes its inner models; a maker may return null. */
    struct InnerModelMakers
    {
        using Maker = std::unique_ptr<TEffect> (*)();
        Maker tape;
        Maker enhancer;
        Maker fetCompressor;
        Maker optoCompressor;
        Maker echo;

        /** The library's own models. */
        static InnerModelMakers library();
    };

    using DeboxBand = SillanDeboxBand;
    using DeEsser = SillanDeEsser;
    using ExpanderGate = SillanExpanderGate;
    using Limiter = SillanLimiter;

    TaviSillanProcessor();
    explicit TaviSillanProcessor(const InnerModelMakers& makers);
    ~TaviSillanProcessor() override;

    static std::unique_ptr<TEffect> create();
    static const ParameterDescriptor* parameterTable();

    void reset() override;
    void prepare(float sampleRate, int numInputs, int numOutputs) override;
    int getDisplayData(int kind, float* buffer, int count) override;
    /** Hands the host tempo to the inner models (the echo's synced times follow it). */
    void setTempo(float beatsPerMinute) override;
    void process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs) override;
    float getMeterValue(int index) override;
    /** Stores the state only; switching on does not reset. */
    void setPower(int on) override;
    /** Offline, a new space response plays from the next block on, the same on every run. */
    void setNonRealtime(bool nonRealtime) override;

    /** False when some inner model could not be made (its section then passes its input on). */
    bool allInnerModelsMade() const noexcept;
    const SillanEqualiser& equaliser() const noexcept { return eq; }
    const Clipper& consoleClipper() const noexcept { return consoleClip; }
    float consoleGain() const noexcept { return consoleGain_; }
    const BiquadSection& consolePreSection() const noexcept { return consolePre[0]; }
    const BiquadSection& consolePostSection() const noexcept { return consolePost[0]; }
    const SmoothedGain& inputGain() const noexcept { return inputGain_; }
    SillanSpaceSection& spaceSection() noexcept { return space; }

protected:
    float applyRow(int index, float value, float n) override;
    int reportedLatency() override { return factor == 2 ? 3 : (factor == 4 ? 4 : 0); }

private:
    static constexpr int kMeterPoints = 9; // the sections mic pre to delay, then the output
    static constexpr int kOutputPoint = 8;
    static constexpr int kOversampledLength = 4 * kBlockSize;

    bool runs_(int section) const noexcept;
    void updateMicPre_() noexcept;
    void updateMicHighpass_() noexcept;
    void updateTape_() noexcept;
    void updateEnhancer_() noexcept;
    void applyTapeStartSettings_() noexcept;
    void applyEnhancerStartSettings_() noexcept;

    void processEnabled_(SampleBlock* outputs, SampleBlock* inputs) noexcept;
    void processBypassed_(SampleBlock* outputs, SampleBlock* inputs) noexcept;
    void processOversampled_(SampleBlock* outputs, SampleBlock* inputs) noexcept;
    /** One mic pre and tape run over 32 samples (at the front end's rate) from work into result. */
    void runFrontEnd_(SampleBlock* result, SampleBlock* work) noexcept;
    void runConsole_(SampleBlock* result, SampleBlock* work) noexcept;
    void runMaster_(SampleBlock* outputs) noexcept;
    void updateGateLevel_(const SampleBlock* blocks) noexcept;
    void holdPeaks_(int point, const SampleBlock* blocks, int channels) noexcept;
    float readPeakDb_(int point, int channel) noexcept;
    bool isFinite_(const SampleBlock* outputs) const noexcept;

    float sampleRate = 44100.0f;
    int numInputs = 1;
    int numOutputs = 0; // until the first prepare

    // mic pre
    SmoothedGain inputGain_; // scale holds the phase sign
    SmoothedGain micLevel;
    BiquadSection micHighpass[2];
    float oversampledRate = 44100.0f;
    SaturationStage saturation[2];
    bool micHighpassOn = false;
    int micModel = 0;

    // tape
    std::unique_ptr<TEffect> tape;
    float tapeAmount = 0.0f;
    float consoleGain_ = 1.0f;
    BiquadSection consolePre[2];
    BiquadSection consolePost[2];
    FirstOrderSection consoleHighpass[2];
    Clipper consoleClip;
    SmoothedGain tapeLevel;
    float tapeBlend = 1.0f;
    int tapeModel = 0;

    // enhancer
    std::unique_ptr<TEffect> enhancer;
    int enhancerModel = 0;

    // multiband
    DeboxBand debox;
    DeEsser deEsser;
    SmoothedGain multibandLevel;

    // compressor
    ExpanderGate gate;
    bool gateOn = false;
    std::unique_ptr<TEffect> fetCompressor;
    std::unique_ptr<TEffect> optoCompressor;
    SillanDynamicsVoicing compressor;

    SillanEqualiser eq;
    bool eqFirst = false;

    std::unique_ptr<SpectrumAnalyzer> analyser;
    float gateLevel = 0.0f;

    SillanSpaceSection space;

    // delay
    std::unique_ptr<TEffect> echo;
    SmoothedGain delayGain;

    Limiter limiter_;
    Clipper limiterClip;

    SoloMuteMatrix matrix;
    SmoothedGain masterLeft;
    SmoothedGain masterRight;
    bool monoSum = false;

    int factor = 1;
    Oversampler oversamplers[2];
    alignas(16) float oversampled[2][kOversampledLength] = {};
    SampleBlock frontWork[2];
    SampleBlock work[2];
    SampleBlock harmonics;

    float peakHolds[kMeterPoints][2] = {};
};
