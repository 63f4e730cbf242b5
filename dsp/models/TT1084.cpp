/*
 * Forwards each row to the inner Neve1084, converting the decibel rows to the 0..1 positions it is
 * driven with and holding back the mid 2 rows.
 */
#include "dsp/models/TT1084.h"

namespace
{
using PD = ParameterDescriptor;

// Except for the gain, applyRow passes the index on unchanged, so the order here must match the
// inner parameter numbering.
const ParameterDescriptor kParameters[TT1084::kParameterCount] = {
    {PD::kLinear, -12.0f, 12.0f, 0, "Gain", "dB"},
    {PD::kLinear, 0.0f, 1.0f, 0, "High Freq", nullptr},
    {PD::kLinear, -15.0f, 15.0f, 0, "High Gain", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "High Enable", nullptr},
    {PD::kLinear, 0.0f, 1.0f, 0, "Mid1 Freq", nullptr},
    {PD::kLinear, -15.0f, 15.0f, 0, "Mid1 Gain", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Mid1 Q", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Mid1 Enable", nullptr},
    {PD::kLinear, 0.0f, 1.0f, 0, "Mid2 Freq", nullptr},
    {PD::kLinear, 0.0f, 1.0f, 0, "Mid2 Gain", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Mid2 Q", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Mid2 Enable", nullptr},
    {PD::kLinear, 0.0f, 1.0f, 0, "Low Freq", nullptr},
    {PD::kLinear, -15.0f, 15.0f, 0, "Low Gain", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Low Enable", nullptr},
    {PD::kLinear, 0.0f, 1.0f, 0, "HPF Freq", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "HPF Mute", nullptr},
    {PD::kLinear, 0.0f, 1.0f, 0, "LPF Freq", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "LPF Mute", nullptr},
    {PD::kStepped, 0.0f, 4.0f, 0, "Cue", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Phase", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "EQ Power", nullptr},
};

// The top of the inner "Gain" line range: the adapter never reaches the preamplifier.
constexpr float kLineRangeTop = 0.4f;
} // namespace

TT1084::TT1084() : ModelAdapter(kParameters, kParameterCount) {}

std::unique_ptr<TEffect> TT1084::create()
{
    return std::make_unique<TT1084>();
}

const ParameterDescriptor* TT1084::parameterTable()
{
    return kParameters;
}

float TT1084::applyRow(int index, float value, float position)
{
    switch (index)
    {
    case 0:
        // The full travel is squeezed into 0..0.4: -12 dB sends 0, 0 dB sends 0.2 and +12 dB sends
        // 0.4.
        inner.setParameter(Neve1084::kGain, kLineRangeTop * position, false);
        break;
    // These rows run from -15 to 15 here, so the position is sent: 0 dB arrives as 0.5. The
    // default rows already hold 0..1 values or steps and go through as they are.
    case 2:
    case 5:
    case 13:
        inner.setParameter(index, position, false);
        break;
    case 8:
    case 9:
    case 10:
    case 11:
        break; // the mid 2 band keeps its start settings
    default:
        inner.setParameter(index, value, false);
        break;
    }
    // Returned for the ignored mid 2 rows too, although nothing was forwarded.
    return position;
}
