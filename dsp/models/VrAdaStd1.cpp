/*
 * Runs a stereo six-tap tape-style echo one block at a time. The levelled input goes dry to the
 * outputs, and also joins the previous block's regeneration, is filtered and saturated for age,
 * and is written to two delay lines. Taps read from the lines are summed, compressed and added as
 * the wet signal. Parameter changes that would make the taps jump only record a request and start
 * a fade; process applies them once the wet path has faded to silence, then fades back in. The
 * sample rate must be set before the filters and tap positions are computed, and the tap positions
 * before a tempo-synced base.
 */
#include "dsp/models/VrAdaStd1.h"

#include "dsp/filters/FilterDesigns.h"
#include "dsp/maths/Decibels.h"
#include "dsp/models/ModelInfo.h"

#include <algorithm>
#include <cmath>

namespace
{
using PD = ParameterDescriptor;

// Rows stand in the order of the parameter enum, because applyRow picks its action by row index.
// The tap rows must also keep their assign, on/off pairing and left-then-right order, which
// applyRow decodes arithmetically.
const ParameterDescriptor kParameters[VrAdaStd1::kParameterCount] = {
    {PD::kLinear, -28.0f, 18.0f, 0, "In Level", "dB"},
    {PD::kStepped, 0.0f, 1.0f, 0, "Input Mode", nullptr},
    {PD::kLinear, 0.0f, 100.0f, 0, "DryL", "%"},
    {PD::kLinear, 0.0f, 100.0f, 0, "DryR", "%"},
    {PD::kLinear, 0.0f, 100.0f, 0, "WetL", "%"},
    {PD::kLinear, 0.0f, 100.0f, 0, "WetR", "%"},
    {PD::kLinear, -28.0f, 18.0f, 0, "Out Level", "dB"},
    {PD::kLinear, 0.0f, 100.0f, 0, "Age", "%"},
    {PD::kStepped, 0.0f, 1.0f, 0, "Tap1L Assing", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Tap1L on/off", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Tap2L Assing", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Tap2L on/off", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Tap3L Assing", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Tap3L on/off", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Tap4L Assing", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Tap4L on/off", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Tap5L Assing", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Tap5L on/off", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Tap6L Assing", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Tap6L on/off", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Tap1R Assing", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Tap1R on/off", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Tap2R Assing", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Tap2R on/off", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Tap3R Assing", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Tap3R on/off", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Tap4R Assing", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Tap4R on/off", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Tap5R Assing", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Tap5R on/off", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Tap6R Assing", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Tap6R on/off", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Regeneration on/off", nullptr},
    {PD::kLinear, 0.0f, 100.0f, 0, "Quantize", "%"},
    {PD::kLinear, 0.0f, 100.0f, 0, "Regen Level", "%"},
    {PD::kLogarithmic, 900.0f, 10000.0f, 0, "Regen HiCut", "Hz"},
    {PD::kStepped, 0.0f, 3.0f, 0, "Regen Tap", nullptr},
    {PD::kStepped, 0.0f, 2.0f, 0, "Stereo Mode", nullptr},
    {PD::kStepped, 0.0f, 2.0f, 0, "Delay Mode", nullptr},
    {PD::kStepped, 0.0f, 10.0f, 0, "Delay Sync Division", nullptr},
    {PD::kLinear, 1.0f, 5.0f, 0, "Delay Fixed", nullptr},
    {PD::kLinear, 0.0f, 100.0f, 0, "Delay CV Mix", nullptr},
    {PD::kLogarithmic, 0.04f, 10.0f, 0, "Delay Sweep", nullptr},
    {PD::kLinear, 0.0f, 100.0f, 0, "Delay Mod", nullptr},
};

// tap spacing of the two patterns Quantize moves between, in units of 1/300000 s
constexpr float kPatternA[VrAdaStd1::kTaps] = {397.0f, 663.0f, 1195.0f, 1727.0f, 2791.0f, 3330.0f};
// Both patterns end at 3330, so Quantize never moves tap 6. Halfway, tap 1 sits at (397 + 555) / 2
// = 476 units.
constexpr float kPatternB[VrAdaStd1::kTaps] = {555.0f, 1110.0f, 1665.0f, 2220.0f, 2775.0f, 3330.0f};
// sync divisions in whole notes
constexpr float kDivisions[11] = {0.0625f, 0.09375f, 0.0833333f, 0.125f, 0.1875f, 0.1666667f,
                                  0.25f,   0.375f,   0.3333333f, 0.5f,   0.75f};
// "Regen Tap" 0..3 reads taps 1, 3, 4, 6
constexpr int kRegenTaps[4] = {0, 2, 3, 5};
constexpr int kTap4 = 3;
constexpr int kTap6 = 5;
// Turns the 1 to 5 fixed delay into a multiplier of 30 to 150 for the long delay modes. Tap 6 then
// falls between 30 * 3330 / 300000 = 0.333 s and 1.665 s.
constexpr float kFixedBaseScale = 30.0f;
// Factor on the regeneration while the power is off, so echoes already in the lines die away
// faster instead of stopping dead.
constexpr float kOffRegeneration = 0.334f;
constexpr float kLowestTempo = 1.0f; // keeps the synced base finite

bool isOn(float value)
{
    return value > 0.5f;
}
} // namespace

