#pragma once

#include "dsp/blocks/BlockRateValues.h"
#include "dsp/dynamics/LevelCompressorCore.h"
#include "dsp/dynamics/PeakMeter.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/FirstOrderSection.h"
#include "dsp/models/TableModel.h"
#include "dsp/resampling/Oversampler.h"
#include "dsp/saturation/Clipper.h"

#include <memory>

/** A colour processor for program material: input trim, low cut, a vintage
    drive stage at four times the rate, a two-band shelving EQ, a compressor
    for the high band only, an output transformer, a stereo image section and
    an output trim.

    The signal runs at the operating level K (-4.5 dB) between the input trim
    and the output trim, which restores it. The drive path always oversamples
    by 4 (a 4-sample delay when the drive is off), so the latency is 4 in
    every state. An embedding model may call the two halves itself:
    processFront (trim to HF compressor) and processBack (transformer to
    output trim, in place). */
class TTSSLfusion : public TableModel
{
public:
    static constexpr int kMaxChannels = 2;
    static constexpr int kLatency = 4;

    enum Parameter
    {
        kInputTrim = 0,
        kHighPass,
        kFat,
        kVintageDriveOn,
        kDrive,
        kDensity,
        kDriveMix,
        kVioletEqOn,
        kLowFreq,
        kLowGain,
        kHighFreq,
        kHighGain,
        kHfComprOn,
        kThreshold,
        kXOver,
        kStereoOn,
        kShuffle,
        kSpace,
        kWidth,
        kTransformerOn,
        kOutputTrim,
        kTransformerLfExtend,
        kTransformerShine,
        kTransformerAmount,
        kTransformerMix,
        kParameterCount
    };

    enum Meter
    {
        kLeftOutputMeter = 0,
        kHfGainReductionMeter = 1,
        kRightOutputMeter = 2,
        kDriveLedMeter = 3
    };

    TTSSLfusion();
    static std::unique_ptr<TEffect> create();
    static const ParameterDescriptor* parameterTable();

    void reset() override;
    void prepare(float sampleRate, int numInputs, int numOutputs) override;
    void process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs) override;
    float getMeterValue(int index) override;
    /** The stored HF gain reduction in dB, unchanged. */
    float getCombinedMeterValue() override;
    /** Only stores the state: switching on resets nothing. */
    void setPower(int on) override;

    /** Input trim, high pass, drive, EQ and HF compressor (and the output trim
        when moved to the front), from inputs to outputs. */
    void processFront(SampleBlock* outputs, const SampleBlock* inputs) noexcept;

    /** Transformer, stereo image and output trim, in place. */
    void processBack(SampleBlock* blocks) noexcept;
    /** Applies the output trim and feeds the meters at the end of processFront instead. */
    void moveOutputTrimToFront() noexcept { outputTrimInFront = true; }
    void decayOutputMeters() noexcept;

    float operatingLevel() const noexcept { return kOperatingLevel; }
    float sampleRateInUse() const noexcept { return sampleRate; }
    const LevelCompressorCore& hfCompressor() const noexcept { return core; }
    const BiquadSection& lowShelf() const noexcept { return violetLow[0]; }
    const BiquadSection& highShelf() const noexcept { return violetHigh[0]; }
    const FirstOrderSection& sideLowpass() const noexcept { return shuffleLowpass; }
    const BiquadSection& highPassSection() const noexcept { return highPassBiquad[0]; }
    const FirstOrderSection& highPassFirstOrder() const noexcept { return highPassFirst[0]; }
    const Clipper& driveCurve() const noexcept { return driveClipper; }
    float driveTargetDb() const noexcept { return driveDb.target(); }
    const Clipper& transformerCurve() const noexcept { return transformerClipper; }
    const BiquadSection& transformerBoost() const noexcept { return lowShelfBoost[0]; }
    const BiquadSection& transformerCut() const noexcept { return lowShelfCut[0]; }
    const FirstOrderSection& shineSection() const noexcept { return shineShelf[0]; }
    const FirstOrderSection& topEndSection() const noexcept { return topEnd[0]; }

protected:
    float applyRow(int index, float value, float position) override;
    int reportedLatency() override { return kLatency; }

private:
    static constexpr float kOperatingLevel = 0.59566214f; // 10^(-0.225)

    void updateHighPass_() noexcept;
    void updateDensity_() noexcept;
    void updateVioletEq_() noexcept;
    void updateShuffle_() noexcept;
    void updateHfCompressor_() noexcept;
    void updateShine_() noexcept;
    void updateCompressorTiming_() noexcept;
    void processDrive_(SampleBlock* blocks) noexcept;
    void processHfCompressor_(SampleBlock* blocks) noexcept;
    void applyOutputTrim_(SampleBlock* blocks, float gain, float meterGain) noexcept;

    int numChannels = 2;
    float sampleRate = 44100.0f;

    SmoothedGain inputTrim;
    SmoothedGain outputTrim;

    int highPassMode = 0;
    bool fat = false;
    BiquadSection highPassBiquad[kMaxChannels];
    FirstOrderSection highPassFirst[kMaxChannels];

    SmoothedGain driveDb;
    float density = 0.2f;
    SmoothedGain driveMix;
    Clipper driveClipper;
    bool driveOn = false;
    FirstOrderSection preEmphasis[kMaxChannels];
    FirstOrderSection deEmphasis[kMaxChannels];
    FirstOrderSection driveHighpass[kMaxChannels];
    Oversampler oversamplers[kMaxChannels];
    float driveActivity = 0.0f;
    float driveLedHold = 0.0f;

    float lowFreq = 0.0f;
    float lowGain = 0.0f;
    float highFreq = 0.0f;
    float highGain = 0.0f;
    bool violetEqOn = false;
    BiquadSection violetLow[kMaxChannels];
    BiquadSection violetHigh[kMaxChannels];

    bool hfCompressorOn = false;
    LevelCompressorCore core;
    float threshold = 0.0f;
    float crossoverHz = 6000.0f;
    FirstOrderSection crossover[kMaxChannels];
    float gainReductionDb = 0.0f;
    bool coreGainsRunning = false; // until the first compressed block, gain changes jump

    bool stereoOn = false;
    float shuffleHz = 270.0f;
    float spaceDb = 0.0f;
    float widthDb = 0.0f;
    FirstOrderSection shuffleLowpass;

    bool transformerOn = false;
    Clipper transformerClipper;
    bool lfExtend = false;
    float shine = 1.0f;
    SmoothedGain amount;
    SmoothedGain transformerMix;
    BiquadSection lowShelfBoost[kMaxChannels];
    BiquadSection lowShelfCut[kMaxChannels];
    FirstOrderSection transformerHighpass[kMaxChannels];
    FirstOrderSection shineShelf[kMaxChannels];
    FirstOrderSection topEnd[kMaxChannels];

    bool outputTrimInFront = false;
    PeakMeter outputMeters[kMaxChannels];

    alignas(16) float oversampled[4 * kBlockSize] = {};
    alignas(16) float oversampledDry[4 * kBlockSize] = {};
};
