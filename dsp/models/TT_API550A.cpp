/*
 * Puts a table in Hz and dB in front of the inner equaliser and hands over positions only. A value
 * is normalised against kParameters, then applyRow sends the position to the inner row of the same
 * number.
 */
#include "dsp/models/TT_API550A.h"

namespace
{
using PD = ParameterDescriptor;

// A row's place here is the index applyRow sends on, so moving a row would make it drive a
// different inner control.
const ParameterDescriptor kParameters[TT_API550A::kParameterCount] = {
    {PD::kLinear, -15.0f, 15.0f, 0, "Gain", "dB"},
    {PD::kLinear, -15.0f, 15.0f, 0, "Out Level", "dB"},
    {PD::kLogarithmic, 5000.0f, 15000.0f, 0, "High Freq", nullptr},
    {PD::kLinear, -12.0f, 12.0f, 0, "High Gain", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "High Mode", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "High Power", nullptr},
    {PD::kLogarithmic, 400.0f, 5000.0f, 0, "Mid1 Freq", nullptr},
    {PD::kLinear, -12.0f, 12.0f, 0, "Mid1 Gain", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Mid1 Power", nullptr},
    {PD::kLogarithmic, 400.0f, 5000.0f, 0, "Mid2 Freq", nullptr},
    {PD::kLinear, -12.0f, 12.0f, 0, "Mid2 Gain", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Mid2 Power", nullptr},
    {PD::kLogarithmic, 50.0f, 400.0f, 0, "Low Freq", nullptr},
    {PD::kLinear, -12.0f, 12.0f, 0, "Low Gain", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Low Mode", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Low Power", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "BPF Power", nullptr},
};
} // namespace

TT_API550A::TT_API550A() : ModelAdapter(kParameters, kParameterCount) {}

std::unique_ptr<TEffect> TT_API550A::create()
{
    return std::make_unique<TT_API550A>();
}

const ParameterDescriptor* TT_API550A::parameterTable()
{
    return kParameters;
}

// The value in dB or Hz goes unused: a Gain of 0 dB in -15 to 15 becomes position 0.5.
float TT_API550A::applyRow(int index, float, float position)
{
    inner.setNormalisedParameter(index, position, false);
    return position;
}
