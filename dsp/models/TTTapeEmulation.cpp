#include "dsp/models/TTTapeEmulation.h"

#include "dsp/blocks/SampleBlock.h"
#include "dsp/models/ModelInfo.h"

#include <algorithm>

namespace
{
using PD = ParameterDescriptor;

const ParameterDescriptor kParameters[TTTapeEmulation::kParameterCount] = {
    {PD::kLinear, -24.0f, 24.0f, 0, "Rec Level", "dB"},
    {PD::kLinear, -24.0f, 24.0f, 0, "Play Back Level", "dB"},
    {PD::kStepped, 0.0f, 2.0f, 0, "Tape Speed", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Bias", nullptr},
    {PD::kLinear, 0.0f, 100.0f, 0, "Wow Flutter", nullptr},
};
} // namespace

TTTapeEmulation::TTTapeEmulation()
{
    inner.setParameter(ConsoleTape::kConsolePower, 0.0f, false);
    inner.setParameter(ConsoleTape::kTapePower, 1.0f, false);
    inner.setParameter(ConsoleTape::kOversampling, 0.0f, false);
}

std::unique_ptr<TEffect> TTTapeEmulation::create()
{
    return std::make_unique<TTTapeEmulation>();
}

const ParameterDescriptor* TTTapeEmulation::parameterTable()
{
    return kParameters;
}

void TTTapeEmulation::reset()
{
    inner.reset();
}

void TTTapeEmulation::prepare(float sampleRate, int numInputs, int)
{
    numChannels = std::clamp(numInputs, 1, 2);
    inner.prepare(sampleRate, numInputs, -1);
}

const ParameterDescriptor* TTTapeEmulation::getInfo(TEffectInfo& info)
{
    return fillModelInfo(info, kParameters, kParameterCount, model_class::kTapeConsoleModulationClass, false,
                         0);
}

float TTTapeEmulation::setNormalisedParameter(int index, float normalised, bool noApply)
{
    return setNormalisedByTable(kParameters, kParameterCount, index, normalised, noApply);
}

float TTTapeEmulation::setParameter(int index, float value, bool noApply)
{
    const float normalised = normaliseByTable(kParameters, kParameterCount, index, value);
    if (noApply || !isKnownIndex(kParameterCount, index))
        return normalised;
    inner.setParameter(innerIndexOf(index), value, false);
    return normalised;
}

void TTTapeEmulation::process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs)
{
    if (enabled == 0)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            blockCopy(outputs[ch], inputs[ch]);
        return;
    }
    inner.process(outputs, inputs, extraInputs);
}

float TTTapeEmulation::getMeterValue(int index)
{
    return inner.getMeterValue(index);
}
