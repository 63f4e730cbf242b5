#pragma once

#include "dsp/blocks/BlockRateValues.h"
#include "dsp/blocks/SampleBlock.h"
#include "dsp/filters/FirstOrderSection.h"
#include "dsp/models/CompressorMeters.h"
#include "dsp/models/InputOutputMeters.h"
#include "dsp/models/MidSideRecords.h"
#include "dsp/models/TableModel.h"
#include "dsp/saturation/Clipper.h"

#include <memory>

/** A VCA bus compressor: threshold, attack, ratio and release on 0..1 controls that sweep the resistors and
    knees of a feedback control circuit, an auto release with a second, slow time constant at the top of the
    release range, make-up, an input gain that also drives the detector, a first-order key highpass,
    left/right or mid/side operation with separate side controls and solos, external keys, a parallel mix
    and an output level. */
class DynamicsSSL4000 : public TableModel, public CompressorMeters
{
public:
    static constexpr int kTypeId = 411;

    enum Parameter
    {
        kThreshold = 0,
        kAttack,
        kRatio,
        kRelease,
        kMakeUp,
        kSideThreshold,
        kSideAttack,
        kSideRatio,
        kSideRelease,
        kSideMakeUp,
        kGain,
        kMode,
        kSidechain,
        kParallel,
        kOutput,
        kMeterCalibration,
        kMeterCeiling,
        kReductionCeiling,
        kMidSolo,
        kSideSolo,
        kParameterCount
    };

    /** One control circuit for one or two audio channels. */
    struct Record
    {
        float sampleRate = 44100.0f;
        int numChannels = 1;
        SmoothedGain inputGain;
        SmoothedGain makeUp; // scaled by the solo factor
        float slope = 14.0f;
        Clipper ratioKnee;
        Clipper attackKnee;
        FirstOrderSection controlLowpass;
        FirstOrderSection keyFilter[2];
        float thresholdCoefficient = 0.042f;
        float thresholdOffset = 0.0f;
        float attackOhms = 0.0f;
        float releaseOhms = 0.0f;
        bool autoRelease = false;
        double a1 = 0.0, a2 = 0.0, r1 = 0.0, r2 = 0.0;
        double s1 = 0.0, s2 = 0.0;
        float control = 0.0f;
        float sidechainHz = 10.0f;
        float gainReductionDb = 0.0f;
        float reductionCeiling = 0.0f; // kept, unused by processing and meters

        Record() noexcept;
        void prepare(float rate, int channels) noexcept;
        void reset() noexcept;
        void setThreshold(float normalised) noexcept;
        void setAttack(float normalised) noexcept;
        void setRatio(float normalised) noexcept;
        void setRelease(float normalised) noexcept;
        void designKeyFilter() noexcept;
        void designTimeConstants() noexcept;
        /** One pass: outputs = inputs x the control gain; key2 is read with two channels. */
        void process(SampleBlock* outputs, const SampleBlock* inputs, const SampleBlock& key1,
                     const SampleBlock& key2) noexcept;
        /** The reduction meter in dB, which then falls back by 4 %. */
        float readGainReductionDb() noexcept;
    };

    DynamicsSSL4000();
    static std::unique_ptr<TEffect> create();
    static const ParameterDescriptor* parameterTable();

    void reset() override;
    void prepare(float sampleRate, int numInputs, int numOutputs) override;
    void process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs) override;
    float getMeterValue(int index) override;
    /** Stores the state only: switching on does not reset. */
    void setPower(int on) override;
    void decayMeters(int elapsedMilliseconds) override;

    const Record& mainRecord() const { return records.main(); }
    const Record& midRecord() const { return records.mid(); }
    const Record& sideRecord() const { return records.side(); }

protected:
    float applyRow(int index, float value, float normalised) override;

private:
    void updateSolos_() noexcept;
    void setMakeUp_(Record& record, float gain) noexcept;
    bool isFinite_(const SampleBlock* outputs) const noexcept;

    MidSideRecords<Record> records;
    InputOutputMeters meters;
    SmoothedGain parallel;
    SmoothedGain outputLevel;
    float mainMakeUp = 1.0f;
    float sideMakeUp = 1.0f;
    float sampleRate = 44100.0f;
};
