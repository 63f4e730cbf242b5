/*
 * Distorts the signal at four times the sample rate with an asymmetric soft clipper whose limits,
 * drive and makeup follow the bias and the distortion type. applyRow stores settings; reconfigure_
 * turns drive, bias and type into gains, clip limits and the pre-filter, and designFilters_ sets
 * the two filters after the clipper. process upsamples, drives, pre-filters, shapes, filters,
 * mixes with the dry signal and downsamples. A type change goes through the shared fade state: the
 * old type fades out, reconfigure_ swaps at silence, and the new one fades in.
 */
#include "dsp/models/TTCultureVulture.h"

#include "dsp/filters/FilterDesigns.h"
#include "dsp/maths/Decibels.h"

#include <algorithm>
#include <cmath>

namespace
{
using PD = ParameterDescriptor;

const ParameterDescriptor kParameters[TTCultureVulture::kParameterCount] = {
    {PD::kLinear, -12.0f, 18.0f, 0, "Drive", "dB"},
    {PD::kStepped, 0.0f, 1.0f, 0, "Overdrive", nullptr},
    {PD::kStepped, 0.0f, 9.0f, 0, "Dist Type", nullptr},
    {PD::kLinear, 1.0f, 11.0f, 0, "Bias", nullptr},
    {PD::kStepped, 0.0f, 2.0f, 0, "Filter", nullptr},
    {PD::kLinear, -15.0f, 15.0f, 0, "Level", "dB"},
    {PD::kStepped, 0.0f, 1.0f, 0, "Output Damping", nullptr},
    {PD::kLinear, 0.0f, 100.0f, 0, "Parallel", "%"},
    {PD::kLinear, -36.0f, 0.0f, 0, "Meter calibration", "dB"},
    {PD::kLinear, 0.0f, 24.0f, 0, "Fondo scala meter", "dB"},
    {PD::kStepped, 0.0f, 2.0f, 0, "Filter HPF", nullptr},
};

constexpr int kColumns = 11;
// Drive and makeup by bias column; types 1 and 3 to 8 share a row.
const float kDriveRows[4][kColumns] = {
    {22.3f, 16.9f, 13.0f, 11.2f, 9.7f, 8.4f, 7.5f, 4.6f, 2.65f, 1.57f, 0.9f},
    {72.8f, 31.0f, 17.8f, 14.4f, 11.4f, 9.5f, 7.8f, 3.3f, 1.8f, 1.0f, 0.64f},
    {3.612f, 1.302f, 0.875f, 0.6125f, 0.4375f, 0.35f, 0.21f, 0.1575f, 0.0875f, 0.0455f, 0.0175f},
    {51.6f, 18.6f, 12.5f, 8.75f, 6.25f, 5.0f, 3.0f, 2.25f, 1.25f, 0.65f, 0.25f},
};
// process uses the makeup twice: it divides the drive, and its 0.7 power multiplies the wet
// output.
const float kMakeupRows[4][kColumns] = {
    {65.0f, 64.5f, 63.5f, 63.0f, 62.0f, 61.5f, 61.0f, 57.0f, 52.0f, 46.5f, 44.5f},
    {94.0f, 92.0f, 89.0f, 88.0f, 86.0f, 85.0f, 84.0f, 77.0f, 69.0f, 62.0f, 58.0f},
    {9.1f, 6.16f, 4.48f, 3.92f, 3.36f, 2.8f, 2.38f, 1.722f, 1.358f, 0.98f, 0.77f},
    {65.0f, 44.0f, 32.0f, 28.0f, 24.0f, 20.0f, 17.0f, 7.3f, 2.7f, 1.0f, 0.5f},
};
const int kTableRowOfType[TTCultureVulture::kTypes] = {0, 1, 2, 1, 1, 1, 1, 1, 1, 3};

// One row per distortion type, read by reconfigure_; b is the bias position 0..1.
struct TypeSettings
{
    float biasSlope, biasOffset; // bias level = slope b + offset
    float passSlope, passOffset; // M = slope b + offset
    float driftScale;            // P = scale (1 - b)
    float peakDb, peakHz, peakQ; // pre-filter; 0 dB: none
    float outputFactor;
    // Fractions of the clip limits at which the straight part ends. They must stay below 1, or
    // shape_ would divide by a zero span.
    float upperKneeFactor, lowerKneeFactor;
};
const TypeSettings kTypeSettings[TTCultureVulture::kTypes] = {
    {0.5f, 0.15f, 0.0f, 0.0f, 0.6f, 0.0f, 0.0f, 1.0f, 1.2f, 0.45f, 0.25f},
    {0.5f, 0.3f, 0.01f, 0.0f, 0.35f, 0.0f, 0.0f, 1.0f, 1.0f, 0.45f, 0.5f},
    {0.6f, 0.15f, 1.1f, 0.01f, 0.1f, 0.0f, 0.0f, 1.0f, 5.841f, 0.6f, 0.6f},
    {0.6f, 0.2f, 0.01f, 0.0f, 0.35f, 3.0f, 250.0f, 1.5f, 0.9f, 0.45f, 0.4f},
    {0.6f, 0.2f, 0.01f, 0.0f, 0.35f, 3.0f, 450.0f, 1.2f, 0.9f, 0.45f, 0.4f},
    {0.6f, 0.2f, 0.01f, 0.0f, 0.4f, 3.0f, 800.0f, 1.0f, 0.9f, 0.45f, 0.4f},
    {0.6f, 0.2f, 0.01f, 0.0f, 0.4f, 4.0f, 2000.0f, 0.8f, 0.9f, 0.45f, 0.7f},
    {0.6f, 0.2f, 0.01f, 0.0f, 0.4f, 4.0f, 4000.0f, 0.65f, 0.9f, 0.45f, 0.7f},
    {0.5f, 0.15f, 0.0f, 0.0f, 0.6f, 10.0f, 632.0f, 0.075f, 0.4f, 0.35f, 0.25f},
    {0.6f, 0.15f, 1.1f, 0.01f, 0.1f, 0.0f, 0.0f, 1.0f, 1.0f, 0.45f, 0.55f},
};

constexpr float kHalfPi = 1.5707963f;
constexpr float kFadeOutSeconds = 0.02f;
constexpr float kFadeInSeconds = 0.3f;
// Floor of the drift state, which also keeps its decay out of denormal numbers.
constexpr float kMinimumDrift = 1e-6f;
} // namespace

