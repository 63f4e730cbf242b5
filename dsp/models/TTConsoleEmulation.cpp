#include "dsp/models/TTConsoleEmulation.h"

#include "dsp/blocks/SampleBlock.h"
#include "dsp/models/ModelInfo.h"

#include <algorithm>

namespace
{
using PD = ParameterDescriptor;

const ParameterDescriptor kParameters[TTConsoleEmulation::kParameterCount] = {
    {PD::kStepped, 0.0f, 2.0f, 0, "Console model", nullptr},
    {PD::kLinear, -6.0f, 6.0f, 0, "Input Trim", "dB"},
    {PD::kStepped, 0.0f, 1.0f, 0, "Mic Pre On/Off", nullptr},
    {PD::kLinearWithOff, -24.0f, 6.0f, 0, "Mix Level", "dB"},
    {PD::kStepped, 0.0f, 1.0f, 0, "Tolerance On/Off", nullptr},
    {PD::kStepped, 0.0f, 15.0f, 0, "Instance count", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Meter Input VU/PPM", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Meter Output VU/PPM", nullptr},
};
} // namespace

TTConsoleEmulation::TTConsoleEmulation()
{
    inner.setParameter(ConsoleTape::kConsolePower, 1.0f, false);
    inner.setParameter(ConsoleTape::kTapePower, 0.0f, false);
    inner.setParameter(ConsoleTape::kOversampling, 0.0f, false);
}

std::unique_ptr<TEffect> TTConsoleEmulation::create()
{
    return std::make_unique<TTConsoleEmulation>();
}

const ParameterDescriptor* TTConsoleEmulation::parameterTable()
{
    return kParameters;
}

void TTConsoleEmulation::reset()
{
    inner.reset();
}

void TTConsoleEmulation::prepare(float sampleRate, int numInputs, int)
{
    numChannels = std::clamp(numInputs, 1, 2);
    inner.prepare(sampleRate, numInputs, -1);
}

const ParameterDescriptor* TTConsoleEmulation::getInfo(TEffectInfo& info)
{
    return fillModelInfo(info, kParameters, kParameterCount, model_class::kTapeConsoleModulationClass, false,
                         0);
}

float TTConsoleEmulation::setNormalisedParameter(int index, float normalised, bool noApply)
{
    return setNormalisedByTable(kParameters, kParameterCount, index, normalised, noApply);
}

float TTConsoleEmulation::setParameter(int index, float value, bool noApply)
{
    const float normalised = normaliseByTable(kParameters, kParameterCount, index, value);
    if (noApply || !isKnownIndex(kParameterCount, index))
        return normalised;
    inner.setParameter(innerIndexOf(index), value, false);
    return normalised;
}

void TTConsoleEmulation::process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs)
{
    if (enabled == 0)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            blockCopy(outputs[ch], inputs[ch]);
        return;
    }
    inner.process(outputs, inputs, extraInputs);
}

float TTConsoleEmulation::getMeterValue(int index)
{
    return inner.getMeterValue(index);
}
