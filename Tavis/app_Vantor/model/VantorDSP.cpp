/*
 * Runs blocks of audio through one left/right compressor core, or through a mid and a side core,
 * then through an equaliser, a wet/dry mix and a harmonics stage. Settings enter through
 * applyParameter_, which hands them to the cores, the gains or the meters; a change of mode or
 * oversampling factor runs prepare again. process applies the input gain, splits the block into
 * kBlockSize slices at the raised rate when oversampling, and sends each slice through
 * processCores_. It then checks for non-finite values and publishes the readings as relaxed
 * atomics, from which getMeterValue reads without touching the detectors or cores.
 */
#include "Tavis/app_Vantor/model/VantorDSP.h"

#include "dsp/dynamics/LevelConversions.h"
#include "dsp/filters/FilterDesigns.h"
#include "dsp/maths/Decibels.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
using PD = ParameterDescriptor;

// The row order must match the Parameter indices, because setParameter picks the row and
// applyParameter_ the action by the same number. The two Compression rows run from 0 to 1 because
// their value is a knob position, which the core turns into a ratio.
const ParameterDescriptor kParameters[VantorDSP::kParameterCount] = {
    {PD::kLogarithmic, 0.01f, 3.0f, 0, "Threshold", "Volts"},
    {PD::kStepped, 0.0f, 1.0f, 0, "Overeasy", nullptr},
    {PD::kLinear, 0.0f, 1.0f, 0, "Compression", ":"},
    {PD::kLinear, -20.0f, 20.0f, 0, "Output Gain", "dB"},
    {PD::kLogarithmic, 0.01f, 3.0f, 0, "Side Threshold", "Volts"},
    {PD::kStepped, 0.0f, 1.0f, 0, "Side Overeasy", nullptr},
    {PD::kLinear, 0.0f, 1.0f, 0, "Side Compression", ":"},
    {PD::kLinear, -20.0f, 20.0f, 0, "Side Output Gain", "dB"},
    {PD::kStepped, 0.0f, 1.0f, 0, "Mode", nullptr},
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
};

// One LED is read through two meter indices, lit and unlit, so for a given state one of the pair
// returns 1 and the other 0.
float ledValue(bool on, bool wanted)
{
    return on == wanted ? 1.0f : 0.0f;
}
} // namespace

VantorDSP::VantorDSP()
{
    // With a parallel amount of 0 the wet factor is 0 and the dry factor is the output gain, so
    // the compressed signal stays out of the mix until kParallel is set.
    parallelAmount.setValue(0.0f);
    inputGain.setValue(1.0f);
    outputGain.setValue(1.0f);
    for (auto& o : oversamplers)
        o.setFactor(2);
    for (auto& buffer : oversampleBuffers)
        std::fill(std::begin(buffer), std::end(buffer), 0.0f);

    prepare(44100.0f, 2, 2);
    // Called explicitly because prepare resets only when the sample rate differs from the stored
    // one.
    reset();
    inputMeterA.setMode(0);
    inputMeterB.setMode(0);
    outputMeterA.setMode(0);
    outputMeterB.setMode(0);
    updateSolos_();
    // Gives the published readings valid values before the first block is processed.
    publishMeters_();
}

std::unique_ptr<VantorDSP> VantorDSP::create()
{
    return std::make_unique<VantorDSP>();
}

const ParameterDescriptor* VantorDSP::parameterTable()
{
    return kParameters;
}

// Clears signal history and leaves the settings alone. A core's neutral gain is 0 in log units but
// 1 in linear ones, so its revision mode must be set before this runs. The four level meters are
// not included; recoverFromNonFiniteState_ resets those itself.
void VantorDSP::reset()
{
    coreStereo.reset();
    coreMid.reset();
    coreSide.reset();
    for (auto& o : oversamplers)
        o.reset();
    revisionEq.reset();
    harmonics.reset();
}