TTCultureVulture::TTCultureVulture() : TableModel(kParameters, kParameterCount)
{
    meter.setMode(0);
    driveGain.setValue(0.0f);
    // the level starts at 0 dB, so a new instance is not silent until "Level" is set
    level.setDb(0.0f);
    makeup.setValue(10.0f);
    damping.setValue(1.0f);
    parallel.setValue(1.0f);
    // The filter rates, the block loops and shape_ all assume this factor of four.
    for (auto& d : downsamplers)
        d.setFactor(4);
    prepare(44100.0f, 2, 2);
    reset();
}

std::unique_ptr<TEffect> TTCultureVulture::create()
{
    return std::make_unique<TTCultureVulture>();
}

const ParameterDescriptor* TTCultureVulture::parameterTable()
{
    return kParameters;
}

void TTCultureVulture::reset()
{
    for (int c = 0; c < kMaxChannels; ++c)
    {
        inputHighpass[c].reset();
        upsamplers[c] = BlockResampler{};
        downsamplers[c].reset();
        preFilter[c].reset();
        hpfFilter[c].reset();
        toneFilter[c].reset();
        drift[c] = kMinimumDrift;
    }
    meter.reset();
    // A type change still fading is completed at once. The state must be steady before
    // reconfigure_, which keeps the old type during a fade-out.
    if (fade != kSteady)
    {
        fade = kSteady;
        reconfigure_();
    }
    fadeLevel = 1.0f;
    // Makes the next processed block preload the high-pass after the clipper.
    prime = true;
}

