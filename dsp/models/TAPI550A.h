#pragma once

#include "dsp/blocks/BlockRateValues.h"
#include "dsp/blocks/GainGlide.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/FirstOrderSection.h"
#include "dsp/models/BandCue.h"
#include "dsp/models/ChannelSections.h"
#include "dsp/models/OversampledPath.h"
#include "dsp/models/RealtimeCorrectedDesigner.h"
#include "dsp/models/TableModel.h"
#include "dsp/saturation/Clipper.h"

#include <memory>

/** A four-band console equaliser whose peaking bands narrow as their gain
    grows (Q = 0.92 |x|^1.3 + 0.21 over the gain travel x), with shelf or
    peak low and high bands, a 30 Hz to 20 kHz band-pass, a cue mode that
    plays one band alone, and a clipped harmonic stage (optionally at twice
    the rate) with its own meter.

    Frequencies and gains are positions 0..1 mapped through the unit's
    stepped laws; the low gain glides by 0.001 of its travel per block, so
    the low band is redesigned on the audio thread while it moves. */
class TAPI550A : public TableModel
{
public:
    static constexpr int kTypeId = 410;
    static constexpr int kMaxChannels = 2;

    enum Parameter
    {
        kGain = 0,
        kOutLevel,
        kHighFreq,
        kHighGain,
        kHighMode,
        kHighPower,
        kMid1Freq,
        kMid1Gain,
        kMid1Power,
        kMid2Freq,
        kMid2Gain,
        kMid2Power,
        kLowFreq,
        kLowGain,
        kLowMode,
        kLowPower,
        kBandpassPower,
        kCue,
        kOversampling,
        kParameterCount
    };

    TAPI550A();
    static std::unique_ptr<TEffect> create();
    static const ParameterDescriptor* parameterTable();

    /** The gain in dB of a gain position 0..1: +-6 dB at 30 % of the travel from the centre, +-12 dB at the
     * ends. */
    static float gainDbOfPosition(float position) noexcept;
    /** The frequency laws of the high, mid and low bands at a position 0..1. */
    static float highFrequencyOf(float position) noexcept;
    static float midFrequencyOf(float position) noexcept;
    static float lowFrequencyOf(float position) noexcept;

    void reset() override;
    void prepare(float sampleRate, int numInputs, int numOutputs) override;
    void process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs) override;
    /** The clip meter for any index: (min(1, 3 max(0, m - 0.2)))^2 of the harmonic level m. */
    float getMeterValue(int index) override;

    const BiquadSection& highBand() const { return high[0]; }
    const BiquadSection& mid1Band() const { return mid1[0]; }
    const BiquadSection& mid2Band() const { return mid2[0]; }
    const BiquadSection& lowBand() const { return low[0]; }
    const BiquadSection& bandpassLowpass() const { return bandpassLow[0]; }
    const BiquadSection& bandpassHighpass() const { return bandpassHigh[0]; }
    float lowGainPosition() const { return lowGainGlide.current(); }
    float harmonicLevel() const { return harmonicMeter; }

private:
    float applyRow(int index, float value, float n) override;
    int reportedLatency() override;
    void designPeak_(BiquadSection& section, float frequencyHz, float gainPosition,
                     bool cueSelected) noexcept;
    void designHigh_() noexcept;
    void designMid1_() noexcept;
    void designMid2_() noexcept;
    void designLow_() noexcept;
    void designBandpass_() noexcept;
    void designHarmonicLowpass_() noexcept;
    void designAllBands_() noexcept;
    void copyToSecondChannel_() noexcept;
    auto sections_() noexcept;
    void harmonics_(SampleBlock& out, int channel) noexcept;

    float sampleRate = 44100.0f;
    int numChannels = 2;
    SmoothedGain inputGain;
    SmoothedGain outputLevel;
    GainGlide lowGainGlide;
    float highFreq = 0.5f;
    float mid1Freq = 0.5f;
    float mid2Freq = 0.5f;
    float lowFreq = 0.5f;
    float highGain = 0.5f;
    float mid1Gain = 0.5f;
    float mid2Gain = 0.5f;
    bool highOff = false;
    bool mid1Off = false;
    bool mid2Off = false;
    bool lowOff = false;
    bool highPeak = false;
    bool lowPeak = false;
    bool bandpassOn = false;
    BandCue cue;
    RealtimeCorrectedDesigner designer;

    ChannelSections<BiquadSection, kMaxChannels> low;
    ChannelSections<BiquadSection, kMaxChannels> mid1;
    ChannelSections<BiquadSection, kMaxChannels> mid2;
    ChannelSections<BiquadSection, kMaxChannels> high;
    ChannelSections<BiquadSection, kMaxChannels> bandpassLow;
    ChannelSections<BiquadSection, kMaxChannels> bandpassHigh;
    ChannelSections<BiquadSection, kMaxChannels> harmonicLowpass;
    ChannelSections<FirstOrderSection, kMaxChannels> dcBlocker;
    OversampledPath<kMaxChannels, 2> harmonicsPath;
    Clipper clipper;
    float harmonicMeter = 0.0f;
};
