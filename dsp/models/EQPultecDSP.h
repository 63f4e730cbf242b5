#pragma once

#include "dsp/blocks/BlockRateValues.h"
#include "dsp/blocks/GainGlide.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/FirstOrderSection.h"
#include "dsp/models/ChannelSections.h"
#include "dsp/models/OversampledPath.h"
#include "dsp/models/RealtimeCorrectedDesigner.h"
#include "dsp/models/ResponseCurveCache.h"
#include "dsp/models/TableModel.h"
#include "dsp/saturation/Clipper.h"
#include "dsp/saturation/SaturationStage.h"

#include <memory>

/** A valve program equaliser: a passive low section (boost and attenuation
    at one of four frequencies), a passive high section (a peaking boost at
    one of seven frequencies with a bandwidth control and a first-order
    attenuation at one of three), a "mid" unit of two peaking networks and one
    dip network, a high-cut and low-cut pair, a soft clipper, a valve
    saturation stage (optionally at twice the rate) and a fixed output
    colouration.

    Each passive network is the transfer function of its circuit's component
    values. The five knobs of the passive sections glide by 0.01 of their
    travel per block, redesigning those sections on the audio thread; the
    display curve shows where they are heading. The only library model that
    draws its response. */
class EQPultecDSP : public TableModel
{
public:
    static constexpr int kTypeId = 419;
    static constexpr int kMaxChannels = 2;

    enum Parameter
    {
        kFiltersOn = 0,
        kInLevel,
        kOutLevel,
        kClipper,
        kMidOn,
        kMidLevel,
        kPeakFreq,
        kPeakBoost,
        kDipFreq,
        kDipBoost,
        kSecondPeakFreq,
        kSecondPeakBoost,
        kPassiveOn,
        kPassiveLevel,
        kLowBoost,
        kLowAtten,
        kLowFrequency,
        kBandwidth,
        kHighBoost,
        kHighAtten,
        kHighFrequency,
        kHighAttenFrequency,
        kHighCut,
        kLowCut,
        kOversampling,
        kCalibration,
        kParameterCount
    };

    EQPultecDSP();
    static std::unique_ptr<TEffect> create();
    static const ParameterDescriptor* parameterTable();

    /** A pot's share of its resistance at a position 0..1: ((30^p - 1) / 29) 0.98 + 0.01. */
    static float potTaper(float position) noexcept;

    void reset() override;
    void prepare(float sampleRate, int numInputs, int numOutputs) override;
    /** Kinds 3 (frequency to position), 5 (position to frequency) and 6 (the
        response in dB at count positions, count at most 1024). */
    int getDisplayData(int kind, float* buffer, int count) override;
    void process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs) override;
    /** Index 0: the clip activity min(1, 15 m); other indices 0. */
    float getMeterValue(int index) override;

    const BiquadSection& lowNetwork() const { return lowSection[0]; }
    const BiquadSection& highBoostNetwork() const { return highBoost[0]; }
    const FirstOrderSection& highAttenNetwork() const { return highAttenuation[0]; }
    const BiquadSection& midNetwork(int i) const { return mid[i][0]; }
    const BiquadSection& lowCutBiquad() const { return lowCut[0]; }
    const BiquadSection& highCutBiquad() const { return highCut[0]; }
    float glidePosition(int parameter) const;
    float clipActivity() const { return clipMeter; }
    /** How many times the response curve was computed (display requests between changes reuse it). */
    int curveComputations() const { return curveComputationCount; }

private:
    float applyRow(int index, float value, float n) override;
    int reportedLatency() override;
    // The glides of rows 14, 15, 17, 18, 19.
    enum Glide
    {
        kLowBoostGlide = 0,
        kLowAttenGlide,
        kBandwidthGlide,
        kHighBoostGlide,
        kHighAttenGlide,
        kGlideCount
    };

    struct PassiveSections
    {
        BiquadSection low;
        BiquadSection boost;
        FirstOrderSection attenuation;
        FirstOrderSection lowHighpass; // display only
    };

    static int glideOf_(int parameter) noexcept;
    void designPassive_(PassiveSections& sections, float lowBoost, float lowAtten, float bandwidth,
                        float highBoost, float highAtten) noexcept;
    void designPassiveForProcessing_() noexcept;
    void designMid_() noexcept;
    void designFilters_() noexcept;
    void designFixed_() noexcept;
    void copyToSecondChannel_() noexcept;
    auto sections_() noexcept;
    void computeCurve_(float* values, int count) noexcept;
    void saturate_(SampleBlock& out, int channel, float drive, float& activity) noexcept;

    float sampleRate = 44100.0f;
    int numChannels = 2;
    SmoothedGain inputLevel;
    SmoothedGain outputLevel;
    SmoothedGain midLevel;
    SmoothedGain passiveLevel;
    float calibration = 1.0f;
    bool clipperEnabled = false;
    Clipper clipper;
    float clipMeter = 0.0f;
    float clipMeterCoefficient = 0.0f;
    GainGlide glides[kGlideCount];
    int lowFrequency = 2;
    int highFrequency = 2;
    int attenuationFrequency = 1;
    int midSelectors[3] = {1, 1, 1};
    float midPositions[3] = {0.5f, 0.5f, 0.5f};
    float highCutPosition = 1.0f;
    float lowCutPosition = 1.0f;
    bool passiveOn = true;
    bool midOn = true;
    bool filtersOn = true;
    RealtimeCorrectedDesigner designer;

    ChannelSections<BiquadSection, kMaxChannels> lowSection;
    ChannelSections<BiquadSection, kMaxChannels> highBoost;
    ChannelSections<FirstOrderSection, kMaxChannels> highAttenuation;
    ChannelSections<BiquadSection, kMaxChannels> mid[3];
    ChannelSections<BiquadSection, kMaxChannels> lowCut;
    ChannelSections<FirstOrderSection, kMaxChannels> lowCutFirst;
    ChannelSections<BiquadSection, kMaxChannels> highCut;
    ChannelSections<FirstOrderSection, kMaxChannels> highCutFirst;
    ChannelSections<BiquadSection, kMaxChannels> colourPeak;
    ChannelSections<FirstOrderSection, kMaxChannels> colourLowpass;
    ChannelSections<FirstOrderSection, kMaxChannels> colourHighpass;
    OversampledPath<kMaxChannels, 2> saturationPath;
    SaturationStage saturation[kMaxChannels];

    PassiveSections display;
    ResponseCurveCache curve;
    int curveComputationCount = 0;
};
