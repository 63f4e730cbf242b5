#include "dsp/models/TTEQP1A.h"

#include "dsp/models/ModelInfo.h"

namespace
{
using P = EQPultecDSP;

const int kInnerIndex[TTEQP1A::kParameterCount] = {
    P::kInLevel,   P::kOutLevel,  P::kLowBoost,  P::kLowAtten,      P::kLowFrequency,
    P::kBandwidth, P::kHighBoost, P::kHighAtten, P::kHighFrequency, P::kHighAttenFrequency,
};

// The inner rows, repeated with their names, kinds and ranges.
const ParameterDescriptor* ownTable()
{
    static const ParameterDescriptor table[TTEQP1A::kParameterCount] = {
        P::parameterTable()[kInnerIndex[0]], P::parameterTable()[kInnerIndex[1]],
        P::parameterTable()[kInnerIndex[2]], P::parameterTable()[kInnerIndex[3]],
        P::parameterTable()[kInnerIndex[4]], P::parameterTable()[kInnerIndex[5]],
        P::parameterTable()[kInnerIndex[6]], P::parameterTable()[kInnerIndex[7]],
        P::parameterTable()[kInnerIndex[8]], P::parameterTable()[kInnerIndex[9]],
    };
    return table;
}
} // namespace

TTEQP1A::TTEQP1A() : ModelAdapter(ownTable(), kParameterCount)
{
    inner.setParameter(P::kFiltersOn, 0.0f, false);
    inner.setParameter(P::kInLevel, 0.0f, false);
    inner.setParameter(P::kOutLevel, 0.0f, false);
    inner.setParameter(P::kClipper, 1.0f, false);
    inner.setParameter(P::kMidOn, 0.0f, false);
    inner.setParameter(P::kPassiveOn, 1.0f, false);
    inner.setParameter(P::kPassiveLevel, 0.0f, false);
    inner.setParameter(P::kOversampling, 0.0f, false);
    inner.setParameter(P::kCalibration, -14.0f, false);
}

std::unique_ptr<TEffect> TTEQP1A::create()
{
    return std::make_unique<TTEQP1A>();
}

const ParameterDescriptor* TTEQP1A::parameterTable()
{
    return ownTable();
}

int TTEQP1A::innerIndexOf(int index)
{
    return isKnownIndex(kParameterCount, index) ? kInnerIndex[index] : -1;
}

float TTEQP1A::applyRow(int index, float value, float)
{
    return inner.setParameter(kInnerIndex[index], value, false);
}