void VantorDSP::prepare(float newSampleRate, int numInputs, int numOutputs)
{
    // The states of the old rate would ring through the filters designed for the new one.
    const bool newRate = newSampleRate != sampleRate;
    // At least one channel is kept, even if the caller asks for none.
    numChannels = std::clamp(numOutputs, 1, kMaxChannels);
    sampleRate = newSampleRate;
    // Everything that runs inside processCores_ sees the raised rate, for example 48000 Hz at
    // factor 4 gives 192000 Hz. That includes the meters, which are fed once per slice.
    const float rate = sampleRate * static_cast<float>(oversamplingFactor.load(std::memory_order_relaxed));

    coreStereo.prepare(rate, numInputs, numChannels);
    // The mid and side cores each handle one channel, whatever the channel count of the whole.
    coreMid.prepare(rate, 1, 1);
    coreSide.prepare(rate, 1, 1);
    for (auto* meter : {&inputMeterA, &inputMeterB, &outputMeterA, &outputMeterB})
        meter->setSampleRate(rate);
    revisionEq.setSampleRate(rate);
    // Also moves the cores out of their initial mode 0. It has to come before the reset below,
    // which depends on the mode.
    applyRevision_();
    harmonics.prepare(rate, numChannels);
    if (newRate)
        reset();
}

const ParameterDescriptor* VantorDSP::getInfo(TEffectInfo& info)
{
    const int factor = oversamplingFactor.load(std::memory_order_relaxed);
    info.descriptors = kParameters;
    info.parameterCount = kParameterCount;
    info.classCode = 6;
    info.tempoSynced = 0;
    // The latency depends on the oversampling factor, so a value read earlier no longer holds
    // after kOversampling changes.
    info.latencySamples = factor == 2 ? 3 : (factor == 4 ? 4 : 0);
    return kParameters;
}

float VantorDSP::setNormalisedParameter(int index, float normalised, bool noApply)
{
    return setNormalisedByTable(kParameters, kParameterCount, index, normalised, noApply);
}

// Returns the normalised position of value, or -1 for an index outside the table. With noApply it
// only converts and changes no state.
float VantorDSP::setParameter(int index, float value, bool noApply)
{
    if (index < 0 || index >= kParameterCount)
        return -1.0f;
    const float normalised = kParameters[index].toNormalised(value);
    if (!noApply)
        applyParameter_(index, value, normalised);
    return normalised;
}

void VantorDSP::applyParameter_(int index, float value, float normalised)
{
    switch (index)
    {
    case kThreshold:
        // The main controls go to the stereo and the mid core alike, so whichever one the mode
        // selects already has the current settings. The side controls reach coreSide alone.
        coreStereo.setParameter(TTdbx160::kThreshold, value, false);
        coreMid.setParameter(TTdbx160::kThreshold, value, false);
        break;
    case kOvereasy:
        coreStereo.setParameter(TTdbx160::kOvereasy, value, false);
        coreMid.setParameter(TTdbx160::kOvereasy, value, false);
        break;
    case kCompression:
        // The value is a position from 0 to 1, hence the normalised setter. In the modes used here
        // the slope is 20^(-x / 0.72) below 0.72: position 0.36 gives about 0.224, or roughly
        // 4.5:1.
        coreStereo.setNormalisedParameter(TTdbx160::kCompression, value, false);
        coreMid.setNormalisedParameter(TTdbx160::kCompression, value, false);
        break;
    case kOutputGain:
        coreStereo.setParameter(TTdbx160::kMakeup, value, false);
        coreMid.setParameter(TTdbx160::kMakeup, value, false);
        break;
    case kSideThreshold:
        coreSide.setParameter(TTdbx160::kThreshold, value, false);
        break;
    case kSideOvereasy:
        coreSide.setParameter(TTdbx160::kOvereasy, value, false);
        break;
    case kSideCompression:
        coreSide.setNormalisedParameter(TTdbx160::kCompression, value, false);
        break;
    case kSideOutputGain:
        coreSide.setParameter(TTdbx160::kMakeup, value, false);
        break;
    case kMode:
        // Only a real change prepares again. The rate is unchanged, so nothing is reset, and the
        // cores taking over continue from the state in which they were last left.
        if ((value > 0.5f) != midSideMode)
        {
            midSideMode = value > 0.5f;
            prepare(sampleRate, numChannels, numChannels);
        }
        break;
    case kParallel:
        // The normalised value serves as the mix factor: 25 % becomes 0.25.
        parallelAmount.setValue(normalised);
        break;
    case kMeterCalibration:
        for (auto* meter : {&inputMeterA, &inputMeterB, &outputMeterA, &outputMeterB})
            meter->setCalibration(value);
        break;
    case kMeterFullScale:
        for (auto* meter : {&inputMeterA, &inputMeterB, &outputMeterA, &outputMeterB})
            meter->setCeiling(value);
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
        revision = static_cast<int>(value);
        applyRevision_();
        break;
    case kMasterInLevel:
        inputGain.setValue(decibelsToGain(value));
        break;
    case kMasterOutput:
        outputGain.setValue(decibelsToGain(value));
        break;
    case kHarmonics:
        // The bottom of the range drops to 0.02, about -34 dB, instead of the 0.178 that -15 dB
        // would give. The threshold of 0.001 covers the lowest 0.03 dB of travel.
        harmonicsGain = normalised < 0.001f ? 0.02f : decibelsToGain(value);
        break;
    case kLfSens:
        coreStereo.setLfSens(value);
        coreMid.setLfSens(value);
        coreSide.setLfSens(value);
        break;
    case kOversampling:
        setOversampling_(value);
        break;
    default:
        break;
    }
}

