/*
 * Offers five consecutive rows of the ConsoleTape table as a model of its own, starting at row
 * innerIndexOf(0).
 */
#include "dsp/models/TTTapeEmulation.h"

TTTapeEmulation::TTTapeEmulation() : ConsoleTapeSection(innerIndexOf(0), kParameterCount, false) {}

std::unique_ptr<TEffect> TTTapeEmulation::create()
{
    return std::make_unique<TTTapeEmulation>();
}

const ParameterDescriptor* TTTapeEmulation::parameterTable()
{
    return ConsoleTape::parameterTable() + innerIndexOf(0);
}
