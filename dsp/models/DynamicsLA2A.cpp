#include "dsp/models/DynamicsLA2A.h"

#include "dsp/maths/Decibels.h"
#include "dsp/models/MeterPairLevels.h"
#include "dsp/models/ModelInfo.h"
#include "dsp/models/OversampledSlices.h"

#include <algorithm>
#include <cmath>

namespace
{
using PD = ParameterDescriptor;

const ParameterDescriptor kParameters[DynamicsLA2A::kParameterCount] = {
    {PD::kLinear, 0.0f, 100.0f, 0, "Gain", nullptr},
    {PD::kLinear, 0.0f, 100.0f, 0, "Peak Reduction", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Comp/Limit", nullptr},
    {PD::kLinear, 0.0f, 100.0f, 0, "Side Gain", nullptr},
    {PD::kLinear, 0.0f, 100.0f, 0, "Side Peak Reduction", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Side Comp/Limit", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Model", ""},
    {PD::kLinear, -15.0f, 15.0f, 0, "In Level", "dB"},
    {PD::kStepped, 0.0f, 1.0f, 0, "Mid-Side Mode", ""},
    {PD::kLinear, 0.0f, 480.0f, 0, "Sidechain", "Hz"},
    {PD::kLinear, 0.0f, 100.0f, 0, "Parallel", "%"},
    {PD::kLinear, -15.0f, 15.0f, 0, "Output", "dB"},
    {PD::kLinear, -36.0f, 0.0f, 0, "Meter calibration", "dB"},
    {PD::kLinear, 0.0f, 24.0f, 0, "Fondo scala meter", "dB"},
    {PD::kLinear, -15.0f, 15.0f, 0, "Harmonics", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Mid Solo", ""},
    {PD::kStepped, 0.0f, 1.0f, 0, "Side Solo", ""},
    {PD::kStepped, 0.0f, 2.0f, 0, "Oversampling", nullptr},
    {PD::kLinear, -1.0f, 1.0f, 0, "Time Constant modifier", nullptr},
};

constexpr int kMid = 1;
constexpr int kSide = 2;
} // namespace

float DynamicsLA2A::gainLaw(float normalised)
{
    return normalised < 0.1f ? 7.07f * normalised : std::pow(10.0f, (28.0f * normalised - 5.8f) / 20.0f);
}

DynamicsLA2A::DynamicsLA2A()
{
    for (auto& o : oversamplers)
        o.setFactor(2);
    // Every gain starts from a defined value: unity channel gains and the row defaults of the levels (the
    // output level at 0 dB, so that a new model is not silent).
    for (OptoChannel& c : channels)
        c.setOutputGain(1.0f);
    const std::pair<int, float> defaults[] = {
        {kInLevel, 0.0f},   {kSidechain, 480.0f}, {kParallel, 0.0f}, {kOutput, 0.0f},
        {kHarmonics, 0.0f}, {kMidSolo, 0.0f},     {kSideSolo, 0.0f}, {kTimeConstantModifier, 0.0f}};
    for (const auto& [index, value] : defaults)
        setParameter(index, value, false);
    prepare(44100.0f, 2, 2);
    reset();
    for (MeterDetector* m : meter_pairs::all(inputMeters, outputMeters))
        m->setMode(0);
}

std::unique_ptr<TEffect> DynamicsLA2A::create()
{
    return std::make_unique<DynamicsLA2A>();
}

const ParameterDescriptor* DynamicsLA2A::parameterTable()
{
    return kParameters;
}

void DynamicsLA2A::reset()
{
    for (OptoChannel& c : channels)
        c.reset();
    for (auto& o : oversamplers)
        o.reset();
}

void DynamicsLA2A::prepare(float newSampleRate, int numInputs, int)
{
    sampleRate = newSampleRate;
    numChannels = std::clamp(numInputs, 1, 2);
    const float rate = sampleRate * static_cast<float>(factor);
    channels[0].prepare(rate, numChannels);
    channels[kMid].prepare(rate, 1);
    channels[kSide].prepare(rate, 1);
    for (MeterDetector* m : meter_pairs::all(inputMeters, outputMeters))
        m->setSampleRate(rate);
}

const ParameterDescriptor* DynamicsLA2A::getInfo(TEffectInfo& info)
{
    const int latency = factor == 4 ? 4 : (factor == 2 ? 3 : 0);
    return fillModelInfo(info, kParameters, kParameterCount, model_class::kDefaultClass, false, latency);
}

float DynamicsLA2A::setNormalisedParameter(int index, float normalised, bool noApply)
{
    return setNormalisedByTable(kParameters, kParameterCount, index, normalised, noApply);
}

float DynamicsLA2A::setParameter(int index, float value, bool noApply)
{
    const float normalised = normaliseByTable(kParameters, kParameterCount, index, value);
    if (noApply || !isKnownIndex(kParameterCount, index))
        return normalised;

    switch (index)
    {
    case kGain:
        channels[0].setOutputGain(gainLaw(normalised));
        channels[kMid].setOutputGain(gainLaw(normalised));
        break;
    case kSideGain:
        channels[kSide].setOutputGain(gainLaw(normalised));
        break;
    case kPeakReduction:
        channels[0].setPeakReduction(normalised);
        channels[kMid].setPeakReduction(normalised);
        break;
    case kSidePeakReduction:
        channels[kSide].setPeakReduction(normalised);
        break;
    case kCompLimit:
        channels[0].setCompLimit(static_cast<int>(value));
        channels[kMid].setCompLimit(static_cast<int>(value));
        break;
    case kSideCompLimit:
        channels[kSide].setCompLimit(static_cast<int>(value));
        break;
    case kModel:
        for (OptoChannel& c : channels)
            c.setModel(static_cast<int>(value));
        break;
    case kInLevel:
        inputLevel.setImmediate(decibelsToGain(value));
        break;
    case kMidSideMode:
        midSide = value > 0.5f;
        break;
    case kSidechain:
        for (OptoChannel& c : channels)
            c.setSidechainSetting(1.0f - normalised);
        break;
    case kParallel:
        parallel.setImmediate(normalised);
        break;
    case kOutput:
        outputLevel.setImmediate(decibelsToGain(value));
        break;
    case kMeterCalibration:
        for (MeterDetector* m : meter_pairs::all(inputMeters, outputMeters))
            m->setCalibration(value);
        break;
    case kMeterCeiling:
        for (MeterDetector* m : meter_pairs::all(inputMeters, outputMeters))
            m->setCeiling(value);
        break;
    case kHarmonics:
    {
        const float drive = normalised < 0.001f ? 0.02f : decibelsToGain(value);
        channels[kMid].setHarmonicsDrive(drive);
        channels[kSide].setHarmonicsDrive(drive);
        break;
    }
    case kMidSolo:
        midSolo = value > 0.5f;
        updateSolos_();
        break;
    case kSideSolo:
        sideSolo = value > 0.5f;
        updateSolos_();
        break;
    case kOversampling:
        factor = value > 1.5f ? 4 : (value > 0.5f ? 2 : 1);
        for (auto& o : oversamplers)
            o.setFactor(factor == 4 ? 4 : 2);
        prepare(sampleRate, numChannels, numChannels);
        break;
    case kTimeConstantModifier:
        for (OptoChannel& c : channels)
            c.setTimeConstantMultiplier(std::pow(2.0f, 2.0f * value));
        break;
    default:
        break;
    }
    return normalised;
}

void DynamicsLA2A::updateSolos_() noexcept
{
    channels[kMid].setSoloFactor(midSolo || !sideSolo ? 1.0f : 0.0f);
    channels[kSide].setSoloFactor(sideSolo || !midSolo ? 1.0f : 0.0f);
}

void DynamicsLA2A::corePass_(SampleBlock* outputs, SampleBlock* inputs, int extraInputs) noexcept
{
    // inputs: the channels, then the keys
    SampleBlock work[kMaxInputs];
    work[0] = inputs[0];
    channels[kMid].applyHarmonics(work[0]);
    if (numChannels > 1)
    {
        work[1] = inputs[1];
        channels[kSide].applyHarmonics(work[1]);
    }

    if (midSide && numChannels == 2)
    {
        SampleBlock mid, side;
        for (int n = 0; n < kBlockSize; ++n)
        {
            mid[n] = (work[0][n] + work[1][n]) * 0.5f;
            side[n] = (work[0][n] - work[1][n]) * 2.0f;
        }
        inputMeters[0].processBlock(mid);
        inputMeters[1].processBlock(side);
        SampleBlock midKey = mid, sideKey = side;
        if (extraInputs == 1)
            midKey = sideKey = inputs[2];
        else if (extraInputs >= 2)
            for (int n = 0; n < kBlockSize; ++n)
            {
                midKey[n] = (inputs[2][n] + inputs[3][n]) * 0.5f;
                sideKey[n] = (inputs[2][n] - inputs[3][n]) * 2.0f;
            }
        SampleBlock wetMid, wetSide;
        channels[kMid].process(&wetMid, &mid, midKey, midKey);
        channels[kSide].process(&wetSide, &side, sideKey, sideKey);
        blockScale(wetSide, 0.25f);
        outputMeters[0].processBlock(wetMid);
        outputMeters[1].processBlock(wetSide);
        outputs[0] = wetMid + wetSide;
        outputs[1] = wetMid - wetSide;
        return;
    }

    for (int i = 0; i < extraInputs; ++i)
        work[numChannels + i] = inputs[numChannels + i];
    inputMeters[0].processBlock(work[0]);
    if (numChannels > 1)
        inputMeters[1].processBlock(work[1]);
    const SampleBlock& key1 = extraInputs == 0 ? work[0] : work[numChannels];
    const SampleBlock& key2 = extraInputs == 0 ? work[1] : work[extraInputs + 1];
    channels[0].process(outputs, work, key1, key2);
    for (int c = 0; c < numChannels; ++c)
        outputMeters[c].processBlock(outputs[c]);
}

void DynamicsLA2A::process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs)
{
    const float in = inputLevel.smoothTowards();
    const float out = outputLevel.smoothTowards();
    const float p = parallel.smoothTowards();

    if (enabled == 0)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            inputMeters[c].decayBlock();
            outputMeters[c].decayBlock();
            if (factor > 1)
                oversamplers[c].restoreTail(outputs[c], inputs[c]);
            else
                blockCopy(outputs[c], inputs[c]);
        }
        return;
    }

    const int extras = std::clamp(extraInputs, 0, 2);
    const int count = numChannels + extras;
    SampleBlock bank[kMaxInputs];
    for (int i = 0; i < count; ++i)
        blockScaleInto(bank[i], inputs[i], in);

    SampleBlock wet[2];
    if (factor == 1)
        corePass_(wet, bank, extras);
    else
    {
        runOversampledSlices(oversamplers, upsampled, oversampledOut, factor, bank, count, wet, numChannels,
                             [&](SampleBlock* sliceOut, SampleBlock* sliceIn)
                             { corePass_(sliceOut, sliceIn, extras); });
        for (int c = 0; c < numChannels; ++c)
            oversamplers[c].alignLatency(bank[c]);
    }

    double sum = 0.0;
    for (int c = 0; c < numChannels; ++c)
    {
        for (int n = 0; n < kBlockSize; ++n)
            outputs[c][n] = (1.0f - p) * out * bank[c][n] + p * out * wet[c][n];
        sum += blockSumOfSquares(outputs[c]);
    }
    const bool finite = std::isfinite(sum) && channels[0].isFinite() && channels[kMid].isFinite() &&
                        channels[kSide].isFinite();
    if (!finite)
    {
        // A non-finite input must not stay in the cells, filters or meters.
        reset();
        for (MeterDetector* m : meter_pairs::all(inputMeters, outputMeters))
            m->reset();
        for (int c = 0; c < numChannels; ++c)
            outputs[c].fill(SampleBlock::kFillZeros);
    }
}

float DynamicsLA2A::getMeterValue(int index)
{
    const bool ms = midSide && numChannels == 2;
    switch (index)
    {
    case kGainReductionMeter:
        return channels[ms ? kMid : 0].readGainReductionDb();
    case kSideGainReductionMeter:
        return ms ? channels[kSide].readGainReductionDb() : 0.0f;
    case kInputMeter:
        return meter_pairs::mainLevelDb(inputMeters, ms, numChannels);
    case kSideInputMeter:
        return meter_pairs::sideLevelDb(inputMeters, ms);
    case kOutputMeter:
        return meter_pairs::mainLevelDb(outputMeters, ms, numChannels);
    case kSideOutputMeter:
        return meter_pairs::sideLevelDb(outputMeters, ms);
    case kHarmonicsMeter:
        return channels[kMid].readHarmonicsDb();
    case kSideHarmonicsMeter:
        return channels[kSide].readHarmonicsDb();
    default:
        return 0.0f;
    }
}

void DynamicsLA2A::setPower(int on)
{
    enabled = on;
}

void DynamicsLA2A::decayMeters(int elapsedMilliseconds)
{
    for (MeterDetector* m : meter_pairs::all(inputMeters, outputMeters))
        m->decayFor(elapsedMilliseconds);
}
