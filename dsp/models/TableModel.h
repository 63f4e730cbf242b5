#pragma once

#include "dsp/effect/TEffect.h"
#include "dsp/models/ModelInfo.h"

/** A model whose rows are one table of its own: it reports the table with its class code, whether it
    follows the tempo, what it does while switched off and its latency, clamps and normalises every row's
    value by the table and hands each known row to applyRow. */
class TableModel : public TEffect
{
public:
    const ParameterDescriptor* getInfo(TEffectInfo& info) override;
    float setNormalisedParameter(int index, float normalised, bool noApply) override;
    float setParameter(int index, float value, bool noApply) override;

protected:
    TableModel(const ParameterDescriptor* rows, int rowCount, int32_t classCode = model_class::kDefaultClass,
               bool followsTempo = false, WhenOff whenOff = WhenOff::kPassesInput) noexcept;

    /** Applies a known row: its value clamped to the row's range and its normalised position; returns what
        setParameter returns. */
    virtual float applyRow(int index, float value, float position) = 0;
    /** The delay the model reports, in samples. */
    virtual int reportedLatency() { return 0; }

private:
    const ParameterDescriptor* rows;
    int rowCount;
    int32_t classCode;
    bool followsTempo;
    WhenOff whenOff;
};
