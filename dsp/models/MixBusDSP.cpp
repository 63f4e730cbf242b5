/*
 * Colours one or two channels like a console strip or bus, then leaks a little of each channel
 * into the other. Parameter changes arrive through applyRow, which stores them and, where they
 * shape a filter, clipper or the crosstalk, calls rebuild_ to derive the coefficients again.
 * process uses those coefficients with two gains smoothed once a block, running each channel
 * through its whole chain before the crosstalk step mixes the finished outputs. prepare must be
 * called with the true sample rate before audio runs, since the designs depend on it.
 */
#include "dsp/models/MixBusDSP.h"

#include "dsp/filters/FilterDesigns.h"
#include "dsp/maths/Decibels.h"
#include "dsp/models/ModelInfo.h"

#include <algorithm>
#include <cmath>

namespace
{
using PD = ParameterDescriptor;

const ParameterDescriptor kParameters[MixBusDSP::kParameterCount] = {
    {PD::kStepped, 0.0f, 2.0f, 0, "Console model", nullptr},
    {PD::kLinear, -6.0f, 6.0f, 0, "Input Trim", "dB"},
    {PD::kLinear, -6.0f, 6.0f, 0, "Mix Level", "dB"},
    {PD::kStepped, 0.0f, 1.0f, 0, "Tolerance On/Off", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "VU/PPM", nullptr},
    {PD::kStepped, 0.0f, 15.0f, 0, "Instance count", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Power", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Channel/Bus", nullptr},
    {PD::kLinear, -36.0f, 0.0f, 0, "Meter calibration", "dB"},
    {PD::kLinear, 0.0f, 24.0f, 0, "Fondo scala meter", "dB"},
};

// Component tolerances T1..T4; the first channel uses row n, the second row n + 1.
const float kTolerances[MixBusDSP::kInstances + 1][4] = {
    {1.0f, 1.0f, 1.0f, 1.0f},
    {1.01f, 0.99f, 1.04f, 1.02f},
    {0.96f, 0.98f, 1.02f, 1.01f},
    {0.9634f, 0.9721f, 0.9844f, 1.0179f},
    {0.9628f, 0.9653f, 1.0146f, 0.9856f},
    {1.0274f, 0.9857f, 0.964f, 0.9876f},
    {0.9624f, 0.9794f, 1.0372f, 1.027f},
    {0.9634f, 0.9805f, 1.0049f, 1.0305f},
    {1.0012f, 1.0086f, 1.0095f, 1.0001f},
    {0.976f, 0.9876f, 0.9788f, 0.9632f},
    {1.0286f, 1.0263f, 0.9764f, 1.0128f},
    {1.0063f, 0.9835f, 1.0251f, 0.9932f},
    {0.9667f, 1.0375f, 1.0008f, 1.0221f},
    {0.9766f, 1.0178f, 1.0044f, 0.9799f},
    {0.9632f, 1.0363f, 0.9883f, 1.0196f},
    {0.9875f, 1.0322f, 0.9833f, 0.9995f},
    {1.0371f, 0.9741f, 0.9796f, 0.9841f},
};
// Stands in for a table row when tolerance is off. Row 0 holds the same values, so with tolerance
// on, instance 0 alters the second channel only.
const float kNoTolerance[4] = {1.0f, 1.0f, 1.0f, 1.0f};

constexpr float kSummingLowpassHz = 3.0f;
constexpr float kLowCutHz = 13.0f;
constexpr float kCrosstalkEcho = 0.4f;
constexpr float kCrosstalkEchoSeconds = 0.002f;

struct ConsoleVoicing
{
    float drive;
    float emphasisHz; // 0: no emphasis
    float emphasisGain;
    float outputUpper; // divided by d
    float channelLimit;
    float crosstalkHz;
    float crosstalkBusExponent;
    float crosstalkChannelExponent;
};
const ConsoleVoicing kVoicings[3] = {
    {4.0f, 0.0f, 1.0f, 3.4f, 1.52f, 100.0f, -2.7f, -3.6f},
    {1.0f, 2700.0f, 2.0f, 2.4f, 1.42f, 4000.0f, -1.8f, -3.0f},
    {8.0f, 3700.0f, 1.3f, 2.8f, 1.42f, 1500.0f, -1.5f, -2.7f},
};
} // namespace

MixBusDSP::MixBusDSP() : TableModel(kParameters, kParameterCount, model_class::kTapeConsoleModulationClass)
{
    inputTrim.setValue(1.0f);
    mixLevel.setValue(1.0f);
    for (auto& m : meters)
        m.setMode(0);
    summingClipper.configure(0, 0.35f, -0.35f, 0.0f, 0.0f);
    for (auto& d : crosstalkDelays)
        d.clear();
    setParameter(kConsoleModel, 0.0f, false);
    // Builds a first set of coefficients at a nominal rate of 1; they do not fit audio until
    // prepare runs again with the real rate.
    prepare(1.0f, 2, 2);
}

