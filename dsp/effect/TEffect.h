#pragma once

#include "dsp/effect/ParameterDescriptor.h"

#include <cstdint>
#include <memory>

class SampleBlock;

/** What a model reports about itself through TEffect::getInfo. Callers preset
    tempoSynced, latencySamples and sizeHint (see TEffectInfo::preset); the
    model fills in the rest. */
struct TEffectInfo
{
    const ParameterDescriptor* descriptors = nullptr;
    int32_t parameterCount = 0;
    int32_t classCode = 0;
    uint8_t tempoSynced = 0;
    int32_t latencySamples = 0;
    int32_t sizeHint = 16384;
    /** 1 when the model keeps processing while switched off (a delay tail rings out, or the model
        ignores the switch); 0 when it then passes its input through, delayed by its latency. */
    uint8_t runsWhenOff = 0;
};

/** Abstract base of every DSP model.

    A model processes audio in blocks of 32 samples (SampleBlock), describes
    its parameters with a static ParameterDescriptor table whose row numbers
    are the parameter indices, and answers meter queries. The virtual
    operations keep a fixed order that every model preserves.

    A model is single-threaded: its owner makes sure every call except the
    meter reads arrives on the thread that processes it, between blocks.
*/
class TEffect
{
public:
    TEffect() = default;
    TEffect(const TEffect&) = delete;
    TEffect& operator=(const TEffect&) = delete;
    virtual ~TEffect() = default;

    /** Clears all DSP state. */
    virtual void reset() = 0;
    virtual void prepare(float sampleRate, int numInputs, int numOutputs);
    /** Fills info and returns the first row of the parameter table, or null. */
    virtual const ParameterDescriptor* getInfo(TEffectInfo& info);
    /** Converts x by row index to units and, unless noApply, applies it.
        Returns the value in units. */
    virtual float setNormalisedParameter(int index, float normalised, bool noApply) = 0;
    /** Clamps value by row index and, unless noApply, applies the clamped
        value. Returns its normalised position. */
    virtual float setParameter(int index, float value, bool noApply);
    virtual void reservedHookA() {}
    virtual void reservedHookB() {}
    virtual int getDisplayData(int kind, float* buffer, int count);
    virtual void reservedHookC() {}
    virtual void setTempo(float beatsPerMinute);
    virtual void reservedHookD() {}
    /** Processes one block of 32 samples. inputs holds the main channels,
        then extraInputs side-chain channels; outputs one block per output. */
    virtual void process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs) = 0;
    virtual void getTransferCurve(int curve, int skip, float* points);
    virtual float getMeterValue(int index);
    virtual float getMeterValueOfKind(int kind, int section, int channel);
    /** Combined meter reading; kNoMeter when the model has none. */
    virtual float getCombinedMeterValue();
    /** Stores the power state; switching on resets the model. */
    virtual void setPower(int on);
    virtual void setAuxiliaryA(int value);
    virtual float getAuxiliaryValue();
    virtual void reservedHookE() {}
    virtual void reservedHookF() {}
    /** Lets the meters fall back by the time the model did not process. */
    virtual void decayMeters(int elapsedMilliseconds);
    virtual void setAuxiliaryB(int value);
    /** Whether the owner renders offline (not in real time); a model may then trade waiting for
        results that are the same on every run. False until told. */
    virtual void setNonRealtime(bool nonRealtime);

    /** Makes a cache of one float per parameter (plus two), each -1 (not
        yet set); does nothing for a model without a table. */
    void initParameterCache();

    int isEnabled() const { return enabled; }
    float* getParameterCache() const { return parameterCache.get(); }
    int getParameterCacheCount() const { return parameterCacheCount; }

    static constexpr float kNoMeter = 1048576.0f;

protected:
    /** setNormalisedParameter for a model with a static table of count rows:
        converts x by row index and, unless noApply, applies the value through
        setParameter; -1 for an index outside the table. */
    float setNormalisedByTable(const ParameterDescriptor* table, int count, int index, float normalised,
                               bool noApply);

    int32_t enabled = 1;
    int32_t auxiliaryA = 0;
    int32_t auxiliaryB = 2;
    std::unique_ptr<float[]> parameterCache;
    int32_t parameterCacheCount = 0;
};