void TTCultureVulture::prepare(float newSampleRate, int inputs, int outputs)
{
    sampleRate = newSampleRate;
    numInputs = std::clamp(inputs, 1, kMaxChannels);
    numOutputs = std::clamp(outputs, 1, kMaxChannels);
    for (int c = 0; c < kMaxChannels; ++c)
    {
        inputHighpass[c].sampleRate = sampleRate;
        designFirstOrderHighpass(inputHighpass[c], 15.0f);
        // These three run on the upsampled signal, the input high-pass before it at the plain
        // rate. The rates must be in place before the designs below.
        for (BiquadSection* s : {&preFilter[c], &hpfFilter[c], &toneFilter[c]})
            s->setSampleRate(4.0f * sampleRate);
    }
    designFilters_();
    reconfigure_();
    meter.setSampleRate(sampleRate);
}

int TTCultureVulture::reportedLatency()
{
    return kLatency;
}

float TTCultureVulture::applyRow(int index, float value, float normalised)
{
    switch (index)
    {
    case kDrive:
        driveDb = value;
        reconfigure_();
        break;
    case kOverdrive:
        overdrive = value >= 0.5f;
        reconfigure_();
        break;
    case kDistType:
        // Only starts the fade-out; process makes the swap. A second change during the fade just
        // replaces the type, and one during the fade-in fades out again from the level reached.
        type = static_cast<int>(value);
        fade = kFadingOut;
        break;
    case kBias:
        biasPosition = normalised;
        reconfigure_();
        break;
    case kFilter:
        filter = static_cast<int>(value);
        designFilters_();
        break;
    case kLevel:
        level.setDb(value);
        break;
    case kOutputDamping:
        damping.setValue(value > 0.5f ? 0.1f : 1.0f);
        break;
    case kParallel:
        parallel.setValue(normalised);
        break;
    case kMeterCalibration:
        meter.setCalibration(value);
        break;
    case kMeterCeiling:
        meter.setCeiling(value);
        break;
    case kFilterHpf:
        filterHpf = static_cast<int>(value);
        designFilters_();
        break;
    default:
        break;
    }
    return normalised;
}

void TTCultureVulture::reconfigure_()
{
    // a type change waits for the end of its fade-out; the other settings apply to the active type
    if (fade != kFadingOut)
        configuredType = type;
    const int t = configuredType;
    const float b = biasPosition;
    // At most 9.9, so column i + 1 always exists and the last column is approached but not
    // reached: b = 1 gives i = 9 and f = 0.9.
    const float r = 9.9f * b;
    const int i = std::min(static_cast<int>(r), kColumns - 2);
    const float f = r - static_cast<float>(i);
    const float* drives = kDriveRows[kTableRowOfType[t]];
    const float* makeups = kMakeupRows[kTableRowOfType[t]];

    const float s = drives[0];
    // The drive relative to the first column is raised to 0.7 and scaled back, which narrows its
    // spread over the bias: for type 0 at b = 1 the interpolated 0.967 becomes about 2.48.
    const float a = (f * drives[i + 1] + (1.0f - f) * drives[i]) / s;
    const float x = std::pow(a, 0.7f) * s;
    driveGain.setValue(decibelsToGain(driveDb) * (overdrive ? 160.0f : 8.8f) * x * std::pow(10.0f, -0.65f) *
                       0.4f);
    makeup.setValue(f * makeups[i + 1] + (1.0f - f) * makeups[i]);

    const TypeSettings& k = kTypeSettings[t];
    const float bias = k.biasSlope * b + k.biasOffset;
    biasLevel.setTarget(bias);
    belowLimitPass = k.passSlope * b + k.passOffset;
    driftRate = k.driftScale * (1.0f - b);
    outputFactor = k.outputFactor;
    for (auto& p : preFilter)
    {
        if (k.peakDb == 0.0f)
            p.setIdentity();
        else
            designPeak(p, k.peakDb, k.peakHz, k.peakQ);
    }

    // More bias lowers both limits, making the clipping lopsided: type 0 at b = 0.5 has bias 0.4
    // and c = 0.3, so limits of 0.2 and -0.8 with knees at 0.09 and -0.2. The floor of 0.02 keeps
    // the upper limit positive at high bias, as for type 0 at b = 1, where 0.0125 would result.
    const float c = 0.75f * bias;
    upper = std::max(0.02f, 0.5f - c);
    lower = -0.5f - c;
    upperKnee = k.upperKneeFactor * upper;
    lowerKnee = k.lowerKneeFactor * lower;
}

