#pragma once

#include "dsp/blocks/BlockRateValues.h"
#include "dsp/delays/DelayItem.h"
#include "dsp/delays/DelayLFO.h"
#include "dsp/dynamics/MeterDetector.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/FirstOrderSection.h"
#include "dsp/models/AltecCompr.h"
#include "dsp/models/TableModel.h"
#include "dsp/resampling/Interpolator4Tap.h"
#include "dsp/resampling/Oversampler.h"
#include "dsp/saturation/Clipper.h"

#include <memory>

/** A stereo multi-tap delay after an analog unit: two lines with six taps
    each (on/off and output per tap), tap spacing moved between two patterns
    (Quantize), a short CV-modulated mode (0), a long fixed mode (1) and a
    tempo-synced mode (2), an age control that darkens and saturates the
    delay input, regeneration from one tap or from the whole tapped output
    through a high-cut network, a compressor on the wet signal and separate
    dry and wet levels per side.

    A change of delay mode, base delay or tap pattern crossfades: 250 blocks
    down, switch, 250 blocks up. Switched off, no new input enters the lines
    while the dry signal and the delay tail carry on. */
class VrAdaStd1 : public TableModel
{
public:
    static constexpr int kTypeId = 414;
    static constexpr int kTaps = 6;
    static constexpr int kLineLength = 262144;
    static constexpr int kLongestRead = 262080;
    static constexpr int kExtraBlockSize = 131072;
    static constexpr float kCrossfadeStep = 0.004f;

    enum Parameter
    {
        kInLevel = 0,
        kInputMode,
        kDryL,
        kDryR,
        kWetL,
        kWetR,
        kOutLevel,
        kAge,
        kFirstLeftTap = 8,   // "TapnL Assing" at 8 + 2 (n - 1), "TapnL on/off" one row later
        kFirstRightTap = 20, // the same for the right taps
        kRegenerationOn = 32,
        kQuantize,
        kRegenLevel,
        kRegenHiCut,
        kRegenTap,
        kStereoMode,
        kDelayMode,
        kDelaySyncDivision,
        kDelayFixed,
        kDelayCvMix,
        kDelaySweep,
        kDelayMod,
        kParameterCount
    };

    static constexpr int leftTapOnRow(int tap) { return kFirstLeftTap + 2 * tap + 1; }
    static constexpr int rightTapOnRow(int tap) { return kFirstRightTap + 2 * tap + 1; }

    VrAdaStd1();
    ~VrAdaStd1() override;
    static std::unique_ptr<TEffect> create();
    static const ParameterDescriptor* parameterTable();

    void reset() override;
    void prepare(float sampleRate, int numInputs, int numOutputs) override;
    const ParameterDescriptor* getInfo(TEffectInfo& info) override;
    /** A tempo that is not a positive finite number is refused (the last one stays). */
    void setTempo(float beatsPerMinute) override;
    void process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs) override;
    /** 0: input level in dB; 1..6: tap n's delay in seconds; others -1000. */
    float getMeterValue(int index) override;
    /** Stores the state and fades the delay feed in or out; resets nothing. */
    void setPower(int on) override;

    int crossfadeState() const noexcept { return fadeState; }
    float crossfadeValue() const noexcept { return fadeValue; }
    float appliedBase() const noexcept { return baseApplied; }
    int appliedMode() const noexcept { return modeApplied; }
    float tapPosition(int tap) const noexcept { return tapPositions[tap]; }
    /** The delay in samples tap (0..5) reads this block, before any glide. */
    float tapDelaySamples(int tap) const noexcept { return tapDelays[tap]; }
    float tempo() const noexcept { return bpm; }
    const AltecCompr& wetCompressor() const noexcept { return compressor; }
    const DelayLFO& modulationOscillator() const noexcept { return modulationLfo; }

protected:
    float applyRow(int index, float value, float position) override;

private:
    void updateTapPositions_() noexcept;
    void updateDelayBase_() noexcept;
    void updateAge_() noexcept;
    void updateHiCut_() noexcept;
    void updateModulation_(float position) noexcept;
    void colourAndWrite_(SampleBlock* work) noexcept;
    void readTaps_(SampleBlock* work, float d, bool jumpReads) noexcept;

    float sampleRate = 44100.0f;
    int numInputs = 1;
    int numOutputs = 2;
    bool on = true;
    bool inputMono = false;

    Clipper cvClipper;
    float fixedDelay = 2.0f; // F = 6 - "Delay Fixed"
    float cvMix = 0.5f;
    float sweepPosition = 0.0f;
    float modulationDepth = 0.0f;
    DelayLFO sweepLfo;
    DelayLFO modulationLfo;
    FirstOrderSection modulationSmoothing;
    FirstOrderSection cvSmoothing;

    float quantize = 0.0f;
    float tapPositions[kTaps] = {};
    float tapDelays[kTaps] = {};
    SmoothedGain tapGains[2][kTaps];
    int tapAssignments[2][kTaps] = {};
    int readPositions[2][kTaps] = {};

    int modeRequested = 0;
    int modeApplied = 0;
    float baseRequested = 10.0f;
    float baseApplied = 10.0f;
    float division = 0.25f;
    int fadeState = 1;
    float fadeValue = 0.0f;
    float bpm = 120.0f;
    bool settleDelays = true;

    SmoothedGain dryLeft, dryRight, wetLeft, wetRight, inLevel, outLevel, powerFade;
    float age = 0.0f;

    FirstOrderSection ageHighpass[2];
    BiquadSection ageLowpass1[2];
    BiquadSection ageLowpass2[2];
    DownsamplingChain downsamplers[2];
    BiquadSection hiCut[2];
    Interpolator4Tap upsamplers[2];
    Clipper saturation;
    AltecCompr compressor;
    SampleBlock regen[2];

    bool regenerationOn = false;
    float regenLevel = 0.0f;
    float hiCutPosition = 0.5f;
    int regenTap = 5;
    int stereoMode = 0;
    MeterDetector inputMeter;
    std::unique_ptr<BasicDelay> lines[2];

    alignas(16) float upsampled[2 * kBlockSize] = {};
};
