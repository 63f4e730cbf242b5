/*
 * Compresses audio block by block with a control circuit solved sample by sample in
 * Record::process, where the last control value sets the level the detector sees next. Parameter
 * rows reach the records through applyRow, which turns positions into resistances, knees and
 * gains. process then runs the main record for left/right, or the mid and side records between a
 * split and a recombination, blends in the dry input and feeds the meters. Filter and
 * time-constant designs depend on the sample rate, so they run again whenever it changes. A
 * non-finite result clears the records and meters and silences the block.
 */
#include "dsp/models/DynamicsSSL4000.h"

#include "dsp/filters/FilterDesigns.h"
#include "dsp/maths/Decibels.h"

#include <algorithm>
#include <cmath>

namespace
{
using PD = ParameterDescriptor;

// Rows are matched to the Parameter enum by position, so a new row has to enter both at the same
// place. The threshold row is labelled in dB, but applyRow hands setThreshold the normalised
// position.
const ParameterDescriptor kParameters[DynamicsSSL4000::kParameterCount] = {
    {PD::kLinear, -15.0f, 15.0f, 0, "Threshold", "dB"},
    {PD::kLinear, 0.0f, 1.0f, 0, "Attack", ""},
    {PD::kLinear, 0.0f, 1.0f, 0, "Ratio", ""},
    {PD::kLinear, 0.0f, 1.0f, 0, "Release", ""},
    {PD::kLinear, -15.0f, 15.0f, 0, "Make-up", "dB"},
    {PD::kLinear, -15.0f, 15.0f, 0, "Side Threshold", "dB"},
    {PD::kLinear, 0.0f, 1.0f, 0, "Side Attack", ""},
    {PD::kLinear, 0.0f, 1.0f, 0, "Side Ratio", ""},
    {PD::kLinear, 0.0f, 1.0f, 0, "Side Release", ""},
    {PD::kLinear, -15.0f, 15.0f, 0, "Side Make-up", "dB"},
    {PD::kLinear, -15.0f, 15.0f, 0, "Gain", "dB"},
    {PD::kStepped, 0.0f, 1.0f, 0, "Mode", ""},
    {PD::kLinear, 0.0f, 480.0f, 0, "Sidechain", "Hz"},
    {PD::kLinear, 0.0f, 100.0f, 0, "Parallel", "%"},
    {PD::kLinear, -15.0f, 15.0f, 0, "Output", "dB"},
    {PD::kLinear, -36.0f, 0.0f, 0, "Meter calibration", "dB"},
    {PD::kLinear, 0.0f, 24.0f, 0, "Fondo scala meter", "dB"},
    {PD::kLinear, -24.0f, 0.0f, 0, "Fondo scala gain reduction", "dB"},
    {PD::kStepped, 0.0f, 1.0f, 0, "Mid Solo", ""},
    {PD::kStepped, 0.0f, 1.0f, 0, "Side Solo", ""},
};

// Attack positions: series resistance (base, span over the position), knee base and knee drop span
struct AttackStep
{
    float ohms, ohmsSpan, kneeBase, kneeDrop;
};
const AttackStep kAttackSteps[5] = {{820.0f, 1880.0f, 0.6f, 0.05f},
                                    {2700.0f, 5500.0f, 0.55f, 0.06f},
                                    {8200.0f, 18800.0f, 0.49f, 0.06f},
                                    {27000.0f, 55000.0f, 0.43f, 0.06f},
                                    {82000.0f, 188000.0f, 0.37f, 0.06f}};

// Largest control target. With process's law of 7.68 dB per unit it corresponds to about 84.5 dB
// of reduction.
constexpr float kControlCeiling = 11.0f;
// Keeps the decaying capacitor states out of the denormal range; 1e-6 is far below an audible
// reduction.
constexpr double kStateFloor = 1e-6;
constexpr float kKeyHighpassFloorHz = 20.0f;

// w / (s + w) by the bilinear transform with the corner prewarped (clamped below Nyquist).
void designLowpassPrewarped(FirstOrderSection& section, float frequencyHz)
{
    const double fs = section.sampleRate;
    // The tangent below grows without bound towards half the sample rate. At a rate of 22050 Hz, a
    // request for 15000 Hz is held at 10914.75 Hz.
    const double f = std::min(static_cast<double>(frequencyHz), 0.495 * fs);
    const float w = static_cast<float>(2.0 * fs * std::tan(M_PI * f / fs));
    section.designFromAnalog(0.0f, w, 1.0f, w);
}
} // namespace