void TTCultureVulture::designFilters_()
{
    for (int c = 0; c < kMaxChannels; ++c)
    {
        if (filter == 1)
            designPeak(toneFilter[c], -9.0f, 9000.0f, 2.0f);
        else if (filter == 2)
            designPeak(toneFilter[c], -15.0f, 6500.0f, 2.0f);
        else
            toneFilter[c].setIdentity();

        if (filterHpf == 1)
        {
            hpfFilter[c].designHighpass(1000.0f, 1.8f);
            hpfFilter[c].applyGainDb(6.0f);
        }
        else if (filterHpf == 2)
        {
            hpfFilter[c].designHighpass(4000.0f, 2.0f);
            hpfFilter[c].applyGainDb(9.0f);
        }
        else
        {
            // The off position still filters: a 30 Hz high-pass removes the offset that lopsided
            // clipping and the drift leave behind.
            FirstOrderSection highpass;
            highpass.sampleRate = 4.0f * sampleRate;
            designFirstOrderHighpass(highpass, 30.0f);
            hpfFilter[c].setFromFirstOrder(highpass);
        }
    }
}

// Clips one upsampled block in place. q is the channel's drift, added to every input sample and
// carried over to the next block.
void TTCultureVulture::shape_(float* samples, float& q) const noexcept
{
    const float upperSpan = upper - upperKnee;
    const float lowerSpan = lower - lowerKnee;
    // Between knee and end the curve is a quarter sine: its slope is 1 at the knee, so it joins
    // the straight part smoothly, and it is flat at the limit. An upper limit of 0.2 with its knee
    // at 0.09 ends at about 0.263.
    const float upperEnd = upperKnee + upperSpan * kHalfPi;
    const float lowerEnd = lowerKnee + lowerSpan * kHalfPi;
    const float inverseUpperSpan = 1.0f / upperSpan;
    // Negative, like the distance from the knee, so the sine's argument is positive on this side
    // too.
    const float inverseLowerSpan = 1.0f / lowerSpan;
    for (int n = 0; n < 4 * kBlockSize; ++n)
    {
        const float u = samples[n] + q;
        float y = u;
        float s = 0.0f;
        if (u > upperKnee)
            y = u < upperEnd ? upperKnee + upperSpan * std::sin((u - upperKnee) * inverseUpperSpan) : upper;
        else if (u < lowerKnee)
        {
            if (u > lowerEnd)
                y = lowerKnee + lowerSpan * std::sin((u - lowerKnee) * inverseLowerSpan);
            else
            {
                y = lower;
                // The excess beyond the lower end is added back upwards, scaled by belowLimitPass:
                // at 0 the output stays on the limit, while larger values fold the wave back
                // towards zero.
                s = lowerEnd - u;
            }
        }
        // Only the lower side gives y > u, so negative clipping pushes the drift up, and it leaks
        // away by 0.06 % per upsampled sample. Following samples are thereby shifted upwards.
        q = 0.9994f * q + 0.02f * driftRate * std::max(0.0f, y - u);
        samples[n] = y + belowLimitPass * s;
    }
    // also catches a drift that a non-finite input has spoilt
    if (!(q >= kMinimumDrift && q < 1e6f))
        q = kMinimumDrift;
}

