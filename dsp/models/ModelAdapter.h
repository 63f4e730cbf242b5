#pragma once

#include "dsp/blocks/SampleBlock.h"
#include "dsp/models/CompressorMeters.h"
#include "dsp/models/TableModel.h"

#include <algorithm>

/** A model offered through rows of its own: the adapter owns the inner model, and its applyRow drives the
    inner model from its own rows. The inner model answers reset, prepare, processing and the meters;
    switched off, the adapter passes its input through. */
template <typename Inner> class ModelAdapter : public TableModel
{
public:
    void reset() override { inner.reset(); }
    void prepare(float sampleRate, int numInputs, int numOutputs) override
    {
        numChannels = std::clamp(numInputs, 1, 2);
        inner.prepare(sampleRate, numInputs, numOutputs);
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
                 int32_t classCode = model_class::kDefaultClass)
        : TableModel(rows, rowCount, classCode)
    {
    }

    Inner inner;

private:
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
    float getCombinedMeterValue() override { return CompressorMeters::deeperGainReduction(this->inner); }

protected:
    using ModelAdapter<Inner>::ModelAdapter;
};
