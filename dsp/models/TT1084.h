#pragma once

#include "dsp/models/ModelAdapter.h"
#include "dsp/models/Neve1084.h"

#include <memory>

/** Neve1084 with a decibel input gain (-12..+12 dB, always in the line
    range) and decibel band gains; the mid 2 band is not offered and keeps its
    start settings. Switched off, the adapter passes its input through. */
class TT1084 : public ModelAdapter<Neve1084>
{
public:
    static constexpr int kParameterCount = 22;

    TT1084();
    static std::unique_ptr<TEffect> create();
    static const ParameterDescriptor* parameterTable();

private:
    float applyRow(int index, float value, float position) override;
};
