#pragma once

#include "dsp/blocks/SampleBlock.h"
#include "dsp/effect/TEffect.h"
#include "dsp/models/ModelInfo.h"

#include <algorithm>

/** A model offered through rows of its own: the adapter owns the inner model, reports its own table,
    clamps and normalises each row by it and hands the row to applyRow, which drives the inner model.
    The inner model answers reset, prepare, processing and the meters; switched off, the adapter passes
    its input through. */
template <typename Inner> class ModelAdapter : public TEffect
{
public:
    void reset() override { inner.reset(); }
    void prepare(float sampleRate, int numInputs, int numOutputs) override
    {
        numChannels = std::clamp(numInputs, 1, 2);
        inner.prepare(sampleRate, numInputs, numOutputs);
    }
    const ParameterDescriptor* getInfo(TEffectInfo& info) override
    {
        return fillModelInfo(info, rows, rowCount, classCode, false, 0);
    }
    float setNormalisedParameter(int index, float normalised, bool noApply) override
    {
        return setNormalisedByTable(rows, rowCount, index, normalised, noApply);
    }
    float setParameter(int index, float value, bool noApply) override
    {
        const float position = normaliseByTable(rows, rowCount, index, value);
        if (noApply || !isKnownIndex(rowCount, index))
            return position;
        return applyRow(index, value, position);
    }
    void process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs) override
    {
        if (enabled == 0)
        {
            for (int c = 0; c < numChannels; ++c)
                blockCopy(outputs[c], inputs[c]);
            return;
        }
        inner.process(outputs, inputs, extraInputs);
    }
    float getMeterValue(int index) override { return inner.getMeterValue(index); }

    const Inner& innerModel() const { return inner; }

protected:
    ModelAdapter(const ParameterDescriptor* rows, int rowCount,
                 int32_t classCode = model_class::kDefaultClass) noexcept
        : rows(rows), rowCount(rowCount), classCode(classCode)
    {
    }

    /** Drives the inner model from own row index, with the row's clamped value and its normalised
        position; returns what setParameter returns. */
    virtual float applyRow(int index, float value, float position) = 0;

    Inner inner;

private:
    const ParameterDescriptor* rows;
    int rowCount;
    int32_t classCode;
    int numChannels = 2;
};

/** A compressor's adapter: its meters of kind 3 are the inner meters, and its gain reduction is the deeper
    of the inner main and side reduction meters. */
template <typename Inner> class CompressorAdapter : public ModelAdapter<Inner>
{
public:
    /** Kind 3: the inner meter of that index; any other kind 0. */
    float getMeterValueOfKind(int kind, int, int index) override
    {
        return kind == 3 ? this->inner.getMeterValue(index) : 0.0f;
    }
    float getCombinedMeterValue() override
    {
        const float first = this->inner.getMeterValue(Inner::kGainReductionMeter);
        return std::min(first, this->inner.getMeterValue(Inner::kSideGainReductionMeter));
    }

protected:
    using ModelAdapter<Inner>::ModelAdapter;
};
