#pragma once

#include "dsp/effect/ParameterDescriptor.h"
#include "dsp/effect/TEffect.h"

// What every library model shares in its table-driven operations.
//
// A model keeps one static, constant ParameterDescriptor table whose row
// number is the parameter index. getInfo fills the record through
// fillModelInfo; setNormalisedParameter goes through
// TEffect::setNormalisedByTable; setParameter starts with
// normaliseByTable, which refuses an index outside the table before any row
// is read, and then applies the clamped value in a switch on the index.

namespace model_class
{
// The classCode a model reports; hosts of the library decide what it means.
constexpr int32_t kBufferProcessor = 1;
constexpr int32_t kChannelProcessor = 6;
} // namespace model_class

/** Fills what a model reports (the caller has preset sizeHint) and returns the table. */
inline const ParameterDescriptor* fillModelInfo(TEffectInfo& info, const ParameterDescriptor* table,
                                                int count, int32_t classCode, bool followsTempo,
                                                int latencySamples)
{
    info.descriptors = table;
    info.parameterCount = count;
    info.classCode = classCode;
    info.tempoSynced = followsTempo ? 1 : 0;
    info.latencySamples = latencySamples;
    return table;
}

/** The row's toNormalised of value, clamping value in place; -1 for an index
    outside the table, leaving value as it was (the caller applies nothing). */
inline float normaliseByTable(const ParameterDescriptor* table, int count, int index, float& value)
{
    if (index < 0 || index >= count)
        return -1.0f;
    return table[index].toNormalised(value);
}

/** Whether normaliseByTable accepted the index. */
inline bool isKnownIndex(int count, int index)
{
    return index >= 0 && index < count;
}
