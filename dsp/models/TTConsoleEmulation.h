#pragma once

#include "dsp/effect/TEffect.h"
#include "dsp/models/ConsoleTape.h"

#include <memory>

/** ConsoleTape's console section alone: the tape machine switched off, so
    the channel and bus stages sound with the level stage between them.
    Own row i drives ConsoleTape row innerIndexOf(i) with the clamped value in
    its own units. Switched off, the adapter passes its input through. */
class TTConsoleEmulation : public TEffect
{
public:
    static constexpr int kParameterCount = 8;

    TTConsoleEmulation();
    static std::unique_ptr<TEffect> create();
    static const ParameterDescriptor* parameterTable();
    static int innerIndexOf(int index) { return ConsoleTape::kConsoleModel + index; }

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
