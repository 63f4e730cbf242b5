#pragma once

#include "dsp/effect/ParameterDescriptor.h"
#include "dsp/effect/TEffect.h"

// What every library model shares.
//
// - A model is a TEffect with a static create() returning std::unique_ptr<TEffect>;
//   a model with an effect type id has kTypeId and a case in ModelFactory.cpp.
//   Its constructor sets the start values and closes with prepare(44100, 2, 2)
//   and reset(); embedding models hold their inner models by value.
// - One static, constant ParameterDescriptor table, row number = parameter
//   index. A model of its own table derives from TableModel, which reports
//   the table through fillModelInfo, refuses an index outside the table
//   before any row is read, returns at once with noApply, and otherwise hands
//   the clamped value to the model's applyRow (a switch on the index).
// - setParameter runs on the audio thread (the host wrapper hands changes
//   over there) and so does any per-block redesign of a gliding control: no
//   design may allocate. Corrected designs go through the model's
//   RealtimeCorrectedDesigner, never designCorrectedBiquad or
//   BiquadSection::setFromAnalogPolynomials.
// - Switched off (enabled == 0) a model passes its input through, delayed by
//   exactly the latency getInfo reports (Oversampler::restoreTail keeps an
//   oversampled path's delay); an adapter passes its input through unchanged.
//   A model that keeps processing instead (a delay or echo whose tail rings
//   out, a model that ignores the switch) says so in its info (runsWhenOff).
// - Display curves go through ResponseCurveCache.
// - createLibraryModel hands every model out inside a GuardedModel, which keeps
//   non-finite input, subnormal tails and a poisoned state away from it; a
//   model itself need not guard against them.

namespace model_class
{
// The two class codes of the model table; only hosts of the library give them a meaning.
constexpr int32_t kTapeConsoleModulationClass = 1; // tape, console, modulation and tapped-delay models
constexpr int32_t kDefaultClass = 6;               // every other model
} // namespace model_class

/** What a model does while switched off (TEffectInfo::runsWhenOff). */
enum class WhenOff : uint8_t
{
    kPassesInput = 0, // the input, delayed by the latency
    kRunsOn = 1,      // it keeps processing: its tail rings out, or it ignores the switch
};

/** Fills what a model reports (the caller has preset sizeHint) and returns the table. */
inline const ParameterDescriptor* fillModelInfo(TEffectInfo& info, const ParameterDescriptor* table,
                                                int count, int32_t classCode, bool followsTempo,
                                                int latencySamples, WhenOff whenOff = WhenOff::kPassesInput)
{
    info.descriptors = table;
    info.parameterCount = count;
    info.classCode = classCode;
    info.tempoSynced = followsTempo ? 1 : 0;
    info.latencySamples = latencySamples;
    info.runsWhenOff = static_cast<uint8_t>(whenOff);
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