void VantorDSP::setOversampling_(float value)
{
    // Steps 0, 1 and 2 select factors 1, 2 and 4; a value that is not exactly 1 or 2 turns
    // oversampling off.
    const int factor = value == 1.0f ? 2 : (value == 2.0f ? 4 : 1);
    const int previous = oversamplingFactor.load(std::memory_order_relaxed);
    // At factor 1 process bypasses the resampling, so the oversamplers keep their earlier factor.
    if (factor > 1)
        for (auto& o : oversamplers)
            o.setFactor(factor);
    // Filter states of the old factor mean nothing at the new one.
    if (factor != previous)
        for (auto& o : oversamplers)
            o.reset();
    // Must be stored before prepare, which reads the factor back to work out the rate of the
    // cores, meters and filters.
    oversamplingFactor.store(factor, std::memory_order_relaxed);
    prepare(sampleRate, numChannels, numChannels);
}

void VantorDSP::applyRevision_()
{
    // Revision 1 alone replaces this voicing; the others share it.
    int voicing = 2;
    switch (revision)
    {
    case 1: // Rev. XT
        revisionFactor = 1.2f;
        voicing = 1;
        break;
    case 2: // Rev. A
        revisionFactor = 0.2f;
        break;
    default: // Rev. VU
        revisionFactor = 0.8f;
        break;
    }
    revisionEq.setRevision(revision);
    harmonics.setVoicing(voicing);

    // Revisions 0 to 2 become core modes 1 to 3, so the cores smooth their gain in log units.
    // Revision 0 gives mode 1, which has no soft knee, so Overeasy has no effect there.
    const int mode = std::clamp(revision, 0, 2) + 1;
    coreStereo.setRevisionMode(mode);
    coreMid.setRevisionMode(mode);
    coreSide.setRevisionMode(mode);
}

void VantorDSP::updateSolos_()
{
    // A core is muted only when the other one is soloed and it is not. With both solos off, or
    // both on, the two cores sound together.
    coreMid.setSoloFactor(midSolo || !sideSolo);
    coreSide.setSoloFactor(sideSolo || !midSolo);
}

void VantorDSP::setPower(int on)
{
    enabled = on;
}

