/*
 * Chains a console channel, a tape recorder and a console bus into one model. applyRow hands the
 * outer controls on to the inner models; process runs the channel into outputs, the tape from
 * there into a work buffer, then the mix gain and the bus back into outputs. The console and tape
 * switches are stored apart from the model's own power and combined with it whenever either
 * changes. The inner models keep their own state, so prepare and reset have to reach all three.
 */
#include "dsp/models/ConsoleTape.h"

#include "dsp/dynamics/LevelConversions.h"
#include "dsp/models/ModelInfo.h"

#include <algorithm>

namespace
{
using PD = ParameterDescriptor;

const ParameterDescriptor kParameters[ConsoleTape::kParameterCount] = {
    {PD::kStepped, 0.0f, 1.0f, 0, "Console Power", nullptr},
    {PD::kStepped, 0.0f, 2.0f, 0, "Console model", nullptr},
    {PD::kLinear, -6.0f, 6.0f, 0, "Input Trim", "dB"},
    {PD::kStepped, 0.0f, 1.0f, 0, "Mic Pre On/Off", nullptr},
    {PD::kLinearWithOff, -24.0f, 6.0f, 0, "Mix Level", "dB"},
    {PD::kStepped, 0.0f, 1.0f, 0, "Tolerance On/Off", nullptr},
    {PD::kStepped, 0.0f, 15.0f, 0, "Instance count", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Meter Input VU/PPM", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Meter Output VU/PPM", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Tape Power", nullptr},
    {PD::kLinear, -24.0f, 24.0f, 0, "Rec Level", "dB"},
    {PD::kLinear, -24.0f, 24.0f, 0, "Play Back Level", "dB"},
    {PD::kStepped, 0.0f, 2.0f, 0, "Tape Speed", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Bias", nullptr},
    {PD::kLinear, 0.0f, 100.0f, 0, "Wow Flutter", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Meter Tape VU/PPM", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Meter Tape In/Out", nullptr},
    {PD::kLinear, -36.0f, 0.0f, 0, "Meter calibration", "dB"},
    {PD::kLinear, 0.0f, 24.0f, 0, "Fondo scala meter", "dB"},
    {PD::kStepped, 0.0f, 1.0f, 0, "Oversampling", nullptr},
};

constexpr float kMicPreMixDb = 6.0f;

bool isOn(float value)
{
    return value > 0.5f;
}
} // namespace

ConsoleTape::ConsoleTape()
    : TableModel(kParameters, kParameterCount, model_class::kTapeConsoleModulationClass)
{
    tapeMeter.setMode(0);
    // No row in applyRow changes the noise level, so the tape inside this model runs without its
    // hum and noise stage.
    tape.setParameter(CakeTapeSim::kNoiseLevel, 0.0f, false);
    // The two console stages are told apart by this setting, which applyRow leaves alone, so it
    // has to be made here.
    channel.setNormalisedParameter(MixBusDSP::kChannelBus, 0.0f, false);
    bus.setNormalisedParameter(MixBusDSP::kChannelBus, 1.0f, false);
    mixGain.setValue(1.0f);
    // the inner models are built at rate 1; a model made by the factory is ready to run
    prepare(44100.0f, 2, 2);
    reset();
}

std::unique_ptr<TEffect> ConsoleTape::create()
{
    return std::make_unique<ConsoleTape>();
}

const ParameterDescriptor* ConsoleTape::parameterTable()
{
    return kParameters;
}

void ConsoleTape::reset()
{
    channel.reset();
    bus.reset();
    tape.reset();
    tapeMeter.reset();
    // getMeterValue reads this stored level, so without clearing it the meter would show the old
    // level until the next block.
    tapeLevel = 0.0f;
}

void ConsoleTape::prepare(float newSampleRate, int numInputs, int)
{
    sampleRate = newSampleRate;
    numChannels = std::clamp(numInputs, 1, 2);
    channel.prepare(sampleRate, numChannels, -1);
    bus.prepare(sampleRate, numChannels, -1);
    tape.prepare(sampleRate, numChannels, -1);
    tapeMeter.setSampleRate(sampleRate);
}

int ConsoleTape::reportedLatency()
{
    // Reported even while the tape is powered off, since the tape's bypass also takes the
    // oversampler's path when oversampling is on.
    return oversampling ? CakeTapeSim::kOversampledLatency : 0;
}

float ConsoleTape::applyRow(int index, float value, float normalised)
{
    switch (index)
    {
    case kConsolePower:
        consolePower = isOn(value);
        applyConsolePower_();
        break;
    case kConsoleModel:
        channel.setParameter(MixBusDSP::kConsoleModel, value, false);
        bus.setParameter(MixBusDSP::kConsoleModel, value, false);
        break;
    case kInputTrim:
        // One trim drives two controls of the channel: +6 dB sets its mix level to 6 and its input
        // trim to 2.
        channel.setParameter(MixBusDSP::kMixLevel, value, false);
        channel.setParameter(MixBusDSP::kInputTrim, value / 3.0f, false);
        break;
    case kMicPre:
        bus.setParameter(MixBusDSP::kMixLevel, value >= 0.5f ? kMicPreMixDb : 0.0f, false);
        break;
    case kMixLevel:
        bus.setParameter(MixBusDSP::kInputTrim, 0.0f, false);
        // Kept here rather than in the bus; process applies it between the tape and the bus while
        // the console is on.
        mixGain.setDb(value);
        break;
    case kTolerance:
        channel.setParameter(MixBusDSP::kTolerance, value, false);
        bus.setParameter(MixBusDSP::kTolerance, value, false);
        break;
    case kInstance:
        channel.setParameter(MixBusDSP::kInstance, value, false);
        bus.setParameter(MixBusDSP::kInstance, value, false);
        break;
    case kInputMeterMode:
        channel.setParameter(MixBusDSP::kMeterMode, value, false);
        break;
    case kOutputMeterMode:
        bus.setParameter(MixBusDSP::kMeterMode, value, false);
        break;
    case kTapePower:
        tapePower = isOn(value);
        applyTapePower_();
        break;
    case kRecLevel:
        tape.setParameter(CakeTapeSim::kRecLevel, value, false);
        break;
    case kPlayBackLevel:
        tape.setParameter(CakeTapeSim::kPlayBackLevel, value, false);
        break;
    case kTapeSpeed:
        tape.setParameter(CakeTapeSim::kTapeSpeed, value, false);
        break;
    case kBias:
        tape.setParameter(CakeTapeSim::kBias, value, false);
        break;
    case kWowFlutter:
        tape.setParameter(CakeTapeSim::kWowFlutter, value, false);
        break;
    case kTapeMeterMode:
        // Meter 1 can show either the tape's own meter or tapeMeter, so both get the same mode and
        // switching the source does not change the ballistics.
        tape.setParameter(CakeTapeSim::kMeterMode, value, false);
        tapeMeter.setMode(value >= 0.5f ? 1 : 0);
        break;
    case kTapeMeterSource:
        tapeMeterSource = isOn(value);
        break;
    case kMeterCalibration:
        tapeMeter.setCalibration(value);
        channel.setParameter(MixBusDSP::kMeterCalibration, value, false);
        tape.setParameter(CakeTapeSim::kMeterCalibration, value, false);
        bus.setParameter(MixBusDSP::kMeterCalibration, value, false);
        break;
    case kMeterCeiling:
        tapeMeter.setCeiling(value);
        channel.setParameter(MixBusDSP::kMeterCeiling, value, false);
        tape.setParameter(CakeTapeSim::kMeterCeiling, value, false);
        bus.setParameter(MixBusDSP::kMeterCeiling, value, false);
        break;
    case kOversampling:
        oversampling = isOn(value);
        // The plain value can stand in for the normalised one because this row runs from 0 to 1; a
        // wider range would need scaling.
        tape.setNormalisedParameter(CakeTapeSim::kOversampling, value, false);
        break;
    default:
        break;
    }
    return normalised;
}

void ConsoleTape::applyConsolePower_()
{
    // consolePower keeps the user's switch untouched, so a console that was off is still off after
    // the whole model is powered down and up again. process reads the combined flag.
    consolePowerEffective = consolePower && enabled != 0;
    const float power = consolePowerEffective ? 1.0f : 0.0f;
    channel.setParameter(MixBusDSP::kPower, power, false);
    bus.setParameter(MixBusDSP::kPower, power, false);
}

void ConsoleTape::applyTapePower_()
{
    tape.setPower(tapePower && enabled != 0 ? 1 : 0);
}

void ConsoleTape::setPower(int on)
{
    // Has to come before the two calls, which both read it. process does not test it: a
    // powered-down model still runs the chain, with its stages switched off.
    enabled = on;
    applyConsolePower_();
    applyTapePower_();
}

void ConsoleTape::process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs)
{
    // Advanced on each block, even with the console off when m goes unused, so the smoothing does
    // not resume from an outdated value.
    const float m = mixGain.smoothTowards();
    channel.process(outputs, inputs, extraInputs);
    SampleBlock work[2];
    tape.process(work, outputs, 0);

    // This meter sits after the tape and before the mix gain. With the tape off it only decays,
    // although work then carries the signal passed through.
    if (tape.isEnabled() != 0)
        tapeLevel = numChannels == 2 ? tapeMeter.processStereoBlock(work) : tapeMeter.processBlock(work[0]);
    else
    {
        tapeMeter.decayBlock();
        tapeLevel = tapeMeter.level();
    }

    const float gain = kLevelStageGain * (consolePowerEffective ? m : 1.0f);
    for (int ch = 0; ch < numChannels; ++ch)
        work[ch] *= gain;
    bus.process(outputs, work, 0);
}

float ConsoleTape::getMeterValue(int index)
{
    // Meter 1 follows the source switch, while 3 and 4 give the tape's input and output readings
    // whatever its position. The inner models are read as the louder of two channels; in mono the
    // tape answers index 1 with channel 0, which leaves its maximum unchanged.
    switch (index)
    {
    case 0:
        return std::max(channel.getMeterValue(0), channel.getMeterValue(1));
    case 1:
        return tapeMeterSource ? levelToDb(tapeLevel)
                               : std::max(tape.getMeterValue(0), tape.getMeterValue(1));
    case 2:
        return std::max(bus.getMeterValue(0), bus.getMeterValue(1));
    case 3:
        return std::max(tape.getMeterValue(0), tape.getMeterValue(1));
    case 4:
        return levelToDb(tapeLevel);
    default:
        return 0.0f;
    }
}

void ConsoleTape::decayMeters(int elapsedMilliseconds)
{
    tapeMeter.decayFor(elapsedMilliseconds);
    channel.decayMeters(elapsedMilliseconds);
    bus.decayMeters(elapsedMilliseconds);
    tape.decayMeters(elapsedMilliseconds);
}
