#include "dsp/models/TTDynamicsLA2A.h"

#include "dsp/maths/Decibels.h"
#include "dsp/models/DynamicsLA2A.h"

#include <algorithm>
#include <cmath>

namespace
{
using PD = ParameterDescriptor;

const ParameterDescriptor kParameters[TTDynamicsLA2A::kParameterCount] = {
    {PD::kLinear, 0.0f, 100.0f, 0, "Gain", nullptr},
    {PD::kLinear, 0.0f, 100.0f, 0, "Peak Reduction", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Comp/Limit", nullptr},
    {PD::kLinear, 0.0f, 100.0f, 0, "Sidechain", nullptr},
    {PD::kLinear, 0.0f, 100.0f, 0, "Parallel", "%"},
    {PD::kLinear, -15.0f, 15.0f, 0, "Out Level", "dB"},
};
} // namespace

TTDynamicsLA2A::TTDynamicsLA2A() : TableModel(kParameters, kParameterCount)
{
    // Unity cell gain and the row defaults, the output level at 0 dB (so that a new model is not silent).
    cell.setOutputGain(1.0f);
    setParameter(kSidechain, 0.0f, false);
    setParameter(kParallel, 0.0f, false);
    setParameter(kOutLevel, 0.0f, false);
    prepare(44100.0f, 2, 2);
    reset();
}

std::unique_ptr<TEffect> TTDynamicsLA2A::create()
{
    return std::make_unique<TTDynamicsLA2A>();
}

const ParameterDescriptor* TTDynamicsLA2A::parameterTable()
{
    return kParameters;
}

void TTDynamicsLA2A::reset()
{
    cell.reset();
}

void TTDynamicsLA2A::prepare(float sampleRate, int numInputs, int)
{
    numChannels = std::clamp(numInputs, 1, 2);
    cell.prepare(sampleRate, numChannels);
}

float TTDynamicsLA2A::applyRow(int index, float value, float normalised)
{
    switch (index)
    {
    case kGain:
        cell.setOutputGain(DynamicsLA2A::gainLaw(normalised));
        break;
    case kPeakReduction:
        cell.setPeakReduction(normalised);
        break;
    case kCompLimit:
        cell.setCompLimit(static_cast<int>(value));
        break;
    case kSidechain:
        cell.setSidechainSetting(normalised);
        break;
    case kParallel:
        parallel.setImmediate(normalised);
        break;
    case kOutLevel:
        outputLevel.setImmediate(decibelsToGain(value));
        break;
    default:
        break;
    }
    return normalised;
}

void TTDynamicsLA2A::process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs)
{
    if (enabled == 0)
    {
        for (int c = 0; c < numChannels; ++c)
            blockCopy(outputs[c], inputs[c]);
        return;
    }
    const float p = parallel.smoothTowards();
    const float o = outputLevel.smoothTowards();
    const int extras = std::clamp(extraInputs, 0, 2);
    const SampleBlock& key1 = extras == 0 ? inputs[0] : inputs[numChannels];
    const SampleBlock& key2 = extras == 0 ? inputs[numChannels > 1 ? 1 : 0] : inputs[extras + 1];
    SampleBlock wet[2];
    cell.process(wet, inputs, key1, key2);
    double sum = 0.0;
    for (int c = 0; c < numChannels; ++c)
    {
        for (int n = 0; n < kBlockSize; ++n)
            outputs[c][n] = p * o * wet[c][n] + (1.0f - p) * o * inputs[c][n];
        sum += blockSumOfSquares(outputs[c]);
    }
    if (!std::isfinite(sum) || !cell.isFinite())
    {
        // A non-finite input must not stay in the cell or its filters.
        cell.reset();
        for (int c = 0; c < numChannels; ++c)
            outputs[c].fill(SampleBlock::kFillZeros);
    }
}

float TTDynamicsLA2A::getMeterValue(int index)
{
    return index == 0 ? cell.readGainReductionDb() : 0.0f;
}

float TTDynamicsLA2A::getCombinedMeterValue()
{
    return getMeterValue(0);
}
