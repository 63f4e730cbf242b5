#pragma once

#include "dsp/blocks/BlockRateValues.h"
#include "dsp/blocks/SampleBlock.h"
#include "dsp/filters/FirstOrderSection.h"
#include "dsp/models/CompressorMeters.h"
#include "dsp/models/InputOutputMeters.h"
#include "dsp/models/MidSideRecords.h"
#include "dsp/models/OversampledPath.h"
#include "dsp/models/TableModel.h"
#include "dsp/saturation/SaturationStage.h"

#include <memory>

/** A FET feedback compressor with three revisions: an input drive into a gain cell whose control follows a
    resistor-capacitor detector (attack, release, five ratio positions, the last being all buttons in), an
    output control into a revision-voiced saturation stage, a low shelf in the detector key, left/right or
    mid/side operation with separate side controls and solos, external keys, a parallel mix, master levels
    and optional 2x or 4x oversampling. */
class Urei1176 : public TableModel, public CompressorMeters
{
public:
    static constexpr int kTypeId = 406;

    enum Parameter
    {
        kInput = 0,
        kOutput,
        kAttack,
        kRelease,
        kRatio,
        kSideInput,
        kSideOutput,
        kSideAttack,
        kSideRelease,
        kSideRatio,
        kMode,
        kParallel,
        kMeterCalibration,
        kMeterCeiling,
        kMidSolo,
        kSideSolo,
        kRevision,
        kMasterInLevel,
        kMasterOutput,
        kHarmonics,
        kLfSens,
        kOversampling,
        kOutLevelPostParallel,
        kParameterCount
    };

    /** The saturation meters of the main and side strips. */
    static constexpr Meter kSaturationMeter = kStageMeter;
    static constexpr Meter kSideSaturationMeter = kSideStageMeter;

    Urei1176();
    static std::unique_ptr<TEffect> create();
    static const ParameterDescriptor* parameterTable();

    void reset() override;
    void prepare(float sampleRate, int numInputs, int numOutputs) override;
    void process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs) override;
    float getMeterValue(int index) override;
    float getCombinedMeterValue() override;
    /** Stores the state only: switching on does not reset. */
    void setPower(int on) override;
    void decayMeters(int elapsedMilliseconds) override;

    /** One detector and gain cell for one or two audio channels. */
    struct Record
    {
        float sampleRate = 44100.0f;
        int numChannels = 1;
        int ratio = 0;
        int revision = 1;
        SmoothedGain inputGain;
        SmoothedGain outputGain; // scaled by the solo factor
        float attack = 0.5f;     // normalised
        float release = 0.5f;    // normalised
        float lfSensDb = 0.0f;
        double attackFactor = 0.0;
        double releaseFactor = 0.0;
        float bias = -0.32f;
        float scale = 1.0f;
        double state = 0.0;
        float meteringGain = 1.0f;
        FirstOrderSection keyFilter[2];
        SaturationStage saturation[2];

        void prepare(float rate, int channels) noexcept;
        void reset() noexcept;
        /** Detector constants and output stage from ratio, revision, attack, release and rate. */
        void recompute() noexcept;
        void designKeyFilter() noexcept;
        /** One pass: outputs = gain cell x inputs through the output stage; key2 is read with two channels.
         */
        void process(SampleBlock* outputs, const SampleBlock* inputs, const SampleBlock& key1,
                     const SampleBlock& key2) noexcept;
        /** 20 log10 of the metering gain, which then moves 4 % back towards 1. */
        float readGainReductionDb() noexcept;
        /** 7 log10 of the larger stage level, each first decaying by 2 %; -1000 when idle. */
        float readSaturationDb() noexcept;

    private:
        void designOutputStage_() noexcept;
    };

    const Record& mainRecord() const { return records.main(); }
    const Record& midRecord() const { return records.mid(); }
    const Record& sideRecord() const { return records.side(); }
    int oversamplingFactor() const { return oversampling.factor(); }

private:
    float applyRow(int index, float value, float normalised) override;
    int reportedLatency() override;
    void corePass_(SampleBlock* outputs, SampleBlock* inputs, int extraInputs) noexcept;
    void updateSolos_() noexcept;
    bool isFinite_(const SampleBlock* outputs) const noexcept;

    static constexpr int kMaxInputs = 4; // two channels, two keys

    MidSideRecords<Record> records;
    InputOutputMeters meters;
    SmoothedGain parallel;
    SmoothedGain masterInput;
    SmoothedGain masterOutput;
    OversampledPath<kMaxInputs> oversampling;
    float mainDryGain = 1.0f;
    float sideDryGain = 1.0f;
    float sampleRate = 44100.0f;
    bool outLevelPostParallel = false;
};
