#include "dsp/models/TTTapeEmulation.h"

namespace
{
using PD = ParameterDescriptor;

const ParameterDescriptor kParameters[TTTapeEmulation::kParameterCount] = {
    {PD::kLinear, -24.0f, 24.0f, 0, "Rec Level", "dB"},
    {PD::kLinear, -24.0f, 24.0f, 0, "Play Back Level", "dB"},
    {PD::kStepped, 0.0f, 2.0f, 0, "Tape Speed", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Bias", nullptr},
    {PD::kLinear, 0.0f, 100.0f, 0, "Wow Flutter", nullptr},
};
} // namespace

TTTapeEmulation::TTTapeEmulation() : ConsoleTapeSection(kParameters, kParameterCount, innerIndexOf(0), false)
{
}

std::unique_ptr<TEffect> TTTapeEmulation::create()
{
    return std::make_unique<TTTapeEmulation>();
}

const ParameterDescriptor* TTTapeEmulation::parameterTable()
{
    return kParameters;
}