void VantorDSP::process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs)
{
    // Comes first so that the detectors have caught up with the idle time before they measure new
    // samples.
    applyPendingMeterDecay_();
    const float inGain = inputGain.smoothTowards();
    // Read once, so the whole block is handled with a single factor.
    const int factor = oversamplingFactor.load(std::memory_order_relaxed);

    if (enabled == 0)
    {
        if (numChannels == 2)
        {
            MeterDetector* const meters[4] = {&inputMeterA, &inputMeterB, &outputMeterA, &outputMeterB};
            MeterDetector::decayFourBlocks(meters);
        }
        else
        {
            inputMeterA.decayBlock();
            outputMeterA.decayBlock();
        }
        for (int c = 0; c < numChannels; ++c)
        {
            blockCopy(outputs[c], inputs[c]);
            // The passed-through signal gets the oversampler's delay as well, so it stays in line
            // with the latency that getInfo reports.
            if (factor > 1)
                oversamplers[c].alignLatency(outputs[c]);
        }
        publishMeters_();
        return;
    }

    // At unity input gain the cores read the inputs themselves.
    const int channels = numChannels + extraInputs;
    SampleBlock* gained = inputs;
    if (inGain != 1.0f)
    {
        // The key inputs follow the main channels in the same array and get the same gain, so
        // input level also drives an external key. The caller's inputs stay unmodified.
        for (int i = 0; i < channels; ++i)
            scratchInputs[i] = inputs[i] * inGain;
        gained = scratchInputs;
    }

    if (factor == 1)
    {
        processCores_(outputs, gained, extraInputs);
    }
    else
    {
        // Channels are upsampled two at a time and an odd one alone: two main channels and one key
        // give the pair 0 and 1, then channel 2.
        int paired = 0;
        for (; paired + 1 < channels; paired += 2)
            upsamplePair(oversamplers[paired], oversamplers[paired + 1], oversampleBuffers[paired],
                         oversampleBuffers[paired + 1], gained[paired], gained[paired + 1]);
        for (int i = paired; i < channels; ++i)
            oversamplers[i].upsample(oversampleBuffers[i], gained[i]);

        // The cores work on blocks of kBlockSize, so the longer buffer is taken in factor slices,
        // in time order because the cores carry state from one to the next. Reusing scratchInputs
        // is possible even when gained points to it, since it has been fully upsampled by now.
        // Results overwrite the slice they came from.
        for (int k = 0; k < factor; ++k)
        {
            for (int i = 0; i < channels; ++i)
                blockCopyFrom(scratchInputs[i], oversampleBuffers[i] + k * kBlockSize);
            processCores_(scratchOutputs, scratchInputs, extraInputs);
            for (int c = 0; c < numChannels; ++c)
                std::copy(scratchOutputs[c].data(), scratchOutputs[c].data() + kBlockSize,
                          oversampleBuffers[c] + k * kBlockSize);
        }

        // Only the main channels come back down; the key channels have served their purpose in the
        // cores.
        if (numChannels == 2)
            downsamplePair(oversamplers[0], oversamplers[1], outputs[0], outputs[1], oversampleBuffers[0],
                           oversampleBuffers[1]);
        else
            oversamplers[0].downsample(outputs[0], oversampleBuffers[0]);
    }
    // Runs before publishing so that the readings reflect the recovered states.
    recoverFromNonFiniteState_(outputs);
    publishMeters_();
}

void VantorDSP::recoverFromNonFiniteState_(SampleBlock* outputs)
{
    bool finite = true;
    for (int c = 0; c < numChannels; ++c)
        finite &= blockIsFinite(outputs[c].data());
    // A single non-finite sample in one channel clears the processing history and silences the
    // whole block, so neither the bad values nor their after-effects are passed on.
    if (!finite)
    {
        reset();
        for (int c = 0; c < numChannels; ++c)
            outputs[c].fill(SampleBlock::kFillZeros);
    }

    // States that never reach the output: the level meters and the active cores' own states (the
    // cores the mode leaves idle do not change).
    const bool midSide = isMidSideActive_();
    for (auto* core : {midSide ? &coreMid : &coreStereo, midSide ? &coreSide : nullptr})
        if (core != nullptr && !core->hasFiniteState())
            core->reset();
    // Needed separately because reset leaves the meters out.
    for (auto* meter : {&inputMeterA, &inputMeterB, &outputMeterA, &outputMeterB})
        if (!std::isfinite(meter->envelope()) || !std::isfinite(meter->level()))
            meter->reset();
}

void VantorDSP::processCores_(SampleBlock* outputs, SampleBlock* inputs, int extraInputs)
{
    // Both gains are smoothed once per slice, so at factor 4 they take four steps in a block. Wet
    // and dry add up to the output gain: p = 0.25 and g = 2 give 0.5 and 1.5.
    const float p = parallelAmount.smoothTowards();
    const float g = outputGain.smoothTowards();
    const float wet = g * p;
    const float dry = (1.0f - p) * g;

    if (isMidSideActive_())
        processMidSide_(outputs, inputs, extraInputs, wet, dry);
    else
        processLeftRight_(outputs, inputs, extraInputs, wet, dry);

    // Follows the mix, so it acts on the dry part too. Its amount combines the control with the
    // revision: 0 dB in revision 2 gives 1 × 0.2 = 0.2.
    harmonics.process(outputs, harmonicsGain * revisionFactor);
}