// ---- Record ----

DynamicsSSL4000::Record::Record() noexcept
{
    inputGain.setValue(1.0f);
    makeUp.setValue(1.0f);
    setThreshold(0.5f);
    setRatio(0.5f);
    setAttack(0.5f);
    setRelease(0.5f);
    // Comes last because its designTimeConstants call needs the resistances that setAttack and
    // setRelease have just stored.
    prepare(44100.0f, 2);
}

void DynamicsSSL4000::Record::prepare(float rate, int channels) noexcept
{
    sampleRate = rate;
    numChannels = channels;
    // The sections carry their own rate, and the designs below read it, so these assignments must
    // come first. Filter and circuit states are kept; clearing them is left to reset.
    controlLowpass.sampleRate = rate;
    keyFilter[0].sampleRate = keyFilter[1].sampleRate = rate;
    designLowpassPrewarped(controlLowpass, 15000.0f);
    designKeyFilter();
    designTimeConstants();
}

// With control at zero, the next pass starts from a detector gain set by the threshold alone.
// Settings and the smoothed gains are not touched.
void DynamicsSSL4000::Record::reset() noexcept
{
    controlLowpass.reset();
    keyFilter[0].reset();
    keyFilter[1].reset();
    s1 = s2 = 0.0;
    control = 0.0f;
}

void DynamicsSSL4000::Record::setThreshold(float n) noexcept
{
    thresholdCoefficient = 0.042f;
    // Enters process as an exponent: detector gain is 10^(-8.3 * offset) when the control is zero.
    // Position 0 gives an offset of -0.0071 and a gain of about 1.14; position 1 gives 0.229 and
    // about 0.0125, so a higher position needs a louder key.
    thresholdOffset = (std::pow(n, 1.1f) * 12.37f - 0.37f) * 0.25454545f * 0.075f;
}

void DynamicsSSL4000::Record::setAttack(float n) noexcept
{
    // The factor just under 5 keeps position 1 inside the last row. Position 0.5 gives x = 2.4975,
    // so row 2 with f = 0.4975 and about 17553 ohms.
    const float x = 4.995f * n;
    const int p = std::clamp(static_cast<int>(x), 0, 4);
    const float f = x - static_cast<float>(p);
    const AttackStep& step = kAttackSteps[p];
    attackOhms = step.ohms + step.ohmsSpan * f;
    const float k = step.kneeBase - step.kneeDrop * f - 0.3f;
    attackKnee.configure(3, 2.0f * k, 0.0f, k, 0.0f);
    designTimeConstants();
}

// Two curves that meet at x = 1, where the slope is 14 and the upper knee 0.07 from either side.
// The slope runs from 7 at the bottom to almost 44 at the top, and the factor 1.998 keeps p at 0
// or 1.
void DynamicsSSL4000::Record::setRatio(float n) noexcept
{
    const float x = 1.998f * n;
    const int p = static_cast<int>(x);
    const float f = x - static_cast<float>(p);
    float upper;
    if (p == 1)
    {
        slope = 30.0f * f * f + 14.0f;
        upper = 0.12f * f + 0.07f;
    }
    else
    {
        slope = 7.0f * f * f + 7.0f;
        upper = 0.0035f * std::pow(20.0f, f);
    }
    ratioKnee.configure(3, upper, 0.0f, 0.6f * upper, 0.0f);
}

// The first three thirds of x sweep 180k to 270k, 270k to 560k and 560k to 1.2M ohms. From x = 1,
// a position of about 0.866, the resistor is fixed at 750k and the second time constant joins in.
void DynamicsSSL4000::Record::setRelease(float n) noexcept
{
    const float x = 1.155f * n;
    const float y = 3.0f * x;
    const int p = static_cast<int>(y);
    const float f = y - static_cast<float>(p);
    switch (p)
    {
    case 1:
        releaseOhms = 270000.0f + 290000.0f * f;
        break;
    case 2:
        releaseOhms = 560000.0f + 640000.0f * f;
        break;
    case 3:
        releaseOhms = 750000.0f;
        break;
    default:
        releaseOhms = 180000.0f + 90000.0f * f;
        break;
    }
    const bool automatic = x >= 1.0f;
    if (automatic && !autoRelease)
    {
        // The charge is split 90/10 between the two states, so their sum, which is the control
        // value, does not jump. s1 = 2 becomes s2 = 0.2 and s1 = 1.8; s2 must be taken first,
        // while s1 is still whole.
        s2 = 0.1 * s1;
        s1 *= 0.9;
    }
    else if (!automatic && autoRelease)
    {
        // The reverse move: the slow state's charge is folded into s1, again leaving the control
        // value unchanged.
        s1 += s2;
        s2 = 0.0;
    }
    autoRelease = automatic;
    designTimeConstants();
}

