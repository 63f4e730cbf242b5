/*
 * Runs one or two channels through a single feedback compressor core, adding the fixed settings,
 * the control mapping and a guard against non-finite signals. Rows reach the core through
 * applyRow, which writes its gains, slope and release coefficient directly, and prepare redoes
 * what depends on the sample rate. While switched off, process copies input to output; otherwise
 * it runs the core, then tests its state and output.
 */
#include "dsp/models/AltecCompr.h"

#include "dsp/filters/FilterDesigns.h"
#include "dsp/maths/Decibels.h"

#include <algorithm>
#include <cmath>

namespace
{
using PD = ParameterDescriptor;

const ParameterDescriptor kParameters[AltecCompr::kParameterCount] = {
    {PD::kLinear, 0.0f, 36.0f, 0, "Sustain", "dB"},
    {PD::kLogarithmic, 0.4f, 2.5f, 0, "Release", "sec"},
    {PD::kLinear, 0.0f, 10.0f, 0, "Ratio", nullptr},
    {PD::kLinear, -24.0f, 0.0f, 0, "Level", "dB"},
};

constexpr float kAttackSeconds = 0.02f;
constexpr float kGainSmootherHz = 157.0f;
} // namespace

AltecCompr::AltecCompr() : TableModel(kParameters, kParameterCount)
{
    // Every control starts from a defined value: release 1 s (the middle of its range), ratio 5.
    setParameter(kSustain, 0.0f, false);
    setParameter(kRelease, releaseSeconds, false);
    setParameter(kRatio, 5.0f, false);
    setParameter(kLevel, 0.0f, false);
    prepare(44100.0f, 2, 2);
    reset();
}

std::unique_ptr<TEffect> AltecCompr::create()
{
    return std::make_unique<AltecCompr>();
}

const ParameterDescriptor* AltecCompr::parameterTable()
{
    return kParameters;
}

void AltecCompr::reset()
{
    core_.reset();
}

void AltecCompr::prepare(float newSampleRate, int numInputs, int)
{
    sampleRate = newSampleRate;
    numChannels = std::clamp(numInputs, 1, 2);
    core_.setSampleRate(sampleRate, numChannels);
    core_.thresholdDb = kThresholdDb;
    core_.threshold = decibelsToGain(kThresholdDb);
    // The coefficient decays to 10^-2 over the attack time, so 20 ms is the time to settle within
    // 1 percent, unlike the e-folding release: at 44100 Hz that is 882 samples.
    core_.attack = std::pow(10.0f, -2.0f / (sampleRate * kAttackSeconds));
    designRelease_();
    core_.gainSmoother.designLowpass(kGainSmootherHz);
    core_.detectorHighpassHz = kKeyHighpassHz;
    core_.setSidechainHighpass();
    core_.useExponentialMode();
    core_.outputFilter[0].setSampleRate(sampleRate);
    designBandShelf(core_.outputFilter[0], 100.0f, 0.85f, 18000.0f, 0.85f);
    core_.outputFilter[1].copySettings(core_.outputFilter[0]);
}

float AltecCompr::applyRow(int index, float value, float normalised)
{
    switch (index)
    {
    case kSustain:
        setGain_(core_.inputGain, value);
        break;
    case kRelease:
        releaseSeconds = value;
        designRelease_();
        break;
    case kRatio:
        // Normalised 0 to 1 maps to a slope of -1 to -5; a control value of 5 is normalised 0.5
        // and gives -3.
        core_.slope = -(1.0f + 4.0f * normalised);
        break;
    case kLevel:
        setGain_(core_.outputGain, value);
        break;
    default:
        break;
    }
    return normalised;
}

void AltecCompr::setGain_(LevelCompressorCore::SmoothedGain& gain, float gainDb)
{
    gain.target = decibelsToGain(gainDb);
    // Before the first processed block there is no sound to protect, so the gain jumps to its
    // target. Later only the target moves, which avoids a step in the signal.
    if (!processed)
        gain.current = gain.target;
}

void AltecCompr::designRelease_()
{
    // An e-folding time in samples, recomputed at every rate so that the time holds in seconds.
    core_.release = std::pow(2.718f, -1.0f / (releaseSeconds * sampleRate));
}

bool AltecCompr::stateIsFinite_(const SampleBlock* outputs) const
{
    // Infinities and NaN survive addition, and opposite infinities give NaN, so testing one sum
    // covers the state and the whole block.
    float sum = core_.gainState + core_.detectorHighpass[0].y1 + core_.detectorHighpass[1].y1;
    for (int c = 0; c < numChannels; ++c)
        for (int n = 0; n < kBlockSize; ++n)
            sum += outputs[c][n];
    return std::isfinite(sum);
}

void AltecCompr::process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs)
{
    if (enabled == 0)
    {
        for (int c = 0; c < numChannels; ++c)
            blockCopy(outputs[c], inputs[c]);
        return;
    }
    processed = true;
    core_.process(outputs, inputs, extraInputs > 0 ? 1 : 0);
    if (!stateIsFinite_(outputs))
    {
        // A non-finite input must not stay in the loop or the filters.
        core_.reset();
        core_.useExponentialMode();
        for (int c = 0; c < numChannels; ++c)
            outputs[c].fill(SampleBlock::kFillZeros);
    }
}