// Ends with a fade-out pending at value zero, so the first process call applies the requested
// delay settings at once and then fades the wet path in.
VrAdaStd1::VrAdaStd1()
    : TableModel(kParameters, kParameterCount, model_class::kTapeConsoleModulationClass, true,
                 WhenOff::kRunsOn)
{
    for (int line = 0; line < 2; ++line)
    {
        lines[line] = std::make_unique<BasicDelay>(kLineLength);
        for (int tap = 0; tap < kTaps; ++tap)
        {
            // By default only tap 6 sounds on each line, and each line's taps feed their own side.
            tapGains[line][tap].setImmediate(tap == kTap6 ? 1.0f : 0.0f);
            tapAssignments[line][tap] = line;
        }
    }
    dryLeft.setImmediate(1.0f);
    dryRight.setImmediate(1.0f);
    wetLeft.setImmediate(0.5f);
    wetRight.setImmediate(0.5f);
    inLevel.setDb(0.0f);
    outLevel.setDb(0.0f);
    powerFade.setImmediate(1.0f);

    prepare(44100.0f, 1, 2);
    sweepLfo.configure(3, 0.5f, 0.5f);
    modulationLfo.configure(0, 0.5f, 0.5f);
    cvClipper.configure(1, 0.8f, -0.8f, 0.5f, -0.5f);
    saturation.configure(1, 0.85f, -0.8f, 0.5f, -0.35f);
    inputMeter.setMode(1);
    inputMeter.setCeiling(2.0f);
    // These follow prepare, whose age update also writes the compressor's ratio and level and
    // would replace values set earlier.
    compressor.setParameter(AltecCompr::kSustain, 9.0f, false);
    compressor.setParameter(AltecCompr::kRelease, 1.0f, false);
    // the next age update sets ratio and level from the age
    compressor.setParameter(AltecCompr::kRatio, 3.0f, false);
    compressor.setParameter(AltecCompr::kLevel, -4.0f, false);
    reset();
    fadeState = 1;
    fadeValue = 0.0f;
}

VrAdaStd1::~VrAdaStd1() = default;

std::unique_ptr<TEffect> VrAdaStd1::create()
{
    return std::make_unique<VrAdaStd1>();
}

const ParameterDescriptor* VrAdaStd1::parameterTable()
{
    return kParameters;
}

// Clears the audio history but leaves parameter values and the delay fade as they are. The
// regeneration blocks must be cleared along with the lines, since they carry feedback from one
// process call to the next.
void VrAdaStd1::reset()
{
    modulationSmoothing.reset();
    cvSmoothing.reset();
    settleDelays = true; // the next block starts the control voltage and the reads at their targets
    sweepLfo.setStartPhase(0.5f);
    modulationLfo.setStartPhase(0.5f);
    for (int c = 0; c < 2; ++c)
    {
        lines[c]->clear();
        regen[c].fill(SampleBlock::kFillZeros);
        upsamplers[c] = Interpolator4Tap{};
        downsamplers[c].reset();
        ageHighpass[c].reset();
        ageLowpass1[c].reset();
        ageLowpass2[c].reset();
        hiCut[c].reset();
    }
    inputMeter.reset();
    compressor.reset();
}

