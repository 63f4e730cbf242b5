#include "dsp/models/ConsoleTapeSection.h"

#include "dsp/blocks/SampleBlock.h"
#include "dsp/models/ModelInfo.h"

#include <algorithm>

ConsoleTapeSection::ConsoleTapeSection(const ParameterDescriptor* parameters, int parameterCount,
                                       int firstInnerRow, bool consoleSection)
    : parameters(parameters), parameterCount(parameterCount), firstInnerRow(firstInnerRow)
{
    inner.setParameter(ConsoleTape::kConsolePower, consoleSection ? 1.0f : 0.0f, false);
    inner.setParameter(ConsoleTape::kTapePower, consoleSection ? 0.0f : 1.0f, false);
    inner.setParameter(ConsoleTape::kOversampling, 0.0f, false);
}

void ConsoleTapeSection::reset()
{
    inner.reset();
}

void ConsoleTapeSection::prepare(float sampleRate, int numInputs, int)
{
    numChannels = std::clamp(numInputs, 1, 2);
    inner.prepare(sampleRate, numInputs, -1);
}

const ParameterDescriptor* ConsoleTapeSection::getInfo(TEffectInfo& info)
{
    return fillModelInfo(info, parameters, parameterCount, model_class::kTapeConsoleModulationClass, false,
                         0);
}

float ConsoleTapeSection::setNormalisedParameter(int index, float normalised, bool noApply)
{
    return setNormalisedByTable(parameters, parameterCount, index, normalised, noApply);
}

float ConsoleTapeSection::setParameter(int index, float value, bool noApply)
{
    const float normalised = normaliseByTable(parameters, parameterCount, index, value);
    if (noApply || !isKnownIndex(parameterCount, index))
        return normalised;
    inner.setParameter(firstInnerRow + index, value, false);
    return normalised;
}

void ConsoleTapeSection::process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs)
{
    if (enabled == 0)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            blockCopy(outputs[ch], inputs[ch]);
        return;
    }
    inner.process(outputs, inputs, extraInputs);
}

float ConsoleTapeSection::getMeterValue(int index)
{
    return inner.getMeterValue(index);
}
