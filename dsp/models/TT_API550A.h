#pragma once

#include "dsp/effect/TEffect.h"
#include "dsp/models/TAPI550A.h"

#include <memory>

/** TAPI550A's first seventeen controls in Hz and dB.

    Each own row converts and clamps the value; its normalised position goes
    unchanged to the inner model's row of the same index, so the inner laws
    decide the sound. The inner cue and oversampling stay at their start
    values. Switched off, the adapter passes its input through. */
class TT_API550A : public TEffect
{
public:
    static constexpr int kParameterCount = 17;

    TT_API550A() = default;
    static std::unique_ptr<TEffect> create();
    static const ParameterDescriptor* parameterTable();

    void reset() override;
    void prepare(float sampleRate, int numInputs, int numOutputs) override;
    const ParameterDescriptor* getInfo(TEffectInfo& info) override;
    float setNormalisedParameter(int index, float normalised, bool noApply) override;
    float setParameter(int index, float value, bool noApply) override;
    void process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs) override;
    float getMeterValue(int index) override;

    const TAPI550A& innerModel() const { return inner; }

private:
    TAPI550A inner;
    int numChannels = 2;
};
