#pragma once

#include "dsp/models/ConsoleTape.h"
#include "dsp/models/ModelAdapter.h"

/** One section of ConsoleTape as an effect of its own, the other section
    unpowered and the oversampling off. Own row i drives ConsoleTape row
    firstInnerRow + i with the clamped value in its own units. Switched off,
    it passes its input through. */
class ConsoleTapeSection : public ModelAdapter<ConsoleTape>
{
protected:
    ConsoleTapeSection(const ParameterDescriptor* parameters, int parameterCount, int firstInnerRow,
                       bool consoleSection);

private:
    float applyRow(int index, float value, float position) override;

    int firstInnerRow;
};
