#include "dsp/models/TTDynamicsLA3A.h"

#include "dsp/models/ModelInfo.h"

#include <algorithm>
#include <array>

namespace
{
constexpr float kFasterVoicing = 1.0f;

// The adapter's own copy of the inner rows.
const std::array<ParameterDescriptor, TTDynamicsLA3A::kParameterCount> kParameters = []
{
    std::array<ParameterDescriptor, TTDynamicsLA3A::kParameterCount> rows{};
    std::copy_n(DynamicsLA2A::parameterTable(), rows.size(), rows.begin());
    return rows;
}();
} // namespace

TTDynamicsLA3A::TTDynamicsLA3A()
{
    inner.setParameter(DynamicsLA2A::kModel, kFasterVoicing, false);
}

std::unique_ptr<TEffect> TTDynamicsLA3A::create()
{
    return std::make_unique<TTDynamicsLA3A>();
}

const ParameterDescriptor* TTDynamicsLA3A::parameterTable()
{
    return kParameters.data();
}

void TTDynamicsLA3A::reset()
{
    inner.setParameter(DynamicsLA2A::kModel, kFasterVoicing, false);
    inner.reset();
}

void TTDynamicsLA3A::prepare(float sampleRate, int numInputs, int numOutputs)
{
    inner.prepare(sampleRate, numInputs, numOutputs);
}

const ParameterDescriptor* TTDynamicsLA3A::getInfo(TEffectInfo& info)
{
    TEffectInfo innerInfo;
    inner.getInfo(innerInfo);
    return fillModelInfo(info, kParameters.data(), kParameterCount, model_class::kDefaultClass, false,
                         innerInfo.latencySamples);
}

float TTDynamicsLA3A::setNormalisedParameter(int index, float normalised, bool noApply)
{
    return setNormalisedByTable(kParameters.data(), kParameterCount, index, normalised, noApply);
}

float TTDynamicsLA3A::setParameter(int index, float value, bool noApply)
{
    const float position = normaliseByTable(kParameters.data(), kParameterCount, index, value);
    if (noApply || !isKnownIndex(kParameterCount, index))
        return position;
    if (index == DynamicsLA2A::kModel)
        return 0.0f;
    return inner.setParameter(index, value, false);
}

void TTDynamicsLA3A::process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs)
{
    // Switched off, the inner pass-through keeps the delay of its oversampling.
    inner.setPower(enabled);
    inner.process(outputs, inputs, extraInputs);
    inner.setPower(1);
}

float TTDynamicsLA3A::getMeterValue(int index)
{
    return inner.getMeterValue(index);
}

float TTDynamicsLA3A::getMeterValueOfKind(int kind, int, int index)
{
    return kind == 3 ? inner.getMeterValue(index) : 0.0f;
}

float TTDynamicsLA3A::getCombinedMeterValue()
{
    const float first = inner.getMeterValue(DynamicsLA2A::kGainReductionMeter);
    return std::min(first, inner.getMeterValue(DynamicsLA2A::kSideGainReductionMeter));
}
