#include "dsp/models/TTDynamicsLA3A.h"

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

TTDynamicsLA3A::TTDynamicsLA3A() : CompressorAdapter(kParameters.data(), kParameterCount)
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

int TTDynamicsLA3A::reportedLatency()
{
    TEffectInfo innerInfo;
    inner.getInfo(innerInfo);
    return innerInfo.latencySamples;
}

float TTDynamicsLA3A::applyRow(int index, float value, float)
{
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
