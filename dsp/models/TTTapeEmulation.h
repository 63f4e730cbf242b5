#pragma once

#include "dsp/models/ConsoleTapeSection.h"

#include <memory>

/** ConsoleTape's tape section alone: both console stages unpowered, so the
    tape machine sounds with the level stage's 1.02 around it.
    Own row i is ConsoleTape row innerIndexOf(i) and drives it. Switched off,
    the adapter passes its input through. */
class TTTapeEmulation : public ConsoleTapeSection
{
public:
    static constexpr int kParameterCount = 5;

    TTTapeEmulation();
    static std::unique_ptr<TEffect> create();
    static const ParameterDescriptor* parameterTable();
    static int innerIndexOf(int index) { return ConsoleTape::kRecLevel + index; }
};
