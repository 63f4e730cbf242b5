#include "dsp/models/TTSSLfusion.h"

#include "dsp/filters/FilterDesigns.h"
#include "dsp/maths/Decibels.h"
#include "dsp/models/ModelInfo.h"

#include <algorithm>
#include <cmath>

namespace
{
using PD = ParameterDescriptor;

const ParameterDescriptor kParameters[TTSSLfusion::kParameterCount] = {
    {PD::kLinear, -12.0f, 12.0f, 0, "Input Trim", "dB"},
    {PD::kStepped, 0.0f, 3.0f, 0, "High Pass", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "FAT", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Vintage Drive On", nullptr},
    {PD::kLinear, 1.0f, 11.0f, 0, "Drive", nullptr},
    {PD::kLinear, 0.0f, 10.0f, 0, "Density", nullptr},
    {PD::kLinear, 0.0f, 100.0f, 0, "Drive Mix", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Violet EQ On", nullptr},
    {PD::kLinear, 0.0f, 3.0f, 0, "Low Freq", nullptr},
    {PD::kLinear, -9.0f, 9.0f, 0, "Low Gain", nullptr},
    {PD::kLinear, 0.0f, 3.0f, 0, "High Freq", nullptr},
    {PD::kLinear, -9.0f, 9.0f, 0, "High Gain", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "HFCompr On", nullptr},
    {PD::kLinear, 10.0f, -10.0f, 0, "Threshold", "dB"},
    {PD::kLogarithmic, 3000.0f, 20000.0f, 0, "XOver", "Hz"},
    {PD::kStepped, 0.0f, 1.0f, 0, "Stereo On", nullptr},
    {PD::kLinear, 40.0f, 400.0f, 0, "Shuffle", "Hz"},
    {PD::kLinear, -12.0f, 12.0f, 0, "Space", "dB"},
    {PD::kLinear, -6.0f, 6.0f, 0, "Width", "dB"},
    {PD::kStepped, 0.0f, 1.0f, 0, "Transformer On", nullptr},
    {PD::kLinear, -12.0f, 12.0f, 0, "Output Trim", "dB"},
    {PD::kStepped, 0.0f, 1.0f, 0, "Transformer LF Extend", nullptr},
    {PD::kLinear, 0.0f, 200.0f, 0, "Transformer Shine", "%"},
    {PD::kLinear, 0.0f, 200.0f, 0, "Transformer Amount", "%"},
    {PD::kLinear, 0.0f, 100.0f, 0, "Transformer Mix", "%"},
};

constexpr float kLowCorners[5] = {95.0f, 158.0f, 250.0f, 410.0f, 410.0f};
constexpr float kHighCorners[5] = {3300.0f, 4800.0f, 6300.0f, 7800.0f, 7800.0f};
constexpr float kHighPassHz[4] = {0.0f, 24.0f, 34.0f, 44.0f};

/** The corner a 0..3 position selects between the table's neighbouring entries. */
float interpolateCorner(const float (&table)[5], float position)
{
    const int i = std::clamp(static_cast<int>(position), 0, 3);
    const float r = position - static_cast<float>(i);
    return (1.0f - r) * table[i] + r * table[i + 1];
}

bool isOn(float value)
{
    return value > 0.5f;
}
} // namespace

TTSSLfusion::TTSSLfusion() : TableModel(kParameters, kParameterCount, model_class::kDefaultClass)
{
    inputTrim.setDb(0.0f);
    outputTrim.setDb(0.0f);
    driveDb.setValue(0.0f);
    driveMix.setValue(1.0f);
    amount.setValue(1.0f);
    transformerMix.setValue(1.0f);
    for (auto& o : oversamplers)
        o.setFactor(4);

    core.useExponentialMode();
    core.slope = -3.8f;
    core.threshold = std::pow(10.0f, -0.45f);
    core.thresholdDb = -9.0f;
    core.detectorHighpassHz = 110.0f;

    prepare(44100.0f, 2, 2);
    reset();
}

std::unique_ptr<TEffect> TTSSLfusion::create()
{
    return std::make_unique<TTSSLfusion>();
}

const ParameterDescriptor* TTSSLfusion::parameterTable()
{
    return kParameters;
}

void TTSSLfusion::reset()
{
    for (int c = 0; c < kMaxChannels; ++c)
    {
        highPassBiquad[c].reset();
        highPassFirst[c].reset();
        preEmphasis[c].reset();
        deEmphasis[c].reset();
        driveHighpass[c].reset();
        oversamplers[c].reset();
        violetLow[c].reset();
        violetHigh[c].reset();
        crossover[c].reset();
        lowShelfBoost[c].reset();
        lowShelfCut[c].reset();
        transformerHighpass[c].reset();
        shineShelf[c].reset();
        topEnd[c].reset();
        outputMeters[c].reset();
    }
    shuffleLowpass.reset();
    core.reset();
    core.useExponentialMode(); // the state's floor, so silent blocks leave it as it is
    gainReductionDb = 0.0f;
    driveActivity = 0.0f;
    driveLedHold = 0.0f;
}

void TTSSLfusion::prepare(float newSampleRate, int numInputs, int)
{
    sampleRate = newSampleRate;
    numChannels = std::clamp(numInputs, 1, kMaxChannels);
    const float oversampledRate = 4.0f * sampleRate;
    for (int c = 0; c < kMaxChannels; ++c)
    {
        for (BiquadSection* s :
             {&highPassBiquad[c], &violetLow[c], &violetHigh[c], &lowShelfBoost[c], &lowShelfCut[c]})
            s->setSampleRate(sampleRate);
        for (FirstOrderSection* s :
             {&highPassFirst[c], &crossover[c], &transformerHighpass[c], &shineShelf[c], &topEnd[c]})
            s->sampleRate = sampleRate;
        for (FirstOrderSection* s : {&preEmphasis[c], &deEmphasis[c], &driveHighpass[c]})
            s->sampleRate = oversampledRate;
        outputMeters[c].setSampleRate(sampleRate);
    }
    shuffleLowpass.sampleRate = sampleRate;
    core.setSampleRate(sampleRate, numChannels);
    updateCompressorTiming_();

    transformerClipper.configure(1, 2.0f, -2.0f, 0.9f, -0.9f);
    designLowShelf(lowShelfBoost[0], 12.0f, 80.0f, 0.55f, 0.55f);
    designLowShelf(lowShelfCut[0], -12.0f, 80.0f, 0.55f, 0.55f);
    designFirstOrderHighpass(transformerHighpass[0], 22.0f);
    lowShelfBoost[1].copySettings(lowShelfBoost[0]);
    lowShelfCut[1].copySettings(lowShelfCut[0]);
    transformerHighpass[1].copySettings(transformerHighpass[0]);

    updateHighPass_();
    updateDensity_();
    updateVioletEq_();
    updateShuffle_();
    updateHfCompressor_();
    updateShine_();
}

float TTSSLfusion::applyRow(int index, float value, float position)
{
    switch (index)
    {
    case kInputTrim:
        inputTrim.setDb(value);
        break;
    case kHighPass:
        highPassMode = static_cast<int>(value);
        updateHighPass_();
        break;
    case kFat:
        fat = isOn(value);
        updateHighPass_();
        break;
    case kVintageDriveOn:
    {
        const bool on = isOn(value);
        if (driveOn && !on)
            for (int c = 0; c < kMaxChannels; ++c)
            {
                preEmphasis[c].reset();
                deEmphasis[c].reset();
                driveHighpass[c].reset();
            }
        driveOn = on;
        break;
    }
    case kDrive:
        driveDb.setValue(14.0f * position);
        break;
    case kDensity:
        density = position;
        updateDensity_();
        break;
    case kDriveMix:
        driveMix.setValue(position);
        break;
    case kVioletEqOn:
    {
        const bool on = isOn(value);
        if (violetEqOn && !on)
            for (int c = 0; c < kMaxChannels; ++c)
            {
                violetLow[c].reset();
                violetHigh[c].reset();
            }
        violetEqOn = on;
        break;
    }
    case kLowFreq:
        lowFreq = value;
        updateVioletEq_();
        break;
    case kLowGain:
        lowGain = value;
        updateVioletEq_();
        break;
    case kHighFreq:
        highFreq = value;
        updateVioletEq_();
        break;
    case kHighGain:
        highGain = value;
        updateVioletEq_();
        break;
    case kHfComprOn:
        hfCompressorOn = isOn(value);
        break;
    case kThreshold:
        threshold = value;
        updateHfCompressor_();
        break;
    case kXOver:
        crossoverHz = value;
        updateHfCompressor_();
        break;
    case kStereoOn:
    {
        const bool on = isOn(value);
        if (stereoOn && !on)
            shuffleLowpass.reset();
        stereoOn = on;
        break;
    }
    case kShuffle:
        shuffleHz = value;
        updateShuffle_();
        break;
    case kSpace:
        spaceDb = value;
        updateShuffle_();
        break;
    case kWidth:
        widthDb = value;
        updateShuffle_();
        break;
    case kTransformerOn:
        transformerOn = isOn(value);
        break;
    case kOutputTrim:
        outputTrim.setDb(value);
        break;
    case kTransformerLfExtend:
        lfExtend = isOn(value);
        break;
    case kTransformerShine:
        shine = value / 100.0f;
        updateShine_();
        break;
    case kTransformerAmount:
        amount.setValue(value / 100.0f);
        updateShine_();
        break;
    case kTransformerMix:
        transformerMix.setValue(position);
        break;
    default:
        break;
    }
    return position;
}

void TTSSLfusion::updateHighPass_() noexcept
{
    const int mode = std::clamp(highPassMode, 0, 3);
    if (mode == 0)
    {
        highPassBiquad[0].setIdentity();
        highPassFirst[0].setIdentity();
    }
    else
    {
        const float f = kHighPassHz[mode];
        highPassBiquad[0].designHighpass(f, fat ? 0.5263158f : 1.4285714f);
        designFirstOrderHighpass(highPassFirst[0], 0.9f * f);
    }
    highPassBiquad[1].copySettings(highPassBiquad[0]);
    highPassFirst[1].copySettings(highPassFirst[0]);
}

void TTSSLfusion::updateDensity_() noexcept
{
    const float n = density;
    const float s = 0.8f - 0.7f * std::sqrt(n);
    const float m = (0.2f - 0.2f * n - 1.0f) * 0.7f;
    driveClipper.configure(1, 0.7f, m, 0.7f * s, m * s);
    designFirstOrderHighShelf(preEmphasis[0], 8000.0f, decibelsToGain(n / 10.0f * 5.0f));
    designFirstOrderHighShelf(deEmphasis[0], 8000.0f, decibelsToGain(-0.5f - n / 10.0f * 6.0f));
    designFirstOrderHighpass(driveHighpass[0], 18.0f);
    preEmphasis[1].copySettings(preEmphasis[0]);
    deEmphasis[1].copySettings(deEmphasis[0]);
    driveHighpass[1].copySettings(driveHighpass[0]);
}

void TTSSLfusion::updateVioletEq_() noexcept
{
    const float lowCorner =
        0.355f * interpolateCorner(kLowCorners, lowFreq) * decibelsToGain(std::fabs(lowGain));
    designLowShelf(violetLow[0], lowGain, lowCorner, 0.5f, 0.5f);
    const float highCorner =
        2.82f * interpolateCorner(kHighCorners, highFreq) / decibelsToGain(std::fabs(highGain));
    designHighShelf(violetHigh[0], highGain, highCorner, 0.5f, 0.5f);
    violetLow[1].copySettings(violetLow[0]);
    violetHigh[1].copySettings(violetHigh[0]);
}

void TTSSLfusion::updateShuffle_() noexcept
{
    shuffleLowpass.designLowpass(shuffleHz / std::pow(10.0f, spaceDb / 40.0f));
}

void TTSSLfusion::updateHfCompressor_() noexcept
{
    designFirstOrderHighpass(crossover[0], 0.4f * crossoverHz);
    crossover[1].copySettings(crossover[0]);
    const float x = threshold - 14.5f;
    core.inputGain.target = decibelsToGain(-x);
    core.outputGain.target = decibelsToGain(x);
    if (!coreGainsRunning)
    {
        core.inputGain.current = core.inputGain.target;
        core.outputGain.current = core.outputGain.target;
    }
}

void TTSSLfusion::updateCompressorTiming_() noexcept
{
    // Attack 0.5 ms and release 100 ms (time to fall by 2 decades) at the rate in use.
    core.attack = std::pow(10.0f, -2.0f / (0.0005f * sampleRate));
    core.release = std::pow(10.0f, -2.0f / (0.1f * sampleRate));
    core.gainSmoother.designLowpass(6280.0f);
    core.setSidechainHighpass();
}

void TTSSLfusion::updateShine_() noexcept
{
    const float s = std::min(2.8f, amount.value() * shine);
    designFirstOrderHighShelf(shineShelf[0], 15100.0f, decibelsToGain(2.5f * s));
    const float g = decibelsToGain(-1.25f * s);
    const float fc = std::min(0.495f * sampleRate, 19000.0f);
    const float w = 2.0f * sampleRate * std::tan(static_cast<float>(M_PI) * fc / sampleRate);
    topEnd[0].designFromAnalog(g, g * w, 1.0f, g * w);
    shineShelf[1].copySettings(shineShelf[0]);
    topEnd[1].copySettings(topEnd[0]);
}

void TTSSLfusion::process(SampleBlock* outputs, SampleBlock* inputs, int)
{
    if (enabled == 0)
    {
        decayOutputMeters();
        for (int c = 0; c < numChannels; ++c)
            oversamplers[c].restoreTail(outputs[c], inputs[c]);
        return;
    }
    processFront(outputs, inputs);
    processBack(outputs);
}

void TTSSLfusion::processFront(SampleBlock* outputs, const SampleBlock* inputs) noexcept
{
    const float gi = inputTrim.smoothTowards() * kOperatingLevel;
    for (int c = 0; c < numChannels; ++c)
        blockScaleInto(outputs[c].data(), inputs[c].data(), gi);

    if (highPassMode > 0)
        for (int c = 0; c < numChannels; ++c)
        {
            highPassBiquad[c].processBlock(outputs[c]);
            highPassFirst[c].processBlock(outputs[c]);
            outputs[c] += denormalNoiseBlock; // a held DC input would let the tail decay into denormals
        }

    processDrive_(outputs);

    if (violetEqOn)
        for (int c = 0; c < numChannels; ++c)
        {
            violetLow[c].processBlock(outputs[c]);
            violetHigh[c].processBlock(outputs[c]);
        }

    if (hfCompressorOn)
        processHfCompressor_(outputs);

    if (outputTrimInFront)
        applyOutputTrim_(outputs, outputTrim.smoothTowards(), 1.0f / kOperatingLevel);
}

void TTSSLfusion::processDrive_(SampleBlock* blocks) noexcept
{
    const float e = driveDb.smoothTowards();
    const float preGain = decibelsToGain(e);
    const float postGain = decibelsToGain(-0.75f * e);
    if (driveOn)
    {
        const float m = driveMix.smoothTowards();
        constexpr int n = 4 * kBlockSize;
        for (int c = 0; c < numChannels; ++c)
        {
            oversamplers[c].upsample(oversampled, blocks[c]);
            std::copy(oversampled, oversampled + n, oversampledDry);
            for (int i = 0; i < n; i += kBlockSize)
                preEmphasis[c].processBlock(oversampled + i);
            for (int i = 0; i < n; ++i)
                oversampled[i] *= preGain;
            driveClipper.process(oversampled, n);
            if (c == 0)
            {
                float largest = 0.0f;
                for (int i = 0; i < n; ++i)
                    largest = std::max(largest, oversampled[i] * oversampled[i]);
                driveActivity += 0.1f * largest;
            }
            for (int i = 0; i < n; ++i)
            {
                const float x = oversampled[i];
                oversampled[i] = (x - 0.02f * x * x) * postGain;
            }
            for (int i = 0; i < n; i += kBlockSize)
            {
                deEmphasis[c].processBlock(oversampled + i);
                driveHighpass[c].processBlock(oversampled + i);
            }
            if (m < 0.9999f)
                for (int i = 0; i < n; ++i)
                    oversampled[i] = oversampledDry[i] * (1.0f - m) + m * oversampled[i];
            oversamplers[c].downsample(blocks[c], oversampled);
            blocks[c] += denormalNoiseBlock;
        }
    }
    else
    {
        for (int c = 0; c < numChannels; ++c)
            oversamplers[c].restoreTail(blocks[c], blocks[c]);
    }
    driveActivity *= 0.99f;
    if (driveActivity < 1e-8f)
        driveActivity = 0.0f;
}

void TTSSLfusion::processHfCompressor_(SampleBlock* blocks) noexcept
{
    SampleBlock high[kMaxChannels];
    for (int c = 0; c < numChannels; ++c)
    {
        crossover[c].process(high[c], blocks[c]);
        blocks[c] -= high[c];
    }
    core.process(high, high, 0);
    coreGainsRunning = true;
    gainReductionDb *= 0.996f;
    gainReductionDb = std::min(gainReductionDb, core.levelDb());
    for (int c = 0; c < numChannels; ++c)
        blocks[c] += high[c];
}

void TTSSLfusion::processBack(SampleBlock* blocks) noexcept
{
    const float a = amount.smoothTowards();
    const float mix = transformerMix.smoothTowards();
    const float e = 0.9f * a + 0.1f;

    if (transformerOn)
        for (int c = 0; c < numChannels; ++c)
        {
            SampleBlock& x = blocks[c];
            const SampleBlock dry = x;
            x *= e;
            if (!lfExtend)
            {
                lowShelfBoost[c].processBlock(x);
                transformerClipper.process(x);
                lowShelfCut[c].processBlock(x);
                transformerHighpass[c].processBlock(x);
                x += denormalNoiseBlock;
            }
            else
            {
                SampleBlock boosted;
                lowShelfBoost[c].process(boosted, x);
                SampleBlock residue = boosted;
                transformerClipper.process(residue);
                residue -= boosted;
                transformerHighpass[c].processBlock(residue);
                lowShelfCut[c].processBlock(residue);
                x += residue;
                x += denormalNoiseBlock;
            }
            shineShelf[c].processBlock(x);
            topEnd[c].processBlock(x);
            x *= mix / e;
            blockMultiplyAdd(x.data(), dry.data(), 1.0f - mix);
        }

    float levelFactor = 1.0f;
    if (stereoOn && numChannels >= 2)
    {
        SampleBlock mid, side, low;
        blockAddInto(mid.data(), blocks[0].data(), blocks[1].data());
        blockSubtractInto(side.data(), blocks[0].data(), blocks[1].data());
        shuffleLowpass.process(low, side);
        low *= std::pow(10.0f, spaceDb / 20.0f) - 1.0f;
        side *= decibelsToGain(widthDb);
        side += low;
        blockAddInto(blocks[0].data(), mid.data(), side.data());
        blockSubtractInto(blocks[1].data(), mid.data(), side.data());
        levelFactor = 0.5f;
    }

    if (!outputTrimInFront)
        applyOutputTrim_(blocks, outputTrim.smoothTowards() * levelFactor / kOperatingLevel, 1.0f);
}

void TTSSLfusion::applyOutputTrim_(SampleBlock* blocks, float gain, float meterGain) noexcept
{
    for (int c = 0; c < numChannels; ++c)
    {
        blocks[c] *= gain;
        outputMeters[c].processBlock(blocks[c], meterGain);
    }
}

void TTSSLfusion::decayOutputMeters() noexcept
{
    for (auto& meter : outputMeters)
        meter.decay();
}

float TTSSLfusion::getMeterValue(int index)
{
    switch (index)
    {
    case kLeftOutputMeter:
        return outputMeters[0].levelDb();
    case kRightOutputMeter:
        return outputMeters[1].levelDb();
    case kHfGainReductionMeter:
    {
        const float shown = std::min(0.0f, gainReductionDb + 0.2f);
        gainReductionDb *= 0.96f;
        return shown;
    }
    case kDriveLedMeter:
    {
        const float c = std::pow(std::min(1.0f, 3.0f * std::max(0.0f, driveActivity - 0.2f)), 2.0f);
        driveLedHold *= 0.75f;
        driveLedHold = std::max(driveLedHold, c);
        return driveLedHold;
    }
    default:
        return 0.0f;
    }
}

float TTSSLfusion::getCombinedMeterValue()
{
    return gainReductionDb;
}

void TTSSLfusion::setPower(int on)
{
    enabled = on;
}