void VrAdaStd1::prepare(float newSampleRate, int inputs, int outputs)
{
    sampleRate = newSampleRate;
    numInputs = std::clamp(inputs, 1, 2);
    // A negative output count means as many outputs as inputs.
    numOutputs = outputs < 0 ? numInputs : std::clamp(outputs, 1, 2);
    for (int c = 0; c < 2; ++c)
    {
        ageHighpass[c].sampleRate = sampleRate;
        for (BiquadSection* s : {&ageLowpass1[c], &ageLowpass2[c], &hiCut[c]})
            s->setSampleRate(sampleRate);
    }
    // The two control smoothers run once per block, so their filters are designed for the block
    // rate: 44100 Hz with a block of 32, for example, would give about 1378 Hz.
    const float blockRate = sampleRate / static_cast<float>(kBlockSize);
    modulationSmoothing.sampleRate = blockRate;
    cvSmoothing.sampleRate = blockRate;
    inputMeter.setSampleRate(sampleRate);
    // The designs below read the sample rates set above. Tap positions come before the delay base
    // because a synced base divides by one of them.
    updateAge_();
    updateHiCut_();
    updateTapPositions_();
    updateDelayBase_();
    sweepLfo.setSampleRate(sampleRate);
    modulationLfo.setSampleRate(sampleRate);
    compressor.prepare(sampleRate, 2, 2);
}

const ParameterDescriptor* VrAdaStd1::getInfo(TEffectInfo& info)
{
    info.sizeHint += kExtraBlockSize;
    return TableModel::getInfo(info);
}

// Returns the normalised position unchanged for every row; value is the same setting in the row's
// own units.
float VrAdaStd1::applyRow(int index, float value, float position)
{
    // Tap rows come in pairs, assignment first and switch second. The sixth row of the right group
    // has offset 5, which gives tap 2 (the third tap) and, being odd, its on/off gain.
    if (index >= kFirstLeftTap && index < kRegenerationOn)
    {
        const int line = index < kFirstRightTap ? 0 : 1;
        const int offset = index - (line == 0 ? kFirstLeftTap : kFirstRightTap);
        const int tap = offset / 2;
        if (offset % 2 == 0)
            tapAssignments[line][tap] = static_cast<int>(value);
        else
            tapGains[line][tap].setValue(value);
        return position;
    }

    switch (index)
    {
    case kInLevel:
        inLevel.setDb(value);
        break;
    case kInputMode:
        inputMono = value < 0.5f;
        break;
    case kDryL:
        dryLeft.setValue(position);
        break;
    case kDryR:
        dryRight.setValue(position);
        break;
    case kWetL:
        wetLeft.setValue(position);
        break;
    case kWetR:
        wetRight.setValue(position);
        break;
    case kOutLevel:
        outLevel.setDb(value);
        break;
    case kAge:
        // Maps the position to -1 to 1, so the middle of the control is age 0.
        age = 2.0f * position - 1.0f;
        updateAge_();
        break;
    case kRegenerationOn:
        regenerationOn = isOn(value);
        break;
    case kQuantize:
        quantize = position;
        // Tap positions are not recomputed here: process does that when the fade reaches zero, so
        // the taps do not jump while audible.
        fadeState = 1;
        break;
    case kRegenLevel:
        // Keeps the loop gain from this control at or below 0.7.
        regenLevel = 0.7f * position;
        break;
    case kRegenHiCut:
        hiCutPosition = position;
        updateHiCut_();
        break;
    case kRegenTap:
        regenTap = kRegenTaps[std::clamp(static_cast<int>(value), 0, 3)];
        updateDelayBase_();
        break;
    case kStereoMode:
        stereoMode = static_cast<int>(value);
        break;
    case kDelayMode:
        modeRequested = static_cast<int>(value);
        updateDelayBase_();
        break;
    case kDelaySyncDivision:
        division = kDivisions[std::clamp(static_cast<int>(value), 0, 10)];
        updateDelayBase_();
        break;
    case kDelayFixed:
        // The control runs backwards: 1 gives a delay factor of 5 and 5 gives 1.
        fixedDelay = 6.0f - value;
        // In mode 0 process reads fixedDelay directly and smooths it, so no fade is needed. The
        // other modes use it through the base, which changes only under a fade.
        if (modeApplied != 0)
            updateDelayBase_();
        break;
    case kDelayCvMix:
        cvMix = position;
        break;
    case kDelaySweep:
        sweepPosition = position;
        break;
    case kDelayMod:
        updateModulation_(position);
        break;
    default:
        break;
    }
    return position;
}

