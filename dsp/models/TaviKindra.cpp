/*
 * Runs each block through the engine that Model selects, then applies a smoothed output gain.
 * Parameter rows reach the engines through applyRow, which keeps Dry and Wet current in both, so a
 * Model change needs no more than a reset of the engine being entered. While the effect is
 * switched off, a block is copied from input to output.
 */
#include "dsp/models/TaviKindra.h"

#include "dsp/maths/Decibels.h"

#include <algorithm>

namespace
{
using PD = ParameterDescriptor;

const ParameterDescriptor kParameters[TaviKindra::kParameterCount] = {
    {PD::kStepped, 0.0f, 1.0f, 0, "Model", nullptr},    {PD::kLinear, 0.0f, 100.0f, 0, "Dry", "%"},
    {PD::kLinear, 0.0f, 100.0f, 0, "Wet", "%"},         {PD::kStepped, 0.0f, 1.0f, 0, "Vocal Mod", nullptr},
    {PD::kLinear, 0.0f, 100.0f, 0, "Compression", "%"}, {PD::kLinear, -15.0f, 15.0f, 0, "Level", "dB"},
};
} // namespace

TaviKindra::TaviKindra() : TableModel(kParameters, kParameterCount)
{
    level.setValue(1.0f);
    prepare(44100.0f, 1, 1);
    reset();
}

std::unique_ptr<TEffect> TaviKindra::create()
{
    return std::make_unique<TaviKindra>();
}

const ParameterDescriptor* TaviKindra::parameterTable()
{
    return kParameters;
}

void TaviKindra::reset()
{
    fourBand.reset();
    compander.reset();
}

void TaviKindra::prepare(float sampleRate, int inputs, int outputs)
{
    // Clamped for the copy loop and the gain stage in process; the engines get the counts as
    // passed.
    numInputs = std::clamp(inputs, 1, 2);
    fourBand.prepare(sampleRate, inputs, outputs);
    compander.prepare(sampleRate, inputs, outputs);
}

// Both the Wet and the Compression row call this, since the product depends on the two stored
// positions. With both at 0.5 it sends 0.25 x (0.3 + 0.3) = 0.15.
void TaviKindra::applyFourBandWet_()
{
    fourBand.setNormalisedParameter(Dolby361::kWet,
                                    wetPosition * wetPosition * (0.6f * compressionPosition + 0.3f), false);
}

float TaviKindra::applyRow(int index, float value, float normalised)
{
    switch (index)
    {
    case kModel:
    {
        const int selected = static_cast<int>(value);
        // A real change clears the engine being entered; sending the same Model value again leaves
        // the running sound untouched.
        if (selected != model)
        {
            model = selected;
            if (model == kCompanderEngine)
                compander.reset();
            else
                fourBand.reset();
        }
        break;
    }
    case kDry:
        fourBand.setNormalisedParameter(Dolby361::kDry, normalised * normalised, false);
        compander.setNormalisedParameter(DBX180A::kDry, normalised * normalised, false);
        break;
    case kWet:
        wetPosition = normalised;
        applyFourBandWet_();
        compander.setNormalisedParameter(DBX180A::kWet, normalised * normalised, false);
        break;
    case kVocalMod:
        fourBand.setParameter(Dolby361::kVocalMod, value, false);
        break;
    case kCompression:
        compressionPosition = normalised;
        fourBand.setNormalisedParameter(Dolby361::kCompression, normalised, false);
        applyFourBandWet_();
        break;
    case kLevel:
        level.setValue(decibelsToGain(value));
        break;
    default:
        break;
    }
    return normalised;
}

void TaviKindra::process(SampleBlock* outputs, SampleBlock* inputs, int)
{
    if (enabled == 0)
    {
        compander.process(outputs, inputs, 0); // switched off too: only its meter falls
        for (int c = 0; c < numInputs; ++c)
            blockCopy(outputs[c], inputs[c]);
        return;
    }
    // The gain smoother advances only past the early return above, so it stands still while the
    // effect is off.
    const float c = level.smoothTowards();
    if (model == kFourBandEngine)
        fourBand.process(outputs, inputs, 0);
    else
        compander.process(outputs, inputs, 0);
    blockScale(outputs[0], c);
    if (numInputs > 1)
        blockScale(outputs[1], c);
}

float TaviKindra::getMeterValue(int)
{
    return compander.getMeterValue(0);
}

void TaviKindra::setPower(int on)
{
    // The four-band engine need not be told, because process does not reach it while enabled is 0.
    enabled = on;
    compander.setPower(on);
}
