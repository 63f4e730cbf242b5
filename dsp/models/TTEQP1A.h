#pragma once

#include "dsp/effect/TEffect.h"
#include "dsp/models/EQPultecDSP.h"

#include <memory>

/** EQPultecDSP's levels and passive low and high sections alone: the inner
    filter pair, mid unit, clipper and oversampling are switched off at
    construction. The inner model answers every parameter change. Switched
    off, the adapter passes its input through. */
class TTEQP1A : public TEffect
{
public:
    static constexpr int kParameterCount = 10;

    TTEQP1A();
    static std::unique_ptr<TEffect> create();
    static const ParameterDescriptor* parameterTable();
    /** The inner row that own row index drives. */
    static int innerIndexOf(int index);

    void reset() override;
    void prepare(float sampleRate, int numInputs, int numOutputs) override;
    const ParameterDescriptor* getInfo(TEffectInfo& info) override;
    float setNormalisedParameter(int index, float normalised, bool noApply) override;
    float setParameter(int index, float value, bool noApply) override;
    void process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs) override;
    float getMeterValue(int index) override;

    const EQPultecDSP& innerModel() const { return inner; }

private:
    EQPultecDSP inner;
    int numChannels = 2;
};
