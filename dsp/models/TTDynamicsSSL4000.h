#pragma once

#include "dsp/effect/TEffect.h"
#include "dsp/models/DynamicsSSL4000.h"

#include <memory>

/** DynamicsSSL4000 with attack, ratio and release offered in milliseconds, ratio and seconds on logarithmic
    rows: each position is passed on as the inner model's normalised position of the same row. The gain
    reduction is the deeper of the inner reduction meters. Switched off, the adapter passes its input
    through. */
class TTDynamicsSSL4000 : public TEffect
{
public:
    static constexpr int kParameterCount = DynamicsSSL4000::kParameterCount;

    TTDynamicsSSL4000() = default;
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

    const DynamicsSSL4000& innerModel() const { return inner; }

private:
    DynamicsSSL4000 inner;
    int numChannels = 2;
};