void VantorDSP::processMidSide_(SampleBlock* outputs, SampleBlock* inputs, int extraInputs, float wet,
                                float dry)
{
    // The two output blocks hold the dry mid and side until the end. They must not share storage
    // with the inputs, because mid is written before side reads inputs[0].
    SampleBlock& mid = outputs[0];
    SampleBlock& side = outputs[1];
    mid = inputs[0] + inputs[1];
    mid *= 0.5f;
    side = inputs[0] - inputs[1];
    side *= 0.5f;

    if (extraInputs > 0)
    {
        const SampleBlock& k0 = inputs[2];
        const SampleBlock& k1 = inputs[3];
        // A one-channel core with an extra input takes its audio from slot 0 and its key from slot
        // 1.
        blockCopy(midCoreInputs[0], mid);
        blockCopy(sideCoreInputs[0], side);
        // A stereo key is encoded like the audio, so each core listens to its own component; a
        // single key drives both cores equally.
        if (extraInputs == 2)
        {
            midCoreInputs[1] = k0 + k1;
            midCoreInputs[1] *= 0.5f;
            sideCoreInputs[1] = k0 - k1;
            sideCoreInputs[1] *= 0.5f;
        }
        else
        {
            blockCopy(midCoreInputs[1], k0);
            blockCopy(sideCoreInputs[1], k0);
        }
        TTdbx160::processPair(coreMid, &midOutput, midCoreInputs, 1, coreSide, &sideOutput, sideCoreInputs,
                              1);
    }
    else
    {
        // Without an external key each core detects on its own audio. The results go to separate
        // blocks because the dry mid and side are still needed for the mix.
        TTdbx160::processPair(coreMid, &midOutput, &mid, 0, coreSide, &sideOutput, &side, 0);
    }

    midOutput *= wet;
    sideOutput *= wet;
    // The equaliser runs before the dry part is added, so it colours only the compressed signal.
    revisionEq.process(midOutput, &sideOutput);
    midOutput += mid * dry;
    sideOutput += side * dry;
    // Metered before decoding, so the readings are those of mid and side and not of left and
    // right.
    processFourMeters_(mid, side, midOutput, sideOutput);

    // Decodes back to left and right. Because encoding halved the sums, no scaling is needed: left
    // 0.8 and right 0.2 give mid 0.5 and side 0.3, then 0.8 and 0.2 again.
    mid = midOutput + sideOutput;
    side = midOutput - sideOutput;
}

void VantorDSP::processLeftRight_(SampleBlock* outputs, SampleBlock* inputs, int extraInputs, float wet,
                                  float dry)
{
    // The inputs must stay intact through this call, as the dry mix and the input meters read them
    // afterwards.
    coreStereo.process(outputs, inputs, extraInputs);

    revisionEq.process(outputs[0], numChannels == 2 ? &outputs[1] : nullptr);
    if (wet != 1.0f || dry != 0.0f) // fully wet at unity output level leaves the block as it is
        for (int c = 0; c < numChannels; ++c)
        {
            outputs[c] *= wet;
            outputs[c] += inputs[c] * dry;
        }
    if (numChannels == 2)
    {
        processFourMeters_(inputs[0], inputs[1], outputs[0], outputs[1]);
    }
    else
    {
        inputMeterA.processBlock(inputs[0]);
        outputMeterA.processBlock(outputs[0]);
    }
}

void VantorDSP::processFourMeters_(const SampleBlock& inputA, const SampleBlock& inputB,
                                   const SampleBlock& outputA, const SampleBlock& outputB)
{
    // This order, input A and B then output A and B, is also that of the published readings, where
    // getMeterValue addresses them as 0 to 3.
    MeterDetector* const meters[4] = {&inputMeterA, &inputMeterB, &outputMeterA, &outputMeterB};
    const float* const samples[4] = {inputA.data(), inputB.data(), outputA.data(), outputB.data()};
    MeterDetector::processFourBlocks(meters, samples);
}

void VantorDSP::decayMeters(int elapsedMilliseconds)
{
    if (elapsedMilliseconds <= 0)
        return;

    // The detectors follow on the audio thread before its next block; the
    // published readings fall at once, so meters drop while nothing is processed.
    pendingMeterDecayMs.fetch_add(elapsedMilliseconds, std::memory_order_relaxed);
    // An exponential fall: after kMeterReleaseSeconds a reading is down to about 37 %. The floor
    // of 1e-6 lies below the 1e-4 at which levelMeterDb_ reports silence.
    const float factor = std::exp(-0.001f * static_cast<float>(elapsedMilliseconds) / kMeterReleaseSeconds);
    for (int m = 0; m < 4; ++m)
    {
        const float envelope =
            std::max(published.envelope[m].load(std::memory_order_relaxed) * factor, 1e-6f);
        published.envelope[m].store(envelope, std::memory_order_relaxed);
        published.level[m].store(envelope, std::memory_order_relaxed);
    }
}