// At 20 Hz or lower the highpass is replaced by an identity, so the bottom of the sidechain range
// leaves the key unfiltered. Both key channels share one design but keep separate filter objects.
void DynamicsSSL4000::Record::designKeyFilter() noexcept
{
    if (sidechainHz > kKeyHighpassFloorHz)
        designFirstOrderHighpass(keyFilter[0], sidechainHz);
    else
        keyFilter[0].setIdentity();
    keyFilter[1].copySettings(keyFilter[0]);
}

// Each coefficient is one sample period divided by a resistance times capacitance. At 820 ohms and
// 44100 Hz, 820 * 4.7e-7 is 0.385 ms or 17 samples, so a1 is about 0.059. It must run after a
// change of rate, attackOhms or releaseOhms.
void DynamicsSSL4000::Record::designTimeConstants() noexcept
{
    const double fs = sampleRate;
    a1 = 1.0 / (attackOhms * 4.7e-7 * fs);
    a2 = 1.0 / (attackOhms * 6.8e-6 * fs);
    r1 = 1.0 / (releaseOhms * 4.7e-7 * fs);
    // The slow state's release is a fixed 0.6188 seconds and ignores the release resistor.
    r2 = 1.0 / (fs * 0.6188);
}

void DynamicsSSL4000::Record::process(SampleBlock* outputs, const SampleBlock* inputs,
                                      const SampleBlock& key1, const SampleBlock& key2) noexcept
{
    const float in = inputGain.smoothTowards();
    const float up = makeUp.smoothTowards();
    // The input gain drives the detector as well as the audio, so raising it also raises the
    // reduction.
    const float b = 8.0f * in;
    const float gainScale = in * up;
    const bool stereo = numChannels > 1;

    SampleBlock keyA, keyB;
    keyFilter[0].process(keyA, key1);
    if (stereo)
        keyFilter[1].process(keyB, key2);

    constexpr float kLn10 = 2.302585093f;
    SampleBlock row;
    double x1 = s1, x2 = s2;
    float t = control;
    for (int i = 0; i < kBlockSize; ++i)
    {
        // Feedback: the key is scaled by a gain computed from the previous sample's control t.
        // Using the old value avoids solving the loop for the current sample, and a larger t
        // lowers the detector level.
        const float g = std::exp(-8.3f * kLn10 * (thresholdCoefficient * t + thresholdOffset));
        float h = std::fabs(g * b * keyA[i]);
        // The louder key of the pair drives one shared control, so both channels get the same gain
        // and the stereo image does not shift.
        if (stereo)
            h = std::max(h, std::fabs(g * b * keyB[i]));
        const float l = std::min(kControlCeiling, slope * ratioKnee.overshoot(h));
        if (autoRelease)
        {
            // Both states are charged by the same u, taken from the target minus their sum, while
            // each discharges through its own release term. The larger capacitor behind a2 makes
            // x2 charge about 14 times more slowly than x1.
            const double u = attackKnee.overshoot(static_cast<float>(l - (x1 + x2)));
            const double next1 = x1 + u * a1 - x1 * r1;
            const double next2 = x2 + u * a2 - x2 * r2;
            x1 = next1;
            x2 = next2;
            t = static_cast<float>(x1 + x2);
        }
        else
        {
            // Charging depends on how far the target exceeds the state; the release term
            // discharges on each sample, even during the attack.
            const double u = attackKnee.overshoot(static_cast<float>(l - x1));
            x1 += u * a1 - x1 * r1;
            t = static_cast<float>(x1);
        }
        row[i] = t;
    }
    s1 = std::max(x1, kStateFloor);
    s2 = std::max(x2, kStateFloor);
    control = t;

    // This filter smooths the gain applied to the audio. The feedback value saved in control is
    // the unfiltered t, so the filter adds no delay to the loop.
    controlLowpass.processBlock(row);
    // One reading per block, from its first sample. It agrees with the gain law below: 20 * 0.384
    // = 7.68 dB per unit of control.
    gainReductionDb = -7.68f * row[0];
    for (int i = 0; i < kBlockSize; ++i)
        row[i] = gainScale * std::exp(-0.384f * kLn10 * row[i]);
    for (int c = 0; c < (stereo ? 2 : 1); ++c)
        blockMultiplyInto(outputs[c], inputs[c], row);
}