void TTCultureVulture::process(SampleBlock* outputs, SampleBlock* inputs, int)
{
    // Bias and makeup advance even while switched off; the other gains move only in processed
    // blocks.
    biasLevel.step();
    const float m = makeup.smoothTowards();

    if (enabled == 0)
    {
        meter.decayBlock();
        for (int ch = 0; ch < numInputs; ++ch)
            downsamplers[ch].restoreTail(outputs[ch], inputs[ch]);
    }
    else
    {
        if (fade == kFadingOut)
        {
            // One block's share of the fade: the way down takes 882 samples at 44100 Hz, the way
            // up 13230.
            fadeLevel -= kBlockSize / (kFadeOutSeconds * sampleRate);
            if (fadeLevel <= 0.0f)
            {
                // The state must leave kFadingOut before reconfigure_, or the old type would be
                // configured again.
                fade = kFadingIn;
                fadeLevel = 0.0f;
                reconfigure_();
            }
        }
        else if (fade == kFadingIn)
        {
            fadeLevel += kBlockSize / (kFadeInSeconds * sampleRate);
            if (fadeLevel >= 1.0f)
            {
                fadeLevel = 1.0f;
                fade = kSteady;
            }
        }

        const float d = driveGain.smoothTowards();
        const float w = damping.smoothTowards();
        const float l = level.smoothTowards();
        const float p = parallel.smoothTowards();
        // Enters both the drive and the wet gain, so the clipper is driven less as the fade falls.
        // The dry share of the mix is not faded.
        const float fadeSquared = fadeLevel * fadeLevel;
        const float e = fadeSquared * d / m;
        const float a = std::pow(m, 0.7f) * fadeSquared * outputFactor * w * (overdrive ? 0.05f : 0.08f);

        SampleBlock metered;
        if (numInputs == 2)
        {
            // Stereo input is metered as the mean of both channels' magnitudes, so opposite
            // polarities do not cancel.
            for (int n = 0; n < kBlockSize; ++n)
                metered[n] = e * 0.5f * (std::fabs(inputs[0][n]) + std::fabs(inputs[1][n]));
        }
        else
        {
            metered = inputs[0] * e;
        }
        meter.processBlock(metered);

        for (int ch = 0; ch < numInputs; ++ch)
        {
            SampleBlock h;
            inputHighpass[ch].process(h, inputs[ch]);
            upsamplers[ch].process(dry, h);
            // dry is kept for the parallel mix; taken after the upsampler, it has the same delay
            // as the wet path up to that point.
            for (int n = 0; n < 4 * kBlockSize; ++n)
                wet[n] = e * dry[n];
            for (int k = 0; k < 4; ++k)
                preFilter[ch].processBlock(wet + k * kBlockSize);
            shape_(wet, drift[ch]);
            // Sets the high-pass as if its input had long stood at the first shaped sample with
            // its output at rest, so an offset there does not cause a thump at the start.
            if (prime)
            {
                BiquadSection& s = hpfFilter[ch];
                s.x1 = s.x2 = wet[0];
                s.y1 = s.y2 = 0.0f;
            }
            for (int k = 0; k < 4; ++k)
            {
                hpfFilter[ch].processBlock(wet + k * kBlockSize);
                toneFilter[ch].processBlock(wet + k * kBlockSize);
            }
            const float wetScale = p * a;
            // A crossfade: p = 1 leaves only the wet signal, p = 0 only the upsampled dry one.
            for (int n = 0; n < 4 * kBlockSize; ++n)
                wet[n] = (1.0f - p) * dry[n] + wetScale * wet[n];
            downsamplers[ch].downsample(outputs[ch], wet);
            outputs[ch] *= l;
            // the pass-through of a switched-off model continues from this block
            std::copy(inputs[ch].data() + kBlockSize - 4, inputs[ch].data() + kBlockSize,
                      downsamplers[ch].tail);
        }
        // Cleared after the loop, so that every channel has been primed.
        prime = false;
    }

    // True only for mono input with stereo output, where the second output repeats the first.
    if (numInputs < numOutputs)
        blockCopy(outputs[1], outputs[0]);
}

float TTCultureVulture::getMeterValue(int index)
{
    return index == 0 ? meter.levelDb() : 0.0f;
}

void TTCultureVulture::decayMeters(int elapsedMilliseconds)
{
    meter.decayFor(elapsedMilliseconds);
}
