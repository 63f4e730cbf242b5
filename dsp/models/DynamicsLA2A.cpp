/*
 * Compresses one or two channels, either as left and right through one shared stage or as mid and
 * side through two stages with their own controls, and blends the result with the uncompressed
 * signal. Parameter changes are pushed straight into the stages and gains. process() scales
 * channels and keys by the input level, runs corePass_() inside the oversampler, aligns the dry
 * copy and mixes. The stages and the meters work at the oversampled rate, so a new factor has to
 * be followed by prepare().
 */
#include "dsp/models/DynamicsLA2A.h"

#include "dsp/maths/Decibels.h"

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
} // namespace

// Linear below 0.1, so that 0 is true silence, and from there on 28 dB per unit. The pieces meet
// at about 0.707 (-3 dB); 0.5 gives 8.2 dB, a factor of 2.57, and 1 gives 22.2 dB.
float DynamicsLA2A::gainLaw(float normalised)
{
    return normalised < 0.1f ? 7.07f * normalised : std::pow(10.0f, (28.0f * normalised - 5.8f) / 20.0f);
}

DynamicsLA2A::DynamicsLA2A() : TableModel(kParameters, kParameterCount)
{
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
    meters.setMode(0);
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
    // The meters are not cleared here; process() resets them itself after a non-finite block.
    channels.reset();
    oversampling.reset();
}

void DynamicsLA2A::prepare(float newSampleRate, int numInputs, int)
{
    sampleRate = newSampleRate;
    // The stages and meters are called from corePass_() and see the oversampled signal: a factor
    // of 2 turns 44100 into 88200 Hz. The member sampleRate keeps the base rate.
    const float rate = sampleRate * static_cast<float>(oversampling.factor());
    channels.prepare(rate, numInputs);
    meters.setSampleRate(rate);
}

int DynamicsLA2A::reportedLatency()
{
    return oversampling.latencySamples();
}

float DynamicsLA2A::applyRow(int index, float value, float normalised)
{
    switch (index)
    {
    case kGain:
        // The main stage serves left/right mode and the mid stage mid-side mode. Both take the
        // value, so switching the mode keeps the setting.
        channels.main().setOutputGain(gainLaw(normalised));
        channels.mid().setOutputGain(gainLaw(normalised));
        break;
    case kSideGain:
        channels.side().setOutputGain(gainLaw(normalised));
        break;
    case kPeakReduction:
        channels.main().setPeakReduction(normalised);
        channels.mid().setPeakReduction(normalised);
        break;
    case kSidePeakReduction:
        channels.side().setPeakReduction(normalised);
        break;
    case kCompLimit:
        channels.main().setCompLimit(static_cast<int>(value));
        channels.mid().setCompLimit(static_cast<int>(value));
        break;
    case kSideCompLimit:
        channels.side().setCompLimit(static_cast<int>(value));
        break;
    case kModel:
        for (OptoChannel& c : channels)
            c.setModel(static_cast<int>(value));
        break;
    case kInLevel:
        inputLevel.setImmediate(decibelsToGain(value));
        break;
    case kMidSideMode:
        channels.midSide = value > 0.5f;
        break;
    case kSidechain:
        // The row is inverted: 480 Hz gives 0, 120 Hz gives 0.75 and 0 Hz gives 1.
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
        meters.setCalibration(value);
        break;
    case kMeterCeiling:
        meters.setCeiling(value);
        break;
    case kHarmonics:
    {
        // The bottom of the range, below about -14.97 dB, drops to 0.02 instead of continuing at
        // about 0.178. The main stage gets no drive because corePass_() uses the mid and side
        // stages for harmonics in both modes.
        const float drive = normalised < 0.001f ? 0.02f : decibelsToGain(value);
        channels.mid().setHarmonicsDrive(drive);
        channels.side().setHarmonicsDrive(drive);
        break;
    }
    case kMidSolo:
        channels.midSolo = value > 0.5f;
        updateSolos_();
        break;
    case kSideSolo:
        channels.sideSolo = value > 0.5f;
        updateSolos_();
        break;
    case kOversampling:
        // The factor must change first, because prepare() reads it. Passing the stored base rate
        // keeps repeated changes from multiplying the rate.
        oversampling.setFactorFromRow(value);
        prepare(sampleRate, channels.numChannels, channels.numChannels);
        break;
    case kTimeConstantModifier:
        // The range -1 to 1 maps to multipliers from 0.25 to 4, with 1 in the middle.
        for (OptoChannel& c : channels)
            c.setTimeConstantMultiplier(std::pow(2.0f, 2.0f * value));
        break;
    default:
        break;
    }
    return normalised;
}

// Both solo rows end here after setting their flag. Both factors are pushed each time, so neither
// stage keeps one computed from the old flags.
void DynamicsLA2A::updateSolos_() noexcept
{
    channels.mid().setSoloFactor(channels.midSoloFactor());
    channels.side().setSoloFactor(channels.sideSoloFactor());
}