float DynamicsSSL4000::Record::readGainReductionDb() noexcept
{
    const float value = gainReductionDb;
    // Reads between passes make the meter fall, for instance from -10 to -9.6 to -9.216 dB; the
    // next pass overwrites it.
    gainReductionDb *= 0.96f;
    return value;
}

// ---- Model ----

DynamicsSSL4000::DynamicsSSL4000() : TableModel(kParameters, kParameterCount)
{
    // The output level starts at its row default (0 dB), so that a new model is not silent.
    parallel.setImmediate(0.0f);
    outputLevel.setImmediate(1.0f);
    prepare(44100.0f, 2, 2);
    reset();
    meters.setMode(0);
}

std::unique_ptr<TEffect> DynamicsSSL4000::create()
{
    return std::make_unique<DynamicsSSL4000>();
}

const ParameterDescriptor* DynamicsSSL4000::parameterTable()
{
    return kParameters;
}

void DynamicsSSL4000::reset()
{
    records.reset();
}

void DynamicsSSL4000::prepare(float newSampleRate, int numInputs, int)
{
    sampleRate = newSampleRate;
    records.prepare(sampleRate, numInputs);
    // the meter ballistics follow the rate
    meters.setSampleRate(sampleRate);
}

// Main and mid follow the main controls, side has its own set, and the remaining rows reach all
// records or the shared members. Keeping main and mid in step means a change of mode needs no
// parameters to be sent again.
float DynamicsSSL4000::applyRow(int index, float value, float normalised)
{
    Record& main = records.main();
    Record& mid = records.mid();
    Record& side = records.side();
    switch (index)
    {
    case kThreshold:
        main.setThreshold(normalised);
        mid.setThreshold(normalised);
        break;
    case kAttack:
        main.setAttack(normalised);
        mid.setAttack(normalised);
        break;
    case kRatio:
        main.setRatio(normalised);
        mid.setRatio(normalised);
        break;
    case kRelease:
        main.setRelease(normalised);
        mid.setRelease(normalised);
        break;
    case kMakeUp:
        mainMakeUp = decibelsToGain(value);
        setMakeUp_(main, mainMakeUp);
        setMakeUp_(mid, mainMakeUp);
        break;
    case kSideThreshold:
        side.setThreshold(normalised);
        break;
    case kSideAttack:
        side.setAttack(normalised);
        break;
    case kSideRatio:
        side.setRatio(normalised);
        break;
    case kSideRelease:
        side.setRelease(normalised);
        break;
    case kSideMakeUp:
        sideMakeUp = decibelsToGain(value);
        setMakeUp_(side, sideMakeUp);
        break;
    case kGain:
        for (Record& r : records)
            r.inputGain.setValue(decibelsToGain(value));
        meters.input[0].setInputGainDb(value);
        meters.input[1].setInputGainDb(value);
        break;
    case kMode:
        records.midSide = value > 0.5f;
        break;
    case kSidechain:
        for (Record& r : records)
        {
            r.sidechainHz = value;
            r.designKeyFilter();
        }
        break;
    case kParallel:
        // Uses the 0..1 position instead of the percentage, because process needs a wet share.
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
    case kReductionCeiling:
        for (Record& r : records)
            r.reductionCeiling = -value;
        break;
    case kMidSolo:
        records.midSolo = value > 0.5f;
        updateSolos_();
        break;
    case kSideSolo:
        records.sideSolo = value > 0.5f;
        updateSolos_();
        break;
    default:
        break;
    }
    return normalised;
}

void DynamicsSSL4000::setMakeUp_(Record& record, float gain) noexcept
{
    record.makeUp.setValue(gain);
}

void DynamicsSSL4000::updateSolos_() noexcept
{
    // The solo factor acts as a scale on the make-up gain. mainMakeUp and sideMakeUp hold the
    // unscaled gains, so they can be set again here without the parameter rows.
    records.mid().makeUp.setScale(records.midSoloFactor());
    records.side().makeUp.setScale(records.sideSoloFactor());
    setMakeUp_(records.mid(), mainMakeUp); // a gain that has not run yet jumps to its new target
    setMakeUp_(records.side(), sideMakeUp);
}