// Ignores a tempo that is not finite or not positive and keeps the last one, as bpm is a divisor
// in the synced base.
void VrAdaStd1::setTempo(float beatsPerMinute)
{
    if (!std::isfinite(beatsPerMinute) || beatsPerMinute <= 0.0f)
        return;
    bpm = std::max(beatsPerMinute, kLowestTempo);
    updateDelayBase_();
}

void VrAdaStd1::updateModulation_(float position) noexcept
{
    if (position < 0.001f)
    {
        modulationDepth = 0.0f;
        modulationLfo.setRate(20.0f);
    }
    else
    {
        modulationDepth = (0.15f - 0.11f * std::sqrt(position)) * 4.0f;
        modulationLfo.setRate(0.5f * std::pow(40.0f, 1.0f - position));
    }
}

// Gives each tap's distance in samples for a delay factor of 1. At 44100 Hz tap 6 is 3330 * 44100
// / 300000 = 489.5 samples, and readTaps_ multiplies this by the current delay.
void VrAdaStd1::updateTapPositions_() noexcept
{
    for (int tap = 0; tap < kTaps; ++tap)
        tapPositions[tap] =
            ((1.0f - quantize) * kPatternA[tap] + quantize * kPatternB[tap]) * sampleRate / 300000.0f;
}

// Computes the base as a multiplier of the tap positions and requests a fade if it or the mode
// differs from what is applied. It never changes the applied values itself.
void VrAdaStd1::updateDelayBase_() noexcept
{
    if (modeRequested == 2)
    {
        // The synced time lands on tap 4 when that is the regeneration tap, otherwise on tap 6. A
        // whole note lasts 240 / bpm seconds, so a quarter at 120 bpm is 22050 samples at 44100
        // Hz, and with tap 6 at 489.5 samples the base is about 45.
        const float reference = tapPositions[regenTap == kTap4 ? kTap4 : kTap6];
        baseRequested = (division * 240.0f * sampleRate / bpm) / reference;
    }
    else
        baseRequested = fixedDelay * kFixedBaseScale;
    if (std::fabs(baseRequested - baseApplied) > 0.001f || modeRequested != modeApplied)
        fadeState = 1;
}

void VrAdaStd1::updateAge_() noexcept
{
    designFirstOrderHighpass(ageHighpass[0], 28.0f);
    ageHighpass[1].copySettings(ageHighpass[0]);
    // Shifts both lowpass corners together: age 1 divides them by 2.1 and age -1 multiplies them
    // by 2.1.
    const float darkening = std::pow(2.1f, -age);
    const float w1 = 59639.996f * darkening;
    // The damping term meets at age 0, where 1 / 1.5 = 0.6667. Towards age -1 it rises to 1 / 0.8
    // = 1.25, which flattens the resonance as the corner moves up.
    const float k1 = age > 0.0f ? 0.6666667f : 1.0f / (0.7f * age + 1.5f);
    ageLowpass1[0].designFromRoots(0.0f, 0.0f, w1 * w1, 1.0f, k1 * w1, w1 * w1);
    const float w2 = 66601.766f * darkening;
    const float k2 = 1.6666666f;
    ageLowpass2[0].designFromRoots(0.0f, 0.0f, w2 * w2, 1.0f, k2 * w2, w2 * w2);
    ageLowpass1[1].copySettings(ageLowpass1[0]);
    ageLowpass2[1].copySettings(ageLowpass2[0]);
    compressor.setParameter(AltecCompr::kRatio, age + 3.0f, false);
    compressor.setParameter(AltecCompr::kLevel, 1.5f * age - 8.0f, false);
    modulationSmoothing.designLowpass(7.28f);
    cvSmoothing.designLowpass(3.0f);
}

