/*
 * Presents a run of ConsoleTape's parameter rows as a separate model, pointing into its table
 * instead of copying it.
 */
#include "dsp/models/TTConsoleEmulation.h"

TTConsoleEmulation::TTConsoleEmulation() : ConsoleTapeSection(innerIndexOf(0), kParameterCount, true) {}

std::unique_ptr<TEffect> TTConsoleEmulation::create()
{
    return std::make_unique<TTConsoleEmulation>();
}

const ParameterDescriptor* TTConsoleEmulation::parameterTable()
{
    return ConsoleTape::parameterTable() + innerIndexOf(0);
}
