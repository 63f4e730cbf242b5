/*
 * Supplies the neutral answers a model inherits for operations it does not override, plus shared
 * handling of power, table conversion and the parameter cache.
 */
#include "dsp/effect/TEffect.h"

void TEffect::prepare(float, int, int) {}

const ParameterDescriptor* TEffect::getInfo(TEffectInfo&)
{
    return nullptr;
}

float TEffect::setParameter(int, float, bool)
{
    return -1.0f;
}

int TEffect::getDisplayData(int, float*, int)
{
    return 0;
}

void TEffect::setTempo(float) {}

void TEffect::getTransferCurve(int, int, float*) {}

float TEffect::getMeterValue(int)
{
    return 0.0f;
}

float TEffect::getMeterValueOfKind(int, int, int)
{
    return 0.0f;
}

float TEffect::getCombinedMeterValue()
{
    return kNoMeter;
}

void TEffect::setPower(int on)
{
    // Repeating the current state returns early, so a second "on" does not clear a running model.
    if (on == enabled)
        return;
    enabled = on;
    if (on == 1)
        reset();
}

void TEffect::setAuxiliaryA(int value)
{
    auxiliaryA = value;
}

float TEffect::getAuxiliaryValue()
{
    return 0.0f;
}

void TEffect::decayMeters(int) {}

void TEffect::setNonRealtime(bool) {}

void TEffect::setAuxiliaryB(int value)
{
    auxiliaryB = value;
}

float TEffect::setNormalisedByTable(const ParameterDescriptor* table, int count, int index, float normalised,
                                    bool noApply)
{
    if (index < 0 || index >= count)
        return -1.0f;
    const float value = table[index].fromNormalised(normalised);
    if (!noApply)
        setParameter(index, value, false);
    // This is the converted value as computed; any clamping in setParameter does not show in it.
    return value;
}

void TEffect::initParameterCache()
{
    TEffectInfo info;
    if (getInfo(info) == nullptr)
        return;

    parameterCacheCount = info.parameterCount;
    if (parameterCacheCount <= 0)
        return;

    // make_unique zeroes the array and the loop sets just the parameter entries to -1, so the two
    // extra floats stay 0.
    parameterCache = std::make_unique<float[]>(static_cast<size_t>(parameterCacheCount) + 2);
    for (int i = 0; i < parameterCacheCount; ++i)
        parameterCache[i] = -1.0f;
}
