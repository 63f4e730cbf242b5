#include "dsp/models/TTDynamicsSSL4000.h"

#include "dsp/models/ModelInfo.h"

#include <algorithm>
#include <array>

namespace
{
using PD = ParameterDescriptor;
using S = DynamicsSSL4000;

// The inner rows with attack, ratio and release (main and side) in their own units.
const std::array<ParameterDescriptor, TTDynamicsSSL4000::kParameterCount> kParameters = []
{
    std::array<ParameterDescriptor, TTDynamicsSSL4000::kParameterCount> rows{};
    std::copy_n(S::parameterTable(), rows.size(), rows.begin());
    rows[S::kAttack] = {PD::kLogarithmic, 0.1f, 30.0f, 0, "Attack", "mSec"};
    rows[S::kRatio] = {PD::kLogarithmic, 2.0f, 10.0f, 0, "Ratio", ""};
    rows[S::kRelease] = {PD::kLogarithmic, 0.1f, 1.3f, 0, "Release", "Sec"};
    rows[S::kSideAttack] = {PD::kLogarithmic, 0.1f, 30.0f, 0, "Side Attack", "mSec"};
    rows[S::kSideRatio] = {PD::kLogarithmic, 2.0f, 10.0f, 0, "Side Ratio", ""};
    rows[S::kSideRelease] = {PD::kLogarithmic, 0.1f, 1.3f, 0, "Side Release", "Sec"};
    return rows;
}();
} // namespace

std::unique_ptr<TEffect> TTDynamicsSSL4000::create()
{
    return std::make_unique<TTDynamicsSSL4000>();
}

const ParameterDescriptor* TTDynamicsSSL4000::parameterTable()
{
    return kParameters.data();
}

void TTDynamicsSSL4000::reset()
{
    inner.reset();
}

void TTDynamicsSSL4000::prepare(float sampleRate, int numInputs, int numOutputs)
{
    numChannels = std::clamp(numInputs, 1, 2);
    inner.prepare(sampleRate, numInputs, numOutputs);
}

const ParameterDescriptor* TTDynamicsSSL4000::getInfo(TEffectInfo& info)
{
    return fillModelInfo(info, kParameters.data(), kParameterCount, model_class::kDefaultClass, false, 0);
}

float TTDynamicsSSL4000::setNormalisedParameter(int index, float normalised, bool noApply)
{
    return setNormalisedByTable(kParameters.data(), kParameterCount, index, normalised, noApply);
}

float TTDynamicsSSL4000::setParameter(int index, float value, bool noApply)
{
    const float position = normaliseByTable(kParameters.data(), kParameterCount, index, value);
    if (noApply || !isKnownIndex(kParameterCount, index))
        return position;
    inner.setNormalisedParameter(index, position, false);
    return position;
}

void TTDynamicsSSL4000::process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs)
{
    if (enabled == 0)
    {
        for (int c = 0; c < numChannels; ++c)
            blockCopy(outputs[c], inputs[c]);
        return;
    }
    inner.process(outputs, inputs, extraInputs);
}

float TTDynamicsSSL4000::getMeterValue(int index)
{
    return inner.getMeterValue(index);
}

float TTDynamicsSSL4000::getMeterValueOfKind(int kind, int, int index)
{
    return kind == 3 ? inner.getMeterValue(index) : 0.0f;
}

float TTDynamicsSSL4000::getCombinedMeterValue()
{
    const float first = inner.getMeterValue(S::kGainReductionMeter);
    return std::min(first, inner.getMeterValue(S::kSideGainReductionMeter));
}