// Derives the filter from the normalised position rather than the value in Hz. x and y always add
// up to 820000, x falling from 801900 at position 0 to 8100 at position 1.
void VrAdaStd1::updateHiCut_() noexcept
{
    const float h = hiCutPosition;
    const float v = std::pow(15.0f, 1.0f - h);
    const float x = ((v - 1.0f) / 14.0f * 0.98f + 0.01f) * 810000.0f;
    const float y = 820000.0f - x;
    float g = 1.0f - 0.4f * (1.0f - h);
    // Lowers the gain further near the bottom of the range. The factor is 0.7 at 0 and reaches 1
    // at 0.1, so there is no step; at position 0 the low-frequency gain is 0.6 * 0.7 = 0.42.
    if (h < 0.1f)
        g *= 3.0f * h + 0.7f;
    hiCut[0].designFromAnalog(0.0f, g * (4.0f * x + 0.0002f * x * y), g * 20000.0f * (x + y),
                              1.08e-9f * x * y, 0.108f * x + 4.108f * y + 0.0002f * x * y,
                              20000.0f * (x + y));
    hiCut[1].copySettings(hiCut[0]);
}

void VrAdaStd1::process(SampleBlock* outputs, SampleBlock* inputs, int)
{
    // 1. crossfade between delay settings
    bool switchBlock = false;
    // State 1 fades out, 2 fades in and 0 is idle. A new request during the fade-in returns to
    // state 1 from the current value, so the level does not jump.
    if (fadeState == 1)
    {
        fadeValue -= kCrossfadeStep;
        if (fadeValue <= 0.0f)
        {
            baseApplied = baseRequested;
            modeApplied = modeRequested;
            updateTapPositions_();
            updateDelayBase_(); // the new positions may move a synced base
            baseApplied = baseRequested;
            // Must follow updateDelayBase_, which can set the state back to 1 when the recomputed
            // base differs and would restart the fade-out.
            fadeState = 2;
            fadeValue = 0.0f;
            switchBlock = true;
        }
    }
    else if (fadeState == 2)
    {
        fadeValue += kCrossfadeStep;
        if (fadeValue >= 1.0f)
        {
            fadeState = 0;
            fadeValue = 1.0f;
        }
    }
    const float x = std::max(fadeValue, 0.0f);

    // 2. tap normalisation
    float tapSum = 0.0f;
    // Advances every tap gain once per block; readTaps_ then uses the same values through
    // current().
    for (auto& line : tapGains)
        for (SmoothedGain& gain : line)
            tapSum += gain.smoothTowards();
    tapSum *= 0.5f;
    // The halved sum is the average number of open taps per line. Six on both lines give 6^-0.4,
    // about 0.49, while a sum below 1 is not boosted.
    const float normalisation = tapSum >= 1.0f ? std::pow(tapSum, -0.4f) : 1.0f;

    // 3., 4. modulation and the delay control voltage
    const float m = modulationSmoothing.processSample(modulationLfo.update() * modulationDepth);
    // The clamped exponent keeps the sweep rate between 0.04 and 10, however far the modulation
    // pushes it. The rate is set before update so that it applies to this block.
    sweepLfo.setRate(0.04f * std::pow(250.0f, std::clamp(m + sweepPosition, 0.0f, 1.0f)));
    float v = sweepLfo.update();
    cvClipper.process(&v, 1);
    // Works out as 3 + 2.5 * v, so v at -0.8 and 0.8 gives 1 and 5, the same span as the fixed
    // delay.
    const float cv = 2.0f * (1.25f * v + 1.0f) + 1.0f;
    // In mode 0 the control voltage crossfades with the fixed delay. In the other modes it is an
    // offset that readTaps_ adds to the base, and it vanishes at a CV mix of 0.
    const float d = modeApplied == 0 ? (1.0f - cvMix) * fixedDelay + cvMix * cv : cvMix * cv;
    const bool jumpReads = switchBlock || settleDelays;
    settleDelays = false;
    if (jumpReads)
    {
        // Setting both filter memories to the target makes the smoother start settled, instead of
        // gliding from the old delay.
        cvSmoothing.x1 = d;
        cvSmoothing.y1 = d;
    }
    const float delay = cvSmoothing.processSample(d);

    // 5. input
    SampleBlock work[2];
    const float gi = inLevel.smoothTowards();
    // Both inputs are copied into work before an output is written, so the outputs may use the
    // same memory as the inputs. A mono input feeds both channels.
    blockScaleInto(work[0].data(), inputs[0].data(), gi);
    blockScaleInto(work[1].data(), inputs[numInputs > 1 ? 1 : 0].data(), gi);
    inputMeter.processStereoBlock(work);

    // 6. dry
    const float go = outLevel.smoothTowards();
    const float dl = dryLeft.smoothTowards();
    const float dr = dryRight.smoothTowards();
    blockScaleInto(outputs[0].data(), work[0].data(), dl * go);
    if (numOutputs > 1)
        blockScaleInto(outputs[1].data(), work[1].data(), dr * go);

    // 7. delay feed
    const float feed = powerFade.smoothTowards() * x;
    if (inputMono && numInputs > 1)
    {
        blockAddInto(work[0].data(), work[0].data(), work[1].data());
        work[0] *= 0.5f * feed;
        work[1] = work[0];
    }
    else
    {
        work[0] *= feed;
        work[1] *= feed;
    }
    if (feed < 0.0001f)
    {
        work[0] += denormalNoiseBlock;
        work[1] += denormalNoiseBlock;
    }

    // 8. regeneration
    if (regenerationOn)
    {
        // regen holds the filtered feedback of the previous block. Mode 0 here keeps the sides
        // apart; the others swap them when the delay mode is 0, or else subtract 0.3 of the
        // opposite side.
        if (stereoMode == 0)
        {
            work[0] += regen[0];
            work[1] += regen[1];
        }
        else if (modeApplied == 0)
        {
            work[0] += regen[1];
            work[1] += regen[0];
        }
        else
        {
            work[0] += regen[0];
            blockMultiplyAdd(work[0].data(), regen[1].data(), -0.3f);
            work[1] += regen[1];
            blockMultiplyAdd(work[1].data(), regen[0].data(), -0.3f);
        }
    }

    // 9. age colour, then into the lines
    colourAndWrite_(work);

    // 10., 11. taps
    readTaps_(work, delay, jumpReads);
    work[0] *= normalisation;
    work[1] *= normalisation;
    if (stereoMode == 2)
    {
        // In this stereo mode the feedback is the normalised sum of all open taps, not a single
        // tap, so it is taken after the scaling.
        regen[0] = work[0];
        regen[1] = work[1];
    }

    // 12. regeneration gain and high cut
    float g = (on ? 1.0f : kOffRegeneration) * regenLevel * x;
    if (stereoMode == 2)
    {
        // Feedback from several taps needs more restraint than normalisation alone gives. With a
        // CV mix under 0.05 the gain also drops, from 1 at 0.05 to 0.8 at 0.
        if (modeApplied == 0)
            g *= std::pow(normalisation, 0.84f);
        else
        {
            g *= std::sqrt(normalisation);
            if (cvMix < 0.05f)
                g *= 4.0f * cvMix + 0.8f;
        }
    }
    for (int c = 0; c < 2; ++c)
    {
        regen[c] *= g;
        regen[c] += denormalNoiseBlock;
        hiCut[c].processBlock(regen[c]);
    }

    // 13., 14. compressed wet signal
    SampleBlock compressed[2];
    compressor.process(compressed, work, 0);
    blockMultiplyAdd(outputs[0].data(), compressed[0].data(), wetLeft.smoothTowards() * go * x);
    // Advanced even with a single output, so the right gain keeps following its target.
    const float wr = wetRight.smoothTowards();
    if (numOutputs > 1)
        blockMultiplyAdd(outputs[1].data(), compressed[1].data(), wr * go * x);
}

