#include "dsp/models/Urei1176.h"

#include "dsp/filters/FilterDesigns.h"
#include "dsp/maths/Decibels.h"
#include "dsp/models/MeterPairLevels.h"
#include "dsp/models/ModelInfo.h"
#include "dsp/models/OversampledSlices.h"

#include <algorithm>
#include <cmath>

namespace
{
using PD = ParameterDescriptor;

const ParameterDescriptor kParameters[Urei1176::kParameterCount] = {
    {PD::kLinearWithOff, -48.0f, 0.0f, 0, "Input", "dB"},
    {PD::kLinearWithOff, -36.0f, 12.0f, 0, "Output", "dB"},
    {PD::kLinear, 0.0f, 7.0f, 0, "Attack", ""},
    {PD::kLinear, 0.0f, 7.0f, 0, "Release", ""},
    {PD::kStepped, 0.0f, 4.0f, 0, "Ratio", ""},
    {PD::kLinear, -48.0f, 0.0f, 0, "Side Input", "dB"},
    {PD::kLinear, -36.0f, 12.0f, 0, "Side Output", "dB"},
    {PD::kLinear, 0.0f, 7.0f, 0, "Side Attack", ""},
    {PD::kLinear, 0.0f, 7.0f, 0, "Side Release", ""},
    {PD::kStepped, 0.0f, 4.0f, 0, "Side Ratio", ""},
    {PD::kStepped, 0.0f, 1.0f, 0, "Mode", ""},
    {PD::kLinear, 0.0f, 100.0f, 0, "Parallel", "%"},
    {PD::kLinear, -36.0f, 0.0f, 0, "Meter calibration", "dB"},
    {PD::kLinear, 0.0f, 24.0f, 0, "Fondo scala meter", "dB"},
    {PD::kStepped, 0.0f, 1.0f, 0, "Mid Solo", ""},
    {PD::kStepped, 0.0f, 1.0f, 0, "Side Solo", ""},
    {PD::kStepped, 0.0f, 2.0f, 0, "Revision", ""},
    {PD::kLinear, -15.0f, 15.0f, 0, "Master In Level", "dB"},
    {PD::kLinear, -15.0f, 15.0f, 0, "Master Output", "dB"},
    {PD::kLinear, -15.0f, 15.0f, 0, "Harmonics", nullptr},
    {PD::kLinear, 0.0f, 15.0f, 0, "LF Sens", "dB"},
    {PD::kStepped, 0.0f, 2.0f, 0, "Oversampling", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Out level post-parallel", nullptr},
};

// (bias, scale) of the detector by ratio position; 4 is all buttons in
const float kDetectorBias[5] = {-0.32f, -0.38f, -0.41f, -0.48f, -0.53f};
const float kDetectorScaleExponent[5] = {0.0f, 0.3f, 0.5f, 0.7f, 1.05f};
// series attack resistance of the revisions
const float kAttackSeriesOhms[3] = {1680.0f, 680.0f, 280.0f};

constexpr double kStateFloor = 1e-12;
constexpr int kMid = 1;
constexpr int kSide = 2;

double cellGain(double s)
{
    return s > 0.0 ? 1.0 / (100.0 * s * s + 1.0) : 1.0;
}

// The frequency a bilinear design must be given so that the corner lands at x (clamped below Nyquist).
float prewarped(float x, float fs)
{
    const float f = std::min(0.495f * fs, x);
    return std::tan(static_cast<float>(M_PI) * f / fs) * fs / static_cast<float>(M_PI);
}

// w / (s + w) by the bilinear transform with the corner prewarped.
void designLowpassPrewarped(FirstOrderSection& section, float frequencyHz)
{
    const float w = 2.0f * static_cast<float>(M_PI) * prewarped(frequencyHz, section.sampleRate);
    section.designFromAnalog(0.0f, w, 1.0f, w);
}

float offsetInputDb(float value)
{
    return std::max(value, -100.0f) + 24.0f;
}
} // namespace

// ---- Record ----

void Urei1176::Record::prepare(float rate, int channels) noexcept
{
    sampleRate = rate;
    numChannels = channels;
    for (int c = 0; c < 2; ++c)
    {
        keyFilter[c].sampleRate = rate;
        saturation[c].setSampleRate(rate);
    }
    designKeyFilter();
    designOutputStage_();
    recompute();
}

void Urei1176::Record::reset() noexcept
{
    state = 0.0;
    meteringGain = 1.0f;
    for (int c = 0; c < 2; ++c)
    {
        keyFilter[c].reset();
        saturation[c].reset();
    }
}

void Urei1176::Record::recompute() noexcept
{
    bias = kDetectorBias[ratio];
    scale = std::pow(10.0f, kDetectorScaleExponent[ratio]);

    const double e = ((std::pow(30.0, release) - 1.0) / 29.0 * 0.98 + 0.01) * 5.0e6;
    const double releaseOhms = (5.0e6 - e) * 270000.0 / (5.0e6 - e + 270000.0) + e;
    const double f = ((std::pow(30.0, attack) - 1.0) / 29.0 * 0.98 + 0.01) * 25000.0;
    const double attackOhms = (25000.0 - f) * 470.0 / (25000.0 - f + 470.0) + kAttackSeriesOhms[revision] + f;
    const double capacitance = ratio == 4 ? 1.65e-7 : 2.2e-7;
    attackFactor = 1.0 / (attackOhms * capacitance * sampleRate);
    releaseFactor = 1.0 / (capacitance * sampleRate * releaseOhms);
}

void Urei1176::Record::designKeyFilter() noexcept
{
    designFirstOrderLowShelf(keyFilter[0], 90.0f, decibelsToGain(-lfSensDb));
    keyFilter[1].copySettings(keyFilter[0]);
}

void Urei1176::Record::designOutputStage_() noexcept
{
    SaturationStage& stage = saturation[0];
    stage.setPolynomial(0.2f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    switch (revision)
    {
    case 0:
        stage.setMode(1);
        designFirstOrderHighpass(stage.harmonicsFilter(), 35.0f);
        designFirstOrderLowShelf(stage.inputFilter(), 46.0f, 1.6f);
        designFirstOrderHighShelf(stage.outputFilter(), prewarped(9000.0f, sampleRate), 0.6f);
        stage.setDriveTrim(3.0f);
        break;
    case 1:
        stage.setMode(0);
        designFirstOrderHighpass(stage.harmonicsFilter(), 9.23f);
        designFirstOrderHighpass(stage.inputFilter(), 9.23f);
        designLowpassPrewarped(stage.outputFilter(), 17000.0f);
        stage.setDriveTrim(0.7f);
        break;
    default:
        stage.setMode(1);
        designFirstOrderHighpass(stage.harmonicsFilter(), 9.23f);
        designLowpassPrewarped(stage.inputFilter(), 20000.0f);
        designFirstOrderHighShelf(stage.outputFilter(), prewarped(3000.0f, sampleRate), 1.23f);
        stage.setDriveTrim(1.0f);
        break;
    }
    saturation[1].copySettings(stage);
}

void Urei1176::Record::process(SampleBlock* outputs, const SampleBlock* inputs, const SampleBlock& key1,
                               const SampleBlock& key2) noexcept
{
    const float b = inputGain.smoothTowards();
    const bool stereo = numChannels > 1;
    SampleBlock keyA, keyB;
    keyFilter[0].process(keyA, key1);
    if (stereo)
        keyFilter[1].process(keyB, key2);

    double s = state;
    for (int n = 0; n < kBlockSize; ++n)
    {
        const float g = static_cast<float>(cellGain(s)) * b;
        const float x0 = inputs[0][n];
        float d = std::fabs(g * keyA[n]);
        if (stereo)
        {
            const float x1 = inputs[1][n];
            d = (d + std::fabs(g * keyB[n])) * 0.5f;
            outputs[1][n] = g * x1;
        }
        outputs[0][n] = g * x0;
        const double w = (static_cast<double>(d) + bias) * scale;
        if (w > s)
            s += (w - s) * attackFactor - s * releaseFactor;
        else
            s -= s * releaseFactor;
    }
    state = s < kStateFloor ? 0.0 : s;

    const float follow = sampleRate <= 48000.0f ? 0.02f : 0.01f;
    meteringGain += (static_cast<float>(cellGain(state)) - meteringGain) * follow;

    const float o = outputGain.smoothTowards();
    SampleBlock harmonics;
    for (int c = 0; c < (stereo ? 2 : 1); ++c)
    {
        blockScale(outputs[c], o);
        saturation[c].processWithLevel(outputs[c], harmonics);
    }
}

float Urei1176::Record::readGainReductionDb() noexcept
{
    const float db = 20.0f * std::log10(meteringGain);
    meteringGain += (1.0f - meteringGain) * 0.04f;
    return db;
}

float Urei1176::Record::readSaturationDb() noexcept
{
    float level = saturation[0].decayLevel();
    if (numChannels > 1)
        level = std::max(level, saturation[1].decayLevel());
    return level < 1e-5f ? -1000.0f : 7.0f * std::log10(level);
}

// ---- Model ----

Urei1176::Urei1176()
{
    for (auto& o : oversamplers)
        o.setFactor(2);
    // Every gain starts from its row's default, so the dry path and the side controls are defined before
    // any parameter call.
    const std::pair<int, float> defaults[] = {
        {kInput, -24.0f},     {kOutput, 0.0f},      {kAttack, 3.5f},           {kRelease, 3.5f},
        {kRatio, 0.0f},       {kSideInput, -30.0f}, {kSideOutput, 6.0f},       {kSideAttack, 3.5f},
        {kSideRelease, 3.5f}, {kSideRatio, 0.0f},   {kParallel, 0.0f},         {kRevision, 1.0f},
        {kMasterInLevel, 0},  {kMasterOutput, 0},   {kHarmonics, 0.0f},        {kLfSens, 0.0f},
        {kMidSolo, 0.0f},     {kSideSolo, 0.0f},    {kOutLevelPostParallel, 0}};
    for (const auto& [index, value] : defaults)
        setParameter(index, value, false);
    prepare(44100.0f, 2, 2);
    reset();
    for (MeterDetector* m : meter_pairs::all(inputMeters, outputMeters))
        m->setMode(0);
}

std::unique_ptr<TEffect> Urei1176::create()
{
    return std::make_unique<Urei1176>();
}

const ParameterDescriptor* Urei1176::parameterTable()
{
    return kParameters;
}

void Urei1176::reset()
{
    for (Record& r : records)
        r.reset();
    for (auto& o : oversamplers)
        o.reset();
}

void Urei1176::prepare(float newSampleRate, int numInputs, int)
{
    sampleRate = newSampleRate;
    numChannels = std::clamp(numInputs, 1, 2);
    const float rate = sampleRate * static_cast<float>(factor);
    records[0].prepare(rate, numChannels);
    records[kMid].prepare(rate, 1);
    records[kSide].prepare(rate, 1);
    for (MeterDetector* m : meter_pairs::all(inputMeters, outputMeters))
        m->setSampleRate(rate);
}

const ParameterDescriptor* Urei1176::getInfo(TEffectInfo& info)
{
    const int latency = factor == 4 ? 4 : (factor == 2 ? 3 : 0);
    return fillModelInfo(info, kParameters, kParameterCount, model_class::kDefaultClass, false, latency);
}

float Urei1176::setNormalisedParameter(int index, float normalised, bool noApply)
{
    return setNormalisedByTable(kParameters, kParameterCount, index, normalised, noApply);
}

float Urei1176::setParameter(int index, float value, bool noApply)
{
    const float normalised = normaliseByTable(kParameters, kParameterCount, index, value);
    if (noApply || !isKnownIndex(kParameterCount, index))
        return normalised;

    Record& main = records[0];
    Record& mid = records[kMid];
    Record& side = records[kSide];
    switch (index)
    {
    case kInput:
    {
        const float v = offsetInputDb(value);
        main.inputGain.setDb(v);
        mid.inputGain.setDb(v);
        inputMeters[0].setInputGainDb(v - 2.0f);
        break;
    }
    case kOutput:
        main.outputGain.setDb(value);
        mid.outputGain.setDb(value);
        mainDryGain = decibelsToGain(value);
        break;
    case kAttack:
    case kRelease:
        for (Record* r : {&main, &mid})
        {
            (index == kAttack ? r->attack : r->release) = normalised;
            r->recompute();
        }
        break;
    case kRatio:
        for (Record* r : {&main, &mid})
        {
            r->ratio = static_cast<int>(value);
            r->recompute();
        }
        break;
    case kSideInput:
    {
        const float v = offsetInputDb(value);
        side.inputGain.setDb(v + 6.0f);
        inputMeters[1].setInputGainDb(v - 2.0f);
        break;
    }
    case kSideOutput:
        side.outputGain.setDb(value - 6.0f);
        sideDryGain = decibelsToGain(value);
        break;
    case kSideAttack:
        side.attack = normalised;
        side.recompute();
        break;
    case kSideRelease:
        side.release = normalised;
        side.recompute();
        break;
    case kSideRatio:
        side.ratio = static_cast<int>(value);
        side.recompute();
        break;
    case kMode:
        if ((value > 0.5f) != midSide)
        {
            midSide = value > 0.5f;
            prepare(sampleRate, numChannels, numChannels);
        }
        break;
    case kParallel:
        parallel.setImmediate(normalised);
        break;
    case kMeterCalibration:
        for (MeterDetector* m : meter_pairs::all(inputMeters, outputMeters))
            m->setCalibration(value);
        break;
    case kMeterCeiling:
        for (MeterDetector* m : meter_pairs::all(inputMeters, outputMeters))
            m->setCeiling(value);
        break;
    case kMidSolo:
        midSolo = value > 0.5f;
        updateSolos_();
        break;
    case kSideSolo:
        sideSolo = value > 0.5f;
        updateSolos_();
        break;
    case kRevision:
        for (Record& r : records)
        {
            r.revision = static_cast<int>(value);
            r.prepare(r.sampleRate, r.numChannels);
        }
        break;
    case kMasterInLevel:
        masterInput.setDb(value);
        break;
    case kMasterOutput:
        masterOutput.setDb(value);
        break;
    case kHarmonics:
    {
        const float drive = normalised < 0.001f ? 0.001f : decibelsToGain(0.7f * value);
        for (Record& r : records)
            for (SaturationStage& stage : r.saturation)
                stage.setDrive(drive);
        break;
    }
    case kLfSens:
        for (Record& r : records)
        {
            r.lfSensDb = value;
            r.designKeyFilter();
        }
        break;
    case kOversampling:
        factor = value > 1.5f ? 4 : (value > 0.5f ? 2 : 1);
        for (auto& o : oversamplers)
            o.setFactor(factor == 4 ? 4 : 2);
        prepare(sampleRate, numChannels, numChannels);
        break;
    case kOutLevelPostParallel:
        outLevelPostParallel = value > 0.5f;
        break;
    default:
        break;
    }
    return normalised;
}

void Urei1176::updateSolos_() noexcept
{
    records[kMid].outputGain.setScale(midSolo || !sideSolo ? 1.0f : 0.0f);
    records[kSide].outputGain.setScale(sideSolo || !midSolo ? 1.0f : 0.0f);
    // a gain that has not run yet jumps to its new target
    for (int r : {kMid, kSide})
        records[r].outputGain.setValue(records[r].outputGain.value());
}

void Urei1176::corePass_(SampleBlock* outputs, SampleBlock* inputs, int extraInputs) noexcept
{
    const float d = parallel.smoothTowards();
    const float g = masterOutput.smoothTowards();
    const float wet = g * d;
    const float dry = (1.0f - d) * g;

    if (midSide && numChannels == 2)
    {
        SampleBlock mid, side;
        for (int n = 0; n < kBlockSize; ++n)
        {
            mid[n] = (inputs[0][n] + inputs[1][n]) * 0.5f;
            side[n] = (inputs[0][n] - inputs[1][n]) * 0.5f;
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
                sideKey[n] = (inputs[2][n] - inputs[3][n]) * 0.5f;
            }
        SampleBlock wetMid, wetSide;
        records[kMid].process(&wetMid, &mid, midKey, midKey);
        records[kSide].process(&wetSide, &side, sideKey, sideKey);
        const float midDry = dry * (outLevelPostParallel ? 1.0f : mainDryGain);
        const float sideDry = dry * (outLevelPostParallel ? 1.0f : sideDryGain);
        for (int n = 0; n < kBlockSize; ++n)
        {
            wetMid[n] = wetMid[n] * wet + midDry * mid[n];
            wetSide[n] = wetSide[n] * wet + sideDry * side[n];
        }
        outputMeters[0].processBlock(wetMid);
        outputMeters[1].processBlock(wetSide);
        outputs[0] = wetMid + wetSide;
        outputs[1] = wetMid - wetSide;
        return;
    }

    inputMeters[0].processBlock(inputs[0]);
    if (numChannels > 1)
        inputMeters[1].processBlock(inputs[1]);
    const SampleBlock& key1 = extraInputs == 0 ? inputs[0] : inputs[numChannels];
    const SampleBlock& key2 = extraInputs == 0 ? inputs[1] : inputs[extraInputs + 1];
    records[0].process(outputs, inputs, key1, key2);
    const float mainDry = dry * (outLevelPostParallel ? 1.0f : mainDryGain);
    for (int c = 0; c < numChannels; ++c)
    {
        for (int n = 0; n < kBlockSize; ++n)
            outputs[c][n] = outputs[c][n] * wet + mainDry * inputs[c][n];
        outputMeters[c].processBlock(outputs[c]);
    }
}

void Urei1176::process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs)
{
    const int extras = std::clamp(extraInputs, 0, 2);
    const int count = numChannels + extras;
    const float a = masterInput.smoothTowards();
    SampleBlock scaled[kMaxInputs];
    for (int i = 0; i < count; ++i)
        blockScaleInto(scaled[i], inputs[i], a);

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

    if (factor == 1)
        corePass_(outputs, scaled, extras);
    else
    {
        runOversampledSlices(
            oversamplers, upsampled, oversampledOut, factor, scaled, count, outputs, numChannels,
            [&](SampleBlock* sliceOut, SampleBlock* sliceIn) { corePass_(sliceOut, sliceIn, extras); });
    }

    if (!isFinite_(outputs))
    {
        // A non-finite input must not stay in the detectors, filters or meters.
        reset();
        for (MeterDetector* m : meter_pairs::all(inputMeters, outputMeters))
            m->reset();
        for (int c = 0; c < numChannels; ++c)
            outputs[c].fill(SampleBlock::kFillZeros);
    }
}

bool Urei1176::isFinite_(const SampleBlock* outputs) const noexcept
{
    double sum = records[0].state + records[kMid].state + records[kSide].state;
    for (int c = 0; c < numChannels; ++c)
        for (int n = 0; n < kBlockSize; ++n)
            sum += outputs[c][n];
    return std::isfinite(sum);
}

float Urei1176::getMeterValue(int index)
{
    const bool ms = midSide && numChannels == 2;
    switch (index)
    {
    case kGainReductionMeter:
        return records[ms ? kMid : 0].readGainReductionDb();
    case kSideGainReductionMeter:
        return ms ? records[kSide].readGainReductionDb() : 0.0f;
    case kInputMeter:
        return meter_pairs::mainLevelDb(inputMeters, ms, numChannels);
    case kSideInputMeter:
        return meter_pairs::sideLevelDb(inputMeters, ms);
    case kOutputMeter:
        return meter_pairs::mainLevelDb(outputMeters, ms, numChannels);
    case kSideOutputMeter:
        return meter_pairs::sideLevelDb(outputMeters, ms);
    case kSaturationMeter:
        return records[ms ? kMid : 0].readSaturationDb();
    case kSideSaturationMeter:
        return ms ? records[kSide].readSaturationDb() : 0.0f;
    default:
        return 0.0f;
    }
}

float Urei1176::getCombinedMeterValue()
{
    const float first = getMeterValue(kGainReductionMeter);
    return std::min(first, getMeterValue(kSideGainReductionMeter));
}

void Urei1176::setPower(int on)
{
    enabled = on;
}

void Urei1176::decayMeters(int elapsedMilliseconds)
{
    for (MeterDetector* m : meter_pairs::all(inputMeters, outputMeters))
        m->decayFor(elapsedMilliseconds);
}
