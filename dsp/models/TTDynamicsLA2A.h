#pragma once

#include "dsp/blocks/BlockRateValues.h"
#include "dsp/effect/TEffect.h"
#include "dsp/models/OptoChannel.h"

#include <memory>

/** A compact optical compressor: one OptoChannel (the first voicing) shared by all channels, with gain,
    peak reduction, compress or limit, the key filter's strength, a parallel mix and an output level. */
class TTDynamicsLA2A : public TEffect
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
    const ParameterDescriptor* getInfo(TEffectInfo& info) override;
    float setNormalisedParameter(int index, float normalised, bool noApply) override;
    float setParameter(int index, float value, bool noApply) override;
    void process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs) override;
    /** 0: the gain reduction in dB; any other index 0. */
    float getMeterValue(int index) override;
    float getCombinedMeterValue() override;

    const OptoChannel& channel() const { return cell; }

private:
    OptoChannel cell;
    SmoothedGain parallel;
    SmoothedGain outputLevel;
    int numChannels = 2;
};
