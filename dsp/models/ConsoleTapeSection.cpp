/*
 * Presents a run of ConsoleTape rows as a separate effect; the constructor leaves just the chosen
 * section powered.
 */
#include "dsp/models/ConsoleTapeSection.h"

ConsoleTapeSection::ConsoleTapeSection(int firstInnerRow, int rowCount, bool consoleSection)
    : ModelAdapter(ConsoleTape::parameterTable() + firstInnerRow, rowCount,
                   model_class::kTapeConsoleModulationClass),
      firstInnerRow(firstInnerRow)
{
    inner.setParameter(ConsoleTape::kConsolePower, consoleSection ? 1.0f : 0.0f, false);
    inner.setParameter(ConsoleTape::kTapePower, consoleSection ? 0.0f : 1.0f, false);
    inner.setParameter(ConsoleTape::kOversampling, 0.0f, false);
}

float ConsoleTapeSection::applyRow(int index, float value, float position)
{
    // With firstInnerRow 9, own row 1 sets inner row 10, kRecLevel.
    inner.setParameter(firstInnerRow + index, value, false);
    return position;
}
