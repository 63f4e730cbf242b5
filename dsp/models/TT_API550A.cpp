#include "dsp/models/TT_API550A.h"

#include "dsp/models/ModelInfo.h"

#include <algorithm>

namespace
{
using PD = ParameterDescriptor;

const ParameterDescriptor kParameters[TT_API550A::kParameterCount] = {
    {PD::kLinear, -15.0f, 15.0f, 0, "Gain", "dB"},
    {PD::kLinear, -15.0f, 15.0f, 0, "Out Level", "dB"},
    {PD::kLogarithmic, 5000.0f, 15000.0f, 0, "High Freq", nullptr},
    {PD::kLinear, -12.0f, 12.0f, 0, "High Gain", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "High Mode", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "High Power", nullptr},
    {PD::kLogarithmic, 400.0f, 5000.0f, 0, "Mid1 Freq", nullptr},
    {PD::kLinear, -12.0f, 12.0f, 0, "Mid1 Gain", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Mid1 Power", nullptr},
    {PD::kLogarithmic, 400.0f, 5000.0f, 0, "Mid2 Freq", nullptr},
    {PD::kLinear, -12.0f, 12.0f, 0, "Mid2 Gain", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Mid2 Power", nullptr},
    {PD::kLogarithmic, 50.0f, 400.0f, 0, "Low Freq", nullptr},
    {PD::kLinear, -12.0f, 12.0f, 0, "Low Gain", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Low Mode", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Low Power", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "BPF Power", nullptr},
};
} // namespace

std::unique_ptr<TEffect> TT_API550A::create()
{
    return std::make_unique<TT_API550A>();
}

const ParameterDescriptor* TT_API550A::parameterTable()
{
    return kParameters;
}

void TT_API550A::reset()
{
    inner.reset();
}

void TT_API550A::prepare(float sampleRate, int numInputs, int numOutputs)
{
    numChannels = std::clamp(numInputs, 1, TAPI550A::kMaxChannels);
    inner.prepare(sampleRate, numInputs, numOutputs);
}

const ParameterDescriptor* TT_API550A::getInfo(TEffectInfo& info)
{
    return fillModelInfo(info, kParameters, kParameterCount, model_class::kDefaultClass, false, 0);
}

float TT_API550A::setNormalisedParameter(int index, float normalised, bool noApply)
{
    return setNormalisedByTable(kParameters, kParameterCount, index, normalised, noApply);
}

float TT_API550A::setParameter(int index, float value, bool noApply)
{
    const float position = normaliseByTable(kParameters, kParameterCount, index, value);
    if (!noApply && isKnownIndex(kParameterCount, index))
        inner.setNormalisedParameter(index, position, false);
    return position;
}

void TT_API550A::process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs)
{
    if (enabled == 0)
    {
        for (int c = 0; c < numChannels; ++c)
            blockCopy(outputs[c], inputs[c]);
        return;
    }
    inner.process(outputs, inputs, extraInputs);
}

float TT_API550A::getMeterValue(int index)
{
    return inner.getMeterValue(index);
}
