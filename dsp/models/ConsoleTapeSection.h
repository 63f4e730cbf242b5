#pragma once

#include "dsp/models/ConsoleTape.h"
#include "dsp/models/ModelAdapter.h"

/** One section of ConsoleTape as an effect of its own, the other section
    unpowered and the oversampling off: its rows are the section's run of
    ConsoleTape rows from firstInnerRow, and own row i drives ConsoleTape row
    firstInnerRow + i. Switched off, it passes its input through. */
class ConsoleTapeSection : public ModelAdapter<ConsoleTape>
{
protected:
    ConsoleTapeSection(int firstInnerRow, int rowCount, bool consoleSection);

private:
    float applyRow(int index, float value, float position) override;

    int firstInnerRow;
};
