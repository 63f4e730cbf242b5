#pragma once

#include "dsp/effect/TEffect.h"
#include "dsp/models/DynamicsLA2A.h"

#include <memory>

/** DynamicsLA2A held at its second voicing (Model 1): the same rows, except that Model changes nothing.
    The inner model answers every other parameter and every meter; the gain reduction is the deeper of its
    two reduction meters. Switched off, the adapter passes its input through, delayed by the inner
    oversampling latency that it reports. */
class TTDynamicsLA3A : public TEffect
{
public:
    static constexpr int kParameterCount = DynamicsLA2A::kParameterCount;

    TTDynamicsLA3A();
    static std::unique_ptr<TEffect> create();
    static const ParameterDescriptor* parameterTable();

    void reset() override;
    void prepare(float sampleRate, int numInputs, int numOutputs) override;
    const ParameterDescriptor* getInfo(TEffectInfo& info) override;
    float setNormalisedParameter(int index, float normalised, bool noApply) override;
    float setParameter(int index, float value, bool noApply) override;
    void process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs) override;
    float getMeterValue(int index) override;
    /** Kind 3: the inner meter of that index; any other kind 0. */
    float getMeterValueOfKind(int kind, int section, int index) override;
    float getCombinedMeterValue() override;

    const DynamicsLA2A& innerModel() const { return inner; }

private:
    DynamicsLA2A inner;
};
