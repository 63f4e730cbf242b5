#pragma once

#include "dsp/models/EQPultecDSP.h"
#include "dsp/models/ModelAdapter.h"

#include <memory>

/** EQPultecDSP's levels and passive low and high sections alone: the inner
    filter pair, mid unit, clipper and oversampling are switched off at
    construction. The inner model answers every parameter change. Switched
    off, the adapter passes its input through. */
class TTEQP1A : public ModelAdapter<EQPultecDSP>
{
public:
    static constexpr int kParameterCount = 10;

    TTEQP1A();
    static std::unique_ptr<TEffect> create();
    static const ParameterDescriptor* parameterTable();
    /** The inner row that own row index drives. */
    static int innerIndexOf(int index);

private:
    float applyRow(int index, float value, float position) override;
};
