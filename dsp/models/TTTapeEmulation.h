#pragma once

#include "dsp/effect/TEffect.h"
#include "dsp/models/ConsoleTape.h"

#include <memory>

/** ConsoleTape's tape section alone: both console stages unpowered, so the
    tape machine sounds with the level stage's 1.02 around it.
    Own row i drives ConsoleTape row innerIndexOf(i) with the clamped value in
    its own units. Switched off, the adapter passes its input through. */
class TTTapeEmulation : public TEffect
{
public:
    static constexpr int kParameterCount = 5;

    TTTapeEmulation();
    static std::unique_ptr<TEffect> create();
    static const ParameterDescriptor* parameterTable();
    static int innerIndexOf(int index) { return ConsoleTape::kRecLevel + index; }

    void reset() override;
    void prepare(float sampleRate, int numInputs, int numOutputs) override;
    const ParameterDescriptor* getInfo(TEffectInfo& info) override;
    float setNormalisedParameter(int index, float normalised, bool noApply) override;
    float setParameter(int index, float value, bool noApply) override;
    void process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs) override;
    float getMeterValue(int index) override;

    const ConsoleTape& innerModel() const { return inner; }

private:
    ConsoleTape inner;
    int numChannels = 2;
};
