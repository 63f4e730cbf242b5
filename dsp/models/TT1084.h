#pragma once

#include "dsp/effect/TEffect.h"
#include "dsp/models/Neve1084.h"

#include <memory>

/** Neve1084 with a decibel input gain (-12..+12 dB, always in the line
    range) and decibel band gains; the mid 2 band is not offered and keeps its
    start settings. Switched off, the adapter passes its input through. */
class TT1084 : public TEffect
{
public:
    static constexpr int kParameterCount = 22;

    TT1084() = default;
    static std::unique_ptr<TEffect> create();
    static const ParameterDescriptor* parameterTable();

    void reset() override;
    void prepare(float sampleRate, int numInputs, int numOutputs) override;
    const ParameterDescriptor* getInfo(TEffectInfo& info) override;
    float setNormalisedParameter(int index, float normalised, bool noApply) override;
    float setParameter(int index, float value, bool noApply) override;
    void process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs) override;

    const Neve1084& innerModel() const { return inner; }

private:
    Neve1084 inner;
    int numChannels = 2;
};
