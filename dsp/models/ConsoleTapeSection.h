#pragma once

#include "dsp/effect/TEffect.h"
#include "dsp/models/ConsoleTape.h"

/** One section of ConsoleTape as an effect of its own, the other section
    unpowered and the oversampling off. Own row i drives ConsoleTape row
    firstInnerRow + i with the clamped value in its own units. Switched off,
    it passes its input through. */
class ConsoleTapeSection : public TEffect
{
public:
    void reset() override;
    void prepare(float sampleRate, int numInputs, int numOutputs) override;
    const ParameterDescriptor* getInfo(TEffectInfo& info) override;
    float setNormalisedParameter(int index, float normalised, bool noApply) override;
    float setParameter(int index, float value, bool noApply) override;
    void process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs) override;
    float getMeterValue(int index) override;

    const ConsoleTape& innerModel() const { return inner; }

protected:
    ConsoleTapeSection(const ParameterDescriptor* parameters, int parameterCount, int firstInnerRow,
                       bool consoleSection);

private:
    const ParameterDescriptor* parameters;
    int parameterCount;
    int firstInnerRow;
    ConsoleTape inner;
    int numChannels = 2;
};
