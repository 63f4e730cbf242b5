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

/** A four-band console channel equaliser with inductor/capacitor band
    networks, third-order high-pass and low-pass filters, an input gain with a
    line and a preamplifier range, polarity, an output level, a cue mode that
    plays one band alone and two harmonic stages (optionally at twice the
    rate: 3 samples of latency each).

    Each band is the transfer function of its analog circuit; a frequency knob
    between switch steps interpolates the component values of the steps. The
    two low-band knobs glide by 0.001 of their travel per block, so the
    third-order low band is redesigned on the audio thread while they move.
    All controls are positions 0..1. */
class Neve1084 : public TableModel
{
public:
    static constexpr int kTypeId = 408;
    static constexpr int kMaxChannels = 2;

    enum Parameter
    {
        kGain = 0,
        kHighFreq,
        kHighGain,
        kHighPower,
        kMid1Freq,
        kMid1Gain,
        kMid1Q,
        kMid1Power,
        kMid2Freq,
        kMid2Gain,
        kMid2Q,
        kMid2Power,
        kLowFreq,
        kLowGain,
        kLowPower,
        kHighpassFreq,
        kHighpassMute,
        kLowpassFreq,
        kLowpassMute,
        kCue,
        kPhase,
        kEqPower,
        kLevel,
        kOversampling,
        kParameterCount
    };

    Neve1084();
    static std::unique_ptr<TEffect> create();
    static const ParameterDescriptor* parameterTable();

    void reset() override;
    void prepare(float sampleRate, int numInputs, int numOutputs) override;
    void process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs) override;
    float getMeterValue(int index) override;

    const BiquadSection& highBand() const { return high[0]; }
    const BiquadSection& mid1Band() const { return mid1[0]; }
    const BiquadSection& lowBand() const { return low[0]; }
    const FirstOrderSection& lowBandFirstOrder() const { return lowFirst[0]; }
    const BiquadSection& highpassBiquad() const { return highpass[0]; }
    const FirstOrderSection& highpassFirstOrder() const { return highpassFirst[0]; }
    const BiquadSection& lowpassBiquad() const { return lowpass[0]; }
    const FirstOrderSection& lowpassFirstOrder() const { return lowpassFirst[0]; }
    bool isPreamplifierOn() const { return preamplifier; }
    const SmoothedGain& inputGainRecord() const { return inputGain; }

private:
    float applyRow(int index, float value, float n) override;
    int reportedLatency() override;
    struct MidBand
    {
        float frequency = 0.5f;
        float gain = 0.5f;
        float q = 0.5f;
        bool off = false;
    };

    void setInputGain_(float position) noexcept;
    void designHigh_() noexcept;
    void designMid_(const MidBand& band, ChannelSections<BiquadSection, kMaxChannels>& sections,
                    bool selected) noexcept;
    void designLow_() noexcept;
    void designHighpass_() noexcept;
    void designLowpass_() noexcept;
    void designHarmonicLowpass_() noexcept;
    void designAllBands_() noexcept;
    void copyToSecondChannel_() noexcept;
    auto sections_() noexcept;
    void preamplifier_(SampleBlock& out, int channel) noexcept;
    void outputStage_(SampleBlock& out, int channel) noexcept;
    void playCuedBand_(SampleBlock& out, int channel) noexcept;

    float sampleRate = 44100.0f;
    int numChannels = 2;
    SmoothedGain inputGain;
    SmoothedGain outputLevel;
    GainGlide lowGainGlide;
    GainGlide lowFreqGlide;
    float highFreq = 0.5f;
    float highGain = 0.5f;
    MidBand mid1Settings;
    MidBand mid2Settings;
    float highpassFreq = 0.5f;
    float lowpassFreq = 0.5f;
    bool highOff = false;
    bool lowOff = false;
    bool highpassMuted = false;
    bool lowpassMuted = false;
    bool eqBypassed = false;
    bool preamplifier = false;
    BandCue cue;
    RealtimeCorrectedDesigner designer;

    ChannelSections<BiquadSection, kMaxChannels> low;
    ChannelSections<FirstOrderSection, kMaxChannels> lowFirst;
    ChannelSections<BiquadSection, kMaxChannels> mid1;
    ChannelSections<BiquadSection, kMaxChannels> mid2;
    ChannelSections<BiquadSection, kMaxChannels> high;
    ChannelSections<FirstOrderSection, kMaxChannels> highFirst;
    ChannelSections<BiquadSection, kMaxChannels> highpass;
    ChannelSections<FirstOrderSection, kMaxChannels> highpassFirst;
    ChannelSections<BiquadSection, kMaxChannels> lowpass;
    ChannelSections<FirstOrderSection, kMaxChannels> lowpassFirst;
    ChannelSections<FirstOrderSection, kMaxChannels> dcBlockers[2];
    ChannelSections<BiquadSection, kMaxChannels> harmonicLowpass[2];
    OversampledPath<kMaxChannels, 2> preamplifierPath;
    OversampledPath<kMaxChannels, 2> outputPath;
    Clipper preamplifierClipper;
    Clipper outputClipper;
    alignas(16) float harmonics[2 * kBlockSize] = {};
};
