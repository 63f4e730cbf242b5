#pragma once

#include "dsp/blocks/BlockRateValues.h"
#include "dsp/blocks/SampleBlock.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/FirstOrderSection.h"
#include "dsp/saturation/Clipper.h"

/** One electroluminescent-cell channel for one or two audio channels: a peaking key filter drives the light
    level of the cell with program-dependent attack and two-stage release; the light sets the cell resistance
    and so the gain of a resistive divider (compress) or of a divider with a detector tap (limit). A harmonics
    stage for the front of the cell, a gain-reduction meter with its own ballistics, and two voicings
    (model 0 and the faster model 1). */
class OptoChannel
{
public:
    OptoChannel() noexcept;

    void prepare(float rate, int channels) noexcept;
    /** Clears filter states, light, meter and harmonics level; the cell goes dark (1 Mohm). */
    void reset() noexcept;

    void setModel(int newModel) noexcept;
    /** 1 - the key filter's strength: 0 is the strongest low cut in the key. */
    void setSidechainSetting(float setting) noexcept;
    void setTimeConstantMultiplier(float multiplier) noexcept;
    /** The normalised Peak Reduction: the key drive is 10^(34 n / 20). */
    void setPeakReduction(float normalised) noexcept;
    /** The output gain before the solo factor. */
    void setOutputGain(float gain) noexcept { outputGain.setValue(gain); }
    void setSoloFactor(float factor) noexcept;
    void setCompLimit(int mode) noexcept { compLimit = mode; }
    void setHarmonicsDrive(float drive) noexcept { harmonicsDrive = drive; }

    /** The harmonics stage in place on one input block. */
    void applyHarmonics(SampleBlock& block) noexcept;
    /** One cell pass: outputs from inputs; key2 is read with two channels. */
    void process(SampleBlock* outputs, const SampleBlock* inputs, const SampleBlock& key1,
                 const SampleBlock& key2) noexcept;

    /** The gain-reduction meter in dB, which then falls back by 4 %. */
    float readGainReductionDb() noexcept;
    /** 7 log10 of the harmonics level after it falls by 2 %; -1000 when idle. */
    float readHarmonicsDb() noexcept;

    int channelCount() const noexcept { return numChannels; }
    int model() const noexcept { return model_; }
    float cellResistance() const noexcept { return resistance; }
    double lightLevel() const noexcept { return light; }
    double attackFactor() const noexcept { return attack; }
    double fastReleaseFactor() const noexcept { return fastRelease; }
    double slowReleaseFactor() const noexcept { return slowRelease; }
    float harmonicsLevel() const noexcept { return harmonicsLevel_; }
    const BiquadSection& keyFilter() const noexcept { return keyFilters[0]; }
    const SmoothedGain& peakDrive() const noexcept { return peakDrive_; }
    const SmoothedGain& output() const noexcept { return outputGain; }
    bool isFinite() const noexcept;

private:
    void designKeyFilter_() noexcept;
    void designTimeConstants_() noexcept;
    void designVoicing_() noexcept;

    float sampleRate = 44100.0f;
    int numChannels = 2;
    SmoothedGain peakDrive_;
    float peakReduction = 0.0f;
    SmoothedGain outputGain;
    Clipper harmonicClipper;
    Clipper lightCurve;
    float sidechainSetting = 0.0f;
    BiquadSection keyFilters[2];
    float resistance = 1.0e6f;
    double light = 0.0;
    double attack = 0.0;
    double fastRelease = 0.0;
    double slowRelease = 0.0;
    float meterDb = 0.0f;
    float meterState = 0.0f;
    float meterRise = 0.0f;
    float meterFall = 0.0f;
    int compLimit = 0;
    int model_ = 0;
    FirstOrderSection hfHighpass[2];
    float hfLightAmount = -0.55f;
    BiquadSection preEq;
    BiquadSection postEq;
    BiquadSection harmonicsLowpass;
    FirstOrderSection harmonicsHighpass;
    float timeMultiplier = 1.0f;
    float harmonicsDrive = 1.0f;
    float harmonicsLevel_ = 0.0f;
};
