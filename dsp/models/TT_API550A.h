#pragma once

#include "dsp/models/ModelAdapter.h"
#include "dsp/models/TAPI550A.h"

#include <memory>

/** TAPI550A's first seventeen controls in Hz and dB.

    Each own row converts and clamps the value; its normalised position goes
    unchanged to the inner model's row of the same index, so the inner laws
    decide the sound. The inner cue and oversampling stay at their start
    values. Switched off, the adapter passes its input through. */
class TT_API550A : public ModelAdapter<TAPI550A>
{
public:
    static constexpr int kParameterCount = 17;

    TT_API550A();
    static std::unique_ptr<TEffect> create();
    static const ParameterDescriptor* parameterTable();

private:
    float applyRow(int index, float value, float position) override;
};
