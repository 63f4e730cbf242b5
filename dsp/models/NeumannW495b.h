#pragma once

#include "dsp/blocks/BlockRateValues.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/FirstOrderSection.h"
#include "dsp/models/ChannelSections.h"
#include "dsp/models/OversampledPath.h"
#include "dsp/models/RealtimeCorrectedDesigner.h"
#include "dsp/models/TableModel.h"

#include <memory>

/** A console equaliser with stepped controls: low shelf, mid peak/dip with
    three bandwidths, high band, high-pass and low-pass filters, an input
    transformer roll-off and a second-harmonic stage (optionally at twice the
    rate), between input and output levels.

    Every band is the analog transfer function of the resistor and capacitor
    values its switch positions select, turned digital by the bilinear
    transform (the low band plainly, the others response-corrected). */
class NeumannW495b : public TableModel
{
public:
    static constexpr int kTypeId = 405;
    static constexpr int kMaxChannels = 2;

    enum Parameter
    {
        kHighFreq = 0,
        kHighGain,
        kMidFreq,
        kMidGain,
        kMidQ,
        kLowFreq,
        kLowGain,
        kHighpass,
        kLowpass,
        kInGain,
        kOutLevel,
        kOversampling,
        kParameterCount
    };

    NeumannW495b();
    static std::unique_ptr<TEffect> create();
    static const ParameterDescriptor* parameterTable();

    void reset() override;
    void prepare(float sampleRate, int numInputs, int numOutputs) override;
    void process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs) override;
    float getMeterValue(int index) override;

    const BiquadSection& lowBand() const { return low[0]; }
    const BiquadSection& midBand() const { return mid[0]; }
    const BiquadSection& highBand() const { return high[0]; }
    const BiquadSection& highpassBiquad() const { return highpass[0]; }
    const FirstOrderSection& highpassFirstOrder() const { return highpassFirst[0]; }
    const BiquadSection& lowpassBiquad() const { return lowpass[0]; }
    const FirstOrderSection& lowpassFirstOrder() const { return lowpassFirst[0]; }

private:
    float applyRow(int index, float value, float normalised) override;
    int reportedLatency() override;
    void designLow_();
    void designMid_();
    void designHigh_();
    void designHighpass_();
    void designLowpass_();
    void designFixed_();
    void designHarmonicLowpass_();
    void copyToSecondChannel_();
    auto sections_() noexcept;

    float sampleRate = 44100.0f;
    int numChannels = 2;
    int highFreq = 1;
    int highGain = 5;
    int midFreq = 5;
    int midGain = 5;
    int midQ = 1;
    int lowFreq = 1;
    int lowGain = 5;
    int highpassPosition = 0;
    int lowpassPosition = 0;
    SmoothedGain inputGain;
    SmoothedGain outputLevel;
    RealtimeCorrectedDesigner designer;

    ChannelSections<FirstOrderSection, kMaxChannels> inputRolloff;
    ChannelSections<BiquadSection, kMaxChannels> low;
    ChannelSections<BiquadSection, kMaxChannels> mid;
    ChannelSections<BiquadSection, kMaxChannels> high;
    ChannelSections<BiquadSection, kMaxChannels> highpass;
    ChannelSections<FirstOrderSection, kMaxChannels> highpassFirst;
    ChannelSections<BiquadSection, kMaxChannels> lowpass;
    ChannelSections<FirstOrderSection, kMaxChannels> lowpassFirst;
    ChannelSections<BiquadSection, kMaxChannels> harmonicLowpass;
    ChannelSections<FirstOrderSection, kMaxChannels> harmonicHighpass;
    OversampledPath<kMaxChannels, 2> harmonicsPath;
};