void VantorDSP::applyPendingMeterDecay_()
{
    if (pendingMeterDecayMs.load(std::memory_order_relaxed) == 0)
        return;
    // Taking the total and clearing it is one atomic step, so time added by decayMeters in between
    // is not lost. The plain load above spares blocks with nothing pending this costlier
    // operation.
    const int ms = pendingMeterDecayMs.exchange(0, std::memory_order_relaxed);
    if (ms <= 0)
        return;
    for (auto* meter : {&inputMeterA, &inputMeterB, &outputMeterA, &outputMeterB})
        meter->decayFor(ms);
}

void VantorDSP::publishMeters_()
{
    // Each value is atomic by itself but the set is not, so a reader may see values from two
    // neighbouring blocks together.
    const MeterDetector* meters[4] = {&inputMeterA, &inputMeterB, &outputMeterA, &outputMeterB};
    for (int m = 0; m < 4; ++m)
    {
        published.envelope[m].store(meters[m]->envelope(), std::memory_order_relaxed);
        published.level[m].store(meters[m]->level(), std::memory_order_relaxed);
    }
    const bool midSide = isMidSideActive_();
    TTdbx160& main = midSide ? coreMid : coreStereo;
    published.mainReduction.store(main.reductionGain(), std::memory_order_relaxed);
    published.sideReduction.store(coreSide.reductionGain(), std::memory_order_relaxed);
    published.mainLedOn.store(main.isLedOn(), std::memory_order_relaxed);
    published.sideLedOn.store(coreSide.isLedOn(), std::memory_order_relaxed);
    published.midSideActive.store(midSide, std::memory_order_relaxed);
    published.channels.store(numChannels, std::memory_order_relaxed);
}

float VantorDSP::levelMeterDb_(int meter) const
{
    const float level = published.level[meter].load(std::memory_order_relaxed);
    // Levels under 1e-4, which is -80 dB, count as silence and return -10000, which also keeps
    // log10 away from zero. A level of 0.5 reads about -6 dB.
    return level < 1e-4f ? -10000.0f : 20.0f * std::log10(level);
}

float VantorDSP::getMeterValue(int index)
{
    const bool midSide = published.midSideActive.load(std::memory_order_relaxed);
    const bool stereo = published.channels.load(std::memory_order_relaxed) == 2;
    // The A/B pair as one reading: mid alone, the louder channel, or a mono
    // channel that never reads below -1000.
    auto pairDb = [&](int a, int b)
    {
        if (midSide)
            return levelMeterDb_(a);
        // Silence therefore reads -1000 in mono but -10000 in stereo.
        return std::max(levelMeterDb_(a), stereo ? levelMeterDb_(b) : -1000.0f);
    };

    switch (index)
    {
    case kMainReduction:
        return TTdbx160::reductionDb(published.mainReduction.load(std::memory_order_relaxed));
    case kSideReduction:
        // The side core is idle outside mid/side mode, so its last reduction is hidden behind 0
        // dB.
        return midSide ? TTdbx160::reductionDb(published.sideReduction.load(std::memory_order_relaxed))
                       : 0.0f;
    case kInputA:
        return pairDb(0, 1);
    case kInputB:
        return midSide ? levelMeterDb_(1) : 0.0f;
    case kOutputA:
        return pairDb(2, 3);
    case kOutputB:
        return midSide ? levelMeterDb_(3) : 0.0f;
    case kMainLedOff:
        return ledValue(published.mainLedOn.load(std::memory_order_relaxed), false);
    case kMainLedOn:
        return ledValue(published.mainLedOn.load(std::memory_order_relaxed), true);
    case kSideLedOff:
        return ledValue(published.sideLedOn.load(std::memory_order_relaxed), false);
    case kSideLedOn:
        return ledValue(published.sideLedOn.load(std::memory_order_relaxed), true);
    default:
        return 0.0f;
    }
}

float VantorDSP::getCombinedMeterValue()
{
    // Reductions are zero or negative in dB, so the minimum is the deeper one: -6 and -3 give -6.
    // In left/right mode the side reads 0 and the main core decides.
    return std::min(getMeterValue(kMainReduction), getMeterValue(kSideReduction));
}