// Filters, saturates and stores one channel after the other, as both share the upsampled buffer.
// The nonlinear steps run at twice the rate to reduce aliasing.
void VrAdaStd1::colourAndWrite_(SampleBlock* work) noexcept
{
    // Runs from 0 at age -1, where the polynomial below adds nothing, to 5 at age 1. There a
    // sample of 0.5 gains 5 * 0.25 * 0.12125, about 0.15.
    const float c = (age + 1.0f) * 2.5f;
    for (int ch = 0; ch < 2; ++ch)
    {
        ageLowpass1[ch].processBlock(work[ch]);
        upsamplers[ch].upsample2x(upsampled, work[ch]);
        saturation.process(upsampled, 2 * kBlockSize);
        for (float& s : upsampled)
            s += c * s * s * (0.1f + 0.04f * s + 0.005f * s * s);
        downsamplers[ch].downsample2x(work[ch], upsampled);
        // Removes the constant offset that the even powers in the polynomial create, before it can
        // build up through the feedback.
        ageHighpass[ch].processBlock(work[ch]);
        ageLowpass2[ch].processBlock(work[ch]);
        lines[ch]->writeBlock(work[ch]);
    }
}

// Sums the taps into work, each going to its assigned side. The lines must already hold this
// block, and d is the smoothed delay factor.
void VrAdaStd1::readTaps_(SampleBlock* work, float d, bool jumpReads) noexcept
{
    work[0].fill(SampleBlock::kFillZeros);
    work[1].fill(SampleBlock::kFillZeros);
    SampleBlock read;
    for (int tap = 0; tap < kTaps; ++tap)
    {
        float t = tapPositions[tap] * d;
        if (modeApplied != 0)
        {
            t += tapPositions[tap] * baseApplied;
            // Halves a delay that is too long for the line instead of cutting it off, so a synced
            // tap still falls on a simple fraction of its time.
            while (t > static_cast<float>(kLongestRead) && t >= 32.0f)
                t *= 0.5f;
        }
        tapDelays[tap] = t;
        if (jumpReads)
            for (auto& line : readPositions)
                line[tap] = static_cast<int>(t * 8192.0f);

        // The regeneration tap is read at full gain into regen, and its own gain applies only to
        // the mix. Switching that tap off therefore silences it in the output but not in the
        // feedback.
        if (tap == regenTap && stereoMode != 2)
        {
            for (int line = 0; line < 2; ++line)
            {
                readPositions[line][tap] =
                    lines[line]->readBlockModulated(regen[line], readPositions[line][tap], t, 1.0f);
                blockMultiplyAdd(work[tapAssignments[line][tap]].data(), regen[line].data(),
                                 tapGains[line][tap].current());
            }
            continue;
        }
        for (int line = 0; line < 2; ++line)
        {
            const float g = tapGains[line][tap].current();
            if (g > 0.0f)
            {
                readPositions[line][tap] =
                    lines[line]->readBlockModulated(read, readPositions[line][tap], t, g);
                work[tapAssignments[line][tap]] += read;
            }
            else
                readPositions[line][tap] = static_cast<int>(t * 8192.0f);
        }
    }
}

// Index 0 is the input level; 1 to 6 are tap times in seconds without the control voltage. In mode
// 0 with a fixed delay of 1, tap 6 reads 0.0111. Other indices give -1000.
float VrAdaStd1::getMeterValue(int index)
{
    if (index == 0)
        return inputMeter.levelDb();
    if (index >= 1 && index <= kTaps)
        return (modeApplied == 0 ? fixedDelay : baseApplied) * tapPositions[index - 1] / sampleRate;
    return -1000.0f;
}

// Only starts a glide of the delay feed and selects the regeneration factor; nothing is cleared.
void VrAdaStd1::setPower(int newOn)
{
    enabled = newOn;
    on = newOn != 0;
    powerFade.setValue(on ? 1.0f : 0.0f);
}