std::unique_ptr<TEffect> MixBusDSP::create()
{
    return std::make_unique<MixBusDSP>();
}

const ParameterDescriptor* MixBusDSP::parameterTable()
{
    return kParameters;
}

void MixBusDSP::reset()
{
    // Covers unused channels too, so no old state waits there if the channel count grows later.
    // Parameters and smoothed gains are left alone.
    for (int c = 0; c < kMaxChannels; ++c)
    {
        summingLowpasses[c].reset();
        meters[c].reset();
        emphasis[c].reset();
        deEmphasis[c].reset();
        tone[c].reset();
        highTolerance[c].reset();
        lowCutA[c].reset();
        lowCutB[c].reset();
        crosstalkHighpass[c].reset();
        crosstalkDelays[c].clear();
    }
}

void MixBusDSP::prepare(float newSampleRate, int numInputs, int)
{
    sampleRate = newSampleRate;
    numChannels = std::clamp(numInputs, 1, kMaxChannels);
    for (int c = 0; c < kMaxChannels; ++c)
    {
        summingLowpasses[c].setSampleRate(sampleRate);
        for (BiquadSection* s : {&tone[c], &highTolerance[c]})
            s->setSampleRate(sampleRate);
        for (FirstOrderSection* s :
             {&emphasis[c], &deEmphasis[c], &lowCutA[c], &lowCutB[c], &crosstalkHighpass[c]})
            s->sampleRate = sampleRate;
        meters[c].setSampleRate(sampleRate);
    }
    // Must come last: the designs read the rates just stored in the sections.
    rebuild_();
}

float MixBusDSP::applyRow(int index, float value, float normalised)
{
    switch (index)
    {
    case kConsoleModel:
        if (static_cast<int>(value) != consoleModel)
        {
            consoleModel = static_cast<int>(value);
            rebuild_();
        }
        break;
    case kInputTrim:
        inputTrim.setDb(value);
        break;
    case kMixLevel:
        mixLevelDb = value;
        // The level acts in two ways: smoothed as a gain in process, and in dB in rebuild_, where
        // it sets the output clipper and the tolerance filter.
        mixLevel.setDb(value);
        rebuild_();
        break;
    case kTolerance:
        tolerance = value > 0.5f;
        rebuild_();
        break;
    case kMeterMode:
        for (auto& m : meters)
            m.setMode(value >= 0.5f ? 1 : 0);
        break;
    case kInstance:
        // The table's top value of 15 matters: the second channel reads row instance + 1, so 16 is
        // the last row needed.
        instance = static_cast<int>(value);
        rebuild_();
        break;
    case kPower:
        power = static_cast<int>(value);
        break;
    case kChannelBus:
        channelBus = static_cast<int>(value);
        rebuild_();
        break;
    case kMeterCalibration:
        for (auto& m : meters)
            m.setCalibration(value);
        break;
    case kMeterCeiling:
        for (auto& m : meters)
            m.setCeiling(value);
        break;
    default:
        break;
    }
    return normalised;
}

void MixBusDSP::rebuild_()
{
    const ConsoleVoicing& v = kVoicings[std::clamp(consoleModel, 0, 2)];
    const float c = decibelsToGain(mixLevelDb);
    // The clipper limit falls faster than the mix level rises. For model 0, a level of 0 dB gives
    // d = 1.51 and a limit of 2.25; +6 dB gives d = 4.57 and a limit of 0.74.
    const float d = decibelsToGain(1.6f * mixLevelDb + 3.6f);
    drive = v.drive;
    outputClipper.configure(2, v.outputUpper / d, -10.0f, 0.0f, -8.0f);

    for (int ch = 0; ch < kMaxChannels; ++ch)
    {
        const float* t = tolerance ? kTolerances[instance + ch] : kNoTolerance;
        const double w = 2.0 * M_PI * kSummingLowpassHz;
        summingLowpasses[ch].designBilinear(0.0, 0.0, w * w, 1.0, w, w * w);
        if (v.emphasisHz > 0.0f)
        {
            designFirstOrderHighShelf(emphasis[ch], v.emphasisHz * t[0], v.emphasisGain * t[1]);
            // Same corner and reciprocal gain as the emphasis, for example 2 and 1/2 in model 1,
            // so the clippers in between see boosted highs while the overall shelf gain is 1.
            designFirstOrderHighShelf(deEmphasis[ch], v.emphasisHz * t[0], 1.0f / (v.emphasisGain * t[1]));
        }
        else
        {
            emphasis[ch].setIdentity();
            deEmphasis[ch].setIdentity();
        }
        // Tolerance scales one limit only, making the clipping asymmetric: model 0 with t[2] =
        // 1.04 gives 1.58 against -1.52.
        channelClippers[ch].configure(0, v.channelLimit * t[2], -v.channelLimit, 0.0f, 0.0f);
        if (consoleModel == 0)
            designBandShelf(tone[ch], 150.0f, std::pow(10.0f, 0.015f), 3000.0f, std::pow(10.0f, -0.03f));
        else if (consoleModel == 1)
            designPeak(tone[ch], 0.7f * t[2], 4000.0f * t[3], 0.4f * t[1]);
        else
            tone[ch].setIdentity();
        designFirstOrderHighpass(crosstalkHighpass[ch], v.crosstalkHz * t[1]);
        designFirstOrderHighpass(lowCutA[ch], kLowCutHz);
        designFirstOrderHighpass(lowCutB[ch], kLowCutHz);

        // Zero without tolerance. With t[1] = 0.99 at a 0 dB mix level it is -0.8, which the shelf
        // branch below stretches to -2 and the peak branch would shrink to -0.48.
        const float x = (t[1] - 1.0f) * 80.0f * c;
        // The cap keeps the tangent below its pole at half the sample rate; at 32 kHz it holds f
        // to 15840 Hz.
        const float f = std::min(0.495f * sampleRate, 19500.0f * t[2]);
        const float warped =
            std::tan(static_cast<float>(M_PI) * f / sampleRate) * sampleRate / static_cast<float>(M_PI);
        if (t[0] >= 1.0f)
            designHighShelf(highTolerance[ch], x < 0.0f ? 2.5f * x : x, warped, 1.0f, 1.0f);
        else
            designPeak(highTolerance[ch], x < 0.0f ? 0.6f * x : x, warped, 2.0f);
    }
    // One gain serves both directions, so it takes the first channel's tolerance.
    const float firstT3 = tolerance ? kTolerances[instance][2] : 1.0f;
    crosstalkGain =
        std::pow(10.0f, channelBus == 1 ? v.crosstalkBusExponent : v.crosstalkChannelExponent) * firstT3;
}

