#pragma once

#include "dsp/blocks/BlockRateValues.h"
#include "dsp/blocks/SampleBlock.h"
#include "dsp/models/CompressorMeters.h"
#include "dsp/models/InputOutputMeters.h"
#include "dsp/models/MidSideRecords.h"
#include "dsp/models/OptoChannel.h"
#include "dsp/models/OversampledPath.h"
#include "dsp/models/TableModel.h"

#include <memory>

/** An optical compressor with two voicings (Model 0, and the faster Model 1): gain and peak reduction,
    compress or limit, a peaking filter in the key, a harmonics stage in front of the cell, a time-constant
    modifier, left/right or mid/side operation with separate side controls and solos, external keys, input
    level, parallel mix, output level and optional 2x or 4x oversampling. */
class DynamicsLA2A : public TableModel, public CompressorMeters
{
public:
    static constexpr int kTypeId = 413;

    enum Parameter
    {
        kGain = 0,
        kPeakReduction,
        kCompLimit,
        kSideGain,
        kSidePeakReduction,
        kSideCompLimit,
        kModel,
        kInLevel,
        kMidSideMode,
        kSidechain,
        kParallel,
        kOutput,
        kMeterCalibration,
        kMeterCeiling,
        kHarmonics,
        kMidSolo,
        kSideSolo,
        kOversampling,
        kTimeConstantModifier,
        kParameterCount
    };

    /** The harmonics meters of the main and side strips. */
    static constexpr Meter kHarmonicsMeter = kStageMeter;
    static constexpr Meter kSideHarmonicsMeter = kSideStageMeter;

    DynamicsLA2A();
    static std::unique_ptr<TEffect> create();
    static const ParameterDescriptor* parameterTable();

    void reset() override;
    void prepare(float sampleRate, int numInputs, int numOutputs) override;
    void process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs) override;
    float getMeterValue(int index) override;
    /** Stores the state only: switching on does not reset. */
    void setPower(int on) override;
    void decayMeters(int elapsedMilliseconds) override;

    /** The output gain of the "Gain" law at a normalised position. */
    static float gainLaw(float normalised);

    const OptoChannel& mainChannel() const { return channels.main(); }
    const OptoChannel& midChannel() const { return channels.mid(); }
    const OptoChannel& sideChannel() const { return channels.side(); }

private:
    float applyRow(int index, float value, float normalised) override;
    int reportedLatency() override;
    void corePass_(SampleBlock* outputs, SampleBlock* inputs, int extraInputs) noexcept;
    void updateSolos_() noexcept;

    static constexpr int kMaxInputs = 4; // two channels, two keys

    MidSideRecords<OptoChannel> channels;
    InputOutputMeters meters;
    SmoothedGain inputLevel;
    SmoothedGain parallel;
    SmoothedGain outputLevel;
    OversampledPath<kMaxInputs> oversampling;
    float sampleRate = 44100.0f;
};
