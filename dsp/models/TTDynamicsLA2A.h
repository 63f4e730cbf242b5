#pragma once

#include "dsp/blocks/BlockRateValues.h"
#include "dsp/models/OptoChannel.h"
#include "dsp/models/TableModel.h"

#include <memory>

/** A compact optical compressor: one OptoChannel (the first voicing) shared by all channels, with gain,
    peak reduction, compress or limit, the key filter's strength, a parallel mix and an output level. */
class TTDynamicsLA2A : public TableModel
{
public:
    enum Parameter
    {
        kGain = 0,
        kPeakReduction,
        kCompLimit,
        kSidechain,
        kParallel,
        kOutLevel,
        kParameterCount
    };

    TTDynamicsLA2A();
    static std::unique_ptr<TEffect> create();
    static const ParameterDescriptor* parameterTable();

    void reset() override;
    void prepare(float sampleRate, int numInputs, int numOutputs) override;
    void process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs) override;
    /** 0: the gain reduction in dB; any other index 0. */
    float getMeterValue(int index) override;
    float getCombinedMeterValue() override;

    const OptoChannel& channel() const { return cell; }

private:
    float applyRow(int index, float value, float normalised) override;
    OptoChannel cell;
    SmoothedGain parallel;
    SmoothedGain outputLevel;
    int numChannels = 2;
};
