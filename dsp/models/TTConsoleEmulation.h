#pragma once

#include "dsp/models/ConsoleTapeSection.h"

#include <memory>

/** ConsoleTape's console section alone: the tape machine switched off, so
    the channel and bus stages sound with the level stage between them.
    Own row i is ConsoleTape row innerIndexOf(i) and drives it. Switched off,
    the adapter passes its input through. */
class TTConsoleEmulation : public ConsoleTapeSection
{
public:
    static constexpr int kParameterCount = 8;

    TTConsoleEmulation();
    static std::unique_ptr<TEffect> create();
    static const ParameterDescriptor* parameterTable();
    static int innerIndexOf(int index) { return ConsoleTape::kConsoleModel + index; }
};