void DynamicsLA2A::corePass_(SampleBlock* outputs, SampleBlock* inputs, int extraInputs) noexcept
{
    // inputs: the channels, then the keys
    const int numChannels = channels.numChannels;
    SampleBlock work[kMaxInputs];
    // The harmonics work on copies and run before any mid-side split, so the mid stage colours the
    // first channel and the side stage the second, whichever mode is active.
    work[0] = inputs[0];
    channels.mid().applyHarmonics(work[0]);
    if (numChannels > 1)
    {
        work[1] = inputs[1];
        channels.side().applyHarmonics(work[1]);
    }

    // This branch reads work[1] and writes outputs[1], so it must be taken with two channels only;
    // the keys then start at inputs + 2.
    if (channels.runsMidSide())
    {
        SampleBlock mid, side;
        splitMidSide(work[0], work[1], mid, side, 2.0f);
        meters.input[0].processBlock(mid);
        meters.input[1].processBlock(side);
        SampleBlock midKey, sideKey;
        midSideKeys(inputs + 2, extraInputs, mid, side, midKey, sideKey, 2.0f);
        SampleBlock wetMid, wetSide;
        channels.mid().process(&wetMid, &mid, midKey, midKey);
        channels.side().process(&wetSide, &side, sideKey, sideKey);
        // Scaled ahead of the meter, so the side output meter shows the level that enters the sums
        // below.
        blockScale(wetSide, 0.25f);
        meters.output[0].processBlock(wetMid);
        meters.output[1].processBlock(wetSide);
        // Back to left and right: a mid of 0.5 and a side of 0.1 give 0.6 and 0.4.
        outputs[0] = wetMid + wetSide;
        outputs[1] = wetMid - wetSide;
        return;
    }

    // Keys go behind the channels, the layout leftRightKey() is handed, and take no harmonics.
    for (int i = 0; i < extraInputs; ++i)
        work[numChannels + i] = inputs[numChannels + i];
    meters.input[0].processBlock(work[0]);
    if (numChannels > 1)
        meters.input[1].processBlock(work[1]);
    channels.main().process(outputs, work, channels.leftRightKey(work, extraInputs, 0),
                            channels.leftRightKey(work, extraInputs, 1));
    for (int c = 0; c < numChannels; ++c)
        meters.output[c].processBlock(outputs[c]);
}

void DynamicsLA2A::process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs)
{
    // The gains advance before the power check, so they keep moving towards their targets while
    // the unit is off.
    const float in = inputLevel.smoothTowards();
    const float out = outputLevel.smoothTowards();
    const float p = parallel.smoothTowards();
    const int numChannels = channels.numChannels;

    if (enabled == 0)
    {
        meters.decayBlock(numChannels);
        oversampling.passThrough(outputs, inputs, numChannels);
        return;
    }

    // At most two keys are used, and a negative count becomes 0, which bounds the blocks written
    // to bank and work.
    const int extras = std::clamp(extraInputs, 0, 2);
    const int count = numChannels + extras;
    SampleBlock bank[kMaxInputs];
    // Keys are scaled along with the channels, so In Level shifts the detector signal as well as
    // the audio.
    for (int i = 0; i < count; ++i)
        blockScaleInto(bank[i], inputs[i], in);

    SampleBlock wet[2];
    oversampling.run(wet, bank, count, numChannels,
                     [&](SampleBlock* coreOut, SampleBlock* coreIn) { corePass_(coreOut, coreIn, extras); });
    // The dry blocks have to line up with the oversampled wet ones, or the blend would
    // comb-filter.
    for (int c = 0; c < numChannels; ++c)
        oversampling.alignLatency(c, bank[c]);

    double sum = 0.0;
    for (int c = 0; c < numChannels; ++c)
    {
        for (int n = 0; n < kBlockSize; ++n)
            outputs[c][n] = (1.0f - p) * out * bank[c][n] + p * out * wet[c][n];
        sum += blockSumOfSquares(outputs[c]);
    }
    // Squares cannot cancel, so one NaN or infinite sample shows in the sum. The stages are asked
    // as well, since bad state may not have reached the output yet. A failure silences all
    // channels, because they share stages.
    const bool finite = std::isfinite(sum) && channels.main().isFinite() && channels.mid().isFinite() &&
                        channels.side().isFinite();
    if (!finite)
    {
        // A non-finite input must not stay in the cells, filters or meters.
        reset();
        meters.reset();
        for (int c = 0; c < numChannels; ++c)
            outputs[c].fill(SampleBlock::kFillZeros);
    }
}

float DynamicsLA2A::getMeterValue(int index)
{
    if (isShared(index))
        return readShared(index, channels, meters);
    switch (index)
    {
    case kHarmonicsMeter:
        // The mid stage's reading belongs to the first channel and the side stage's to the second,
        // even in mid-side mode.
        return channels.mid().readHarmonicsDb();
    case kSideHarmonicsMeter:
        return channels.side().readHarmonicsDb();
    default:
        return 0.0f;
    }
}

void DynamicsLA2A::setPower(int on)
{
    // Only the flag changes; the stages keep their state, and process() reads the flag at the next
    // block.
    enabled = on;
}

void DynamicsLA2A::decayMeters(int elapsedMilliseconds)
{
    meters.decayFor(elapsedMilliseconds);
}