void MixBusDSP::process(SampleBlock* outputs, SampleBlock* inputs, int)
{
    // Both gains advance before the bypass test, so their smoothing carries on while the effect is
    // off.
    const float t = inputTrim.smoothTowards();
    const float m = mixLevel.smoothTowards();
    // A fifth of the mix level in dB: +6 dB adds 1.2 dB here.
    const float g = std::pow(m, 0.2f);

    if (power == 0 || enabled == 0)
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            meters[ch].decayBlock();
            blockCopy(outputs[ch], inputs[ch]);
        }
        return;
    }

    // As a bus the input trim has no effect, while the mix level still works through the
    // low-frequency path and the output clipper.
    const float channelGain = channelBus == 1 ? 1.0f : t * g;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        SampleBlock& out = outputs[ch];
        // A copy, because the unfiltered input is needed again for the sum below.
        SampleBlock low = inputs[ch];
        summingLowpasses[ch].processInPlace(low.data());
        // The negative sign makes the sum below subtract the lows, and the clipper bounds how much
        // can be taken away.
        low *= -drive * m;
        summingClipper.process(low);
        out = low + inputs[ch];
        out *= channelGain;
        // Metered after the gain but ahead of the clippers and filters, so the reading shows the
        // level driving them.
        meters[ch].processBlock(out);
        emphasis[ch].processBlock(out);
        outputClipper.process(out);
        tone[ch].processBlock(out);
        highTolerance[ch].processBlock(out);
        channelClippers[ch].process(out);
        lowCutA[ch].processBlock(out);
        lowCutB[ch].processBlock(out);
        out += denormalNoiseBlock; // a DC input leaves the high-passes decaying towards subnormals
        deEmphasis[ch].processBlock(out);
    }

    if (numChannels < 2 || crosstalkGain <= 0.0f)
        return;
    // The delay in whole samples, rounded down: 88 at 44.1 kHz.
    const int echoDelay = static_cast<int>(kCrosstalkEchoSeconds * sampleRate);
    SampleBlock fromFirst, fromSecond;
    // Both feeds are taken before either output changes; otherwise the second would carry back
    // part of the first channel's own signal.
    crosstalkHighpass[0].process(fromFirst, outputs[0]);
    crosstalkHighpass[1].process(fromSecond, outputs[1]);
    fromSecond *= -crosstalkGain;
    outputs[0] += fromSecond;
    crosstalkDelays[0].writeBlock(fromSecond);
    crosstalkDelays[0].readBlockFeedback(outputs[0], echoDelay, kCrosstalkEcho);
    fromFirst *= -crosstalkGain;
    outputs[1] += fromFirst;
    crosstalkDelays[1].writeBlock(fromFirst);
    crosstalkDelays[1].readBlockFeedback(outputs[1], echoDelay, kCrosstalkEcho);
}

float MixBusDSP::getMeterValue(int index)
{
    if (index != 0 && index != 1)
        return 0.0f;
    // In mono, index 1 reads the first channel's meter.
    return meters[index == 1 && numChannels == 2 ? 1 : 0].levelDb();
}

void MixBusDSP::decayMeters(int elapsedMilliseconds)
{
    for (auto& m : meters)
        m.decayFor(elapsedMilliseconds);
}
