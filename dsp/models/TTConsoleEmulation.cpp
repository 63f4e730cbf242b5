#include "dsp/models/TTConsoleEmulation.h"

namespace
{
using PD = ParameterDescriptor;

const ParameterDescriptor kParameters[TTConsoleEmulation::kParameterCount] = {
    {PD::kStepped, 0.0f, 2.0f, 0, "Console model", nullptr},
    {PD::kLinear, -6.0f, 6.0f, 0, "Input Trim", "dB"},
    {PD::kStepped, 0.0f, 1.0f, 0, "Mic Pre On/Off", nullptr},
    {PD::kLinearWithOff, -24.0f, 6.0f, 0, "Mix Level", "dB"},
    {PD::kStepped, 0.0f, 1.0f, 0, "Tolerance On/Off", nullptr},
    {PD::kStepped, 0.0f, 15.0f, 0, "Instance count", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Meter Input VU/PPM", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Meter Output VU/PPM", nullptr},
};
} // namespace

TTConsoleEmulation::TTConsoleEmulation()
    : ConsoleTapeSection(kParameters, kParameterCount, innerIndexOf(0), true)
{
}

std::unique_ptr<TEffect> TTConsoleEmulation::create()
{
    return std::make_unique<TTConsoleEmulation>();
}

const ParameterDescriptor* TTConsoleEmulation::parameterTable()
{
    return kParameters;
}