void DynamicsSSL4000::process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs)
{
    const float p = parallel.smoothTowards();
    const float o = outputLevel.smoothTowards();
    // The wet and dry weights add up to the output gain: a share of 0.25 at output 2 gives 0.5 wet
    // and 1.5 dry. The dry part skips the input and make-up gains.
    const float wetGain = p * o;
    const float dryGain = (1.0f - p) * o;
    const int extras = std::clamp(extraInputs, 0, 2);
    const int numChannels = records.numChannels;

    if (records.runsMidSide())
    {
        SampleBlock mid, side;
        splitMidSide(inputs[0], inputs[1], mid, side, 1.0f);
        meters.input[0].processBlock(mid);
        meters.input[1].processBlock(side);
        if (enabled == 0)
        {
            // the exact input, not a rounded mid/side round trip; the meters see mid and side x 0.5
            meters.output[0].processBlock(mid);
            side *= 0.5f;
            meters.output[1].processBlock(side);
            blockCopy(outputs[0], inputs[0]);
            blockCopy(outputs[1], inputs[1]);
            return;
        }
        SampleBlock midKey, sideKey;
        midSideKeys(inputs + 2, extras, mid, side, midKey, sideKey, 1.0f);
        SampleBlock wetMid, wetSide;
        // These records get a single output block and the same key twice, so they must run with
        // one channel; with two, Record::process would write past wetMid or wetSide.
        records.mid().process(&wetMid, &mid, midKey, midKey);
        records.side().process(&wetSide, &side, sideKey, sideKey);
        for (int n = 0; n < kBlockSize; ++n)
        {
            wetMid[n] = wetGain * wetMid[n] + dryGain * mid[n];
            // The side alone is halved, to suit the sum and difference below. At unity gains, a
            // mid of 0.5 and a side of 1 give 1 on the left and 0 on the right.
            wetSide[n] = (wetGain * wetSide[n] + dryGain * side[n]) * 0.5f;
        }
        meters.output[0].processBlock(wetMid);
        meters.output[1].processBlock(wetSide);
        outputs[0] = wetMid + wetSide;
        outputs[1] = wetMid - wetSide;
    }
    else
    {
        meters.input[0].processBlock(inputs[0]);
        if (numChannels > 1)
            meters.input[1].processBlock(inputs[1]);
        if (enabled == 0)
            for (int c = 0; c < numChannels; ++c)
                blockCopy(outputs[c], inputs[c]);
        else
        {
            // Kept apart from outputs because the mix below still needs the unprocessed inputs.
            SampleBlock wet[2];
            records.main().process(wet, inputs, records.leftRightKey(inputs, extras, 0),
                                   records.leftRightKey(inputs, extras, 1));
            for (int c = 0; c < numChannels; ++c)
                for (int n = 0; n < kBlockSize; ++n)
                    outputs[c][n] = wetGain * wet[c][n] + dryGain * inputs[c][n];
        }
        for (int c = 0; c < numChannels; ++c)
            meters.output[c].processBlock(outputs[c]);
    }

    if (!isFinite_(outputs))
    {
        // A non-finite input must not stay in the control circuit, the filters or the meters.
        reset();
        meters.reset();
        for (int c = 0; c < numChannels; ++c)
            outputs[c].fill(SampleBlock::kFillZeros);
    }
}

// A NaN or infinity in one term carries through to the sum, and opposite infinities add up to NaN,
// so a single test at the end is enough. Filter memories are included because a bad value there
// would spoil later blocks even if this output is finite.
bool DynamicsSSL4000::isFinite_(const SampleBlock* outputs) const noexcept
{
    double sum = 0.0;
    for (const Record& r : records)
        sum += r.s1 + r.s2 + r.control + r.controlLowpass.y1 + r.keyFilter[0].y1 + r.keyFilter[1].y1;
    for (int c = 0; c < records.numChannels; ++c)
        sum += blockSumOfSquares(outputs[c]);
    return std::isfinite(sum);
}

float DynamicsSSL4000::getMeterValue(int index)
{
    return isShared(index) ? readShared(index, records, meters) : 0.0f;
}

void DynamicsSSL4000::setPower(int on)
{
    enabled = on;
}

void DynamicsSSL4000::decayMeters(int elapsedMilliseconds)
{
    meters.decayFor(elapsedMilliseconds);
}
