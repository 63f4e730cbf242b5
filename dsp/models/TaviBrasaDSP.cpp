/*
 * Builds a left/right or mid/side channel strip from four TTSSLfusion units. The normal unit, or
 * the mid and side units, run the front half of the chain, and the output unit then runs the back
 * half on the recombined stereo signal. applyRow spreads one flat table over the units, and
 * process picks the path for each block. enterPath_ has to run before the units of a path do,
 * because it clears those that were idle. When switched off, only the normal unit processes audio.
 */
#include "dsp/models/TaviBrasaDSP.h"

#include "dsp/models/ModelInfo.h"

#include <algorithm>
#include <utility>

namespace
{
using PD = ParameterDescriptor;
using F = TTSSLfusion;

// applyRow dispatches on the order of these rows. Rows 0 to 15 and 16 to 31 are two channel blocks
// in the same order, which is why a side row is found by subtracting 16. Rows 34 to 43 follow the
// unit's own parameters from kStereoOn on.
const ParameterDescriptor kParameters[TaviBrasaDSP::kParameterCount] = {
    {PD::kLinear, -12.0f, 12.0f, 0, "Normal/Mid Input Trim", "dB"},
    {PD::kStepped, 0.0f, 3.0f, 0, "Normal/Mid High Pass", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Normal/Mid FAT", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Normal/Mid Vintage Drive On", nullptr},
    {PD::kLinear, 1.0f, 11.0f, 0, "Normal/Mid Drive", nullptr},
    {PD::kLinear, 0.0f, 10.0f, 0, "Normal/Mid Density", nullptr},
    {PD::kLinear, 0.0f, 100.0f, 0, "Normal/Mid Drive Mix", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Normal/Mid Violet EQ On", nullptr},
    {PD::kLinear, 30.0f, 90.0f, 0, "Normal/Mid Low Freq", nullptr},
    {PD::kLinear, -9.0f, 9.0f, 0, "Normal/Mid Low Gain", nullptr},
    {PD::kLinear, 8000.0f, 20000.0f, 0, "Normal/Mid High Freq", nullptr},
    {PD::kLinear, -9.0f, 9.0f, 0, "Normal/Mid High Gain", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Normal/Mid HFCompr On", nullptr},
    {PD::kLinear, 10.0f, -10.0f, 0, "Normal/Mid Threshold", "dB"},
    {PD::kLogarithmic, 3000.0f, 20000.0f, 0, "Normal/Mid XOver", "Hz"},
    {PD::kLinear, -12.0f, 12.0f, 0, "Normal/Mid Output Trim", "dB"},
    {PD::kLinear, -12.0f, 12.0f, 0, "Side Input Trim", "dB"},
    {PD::kStepped, 0.0f, 3.0f, 0, "Side High Pass", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Side FAT", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Side Vintage Drive On", nullptr},
    {PD::kLinear, 1.0f, 11.0f, 0, "Side Drive", nullptr},
    {PD::kLinear, 0.0f, 10.0f, 0, "Side Density", nullptr},
    {PD::kLinear, 0.0f, 100.0f, 0, "Side Drive Mix", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Side Violet EQ On", nullptr},
    {PD::kLinear, 30.0f, 90.0f, 0, "Side Low Freq", nullptr},
    {PD::kLinear, -9.0f, 9.0f, 0, "Side Low Gain", nullptr},
    {PD::kLinear, 8000.0f, 20000.0f, 0, "Side High Freq", nullptr},
    {PD::kLinear, -9.0f, 9.0f, 0, "Side High Gain", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Side HFCompr On", nullptr},
    {PD::kLinear, 10.0f, -10.0f, 0, "Side Threshold", "dB"},
    {PD::kLogarithmic, 3000.0f, 20000.0f, 0, "Side XOver", "Hz"},
    {PD::kLinear, -12.0f, 12.0f, 0, "Side Output Trim", "dB"},
    {PD::kLinear, -12.0f, 12.0f, 0, "Master Input Trim", "dB"},
    {PD::kStepped, 0.0f, 1.0f, 0, "Master Mid-Side mode", nullptr},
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
    {PD::kLinear, -36.0f, 0.0f, 0, "Meter Calibration", "dB"},
};

// Mid and side must come back with equal weight: 1.25 * 0.4 = 0.5, the same as the mid scale. With
// a master gain of 1 and units that change nothing, left 1.0 and right 0.5 give mid 0.75 and side
// 0.625, which returns as 0.25; the sum is 1.0 and the difference 0.5. The higher level inside the
// side unit matters to its level-dependent stages.
constexpr float kMidScale = 0.5f;
constexpr float kSideScale = 1.25f; // 2.5 times the mid scaling into the side unit
constexpr float kSideReturn = 0.4f; // and back out of it
constexpr float kMeterOffsetDb = 14.0f;

/** The unit's row for one of the channel rows 1..15 (or 17..31 less 16). */
int unitRowOfChannelRow(int row)
{
    // Rows 1 to 14 have the same numbers in the unit, but 15 is kStereoOn there, so the output
    // trim needs its own case.
    return row == 15 ? static_cast<int>(F::kOutputTrim) : row;
}

bool takesThreeTimesThePosition(int unitRow)
{
    // These two rows reach the unit as 0 to 3 instead of Hz: a Low Freq of 60 in 30 to 90 has
    // position 0.5 and is sent as 1.5.
    return unitRow == F::kLowFreq || unitRow == F::kHighFreq;
}
} // namespace

TaviBrasaDSP::TaviBrasaDSP() : TableModel(kParameters, kParameterCount, model_class::kDefaultClass)
{
    masterTrim.setDb(0.0f);
    prepare(44100.0f, 1, 1);
    reset();
    // No row drives the normal unit's input trim, since row 0 goes to the mid unit alone, so it is
    // fixed at 0 dB here.
    normalUnit.setParameter(F::kInputTrim, 0.0f, false);
    for (TTSSLfusion* unit : {&normalUnit, &midUnit, &sideUnit})
    {
        // Image and transformer rows go to the output unit only, so these stages are kept off in
        // the front units.
        unit->setParameter(F::kStereoOn, 0.0f, false);
        unit->setParameter(F::kTransformerOn, 0.0f, false);
    }
    outputUnit.setParameter(F::kInputTrim, 0.0f, false);
    masterTrim.setImmediate(1.0f);
    // The front units run only processFront while the model is on, so their output trims and
    // meters would have no effect if they stayed in processBack.
    for (TTSSLfusion* unit : {&normalUnit, &midUnit, &sideUnit})
        unit->moveOutputTrimToFront();
}

std::unique_ptr<TEffect> TaviBrasaDSP::create()
{
    return std::make_unique<TaviBrasaDSP>();
}

const ParameterDescriptor* TaviBrasaDSP::parameterTable()
{
    return kParameters;
}

void TaviBrasaDSP::reset()
{
    for (TTSSLfusion* unit : {&normalUnit, &midUnit, &sideUnit, &outputUnit})
        unit->reset();
}

// Resets just the units that the new path uses and the last one did not, so old filter and delay
// contents are not heard. Going from left/right (1 + 8) to mid/side (2 + 4 + 8) leaves 2 + 4: mid
// and side are cleared while the output unit runs on. Staying on the same path clears nothing.
void TaviBrasaDSP::enterPath_(Path path) noexcept
{
    constexpr unsigned kNormal = 1, kMid = 2, kSide = 4, kOutput = 8;
    const auto unitsOf = [](Path p) -> unsigned
    {
        switch (p)
        {
        case kLeftRightPath:
            return kNormal | kOutput;
        case kMidSidePath:
            return kMid | kSide | kOutput;
        case kBypassPath:
            break;
        }
        return kNormal;
    };
    const unsigned fresh = unitsOf(path) & ~unitsOf(lastPath);
    const std::pair<unsigned, TTSSLfusion*> units[] = {
        {kNormal, &normalUnit}, {kMid, &midUnit}, {kSide, &sideUnit}, {kOutput, &outputUnit}};
    for (const auto& [bit, unit] : units)
        if (fresh & bit)
            unit->reset();
    lastPath = path;
}

void TaviBrasaDSP::prepare(float sampleRate, int numInputs, int numOutputs)
{
    numChannels = std::clamp(numInputs, 1, 2);
    normalUnit.prepare(sampleRate, numChannels, numOutputs);
    outputUnit.prepare(sampleRate, numChannels, numOutputs);
    // The mid and side units each carry one signal, so their HF compressors detect it alone.
    midUnit.prepare(sampleRate, 1, 1);
    sideUnit.prepare(sampleRate, 1, 1);
}

float TaviBrasaDSP::applyRow(int index, float value, float position)
{
    // The unit gets the value in the table's own units, except for the two rows that take the
    // scaled position.
    const auto send = [&](TTSSLfusion& unit, int unitRow)
    { unit.setParameter(unitRow, takesThreeTimesThePosition(unitRow) ? 3.0f * position : value, false); };
    if (index == kNormalMidInputTrim)
        send(midUnit, F::kInputTrim);
    else if (index <= kNormalMidOutputTrim)
    {
        send(normalUnit, unitRowOfChannelRow(index));
        send(midUnit, unitRowOfChannelRow(index));
    }
    else if (index <= kSideOutputTrim)
        send(sideUnit, index == kSideInputTrim ? static_cast<int>(F::kInputTrim)
                                               : unitRowOfChannelRow(index - kSideInputTrim));
    else if (index == kMasterInputTrim)
        masterTrim.setDb(value);
    else if (index == kMidSideMode)
        midSide = value > 0.5f;
    else if (index <= kTransformerMix)
        send(outputUnit, F::kStereoOn + (index - kStereoOn));
    else
        meterCalibrationDb = value;
    return position;
}

void TaviBrasaDSP::process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs)
{
    // Advanced before the power check, so the trim keeps moving towards its target while the model
    // is off, although the gain is not applied then.
    const float g = masterTrim.smoothTowards();
    if (enabled == 0)
    {
        enterPath_(kBypassPath);
        // These three units get no audio on this path, so their meters have to be let down by
        // hand.
        midUnit.decayOutputMeters();
        sideUnit.decayOutputMeters();
        outputUnit.decayOutputMeters();
        normalUnit.process(outputs, inputs, extraInputs);
        return;
    }

    SampleBlock work[2];
    enterPath_(inMidSide_() ? kMidSidePath : kLeftRightPath);
    if (!inMidSide_())
    {
        for (int c = 0; c < numChannels; ++c)
            blockScaleInto(work[c].data(), inputs[c].data(), g);
        normalUnit.processFront(outputs, work);
    }
    else
    {
        // outputs[0] serves as scratch for both the mid and the side input. The inputs are read
        // again after it is written, so it must not share storage with them.
        blockAddInto(outputs[0].data(), inputs[0].data(), inputs[1].data());
        outputs[0] *= kMidScale * g;
        midUnit.processFront(&work[0], &outputs[0]);
        blockSubtractInto(outputs[0].data(), inputs[0].data(), inputs[1].data());
        outputs[0] *= kSideScale * g;
        sideUnit.processFront(&work[1], &outputs[0]);
        work[1] *= kSideReturn;
        blockAddInto(outputs[0].data(), work[0].data(), work[1].data());
        blockSubtractInto(outputs[1].data(), work[0].data(), work[1].data());
    }
    outputUnit.processBack(outputs);
}

float TaviBrasaDSP::level_(TTSSLfusion& unit, int meter) noexcept
{
    // A lower calibration raises the reading: a unit level of 0 with a calibration of -18 shows 0
    // - 14 + 18 = 4 dB.
    return (unit.getMeterValue(meter) - kMeterOffsetDb) - meterCalibrationDb;
}

// In mid/side mode meters 0 and 1 both show the mid unit, which carries a single signal; in mono
// the right meters repeat the left. Gain reduction is a difference in dB, so it skips the offset
// and calibration.
float TaviBrasaDSP::getMeterValue(int index)
{
    const bool ms = inMidSide_();
    TTSSLfusion& front = ms ? midUnit : normalUnit;
    switch (index)
    {
    case 0:
        return level_(front, F::kLeftOutputMeter);
    case 1:
        if (ms)
            return level_(midUnit, F::kLeftOutputMeter);
        return level_(normalUnit, numChannels >= 2 ? F::kRightOutputMeter : F::kLeftOutputMeter);
    case 2:
        return front.getMeterValue(F::kHfGainReductionMeter);
    case 3:
    case 4:
        return level_(sideUnit, F::kLeftOutputMeter);
    case 5:
        return sideUnit.getMeterValue(F::kHfGainReductionMeter);
    case 6:
        return level_(outputUnit, F::kLeftOutputMeter);
    case 7:
        return level_(outputUnit, numChannels >= 2 ? F::kRightOutputMeter : F::kLeftOutputMeter);
    case 8:
        return enabled == 0 ? 0.0f : front.getMeterValue(F::kDriveLedMeter);
    case 9:
        return enabled == 0 ? 0.0f : sideUnit.getMeterValue(F::kDriveLedMeter);
    default:
        return 0.0f;
    }
}

void TaviBrasaDSP::setPower(int on)
{
    // The output unit is left out because process does not reach it while the model is off. The
    // normal unit must know, since it carries the signal then.
    enabled = on;
    for (TTSSLfusion* unit : {&normalUnit, &midUnit, &sideUnit})
        unit->setPower(on);
}
